// Whether a font draws as a fixed-width font: narrow, wide and punctuation
// characters take one width. Measured here on whole strings, apart from the
// way the font lists measure.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

inline bool DrawsFixedWidth(QFont font) {
  font.setPixelSize(40);
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QStringLiteral("iiii"));
  for (const char* text : {"WWWW", "....", "mmmm", "0000", "{;|}"})
    if (metrics.horizontalAdvance(QString::fromLatin1(text)) != width) return false;
  return width > 0;
}
