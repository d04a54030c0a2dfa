// Whether the difference tree and the difference report of two models name
// the same declarations with the same kind of change. The tree is read as
// the entry lines of a report (one per declaration, without the lines that
// quote texts) and set beside the real report's entry lines; where the tree
// is meant to say more than the report, that is listed, not counted as
// disagreement. The app tests and scripts/check-tree-report.sh use it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "windowlogic/DiffTool.h"
#include "model/PasSrc.h"

struct TTreeReportAgreement {
  std::vector<std::string> FromTree;    // entry lines as the tree gives them
  std::vector<std::string> FromReport;  // entry lines of the report
  // Where the tree tells more than the report, as the two are meant to:
  // "body of checksum 0 on one side" (the tree shows it added or deleted,
  // the report counts a missing body as checksum 0) and "initialization
  // added" and the like (the report says only that the part changed).
  std::vector<std::string> Listed;

  bool Agrees() const { return FromTree == FromReport; }
  // The declarations named: entry lines that are no section heading.
  size_t Declarations() const;
};

TTreeReportAgreement CompareTreeWithReport(const TPasSrc& oldSrc, const TPasSrc& newSrc);
