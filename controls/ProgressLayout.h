// The size rules of the progress window and its Percent arithmetic, apart
// from the widgets so they are tested without a display.
#pragma once

#include <algorithm>
#include <cstdint>

// The designed client area.
constexpr int kProgressClientWidth = 265;
constexpr int kProgressClientHeight = 76;

struct TProgressHeights {
  int LabelTop;
  int ClientHeight;
};

// The message line sits higher above a meter; the button needs more room.
constexpr TProgressHeights ProgressHeightLayout(bool meterVisible, bool buttonVisible) {
  return {meterVisible ? 10 : 20, buttonVisible ? 76 : 48};
}

struct TProgressWidth {
  int ClientWidth;
  int Left;
};

// The window widens, evenly on both sides, to hold the text plus 20 pixels
// (at least 260, at most the screen's width); it never narrows.
constexpr TProgressWidth ProgressWidthRule(int textWidth, int screenWidth, int clientWidth, int left) {
  const int needed = std::max(std::min(textWidth + 20, screenWidth), 260);
  if (needed <= clientWidth) return {clientWidth, left};
  return {needed, left + (clientWidth - needed) / 2};
}

// (Position - Min) * 100 / (Max - Min), truncated; 0 when Max equals Min.
constexpr int ProgressPercent(int position, int min, int max) {
  if (max == min) return 0;
  return static_cast<int>((int64_t{position} - min) * 100 / (int64_t{max} - min));
}

constexpr int ProgressPositionForPercent(int percent, int min, int max) {
  return static_cast<int>(min + (int64_t{max} - min) * percent / 100);
}
