// Running one comparison of two sources, selecting a node of its tree,
// building the line maps of the Diff View and the merge, and the report
// and notes the main window shows of it.
#include "windowlogic/Comparison.h"

#include "base/Finally.h"
#include "model/DiffReport.h"

TComparison::~TComparison() { Clear(); }

void TComparison::Run(std::string_view oldText, std::string_view newText, const TStringList* defines,
                      const TProgressEvent& progress) {
  auto report = [&progress](TComparisonStep step) {
    if (progress) progress(step);
  };
  Clear();
  oldSrc_ = std::make_unique<TPasSrc>();
  report(TComparisonStep::csParseOld);
  oldSrc_->Parse(oldText.data(), static_cast<int32_t>(oldText.size()), defines);

  newSrc_ = std::make_unique<TPasSrc>();
  report(TComparisonStep::csParseNew);
  newSrc_->Parse(newText.data(), static_cast<int32_t>(newText.size()), defines);

  report(TComparisonStep::csFindDifferences);
  tree_ = std::make_unique<TQuarnel>(*oldSrc_, *newSrc_);
}

void TComparison::Clear() {
  tree_.reset();
  oldSrc_.reset();
  newSrc_.reset();
}

void TComparison::Report(const std::string& oldFileName, const std::string& newFileName,
                         std::vector<std::string>& lines) const {
  const std::vector<std::string> header = DiffReportHeader(oldFileName, newFileName);
  lines.insert(lines.end(), header.begin(), header.end());
  // Made apart from the header, which would otherwise count as something
  // the report said, and hide a change that no declaration shows.
  TReportLines report;
  Finally append([&lines, &report] { lines.insert(lines.end(), report.begin(), report.end()); });
  CompareSources(*oldSrc_, *newSrc_, report);
  // Below a report, as quarnel prints them: where it may lack declarations.
  if (report.empty()) return;
  for (std::string& note : ReportNotes(*oldSrc_, oldFileName, *newSrc_, newFileName)) report.push_back(std::move(note));
}

std::vector<std::string> TComparison::Notes(const std::string& oldFileName, const std::string& newFileName) const {
  if (tree_ == nullptr) return {};
  return ParseNotes(*oldSrc_, oldFileName, *newSrc_, newFileName);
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
  if (!OldLines.empty() || !NewLines.empty()) CompareTokens(OldLines, NewLines, DiffMap);
}
