// One comparison of two Pascal sources, kept without any window: both
// declaration models, their difference tree, the line ranges of the
// selected node and the line maps the Diff View and the merge are built
// from. The main window runs it and shows what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/DiffTool.h"
#include "windowlogic/LineDiff.h"
#include "windowlogic/MainLogic.h"
#include "model/PasSrc.h"
#include "support/Classes2.h"

// The steps Run reports before it takes them.
enum class TComparisonStep { csParseOld, csParseNew, csFindDifferences };

class TComparison {
 public:
  using TProgressEvent = std::function<void(TComparisonStep step)>;

  TComparison() = default;
  TComparison(const TComparison&) = delete;
  TComparison& operator=(const TComparison&) = delete;
  ~TComparison();

  // Frees the last comparison, parses both texts with the conditional
  // symbols Defines and builds the difference tree. When a parse fails the
  // models parsed so far stay and there is no tree.
  void Run(std::string_view oldText, std::string_view newText, const TStringList* defines,
           const TProgressEvent& progress = {});
  // Frees the tree, then both models.
  void Clear();
  // Frees the tree but keeps the models (a pane was loaded anew).
  void DropTree() { tree_.reset(); }

  const TPasSrc* OldSrc() const { return oldSrc_.get(); }
  const TPasSrc* NewSrc() const { return newSrc_.get(); }
  // The difference tree of the last Run, or null.
  const TQuarnel* Tree() const { return tree_.get(); }

  // The report window's text of the last Run, appended to Lines: the
  // header, the difference report and below it the notes quarnel prints. An
  // error on the way leaves in Lines what was made before it.
  void Report(const std::string& oldFileName, const std::string& newFileName,
              std::vector<std::string>& lines) const;
  // The notes shown below the tree on parses that did not read their text
  // cleanly; none without a tree.
  std::vector<std::string> Notes(const std::string& oldFileName, const std::string& newFileName) const;

  // The selected node's lines in each source: nothing until a node is
  // selected.
  void Select(const TQuarnelItem& item);
  void ClearRanges();

  // The records of the selected ranges' lines and their line map, read
  // from two texts of OldCount and NewCount lines.
  void BuildLineMaps(int32_t oldCount, const TLineReader& oldLine, int32_t newCount,
                     const TLineReader& newLine);

  // 0-based lines of the selected node in each source.
  TLineRange OldRange;
  TLineRange NewRange;
  // Records of the selected ranges' lines (entry k for line First + k), the
  // Diff View's line map and the line map of the last merge.
  TTokens OldLines;
  TTokens NewLines;
  TDiffTokens DiffMap;
  TDiffTokens MergeMap;

 private:
  // The tree's nodes point into both models, so the tree goes first.
  std::unique_ptr<TPasSrc> oldSrc_;
  std::unique_ptr<TPasSrc> newSrc_;
  std::unique_ptr<TQuarnel> tree_;
};
