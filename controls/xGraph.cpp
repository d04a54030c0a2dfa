// Drawing helpers over QPainter and QImage.
#include "controls/xGraph.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

// A frame of width 1: the top and left lines in Top, the right and bottom
// ones in Bottom (which owns the top-right and bottom-left corners).
void Frame3D(QPainter& canvas, const QRect& rect, const QColor& top, const QColor& bottom) {
  // Top's lines stop one pixel short, so Bottom's right column and bottom row own the top-right
  // and bottom-left corners. An empty rect draws nothing.
  if (rect.width() <= 0 || rect.height() <= 0) return;
  canvas.fillRect(rect.left(), rect.top(), rect.width() - 1, 1, top);
  canvas.fillRect(rect.left(), rect.top(), 1, rect.height() - 1, top);
  canvas.fillRect(rect.right(), rect.top(), 1, rect.height(), bottom);
  canvas.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottom);
}

void DrawPart(QPainter& canvas, const QRect& rect, const QPixmap& bitmap, const QRect& source) {
  // The glyph is centred at left + (width - source width) / 2, summed before halving. Rect left
  // 10, width 20 and a 16-wide glyph give x = (10 + 10 + 20 - 16) / 2 = 12. A glyph wider than
  // Rect spills out on both sides.
  const QRect target((rect.left() + rect.left() + rect.width() - source.width()) / 2,
                     (rect.top() + rect.top() + rect.height() - source.height()) / 2, source.width(),
                     source.height());
  // The brush fills the target first, so the glyph's transparent pixels show it.
  canvas.fillRect(target, canvas.brush());
  canvas.drawPixmap(target, bitmap, source);
}

}  // namespace

int GetFontHeight(const QFont& font) { return QFontMetrics(font).height(); }

void DrawGlyph(QPainter& canvas, const QRect& rect, const QPixmap& bitmap, int index, int numGlyphs) {
  // A numGlyphs below 1 counts as 1. A 64-wide strip of 4 gives 16-wide glyphs, with glyph 2 taken
  // from x = 32.
  const int width = bitmap.width() / std::max(1, numGlyphs);
  DrawPart(canvas, rect, bitmap, QRect(width * index, 0, width, bitmap.height()));
}

void DrawBitmapCentered(QPainter& canvas, const QRect& rect, const QPixmap& bitmap) {
  DrawPart(canvas, rect, bitmap, bitmap.rect());
}

QWidget* ControlAtCursor() { return QApplication::widgetAt(QCursor::pos()); }

void DrawBevel(QPainter& canvas, const QRect& rect, int style) {
  const QPalette palette = QApplication::palette();
  const QColor highlight = palette.color(QPalette::Light);
  const QColor shadow = palette.color(QPalette::Dark);
  switch (style) {
    case 0:
      break;
    case 2:
      Frame3D(canvas, rect, highlight, shadow);
      break;
    case 3:
      // The first frame, one pixel down and right, is drawn before the second, and the second
      // covers it where the two cross. Ridge below keeps this order with the colours swapped.
      Frame3D(canvas, rect.adjusted(1, 1, 0, 0), highlight, highlight);
      Frame3D(canvas, rect.adjusted(0, 0, -1, -1), shadow, shadow);
      break;
    case 4:
      Frame3D(canvas, rect.adjusted(1, 1, 0, 0), shadow, shadow);
      Frame3D(canvas, rect.adjusted(0, 0, -1, -1), highlight, highlight);
      break;
    // Style 1 lands here: shadow on top and left, highlight on right and bottom, for a lowered
    // look.
    default:
      Frame3D(canvas, rect, shadow, highlight);
      break;
  }
}

QImage CreateDisabledBitmap(const QImage& bitmap, const QColor& maskColor, const QColor& faceColor,
                            const QColor& highlightColor, const QColor& shadowColor, bool emboss) {
  const bool monochrome =
      bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_MonoLSB;
  // Monochrome bitmaps are compared against white after conversion, and all others against
  // maskColor.
  const QRgb background = (monochrome ? QColor(Qt::white) : maskColor).rgb();
  const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
  QImage result(source.size(), QImage::Format_RGB32);
  result.fill(faceColor);
  auto paintShape = [&](int dx, int dy, const QColor& colour) {
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x)
        if (source.pixel(x, y) != background && result.rect().contains(x + dx, y + dy))
          result.setPixelColor(x + dx, y + dy, colour);
  };
  // The highlight copy goes first so the shadow shape covers it, leaving only its rim one pixel
  // down and right visible. Shifted pixels that fall past the edge are dropped.
  if (emboss) paintShape(1, 1, highlightColor);
  paintShape(0, 0, shadowColor);
  return result;
}

QImage CreateDisabledGlyph(const QImage& bitmap, const QColor& maskColor) {
  const QPalette palette = QApplication::palette();
  return CreateDisabledBitmap(bitmap, maskColor, palette.color(QPalette::Button),
                              palette.color(QPalette::Light), palette.color(QPalette::Dark), true);
}
