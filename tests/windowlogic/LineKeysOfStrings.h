// Line keys of lines held as strings, as tests and benchmarks build their
// texts; the programs key views into a file's bytes or read a pane's lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/LineDiff.h"

inline TTokens LineKeys(const std::vector<std::string>& lines, int32_t first, int32_t last) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  return LineKeys(views, first, last);
}
