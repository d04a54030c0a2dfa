// The drawing helpers, checked on the pixels of images.
#include "controls/xGraph.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every canvas is filled with this colour, so a pixel still equal to it shows that nothing was
// drawn there.
const QColor kBack(0x40, 0x80, 0x40);

// Format_RGB32 has no alpha channel, so each pixel read back is opaque and compares directly with
// an opaque QColor.
QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kBack);
  return image;
}

// A strip whose column x has the colour (x, 0, 255 - x).
QPixmap Strip(int width, int height) {
  // ARGB32 keeps the alpha channel, so a source pixel can be transparent. The red value of any
  // drawn pixel names the source column it came from, which holds only while the width stays at or
  // below 256, since both components must stay within 0 to 255.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) image.setPixelColor(x, y, QColor(x, 0, 255 - x));
  return QPixmap::fromImage(image);
}

TEST(xGraph, DrawGlyphCopiesOneGlyphCentred) {
  QImage image = Canvas(40, 30);
  {
    QPainter painter(&image);
    // The checks below expect the 64 by 8 strip to be cut into 4 cells of 64 / 4 = 16 columns,
    // with cell 1 taken. Centring 16 by 8 in 20 by 20 gives (20 - 16) / 2 = 2 and (20 - 8) / 2 =
    // 6.
    DrawGlyph(painter, QRect(0, 0, 20, 20), Strip(64, 8), 1, 4);
  }
  // 16 by 8 pixels centred in 20 by 20: at 2, 6; source columns 16 to 31.
  for (int x = 0; x < 16; ++x) {
    // Rows 6 and 13 are the first and last of the glyph's 8 rows, since 6 + 8 - 1 = 13.
    EXPECT_EQ(image.pixelColor(2 + x, 6), QColor(16 + x, 0, 255 - 16 - x)) << x;
    EXPECT_EQ(image.pixelColor(2 + x, 13), QColor(16 + x, 0, 255 - 16 - x)) << x;
  }
  // These are the pixels just outside the glyph: x 1 on its left, x 18 = 2 + 16 on its right, y 5
  // above it and y 14 below it.
  EXPECT_EQ(image.pixelColor(1, 6), kBack);
  EXPECT_EQ(image.pixelColor(18, 6), kBack);
  EXPECT_EQ(image.pixelColor(2, 5), kBack);
  EXPECT_EQ(image.pixelColor(2, 14), kBack);
}

// A 4 by 4 glyph in a 10 by 10 rect lands at (10 - 4) / 2 = 3, covering 3 to 6. Its red pixel at
// 1,1 therefore appears at 4,4, and 2,2 lies outside the glyph.
TEST(xGraph, TransparentPixelsShowTheBrush) {
  QImage glyph(4, 4, QImage::Format_ARGB32);
  glyph.fill(Qt::transparent);
  glyph.setPixelColor(1, 1, Qt::red);
  QImage image = Canvas(10, 10);
  {
    QPainter painter(&image);
    // The blue expected at 3,3 and 6,6 comes from this brush, which must be set before the draw.
    painter.setBrush(Qt::blue);
    DrawBitmapCentered(painter, QRect(0, 0, 10, 10), QPixmap::fromImage(glyph));
  }
  EXPECT_EQ(image.pixelColor(4, 4), Qt::red);
  EXPECT_EQ(image.pixelColor(3, 3), Qt::blue);
  EXPECT_EQ(image.pixelColor(6, 6), Qt::blue);
  EXPECT_EQ(image.pixelColor(2, 2), kBack);
}

TEST(xGraph, BevelStyles) {
  // Light and Dark are taken as plain RGB so that they compare with what the RGB32 canvas gives
  // back. The asserts stop the test early if either one matches the background, since the probes
  // could not then tell drawn pixels from untouched ones.
  const QColor hi(QApplication::palette().color(QPalette::Light).rgb());
  const QColor lo(QApplication::palette().color(QPalette::Dark).rgb());
  ASSERT_NE(hi, kBack);
  ASSERT_NE(lo, kBack);
  struct Probe {
    int x, y;
  };
  // Rect 1,1 to 10,10 (10 by 10); probes: top-left, top edge, left edge,
  // top-right, bottom-left, bottom-right, right edge, bottom edge, inside.
  const Probe probes[] = {{1, 1}, {5, 1}, {1, 5}, {10, 1}, {1, 10}, {10, 10}, {10, 5}, {5, 10}, {2, 2}, {9, 9}};
  // The expected colours follow the order of the probes. Style 0 leaves every probe untouched, and
  // style 7 gives the same result as style 1. Styles 3 and 4 also colour the inner ring at 2,2 and
  // 9,9.
  struct Case {
    int style;
    std::vector<QColor> expected;
  } cases[] = {
      {0, {kBack, kBack, kBack, kBack, kBack, kBack, kBack, kBack, kBack, kBack}},
      {1, {lo, lo, lo, hi, hi, hi, hi, hi, kBack, kBack}},
      {2, {hi, hi, hi, lo, lo, lo, lo, lo, kBack, kBack}},
      {3, {lo, lo, lo, kBack, kBack, hi, hi, hi, hi, lo}},  // the corners stay
      {4, {hi, hi, hi, kBack, kBack, lo, lo, lo, lo, hi}},
      {7, {lo, lo, lo, hi, hi, hi, hi, hi, kBack, kBack}},
  };
  for (const auto& c : cases) {
    QImage image = Canvas(12, 12);
    {
      QPainter painter(&image);
      // QRect(1, 1, 10, 10) has its right and bottom at 1 + 10 - 1 = 10, which is why the probes
      // sit at 10.
      DrawBevel(painter, QRect(1, 1, 10, 10), c.style);
    }
    for (size_t i = 0; i < std::size(probes); ++i)
      EXPECT_EQ(image.pixelColor(probes[i].x, probes[i].y), c.expected[i])
          << "style " << c.style << " at " << probes[i].x << "," << probes[i].y;
  }
}

// Magenta marks the background. The two non-mask pixels are expected as lo, and each casts a hi
// one pixel down and to the right, unless that pixel falls outside the image or on the shape.
TEST(xGraph, DisabledBitmapIsTheEmbossedShape) {
  const QColor mask(Qt::magenta), face(0xC0, 0xC0, 0xC0), hi(Qt::white), lo(0x80, 0x80, 0x80);
  QImage colour(4, 4, QImage::Format_RGB32);
  colour.fill(mask);
  colour.setPixelColor(1, 1, Qt::black);
  colour.setPixelColor(3, 3, Qt::blue);  // its highlight falls outside
  QImage mono(4, 4, QImage::Format_Mono);
  mono.fill(1);
  mono.setColor(0, qRgb(0, 0, 0));
  mono.setColor(1, qRgb(255, 255, 255));
  // In the mono image, index 0 is black and marks the same two pixels as the colour image, so both
  // sources must give the same result.
  mono.setPixel(1, 1, 0);
  mono.setPixel(3, 3, 0);
  for (const QImage& source : {colour, mono}) {
    const QImage embossed = CreateDisabledBitmap(source, mask, face, hi, lo, true);
    EXPECT_EQ(embossed.size(), QSize(4, 4));
    EXPECT_EQ(embossed.pixelColor(1, 1), lo);
    EXPECT_EQ(embossed.pixelColor(2, 2), hi);
    EXPECT_EQ(embossed.pixelColor(3, 3), lo);
    EXPECT_EQ(embossed.pixelColor(0, 0), face);
    EXPECT_EQ(embossed.pixelColor(2, 1), face);
    // Passing false leaves out the highlight: 2,2 stays face while the shape is still lo.
    const QImage flat = CreateDisabledBitmap(source, mask, face, hi, lo, false);
    EXPECT_EQ(flat.pixelColor(2, 2), face);
    EXPECT_EQ(flat.pixelColor(1, 1), lo);
  }
  // No colours are passed here; the expectations take the background from the palette's Button
  // role and the shape from its Dark role.
  const QImage glyph = CreateDisabledGlyph(colour, mask);
  EXPECT_EQ(glyph.pixel(0, 0), QApplication::palette().color(QPalette::Button).rgb());
  EXPECT_EQ(glyph.pixel(1, 1), QApplication::palette().color(QPalette::Dark).rgb());
}

TEST(xGraph, ControlAtCursorFindsTheWidgetUnderTheMouse) {
  QWidget window;
  window.setGeometry(100, 100, 200, 100);
  auto* child = new QWidget(&window);
  child->setGeometry(10, 10, 50, 50);
  window.show();
  // This moves the real cursor. The window must be shown, because the lookup goes by where it is
  // on screen. Point 20,20 is inside the child (10 to 59), while 150,50 hits only the window.
  QCursor::setPos(window.mapToGlobal(QPoint(20, 20)));
  EXPECT_EQ(ControlAtCursor(), child);
  QCursor::setPos(window.mapToGlobal(QPoint(150, 50)));
  EXPECT_EQ(ControlAtCursor(), &window);
  EXPECT_GT(GetFontHeight(window.font()), 0);
}

}  // namespace
