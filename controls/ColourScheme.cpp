// The two schemes. The light one keeps the windowed program's colours
// except where they fall short of 4.5:1: pure red (4.0:1 on white) and the
// directives' green (4.1:1 on the selected declaration's grey) are a shade
// darker.
#include "controls/ColourScheme.h"

#include <QPalette>

const TColourScheme& TColourScheme::Light() {
  // A function-local static, built on the first call. The returned reference stays valid for the
  // rest of the program, so callers may keep it.
  static const TColourScheme scheme{
      .Text = QColor(0x00, 0x00, 0x00),
      .Background = QColor(0xFF, 0xFF, 0xFF),
      .Selected = QColor(0x00, 0x60, 0xC0),
      .SelectedText = QColor(0xFF, 0xFF, 0xFF),
      .Gutter = QColor(0xF0, 0xF0, 0xF0),
      .GutterText = QColor(0x00, 0x00, 0x00),
      .Bookmark = QColor(0x00, 0x00, 0xFF),
      .Comment = QColor(0x00, 0x00, 0x80),
      .Strings = QColor(0x80, 0x00, 0x80),
      .Directive = QColor(0x00, 0x70, 0x00),
      .Range = QColor(230, 230, 230),
      .Old = QColor(0xC8, 0x00, 0x00),
      .New = QColor(0x00, 0x00, 0xFF),
  };
  return scheme;
}

const TColourScheme& TColourScheme::Dark() {
  // Built once, like the light scheme. Its values are used only when For sees a dark palette.
  static const TColourScheme scheme{
      .Text = QColor(0xD4, 0xD4, 0xD4),
      .Background = QColor(0x1E, 0x1E, 0x1E),
      .Selected = QColor(0x26, 0x4F, 0x78),
      .SelectedText = QColor(0xFF, 0xFF, 0xFF),
      .Gutter = QColor(0x2B, 0x2B, 0x2B),
      .GutterText = QColor(0xD4, 0xD4, 0xD4),
      .Bookmark = QColor(0x82, 0xAA, 0xFF),
      .Comment = QColor(0xA0, 0xB8, 0xE0),
      .Strings = QColor(0xE0, 0xA8, 0xF0),
      .Directive = QColor(0x7C, 0xCF, 0x7C),
      .Range = QColor(0x38, 0x38, 0x38),
      .Old = QColor(0xFF, 0x8A, 0x80),
      .New = QColor(0x82, 0xAA, 0xFF),
  };
  return scheme;
}

const TColourScheme& TColourScheme::For(const QPalette& palette) {
  // White text on a near-black base gives text lightness 255 against about 30, so the dark scheme
  // is taken. Equal lightness picks the light one.
  const bool dark = palette.color(QPalette::Text).lightness() > palette.color(QPalette::Base).lightness();
  return dark ? Dark() : Light();
}

QColor TColourScheme::Shown(uint32_t rgb) const {
  // Only the low 24 bits are compared, so any top byte still maps 0xFF0000 to Old. In the light
  // scheme that is the darker red 0xC8, 0, 0.
  switch (rgb & 0xFFFFFFu) {
    case 0x000000u:
      return Text;
    case 0xFF0000u:
      return Old;
    case 0x0000FFu:
      return New;
    default:
      // QColor built from a QRgb ignores its alpha byte, so the unmatched colour shows fully
      // opaque.
      return QColor(static_cast<QRgb>(rgb));
  }
}
