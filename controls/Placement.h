// The saved placement of a window: the ten-integer "Placement" text, and the
// rules that decide which part of it a window takes back. Free of widgets so
// it is tested without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TPlacementOptions = uint8_t;
enum : TPlacementOptions { poSavePosition = 1, poSaveSize = 2 };
constexpr TPlacementOptions kDefaultPlacementOptions = poSavePosition | poSaveSize;

// Right and Bottom lie just outside the rectangle.
struct TPlacementRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TPlacementRect&) const = default;
};

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// The words of the "Placement" text, in order.
struct TWindowPlacement {
  int Flags = 0;  // 1: restore to the minimized position
  int ShowCmd = 1;
  int MinX = -1;
  int MinY = -1;
  int MaxX = -1;
  int MaxY = -1;
  TPlacementRect Normal;  // the normal (restored) window, in screen coordinates
  bool operator==(const TWindowPlacement&) const = default;
};

// Stored sizes and positions come from a file anyone can edit. They are
// clamped to what a screen can hold (the 16-bit window coordinates of X11)
// before any arithmetic, so no stored value can overflow an integer.
inline constexpr int kMaxScreenCoordinate = 32767;
int ClampScreenPosition(int value);  // -kMaxScreenCoordinate .. kMaxScreenCoordinate
int ClampScreenSize(int value);      // 0 .. kMaxScreenCoordinate

// Show commands of the text: 1 normal, 2 minimized, 3 maximized.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

std::string FormatPlacement(const TWindowPlacement& placement);
// Nothing for fewer than ten words or a word that is not a 32-bit integer.
std::optional<TWindowPlacement> ParsePlacement(const std::string& text);

// 2 and 6 minimized, 3 maximized, anything else normal.
TWindowState StateOfShowCmd(int showCmd);
int ShowCmdOfState(TWindowState state);

// The normal rectangle to apply, from the saved one and the window's current
// one (both clamped to the screen range first), by the options and whether the window's border is sizeable; nothing
// when nothing is to be applied.
std::optional<TPlacementRect> AdjustNormalRect(const TPlacementRect& saved,
                                               const TPlacementRect& current,
                                               TPlacementOptions options, bool sizeable);

// A rectangle that meets none of the screens is moved, keeping its size, to
// the top-left corner of the first one; others stay where they are.
TPlacementRect MoveOntoScreens(const TPlacementRect& rect, const std::vector<TPlacementRect>& screens);
