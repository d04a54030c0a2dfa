// Drawing helpers of the control library: glyphs from a strip, 3-D bevels,
// the disabled look of a bitmap, font heights, and the control under the
// mouse cursor.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// Character cell height of the font on the screen.
int GetFontHeight(const QFont& font);

// Glyph Index (from 0) of a strip of NumGlyphs equal glyphs side by side,
// centred in Rect; the glyph's transparent pixels show the painter's brush.
void DrawGlyph(QPainter& canvas, const QRect& rect, const QPixmap& bitmap, int index, int numGlyphs);
// The whole bitmap, centred in Rect, the same way.
void DrawBitmapCentered(QPainter& canvas, const QRect& rect, const QPixmap& bitmap);

// The program's widget under the mouse cursor, or nothing.
QWidget* ControlAtCursor();

// 3-D lines inside Rect in the button highlight and shadow colours: 0 none,
// 1 lowered, 2 raised, 3 groove, 4 ridge; any other style draws like 1.
void DrawBevel(QPainter& canvas, const QRect& rect, int style);

// The embossed, disabled look of Bitmap: FaceColor everywhere, the shape
// (the pixels not in MaskColor; for a monochrome bitmap the black ones) in
// ShadowColor, with a HighlightColor copy one pixel down and right when
// Emboss is set.
QImage CreateDisabledBitmap(const QImage& bitmap, const QColor& maskColor, const QColor& faceColor,
                            const QColor& highlightColor, const QColor& shadowColor, bool emboss);
// The same in the palette's button colours, embossed.
QImage CreateDisabledGlyph(const QImage& bitmap, const QColor& maskColor);
