// The merge document: every line of the old and the new text in merged
// order, each syntax-styled and coloured by where it is found (black in
// both, red only in the old text, blue only in the new one), as the lines
// of styled runs the merge window loads.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/LineDiff.h"
#include "windowlogic/PasToRtf.h"
#include "windowlogic/RtfDocument.h"
#include "platform/TextLines.h"

using TTextLines = std::vector<std::string>;
// Lines of a text held elsewhere.
using TLineViews = std::vector<std::string_view>;

// Receives the progress texts of the merge steps.
using TMergeProgress = std::function<void(const std::string& text)>;

// The merge map with every entry of a common run whose two lines differ in
// their bytes (the line keys ignore letter case and most blanks) split into
// the old line, only in the old text, and the new line, only in the new
// text; only byte-identical lines stay common. Within a run of such lines
// and the neighbouring lines of one text only, the old lines come first, so
// each run reads as one change. The map's entries for the old text must
// follow its lines 0, 1, 2... in order, as CompareTokens makes them.
TDiffTokens SplitUnequalLines(const TDiffTokens& mergeMap, const TLineViews& oldLines, const TLineViews& newLines);

// The merge map of two texts, their lines keyed side by side, compared and
// split by SplitUnequalLines, after the step "Find merge map ..."; false
// when both are empty, or when Stop was requested before it was found.
bool FindMergeMap(const TLineViews& oldLines, const TLineViews& newLines, TDiffTokens& mergeMap,
                  const TMergeProgress& progress, std::stop_token stop = {});

// The merge document as lines of styled runs rather than RTF text: one line
// per merge-map entry, with the runs of the line the entry names in the
// styled lines of its text, in the entry's colour.
struct TMergeLines {
  TDiffTokens Map;
  TStyledLines Old;
  TStyledLines New;

  size_t Count() const { return Map.size(); }
  // 0x000000 for a line of both texts, 0xFF0000 for a line only in the old
  // one, 0x0000FF for a line only in the new one.
  uint32_t Color(size_t line) const;
  // The styled lines Line comes from, and its line there.
  const TStyledLines& Source(size_t line) const { return Map[line].Kind == lmFirst ? Old : New; }
  size_t SourceLine(size_t line) const { return static_cast<size_t>(Map[line].Index); }
  std::string_view Text(size_t line) const { return Source(line).Line(SourceLine(line)); }
  std::span<const TStyledLines::TRun> Runs(size_t line) const { return Source(line).Runs(SourceLine(line)); }
  // The format of one of Line's runs: its style in the line's colour.
  TRtfFormat Format(size_t line, const TStyledLines::TRun& run) const;
};

// The merge command's work: the merge map (FindMergeMap), then the step
// "Add sintax highlighting ...", then "Make merge result ..."; the lines'
// bytes are the texts' own, shared. The texts are styled on threads of their
// own while the lines are keyed and compared. Lines is empty when false is
// returned, which it also is when Stop is requested before the lines are
// compared.
bool BuildMergeLines(std::shared_ptr<const TTextFileLines> oldText, std::shared_ptr<const TTextFileLines> newText,
                     TDiffTokens& mergeMap, TMergeLines& lines, const TMergeProgress& progress = nullptr,
                     std::stop_token stop = {});
