// The editors' colours, in one place: the light scheme (the windowed
// program's colours on white, whatever the desktop's palette says) and its
// dark counterpart, taken when the desktop's palette is dark. A colour
// keeps its meaning in both: red for the old version, blue for the new,
// grey under the selected declaration's lines. Every text colour stands out
// from each background it is painted on by a contrast ratio of at least
// 4.5:1 (WCAG AA).
#pragma once

#include <QColor>

#include <cstdint>

class QPalette;

struct TColourScheme {
  QColor Text;        // plain text, identifiers, reserved words, the caret
  QColor Background;  // under the text
  QColor Selected;    // under selected text
  QColor SelectedText;
  QColor Gutter;      // beside the text
  QColor GutterText;
  QColor Bookmark;  // the bookmark digits in the gutter
  QColor Comment;
  QColor Strings;
  QColor Directive;
  QColor Range;  // under the selected declaration's lines
  QColor Old;    // text only in the old version
  QColor New;    // text only in the new version

  static const TColourScheme& Light();
  static const TColourScheme& Dark();
  // The dark scheme when Palette's text is lighter than its background.
  static const TColourScheme& For(const QPalette& palette);

  // A colour of a document's text (0xRRGGBB) as it shows: black, red and
  // blue, the merge window's line states, take the scheme's text, old and
  // new colours; any other colour shows as it is.
  QColor Shown(uint32_t rgb) const;
};
