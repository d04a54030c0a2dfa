// Reading, writing and adjusting a window's saved placement.
#include "controls/Placement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "support/ExTools.h"

namespace {

// IsIntegerText screens the word first. A leading '+' is stepped over because from_chars does not
// take it, so "+12" is read as "12". A value outside int range, or any character left unconsumed,
// gives nothing.
std::optional<int> ToInteger(const std::string& word) {
  if (!IsIntegerText(word)) return std::nullopt;
  const char* first = word.data() + (word[0] == '+' ? 1 : 0);
  int value = 0;
  const auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// True only when the two share a pixel; since Right and Bottom lie outside, rectangles that merely
// touch (a.Right == b.Left) do not meet.
bool Meets(const TPlacementRect& a, const TPlacementRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

std::string FormatPlacement(const TWindowPlacement& p) {
  // Ten integers of at most 11 characters each ("-2147483648"), nine commas and the terminator:
  // 110 + 9 + 1 = 120.
  char text[12 * 10];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", p.Flags, p.ShowCmd, p.MinX,
                p.MinY, p.MaxX, p.MaxY, p.Normal.Left, p.Normal.Top, p.Normal.Right, p.Normal.Bottom);
  return text;
}

// ExtractWord numbers words from 1, and only the first ten are read; the words fill the fields in
// the order FormatPlacement writes them.
std::optional<TWindowPlacement> ParsePlacement(const std::string& text) {
  std::array<int, 10> words{};
  for (int i = 0; i < 10; ++i) {
    const std::optional<int> value = ToInteger(ExtractWord(text, i + 1, TCharSet(",")));
    if (!value) return std::nullopt;
    words[static_cast<size_t>(i)] = *value;
  }
  return TWindowPlacement{words[0], words[1], words[2], words[3], words[4], words[5],
                          {words[6], words[7], words[8], words[9]}};
}

int ClampScreenPosition(int value) {
  return std::clamp(value, -kMaxScreenCoordinate, kMaxScreenCoordinate);
}

int ClampScreenSize(int value) { return std::clamp(value, 0, kMaxScreenCoordinate); }

namespace {

// The top-left corner clamped as a position, the width and height as sizes,
// the size measured without overflow; an inverted rectangle becomes an
// empty one.
TPlacementRect ClampToScreenRange(const TPlacementRect& rect) {
  // The difference is taken in 64 bits from the unclamped corner, so no stored pair can overflow.
  // For example Left -40000 and Right 100 give an extent of 40100, clamped to 32767, so the result
  // spans -32767 to 0; Right below Left gives 0. The sum left + extent stays within 2 * 32767.
  const auto extent = [](int from, int to) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 0, kMaxScreenCoordinate));
  };
  const int left = ClampScreenPosition(rect.Left);
  const int top = ClampScreenPosition(rect.Top);
  return {left, top, left + extent(rect.Left, rect.Right), top + extent(rect.Top, rect.Bottom)};
}

}  // namespace

TWindowState StateOfShowCmd(int showCmd) {
  // 6 is read as minimized too, but ShowCmdOfState writes only 1, 2 or 3, so a round trip turns 6
  // into 2.
  if (showCmd == 2 || showCmd == 6) return TWindowState::wsMinimized;
  if (showCmd == 3) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

int ShowCmdOfState(TWindowState state) {
  switch (state) {
    case TWindowState::wsMinimized: return kShowMinimized;
    case TWindowState::wsMaximized: return kShowMaximized;
    case TWindowState::wsNormal: break;
  }
  return kShowNormal;
}

// Position alone: the saved corner with the current size. A sizeable border with size alone: the
// current corner with the saved size; with both flags or neither, the saved rectangle unchanged. A
// fixed border takes the saved corner with the current size when the position flag is set, and
// nothing otherwise.
std::optional<TPlacementRect> AdjustNormalRect(const TPlacementRect& storedRect,
                                               const TPlacementRect& currentRect,
                                               TPlacementOptions options, bool sizeable) {
  const TPlacementRect saved = ClampToScreenRange(storedRect);
  const TPlacementRect current = ClampToScreenRange(currentRect);
  const TPlacementRect savedPositionCurrentSize{saved.Left, saved.Top, saved.Left + current.Width(),
                                                saved.Top + current.Height()};
  TPlacementRect rect = saved;
  if (options == poSavePosition) {
    rect = savedPositionCurrentSize;
  } else if (sizeable) {
    if (options == poSaveSize)
      rect = {current.Left, current.Top, current.Left + saved.Width(), current.Top + saved.Height()};
  } else if (options & poSavePosition) {
    rect = savedPositionCurrentSize;
  } else {
    return std::nullopt;
  }
  // Only the width is checked: a rectangle of zero or negative width gives nothing, whatever its
  // height.
  if (rect.Right <= rect.Left) return std::nullopt;
  return ClampToScreenRange(rect);  // no window is larger than a screen can be
}

TPlacementRect MoveOntoScreens(const TPlacementRect& placed, const std::vector<TPlacementRect>& screens) {
  const TPlacementRect rect = ClampToScreenRange(placed);
  // With no screens known, the clamped rectangle is returned where it is.
  if (screens.empty()) return rect;
  for (const TPlacementRect& screen : screens)
    if (Meets(rect, screen)) return rect;
  // For example, rectangle (5000, 5000, 5400, 5300) on one screen at (0, 0, 1920, 1080) goes to
  // (0, 0, 400, 300).
  const TPlacementRect& first = screens.front();
  return {first.Left, first.Top, first.Left + rect.Width(), first.Top + rect.Height()};
}
