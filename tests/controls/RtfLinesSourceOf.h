// Styled lines as a text document's source, filled line by line as the
// workspace reader fills it.
#pragma once

#include <memory>

#include "controls/editor/RichLines.h"

inline std::unique_ptr<TRtfLinesSource> RtfLinesSourceOf(const TRtfLines& lines) {
  auto source = std::make_unique<TRtfLinesSource>();
  for (const TRtfLine& line : lines) source->Add(line);
  return source;
}
