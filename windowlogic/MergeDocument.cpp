// The merge map of two texts, and the merge document's lines over it: each
// line the styled runs of its text's line, in the colour of where it is found.
#include "windowlogic/MergeDocument.h"

#include "windowlogic/MergeEditLogic.h"
#include "windowlogic/PasToRtf.h"

#include <future>
#include <utility>

namespace {

// What the converter makes of Text's lines.
TStyledLines StyledLines(std::shared_ptr<const TTextFileLines> text) {
  // StyledLines runs on its own thread for each text, so each call builds its own converter rather
  // than sharing one between the two texts.
  TPasConversion conversion;
  conversion.LoadHighlighting(0);
  return conversion.ConvertToStyledLines(std::move(text));
}

}  // namespace

namespace {

// The lines of Text, without their ends.
TLineViews LineViews(const TTextFileLines& text) {
  // The views point into Text's storage, so they are only valid while Text lives; BuildMergeLines
  // keeps them inside a block that ends before either text could be released.
  TLineViews lines;
  lines.reserve(text.Count());
  for (size_t i = 0; i < text.Count(); ++i) lines.push_back(text.Line(i));
  return lines;
}

}  // namespace

TDiffTokens SplitUnequalLines(const TDiffTokens& mergeMap, const TLineViews& oldLines, const TLineViews& newLines) {
  TDiffTokens result;
  result.reserve(mergeMap.size());
  TDiffTokens onlyOld, onlyNew;  // the coloured run being collected
  auto endRun = [&] {
    result.insert(result.end(), onlyOld.begin(), onlyOld.end());
    result.insert(result.end(), onlyNew.begin(), onlyNew.end());
    onlyOld.clear();
    onlyNew.clear();
  };
  int32_t nextOld = 0;  // the old line a common entry stands for
  for (const TLineMapRec& entry : mergeMap) {
    if (entry.Kind == lmFirst) {
      onlyOld.push_back(entry);
      nextOld = entry.Index + 1;
    } else if (entry.Kind == lmSecond) {
      onlyNew.push_back(entry);
    } else if (oldLines.at(static_cast<size_t>(nextOld)) != newLines.at(static_cast<size_t>(entry.Index))) {
      onlyOld.push_back({lmFirst, nextOld++});
      onlyNew.push_back({lmSecond, entry.Index});
    } else {
      // The collected run is written out before the common line, so its old lines come before its
      // new ones.
      endRun();
      result.push_back(entry);
      ++nextOld;
    }
  }
  // Writes out a run that reaches the end of the map.
  endRun();
  return result;
}

bool FindMergeMap(const TLineViews& oldLines, const TLineViews& newLines, TDiffTokens& mergeMap,
                  const TMergeProgress& progress, std::stop_token stop) {
  // The old text's keys are worked out on a second thread while this one keys the new text; get()
  // below waits for them before oldLines can go out of scope.
  auto oldKeysSoon = std::async(std::launch::async, [&oldLines] {
    // The range is inclusive, so an empty text passes -1 as its last line.
    return LineKeys(oldLines, 0, static_cast<int32_t>(oldLines.size()) - 1);
  });
  TTokens newKeys = LineKeys(newLines, 0, static_cast<int32_t>(newLines.size()) - 1);
  TTokens oldKeys = oldKeysSoon.get();
  mergeMap.clear();
  if (progress) progress("Find merge map ...");
  // The map was cleared above, so a false return leaves it empty.
  if (oldKeys.empty() && newKeys.empty()) return false;
  if (!CompareTokens(oldKeys, newKeys, mergeMap, std::move(stop))) return false;
  mergeMap = SplitUnequalLines(mergeMap, oldLines, newLines);
  return true;
}

uint32_t TMergeLines::Color(size_t line) const {
  switch (Map.at(line).Kind) {
    case lmFirst: return kStateRed;
    case lmSecond: return kStateBlue;
    default: return kStateBlack;
  }
}

TRtfFormat TMergeLines::Format(size_t line, const TStyledLines::TRun& run) const {
  TRtfFormat format = Source(line).Styles().at(run.Style);
  format.Color = Color(line);
  return format;
}

bool BuildMergeLines(std::shared_ptr<const TTextFileLines> oldText, std::shared_ptr<const TTextFileLines> newText,
                     TDiffTokens& mergeMap, TMergeLines& lines, const TMergeProgress& progress, std::stop_token stop) {
  auto say = [&progress](const char* text) {
    if (progress) progress(text);
  };
  // Lines is reset first, so every false return leaves it empty.
  lines = {};
  // Both styling threads start before the compare and capture the text pointers by reference, so
  // every return waits for them.
  auto oldStyled = std::async(std::launch::async, [&oldText] { return StyledLines(oldText); });
  auto newStyled = std::async(std::launch::async, [&newText] { return StyledLines(newText); });
  {
    const TLineViews oldLines = LineViews(*oldText);
    const TLineViews newLines = LineViews(*newText);
    if (!FindMergeMap(oldLines, newLines, mergeMap, progress, std::move(stop))) {
      // The styled results are thrown away, but the threads must finish before the parameters they
      // read go away.
      oldStyled.wait();
      newStyled.wait();
      return false;
    }
  }

  say("Add sintax highlighting ...");
  // get() blocks until that text's styling is done.
  TStyledLines oldLinesStyled = oldStyled.get();
  TStyledLines newLinesStyled = newStyled.get();

  say("Make merge result ...");
  // A copy, so the caller's mergeMap stays filled.
  lines.Map = mergeMap;
  lines.Old = std::move(oldLinesStyled);
  lines.New = std::move(newLinesStyled);
  return true;
}
