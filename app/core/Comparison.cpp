// Running one comparison of two sources, selecting a node of its tree and
// building the line maps of the Diff View and the merge.
#include "app/core/Comparison.h"

// Clear resets the tree before the two sources, because the tree was built from references into
// them and must not outlive them.
TComparison::~TComparison() { Clear(); }

void TComparison::Run(std::string_view oldText, std::string_view newText, const TStringList* defines,
                      const TProgressEvent& progress) {
  auto report = [&progress](TComparisonStep step) {
    if (progress) progress(step);
  };
  // Clearing first means that if a parse throws, no tree from the previous run is left paired with
  // new, partly parsed sources.
  Clear();
  oldSrc_ = std::make_unique<TPasSrc>();
  report(TComparisonStep::csParseOld);
  oldSrc_->Parse(oldText.data(), static_cast<int32_t>(oldText.size()), defines);

  newSrc_ = std::make_unique<TPasSrc>();
  report(TComparisonStep::csParseNew);
  newSrc_->Parse(newText.data(), static_cast<int32_t>(newText.size()), defines);

  report(TComparisonStep::csFindDifferences);
  // The tree is built last, only after both sources have parsed, and it reads both.
  tree_ = std::make_unique<TQuarnel>(*oldSrc_, *newSrc_);
}

void TComparison::Clear() {
  tree_.reset();
  oldSrc_.reset();
  newSrc_.reset();
}

void TComparison::Select(const TQuarnelItem& item) {
  const TNodeRanges ranges = NodeRanges(item);
  OldRange = ranges.Old;
  NewRange = ranges.New;
}

void TComparison::ClearRanges() { OldRange = NewRange = TLineRange{}; }

void TComparison::BuildLineMaps(int32_t oldCount, const TLineReader& oldLine, int32_t newCount,
                                const TLineReader& newLine) {
  OldLines = LineKeys(oldCount, oldLine, OldRange.First, OldRange.Last);
  NewLines = LineKeys(newCount, newLine, NewRange.First, NewRange.Last);
  DiffMap.clear();
  // CompareTokens runs only when at least one side has lines in its range; with both sides empty,
  // DiffMap stays empty.
  if (!OldLines.empty() || !NewLines.empty()) CompareTokens(OldLines, NewLines, DiffMap);
}
