// The "Placement" text and the rules deciding what of it a window takes back.
#include "controls/Placement.h"

#include <gtest/gtest.h>

namespace {

TEST(Placement, TextRoundTrip) {
  // The fields are the flags, the show command, four further integers and the normal rectangle,
  // and they are written as ten comma-separated integers in that order.
  const TWindowPlacement placement{0, 1, -1, -1, -1, -1, {19, 113, 751, 597}};
  EXPECT_EQ(FormatPlacement(placement), "0,1,-1,-1,-1,-1,19,113,751,597");
  EXPECT_EQ(ParsePlacement("0,1,-1,-1,-1,-1,19,113,751,597"), placement);
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
  // int; the round trip covers both ends of the 32-bit range.
  const TWindowPlacement extreme{1, 3, -2147483647 - 1, 2147483647, 0, 0, {-5, -6, 7, 8}};
  EXPECT_EQ(ParsePlacement(FormatPlacement(extreme)), extreme);
}

TEST(Placement, TextThatIsNotTenIntegersGivesNothing) {
  const char* bad[] = {
      "",
      "0,1,-1,-1,-1,-1,19,113,751",        // nine words
      "0,1,-1,-1,-1,-1,19,113,751,x",      // a word that is not a number
      "0,1,-1,-1,-1,-1,19,113,,597",       // an empty word
      "0,1,-1,-1,-1,-1,19,113,751,5.5",
      "0,1,-1,-1,-1,-1,19,113,751,2147483648",  // beyond 32 bits
      "0;1;-1;-1;-1;-1;19;113;751;597",
      "0,1,-1,-1,-1,-1,19,113,751, 597",
  };
  // ParsePlacement returns an empty optional for each of these, so the optional tests false.
  for (const char* text : bad) EXPECT_FALSE(ParsePlacement(text)) << text;
  // Words after the tenth are not read; a sign is allowed.
  EXPECT_TRUE(ParsePlacement("0,1,-1,-1,-1,-1,19,113,751,597,junk"));
  // A leading '+' is accepted, and "+0" reads as Flags 0.
  EXPECT_EQ(ParsePlacement("+0,1,-1,-1,-1,-1,19,113,751,597")->Flags, 0);
}

// Show commands 2 and 6 give minimized and 3 gives maximized; 0, 1 and 9 all fall back to normal.
TEST(Placement, ShowCommandsAndStates) {
  struct Case {
    int showCmd;
    TWindowState state;
  } cases[] = {{1, TWindowState::wsNormal},    {2, TWindowState::wsMinimized},
               {6, TWindowState::wsMinimized}, {3, TWindowState::wsMaximized},
               {0, TWindowState::wsNormal},    {9, TWindowState::wsNormal}};
  for (const auto& c : cases) EXPECT_EQ(StateOfShowCmd(c.showCmd), c.state) << c.showCmd;
  // The state-to-command mapping must return to the same state for each of the three states.
  for (TWindowState state : {TWindowState::wsNormal, TWindowState::wsMinimized, TWindowState::wsMaximized})
    EXPECT_EQ(StateOfShowCmd(ShowCmdOfState(state)), state);
}

// With savedPosition, the saved left and top keep the current 200 x 100 size: 100 + 200 = 300 and
// 50 + 100 = 150. With savedSize, the current left and top 10, 20 take the saved 400 x 300: 410
// and 320. A fixed border never takes the saved size, so "both" gives the position alone, and
// "size" or "none" give nothing.
TEST(Placement, OptionsAndBorderDecideTheRectangle) {
  const TPlacementRect saved{100, 50, 500, 350};   // 400 x 300
  const TPlacementRect current{10, 20, 210, 120};  // 200 x 100
  const TPlacementRect savedPosition{100, 50, 300, 150};
  const TPlacementRect savedSize{10, 20, 410, 320};
  struct Case {
    const char* name;
    TPlacementOptions options;
    bool sizeable;
    std::optional<TPlacementRect> expected;
  } cases[] = {
      {"both, sizeable", poSavePosition | poSaveSize, true, saved},
      {"none, sizeable", 0, true, saved},
      {"position, sizeable", poSavePosition, true, savedPosition},
      {"size, sizeable", poSaveSize, true, savedSize},
      {"both, fixed", poSavePosition | poSaveSize, false, savedPosition},
      {"position, fixed", poSavePosition, false, savedPosition},
      {"size, fixed", poSaveSize, false, std::nullopt},
      {"none, fixed", 0, false, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AdjustNormalRect(saved, current, c.options, c.sizeable), c.expected) << c.name;

  // Left equals right, so the saved width is zero, and the default options reject it.
  const TPlacementRect empty{300, 50, 300, 350};
  EXPECT_FALSE(AdjustNormalRect(empty, current, kDefaultPlacementOptions, true));
  // Right lies left of Left, a negative width, which taking the size rejects.
  EXPECT_FALSE(AdjustNormalRect({300, 50, 100, 350}, current, poSaveSize, true));
  // With the position alone the current width counts, not the stored one.
  EXPECT_TRUE(AdjustNormalRect(empty, current, poSavePosition, true));
}

TEST(Placement, StoredExtremesAreClampedBeforeAnyArithmetic) {
  // Placements a damaged or hand-made settings file may hold; the sanitizer
  // build stops at any signed overflow on the way.
  const char* texts[] = {
      "0,1,0,0,0,0,0,-2147483648,100,2147483647",
      "0,1,0,0,0,0,-2147483648,-2147483648,2147483647,2147483647",
      "0,1,0,0,0,0,2147483647,2147483647,-2147483648,-2147483648",
      "0,1,0,0,0,0,2147483000,0,2147483647,100",
      "0,1,0,0,0,0,-2147483648,0,-2147483000,100",
  };
  const std::vector<TPlacementRect> screens{{0, 0, 1024, 768}};
  const TPlacementRect current{10, 20, 210, 120};
  for (const char* text : texts) {
    const std::optional<TWindowPlacement> placement = ParsePlacement(text);
    ASSERT_TRUE(placement) << text;
    // Each stored extreme is tried with position alone, size alone and the default options.
    for (const TPlacementOptions options : {TPlacementOptions(poSavePosition), TPlacementOptions(poSaveSize), kDefaultPlacementOptions}) {
      const std::optional<TPlacementRect> rect = AdjustNormalRect(placement->Normal, current, options, true);
      // A rejected rectangle leaves nothing to place.
      if (!rect) continue;
      const TPlacementRect placed = MoveOntoScreens(*rect, screens);
      for (const int coordinate : {placed.Left, placed.Top, placed.Right, placed.Bottom}) {
        // Coordinates may lie up to twice the limit to the right or below but only one limit to
        // the left or above; a placed width must be positive, while a height of zero passes.
        EXPECT_LE(coordinate, 2 * kMaxScreenCoordinate) << text;
        EXPECT_GE(coordinate, -kMaxScreenCoordinate) << text;
      }
      EXPECT_GT(placed.Width(), 0) << text;
      EXPECT_LE(placed.Width(), kMaxScreenCoordinate) << text;
      EXPECT_GE(placed.Height(), 0) << text;
      EXPECT_LE(placed.Height(), kMaxScreenCoordinate) << text;
    }
  }
  // Positions are clamped to plus or minus kMaxScreenCoordinate and sizes to 0 up to
  // kMaxScreenCoordinate, so -5 stays a position but becomes size 0.
  const struct {
    int value;
    int position;
    int size;
  } cases[] = {
      {-2147483647 - 1, -kMaxScreenCoordinate, 0},
      {2147483647, kMaxScreenCoordinate, kMaxScreenCoordinate},
      {-5, -5, 0},
      {640, 640, 640},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampScreenPosition(c.value), c.position) << c.value;
    EXPECT_EQ(ClampScreenSize(c.value), c.size) << c.value;
  }
}

// The two screens sit side by side, covering x 0 to 2048. A rectangle off both keeps its size (400
// x 300) and moves to the first screen's top-left corner. One starting at x 2048 only touches the
// second screen's right edge and counts as off it.
TEST(Placement, RectanglesOffEveryScreenAreMovedOntoTheFirst) {
  const std::vector<TPlacementRect> screens{{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
  struct Case {
    TPlacementRect rect;
    TPlacementRect expected;
  } cases[] = {
      {{100, 100, 500, 400}, {100, 100, 500, 400}},
      {{1500, 100, 1900, 400}, {1500, 100, 1900, 400}},
      {{1000, 700, 1400, 1000}, {1000, 700, 1400, 1000}},  // partly on one: stays
      {{3000, 100, 3400, 400}, {0, 0, 400, 300}},
      {{-900, -900, -500, -600}, {0, 0, 400, 300}},
      {{2048, 0, 2448, 300}, {0, 0, 400, 300}},  // touching the edge is not on it
  };
  for (const auto& c : cases) EXPECT_EQ(MoveOntoScreens(c.rect, screens), c.expected) << c.rect.Left;
  // With no screens at all the rectangle is returned unchanged.
  EXPECT_EQ(MoveOntoScreens({3000, 0, 3100, 100}, {}), (TPlacementRect{3000, 0, 3100, 100}));
}

}  // namespace
