// A dark desktop for widget tests: the palette GTK's Adwaita dark gives Qt
// through its gtk3 platform theme, set for the application while a guard
// lives; the palette before it is put back afterwards. The widgets that
// exist take a new application palette from a posted event, which the guard
// delivers.
#pragma once

#include <QApplication>
#include <QPalette>

inline QPalette AdwaitaDarkPalette() {
  QPalette palette;
  const QColor text(0xEE, 0xEE, 0xEC);
  const QColor window(0x35, 0x35, 0x35);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, text);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
  palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

class TApplicationPalette {
 public:
  explicit TApplicationPalette(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();
  }
  ~TApplicationPalette() {
    QApplication::setPalette(saved_);
    QCoreApplication::sendPostedEvents();
  }
  TApplicationPalette(const TApplicationPalette&) = delete;
  TApplicationPalette& operator=(const TApplicationPalette&) = delete;

 private:
  const QPalette saved_;
};
