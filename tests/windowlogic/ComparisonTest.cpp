// A comparison of two small units from their texts: the tree it builds, the
// ranges of a selected node, the line maps of those ranges, and what stays
// when a parse fails.
#include "windowlogic/Comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TLineReader ReaderOf(const Lines& lines) {
  return [&lines](int32_t index) { return lines[static_cast<size_t>(index)]; };
}

// Two units alike up to the body of routine Run (lines 0 to 9), which is
// Body and ends on the next line; Keep is the same in both.
Lines Unit(const Lines& body) {
  Lines unit = {"unit Shapes;", "interface", "procedure Keep;", "procedure Run;", "implementation",
                "procedure Keep;", "begin", "end;", "procedure Run;", "begin"};
  unit.insert(unit.end(), body.begin(), body.end());
  unit.push_back("end;");
  unit.push_back("end.");
  return unit;
}

const Lines kOld = Unit({"  Writeln('old');"});
const Lines kNew = Unit({"  Writeln('new');", "  Writeln('more');"});

const TQuarnelItem* Find(const TQuarnelList& list, const std::string& caption) {
  for (int i = 0; i < list.Count(); ++i) {
    const TQuarnelItem* item = list.GetItem(i);
    if (item->Caption == caption) return item;
    if (const TQuarnelItem* inner = Find(item->Items, caption)) return inner;
  }
  return nullptr;
}

TEST(ComparisonTest, RunReportsEachStepAndBuildsTheTree) {
  TComparison comparison;
  std::vector<TComparisonStep> steps;
  comparison.Run(Text(kOld), Text(kNew), nullptr, [&steps](TComparisonStep step) { steps.push_back(step); });

  EXPECT_EQ(steps, (std::vector<TComparisonStep>{TComparisonStep::csParseOld, TComparisonStep::csParseNew,
                                                 TComparisonStep::csFindDifferences}));
  ASSERT_NE(comparison.Tree(), nullptr);
  ASSERT_NE(comparison.OldSrc(), nullptr);
  ASSERT_NE(comparison.NewSrc(), nullptr);
  const TQuarnelItem* run = Find(comparison.Tree()->Items, "Run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->Kind, TDiffKind::dkChanged);
  EXPECT_EQ(Find(comparison.Tree()->Items, "Keep"), nullptr) << "an unchanged routine is no node";
}

TEST(ComparisonTest, SelectedNodeGivesRangesAndLineMaps) {
  TComparison comparison;
  comparison.Run(Text(kOld), Text(kNew), nullptr);
  const TQuarnelItem* run = Find(comparison.Tree()->Items, "Run");
  ASSERT_NE(run, nullptr);

  comparison.Select(*run);
  EXPECT_EQ(comparison.OldRange, (TLineRange{8, 11}));
  EXPECT_EQ(comparison.NewRange, (TLineRange{8, 12}));

  comparison.BuildLineMaps(static_cast<int32_t>(kOld.size()), ReaderOf(kOld), static_cast<int32_t>(kNew.size()),
                           ReaderOf(kNew));
  ASSERT_EQ(comparison.OldLines.size(), 4u);
  ASSERT_EQ(comparison.NewLines.size(), 5u);
  // The Diff View: both heads, the old line, the two new ones, both ends;
  // a common line is read from the new text.
  std::vector<std::string> view;
  for (const TLineMapRec& entry : comparison.DiffMap) {
    const char* sign = entry.Kind == lmFirst ? "-" : entry.Kind == lmSecond ? "+" : " ";
    view.push_back(sign + (entry.Kind == lmFirst ? kOld : kNew)[entry.Index]);
  }
  EXPECT_EQ(view, (Lines{" procedure Run;", " begin", "-  Writeln('old');", "+  Writeln('new');",
                         "+  Writeln('more');", " end;"}));

  comparison.ClearRanges();
  EXPECT_TRUE(comparison.OldRange.Empty());
  EXPECT_TRUE(comparison.NewRange.Empty());
  comparison.BuildLineMaps(static_cast<int32_t>(kOld.size()), ReaderOf(kOld), static_cast<int32_t>(kNew.size()),
                           ReaderOf(kNew));
  EXPECT_TRUE(comparison.DiffMap.empty()) << "no range, no Diff View";
}

TEST(ComparisonTest, DropTreeKeepsTheModelsAndClearFreesAll) {
  TComparison comparison;
  comparison.Run(Text(kOld), Text(kNew), nullptr);
  comparison.DropTree();
  EXPECT_EQ(comparison.Tree(), nullptr);
  EXPECT_NE(comparison.OldSrc(), nullptr);
  EXPECT_NE(comparison.NewSrc(), nullptr);
  comparison.Clear();
  EXPECT_EQ(comparison.OldSrc(), nullptr);
  EXPECT_EQ(comparison.NewSrc(), nullptr);
}

TEST(ComparisonTest, SameUnitsGiveAnEmptyTree) {
  TComparison comparison;
  comparison.Run(Text(kOld), Text(kOld), nullptr);
  ASSERT_NE(comparison.Tree(), nullptr);
  EXPECT_EQ(comparison.Tree()->Items.Count(), 0);
}

// The report window's text: the header, then the report, then the notes of
// a parse that stopped; the header alone for units alike, whose notes would
// otherwise make an empty report look like one.
TEST(ComparisonTest, ReportIsHeaderThenReportThenNotes) {
  Lines broken = kNew;
  broken.insert(broken.begin() + 3, "  )");  // in the interface: a syntax error there
  struct Case {
    const char* name;
    Lines oldUnit, newUnit;
    bool reported, noted;
  } cases[] = {
      {"changed", kOld, kNew, true, false},
      {"alike", kOld, kOld, false, false},
      {"changed, the new parse stopped", kOld, broken, true, true},
  };
  for (const Case& c : cases) {
    TComparison comparison;
    comparison.Run(Text(c.oldUnit), Text(c.newUnit), nullptr);
    std::vector<std::string> lines;
    comparison.Report("a/old.pas", "b/new.pas", lines);
    const std::vector<std::string> header = DiffReportHeader("a/old.pas", "b/new.pas");
    ASSERT_GE(lines.size(), header.size()) << c.name;
    EXPECT_TRUE(std::equal(header.begin(), header.end(), lines.begin())) << c.name;
    EXPECT_EQ(lines.size() > header.size(), c.reported) << c.name;
    const std::vector<std::string> notes = comparison.Notes("a/old.pas", "b/new.pas");
    EXPECT_EQ(!notes.empty(), c.noted) << c.name;
    if (c.noted) {
      const std::vector<std::string> below =
          ReportNotes(*comparison.OldSrc(), "a/old.pas", *comparison.NewSrc(), "b/new.pas");
      ASSERT_FALSE(below.empty()) << c.name;
      ASSERT_GE(lines.size(), header.size() + below.size()) << c.name;
      EXPECT_TRUE(std::equal(below.rbegin(), below.rend(), lines.rbegin())) << c.name;
    }
    comparison.DropTree();
    EXPECT_TRUE(comparison.Notes("a/old.pas", "b/new.pas").empty()) << c.name << ": no tree, no notes";
  }
}

}  // namespace
