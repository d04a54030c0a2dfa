// The merge road's lines as the tests write and read them: RTF lines turned
// into the merge window's lines and states, a merge-document line as one RTF
// line, and the merge command's work over texts given as line views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeEditLogic.h"
#include "windowlogic/MergeSources.h"
#include "windowlogic/RtfDocument.h"

// The state of the line's first character (of its paragraph mark when it is
// empty).
inline TMergeLineState LineStateOf(const TRtfLine& line) { return LineStateOf(line.FirstFormat().Color); }

inline std::vector<TMergeLineState> LineStates(const TRtfLines& lines) {
  std::vector<TMergeLineState> states;
  states.reserve(lines.size());
  for (const TRtfLine& line : lines) states.push_back(LineStateOf(line));
  return states;
}

// The lines of an RTF document or of a text as they were read: each stands
// for its own line.
inline TWindowLines WindowLinesOf(const TRtfLines& lines) {
  TWindowLines window;
  for (size_t i = 0; i < lines.size(); ++i) window.AddHeld(lines[i].Text(), LineStateOf(lines[i]), static_cast<int32_t>(i));
  return window;
}

// Line of the merge document with the format of each run, and its colour as
// the mark's.
inline TRtfLine MergeLine(const TMergeLines& lines, size_t line) {
  TRtfLine result;
  for (const TStyledLines::TRun& run : lines.Runs(line))
    result.Runs.push_back({std::string(lines.Source(line).RunText(run)), lines.Format(line, run)});
  result.Mark.Color = lines.Color(line);
  return result;
}

// The merge command's work for texts of Lines, each ending with LF.
inline bool BuildMergeLines(const TLineViews& oldLines, const TLineViews& newLines, TDiffTokens& mergeMap,
                            TMergeLines& lines, const TMergeProgress& progress = nullptr) {
  auto text = [](const TLineViews& of) {
    std::string joined;
    for (const std::string_view line : of) (joined += line) += '\n';
    return std::make_shared<const TTextFileLines>(std::move(joined));
  };
  return BuildMergeLines(text(oldLines), text(newLines), mergeMap, lines, progress);
}
