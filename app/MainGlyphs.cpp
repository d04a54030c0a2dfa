// Drawing the windows' images and tool-button glyphs.
#include "app/MainGlyphs.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Every glyph is drawn on this 16 x 16 grid, and DrawMarker scales the same grid to any rectangle.
constexpr int kSize = 16;
const QColor kOldRed(0xD0, 0x10, 0x10);
const QColor kNewBlue(0x10, 0x30, 0xD0);
const QColor kInk(0x30, 0x30, 0x30);

QPixmap Draw(const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap(kSize, kSize);
  // The pixmap is made transparent first, so only the painted shapes show over the button or tree
  // background.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter);
  return pixmap;
}

// The bar spans x 3 to 12 and y 7 to 9, centred on the grid.
void Bar(QPainter& p, const QColor& colour) { p.fillRect(QRect(3, 7, 10, 3), colour); }

// With the default centre (8, 8) and arm 5, each stroke is 11 long and 3 thick: x 3 to 13 across
// and y 3 to 13 down.
void Cross(QPainter& p, const QColor& colour, QPoint centre = {8, 8}, int arm = 5) {
  p.fillRect(QRect(centre.x() - arm, centre.y() - 1, 2 * arm + 1, 3), colour);
  p.fillRect(QRect(centre.x() - 1, centre.y() - arm, 3, 2 * arm + 1), colour);
}

// Callers pass half-pixel edges such as 3.5, so with antialiasing the 1-pixel pen falls on whole
// pixels instead of blurring across two.
void Page(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::white);
  p.drawRect(r);
}

void TextLines(QPainter& p, const QRectF& r, const QColor& colour) {
  p.setPen(QPen(colour, 1));
  // For the rectangle (1.5, 1.5, 8, 10) the lines fall at y 4.5, 7 and 9.5 and run from x 3.5 to
  // 7.5; the next step, 12, is not below 10.5.
  for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Folder(QPainter& p, const QColor& fill) {
  p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
  p.setBrush(fill);
  QPainterPath path;
  // The outline rises into a tab from x 1.5 to 6.5, slopes down to the body's top at y 5.5, and
  // closes along the bottom at y 13.5.
  path.moveTo(1.5, 3.5);
  path.lineTo(6.5, 3.5);
  path.lineTo(8, 5.5);
  path.lineTo(14.5, 5.5);
  path.lineTo(14.5, 13.5);
  path.lineTo(1.5, 13.5);
  path.closeSubpath();
  p.drawPath(path);
}

void Arrow(QPainter& p, bool up) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // Up puts the tip at y 3 and the base at y 9, with a blue stem below; down mirrors it, with a
  // red stem above.
  const qreal tip = up ? 3 : 13;
  const qreal base = up ? 9 : 7;
  p.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(2.5, base), QPointF(13.5, base)}));
  p.fillRect(QRectF(6, up ? 9 : 2, 4, 5), up ? kNewBlue : kOldRed);
}

void BoxedSign(QPainter& p, bool plus) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  // The minus is a 7 x 2 bar; plus adds a 2 x 7 bar crossing it at the middle.
  p.fillRect(QRect(5, 7, 7, 2), kInk);
  if (plus) p.fillRect(QRect(7, 5, 2, 7), kInk);
}

// A page whose text lines are all of one colour.
void ColouredPage(QPainter& p, const QColor& colour) {
  Page(p, QRectF(3.5, 1.5, 9, 13));
  p.setPen(QPen(colour, 2));
  for (const qreal y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
}

void Disk(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(0x40, 0x60, 0xA0));
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  // The white block at the top and the grey block at the bottom sit inside the blue square.
  p.fillRect(QRect(5, 3, 6, 4), Qt::white);
  p.fillRect(QRect(5, 9, 6, 4), QColor(0xC0, 0xC0, 0xC0));
}

// A disk with the colour of the lines a save keeps besides the black ones.
void DiskWithBar(QPainter& p, const QColor& colour) {
  Disk(p);
  p.fillRect(QRect(5, 10, 6, 2), colour);
}

}  // namespace

void DrawMarker(QPainter& canvas, TDiffImage marker, const QRect& rect, const QColor& colour) {
  // save and restore keep the translate and scale from reaching the caller's painter.
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.translate(rect.topLeft());
  // For example, a 12 x 12 rectangle scales the 16 grid by 0.75. Any marker other than diDeleted
  // draws the cross.
  canvas.scale(rect.width() / qreal(kSize), rect.height() / qreal(kSize));
  if (marker == diDeleted) Bar(canvas, colour);
  else Cross(canvas, colour);
  canvas.restore();
}

TImageList DiffImages() {
  TImageList images;
  images[diDeleted] = Draw([](QPainter& p) { Bar(p, kOldRed); });
  images[diAdded] = Draw([](QPainter& p) { Cross(p, kNewBlue); });
  images[diChanged] = Draw([](QPainter& p) {
    p.fillRect(QRect(2, 2, 6, 12), kOldRed);
    p.fillRect(QRect(8, 2, 6, 12), kNewBlue);
    // The white bar across the middle crosses both the red and the blue half.
    p.fillRect(QRect(4, 7, 8, 2), Qt::white);
  });
  images[diGroup] = Draw([](QPainter& p) { Folder(p, QColor(0xF0, 0xD0, 0x60)); });
  images[diUnknown] = Draw([](QPainter& p) {
    QFont font = p.font();
    // A 13-pixel bold "?" is centred in the full 16 x 16 square.
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::gray);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("?"));
  });
  return images;
}

namespace {

// Each call paints a new pixmap; a value outside the enum gives a null icon.
QIcon ToolGlyph(TToolGlyph glyph) {
  switch (glyph) {
    case TToolGlyph::Expand:
      return QIcon(Draw([](QPainter& p) { BoxedSign(p, true); }));
    case TToolGlyph::Collapse:
      return QIcon(Draw([](QPainter& p) { BoxedSign(p, false); }));
    case TToolGlyph::Diff:
      return QIcon(Draw([](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 8, 10));
        TextLines(p, QRectF(1.5, 1.5, 8, 10), kOldRed);
        Page(p, QRectF(6.5, 4.5, 8, 10));
        TextLines(p, QRectF(6.5, 4.5, 8, 10), kNewBlue);
      }));
    case TToolGlyph::Report:
      return QIcon(Draw([](QPainter& p) {
        Page(p, QRectF(3.5, 1.5, 9, 13));
        TextLines(p, QRectF(3.5, 1.5, 9, 13), kInk);
      }));
    case TToolGlyph::Merge:
      return QIcon(Draw([](QPainter& p) {
        p.setPen(QPen(kOldRed, 2));
        p.drawLine(QPointF(3, 2), QPointF(8, 9));
        p.setPen(QPen(kNewBlue, 2));
        p.drawLine(QPointF(13, 2), QPointF(8, 9));
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(8, 9), QPointF(8, 15));
      }));
    case TToolGlyph::Navigator:
      return QIcon(Draw([](QPainter& p) {
        // The translate is in the scaled units, so the second folder lands 3.75 by 4.5 pixels from
        // the first.
        p.scale(0.75, 0.75);
        Folder(p, QColor(0xF0, 0xD0, 0x60));
        p.translate(5, 6);
        Folder(p, QColor(0xF8, 0xE8, 0xA0));
      }));
    case TToolGlyph::Split:
      return QIcon(Draw([](QPainter& p) {
        Page(p, QRectF(1.5, 2.5, 6, 11));
        Page(p, QRectF(8.5, 2.5, 6, 11));
      }));
    case TToolGlyph::EnableEdit:
      return QIcon(Draw([](QPainter& p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(0xF0, 0xC0, 0x40));
        p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5),
                                 QPointF(6, 12)}));
      }));
    case TToolGlyph::Reload:
      return QIcon(Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x20, 0x80, 0x20), 2));
        // The angles are in sixteenths of a degree: the arc starts at 60 degrees and spans 280,
        // leaving a gap where the arrowhead goes.
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x80, 0x20));
        p.drawPolygon(QPolygonF({QPointF(9, 1), QPointF(13, 4), QPointF(9, 7)}));
      }));
    case TToolGlyph::Save:
      return QIcon(Draw(Disk));
    case TToolGlyph::PriorDifference:
      return QIcon(Draw([](QPainter& p) { Arrow(p, true); }));
    case TToolGlyph::NextDifference:
      return QIcon(Draw([](QPainter& p) { Arrow(p, false); }));
    case TToolGlyph::MarkUnchanged:
      return QIcon(Draw([](QPainter& p) { ColouredPage(p, Qt::black); }));
    case TToolGlyph::MarkRemoved:
      return QIcon(Draw([](QPainter& p) { ColouredPage(p, kOldRed); }));
    case TToolGlyph::MarkInserted:
      return QIcon(Draw([](QPainter& p) { ColouredPage(p, kNewBlue); }));
    case TToolGlyph::SaveNewVersion:
      return QIcon(Draw([](QPainter& p) { DiskWithBar(p, kNewBlue); }));
    case TToolGlyph::SaveOldVersion:
      return QIcon(Draw([](QPainter& p) { DiskWithBar(p, kOldRed); }));
    case TToolGlyph::SaveMergedVersion:
      return QIcon(Draw([](QPainter& p) {
        Disk(p);
        p.fillRect(QRect(5, 10, 3, 2), kOldRed);
        p.fillRect(QRect(8, 10, 3, 2), kNewBlue);
      }));
    case TToolGlyph::OpenWorkspace:
      return QIcon(Draw([](QPainter& p) { Folder(p, QColor(0xF0, 0xD0, 0x60)); }));
  }
  return {};
}

}  // namespace

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint, TToolGlyph glyph) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  // An icon has no words: assistive technology reads the caption.
  button->setAccessibleName(hint);
  button->setAutoRaise(true);
  button->setFixedSize(23, 22);
  button->setIcon(ToolGlyph(glyph));
  // The parent must already have a layout, as the panels made by Panel do; the buttons are added
  // in the order they are created.
  parent->layout()->addWidget(button);
  return button;
}
