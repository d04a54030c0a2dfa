// The main window's logic without widgets: tree images, node ranges, pane
// line marks, the walk between difference blocks, the report header, the
// split proportion, and the start-up defaults and command line.
#include "windowlogic/MainLogic.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "windowlogic/MainStartup.h"

namespace {

TEST(MainLogic, EveryKindHasItsImage) {
  EXPECT_EQ(DiffKindImage(TDiffKind::dkGroup), diGroup);
  EXPECT_EQ(DiffKindImage(static_cast<TDiffKind>(1)), diUnknown);
  EXPECT_EQ(DiffKindImage(TDiffKind::dkDeleted), diDeleted);
  EXPECT_EQ(DiffKindImage(TDiffKind::dkAdded), diAdded);
  EXPECT_EQ(DiffKindImage(TDiffKind::dkChanged), diChanged);
}

TEST(MainLogic, NodeRangesAreTheDeclarationsLinesFromZero) {
  const TidName oldId("TPoint", 11, 13, 1);
  const TidName newId("TPoint", 11, 14, 2);
  const TidName absent("", -1, -1, 0);  // an initialization part the file lacks

  const TNodeRanges changed = NodeRanges(TQuarnelItem("TPoint", TDiffKind::dkChanged, &oldId, &newId));
  EXPECT_EQ(changed.Old, (TLineRange{10, 12}));
  EXPECT_EQ(changed.New, (TLineRange{10, 13}));

  const TNodeRanges added = NodeRanges(TQuarnelItem("TPoint", TDiffKind::dkAdded, nullptr, &newId));
  EXPECT_TRUE(added.Old.Empty());
  EXPECT_EQ(added.New, (TLineRange{10, 13}));

  const TNodeRanges group = NodeRanges(TQuarnelItem("Type", TDiffKind::dkGroup, nullptr, nullptr));
  EXPECT_TRUE(group.Old.Empty());
  EXPECT_TRUE(group.New.Empty());

  const TNodeRanges initialization =
      NodeRanges(TQuarnelItem("Initialization", TDiffKind::dkAdded, &absent, &newId));
  EXPECT_EQ(initialization.Old, (TLineRange{-2, -2}));
  EXPECT_TRUE(initialization.Old.Empty());
  EXPECT_FALSE(initialization.Old.Contains(-2));
}

TEST(MainLogic, PaneLinesAreMarkedInsideTheRangeOnly) {
  // Records of lines 10..13, line 12 changed; and a stale set, as a new Diff
  // leaves them after clearing the range.
  const TTokens lines = {{1, 10, false}, {2, 11, false}, {3, 12, true}, {4, 13, false}};
  const struct {
    const char* name;
    TLineRange range;
    int32_t index;
    TPaneLineMark mark;
    bool glyph;
  } cases[] = {
      {"before the range", {10, 13}, 9, TPaneLineMark::plmSyntax, false},
      {"first line", {10, 13}, 10, TPaneLineMark::plmRange, false},
      {"changed line", {10, 13}, 12, TPaneLineMark::plmChanged, true},
      {"last line", {10, 13}, 13, TPaneLineMark::plmRange, false},
      {"after the range", {10, 13}, 14, TPaneLineMark::plmSyntax, false},
      {"no range", {-1, -1}, 12, TPaneLineMark::plmSyntax, false},
      {"no range, record 1 stale", {-1, -1}, 0, TPaneLineMark::plmSyntax, false},
      // Lines edited away after the Diff: the range is longer than its records.
      {"range past the records", {10, 20}, 17, TPaneLineMark::plmRange, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaneLineMark(c.index, c.range, lines), c.mark) << c.name;
    EXPECT_EQ(ChangedLineGlyph(c.index, c.range, lines), c.glyph) << c.name;
  }
}

// A line map from a text of kinds: '0' both, '1' old only, '2' new only.
TDiffTokens Map(const std::string& kinds) {
  TDiffTokens map;
  for (size_t i = 0; i < kinds.size(); ++i)
    map.push_back({static_cast<uint8_t>(kinds[i] - '0'), static_cast<int32_t>(i)});
  return map;
}

TEST(MainLogic, NextDifferenceGoesToTheNextBlockAndWrapsToTheTop) {
  const struct {
    const char* kinds;
    int32_t top;
    int32_t expected;
  } cases[] = {
      {"01203120", 0, 1},  // from common rows to the first block
      {"01203120", 1, 4},  // out of the block, over the common row
      {"01203120", 2, 4},  // from inside a block
      {"01203120", 4, 0},  // past the last block: the top
      {"01203120", 7, 0},
      {"12", 0, 0},      // a block at row 0 is passed over; no other block
      {"1200210", 0, 4},  // a block at row 0 is passed over
      {"000", 0, 0},     // nothing differs
  };
  for (const auto& c : cases) {
    const TDiffTokens map = Map(c.kinds);
    EXPECT_EQ(NextDifferenceRow(map, c.top, static_cast<int32_t>(map.size())), c.expected)
        << c.kinds << " from " << c.top;
  }
}

TEST(MainLogic, PriorDifferenceGoesToTheStartOfTheBlockAbove) {
  const struct {
    const char* kinds;
    int32_t top;
    std::optional<int32_t> expected;
  } cases[] = {
      {"01203120", 4, 1},
      {"01203120", 5, 1},
      {"01203120", 7, 4},
      {"01203120", 9, 4},  // past the map counts as common
      {"01203120", 1, std::nullopt},  // no block above
      {"01203120", 0, std::nullopt},
      {"12003", 4, 0},  // the first block begins at row 0
      {"12003", 1, 0},  // inside the first block, which begins at row 0
      {"01203", 2, std::nullopt},
      {"000", 2, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PriorDifferenceRow(Map(c.kinds), c.top), c.expected) << c.kinds << " from " << c.top;
}

TEST(MainLogic, ReportHeaderAndSplitProportion) {
  EXPECT_EQ(DiffReportHeader("/a/old.pas", "/b/new.pas"),
            (std::vector<std::string>{"Diff report for", "  /a/old.pas", "  /b/new.pas", ""}));
  EXPECT_EQ(SplitProportion(400, 100, 200), 200);
  EXPECT_EQ(SplitProportion(300, 100, 400), 75);
  EXPECT_EQ(SplitProportion(299, 100, 400), 74);  // truncated
  EXPECT_EQ(SplitProportion(300, 100, 0), std::nullopt);
}

// The gutters keep their design widths at the design font and grow with a
// bigger one: the digit, the marker after it and a margin always fit.
TEST(MainLogic, GuttersGrowWithTheFont) {
  const struct {
    const char* font;
    int32_t digitWidth;
    int32_t rowHeight;
    TGutterLayout pane;
    TGutterLayout diffView;
  } cases[] = {
      {"design, Courier New 10 pt", 8, 16, {16, 10, 28}, {16, 0, 18}},
      {"7 pt, the smallest Setup offers", 6, 11, {16, 8, 28}, {16, 0, 18}},
      {"DejaVu Sans Mono 10 pt", 8, 17, {16, 10, 28}, {16, 0, 18}},
      {"DejaVu Sans Mono 20 pt", 16, 31, {24, 18, 44}, {24, 0, 26}},
      {"a font of wide digits", 14, 16, {16, 16, 34}, {16, 0, 18}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaneGutter(c.digitWidth, c.rowHeight), c.pane) << c.font;
    EXPECT_EQ(DiffViewGutter(c.rowHeight), c.diffView) << c.font;
    const TGutterLayout pane = PaneGutter(c.digitWidth, c.rowHeight);
    EXPECT_LE(2 + c.digitWidth, pane.MarkerX) << c.font << ": the digit ends before the marker";
    EXPECT_LE(pane.MarkerX + pane.MarkerSize, pane.Width) << c.font;
  }
}

TEST(MainLogic, TheHelpIsTheReadmeInstalledBesideTheProgram) {
  EXPECT_EQ(InstalledHelpFile("/usr/bin/"), "/usr/share/brevant/README.md");
  EXPECT_EQ(InstalledHelpFile("/opt/q/bin/"), "/opt/q/share/brevant/README.md");
  EXPECT_EQ(InstalledHelpFile("/"), "/share/brevant/README.md");
}

TEST(MainStartup, DefaultsAndTheFilterText) {
  EXPECT_EQ(DefaultDefines(), (TStringList{"VER130", "WIN32", "CPU386"}));
  EXPECT_EQ(JoinExtensions(DefaultExtensions()),
            "Delphi source (*.pas;*.dpr)|*.pas;*.dpr|Delphi backup (*.~pa;*.~dp)|*.~pa;*.~dp|"
            "All files (*.*)|*.*");
  const struct {
    TStringList lines;
    const char* filter;
  } cases[] = {
      {{}, ""},
      {{"", "", "A|*.a"}, "A|*.a"},
      {{"A|*.a", "", "B|*.b"}, "A|*.a||B|*.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinExtensions(c.lines), c.filter) << c.filter;
}

TEST(MainStartup, CommandLineNamesTheNewFileAndTheOldOne) {
  // Besides the files that load: two folders, a named pipe and a file the
  // user may not read.
  const std::set<std::string> existing = {"a.pas", "a.~pa", "b.pas", "c.pas", "dir.v2/unit"};
  const std::map<std::string, TReadOutcome> unloadable = {
      {"dirA", {TReadStatus::rsFolder, EISDIR}},
      {"dirB", {TReadStatus::rsFolder, EISDIR}},
      {"fifo.pas", {TReadStatus::rsNotRegular}},
      {"locked.pas", {TReadStatus::rsCannotOpen, EACCES}},
  };
  const auto check = [&](const std::string& name) {
    if (existing.count(name)) return TReadOutcome{};
    if (const auto found = unloadable.find(name); found != unloadable.end()) return found->second;
    return TReadOutcome{TReadStatus::rsNotFound, ENOENT};
  };
  const auto missing = [](const std::string& name) { return "Error: File " + name + " not found"; };
  const auto cannotOpen = [](const std::string& name, int error) {
    return "Error: Cannot open file " + name + ": " + std::strerror(error);
  };
  const struct {
    std::vector<std::string> params;
    const char* newFile;  // "": that pane gets nothing
    const char* oldFile;
    std::vector<std::string> errors;
  } cases[] = {
      {{}, "", "", {}},
      {{"a.pas"}, "a.pas", "a.~pa", {}},
      {{"a.pas", "b.pas"}, "a.pas", "b.pas", {}},
      {{"a.pas", "missing.pas"}, "a.pas", "a.~pa", {missing("missing.pas")}},
      {{"a.pas", "b.pas", "c.pas"}, "a.pas", "a.~pa", {}},  // three: as with one
      {{"c.pas"}, "c.pas", "", {missing("c.~pa")}},
      {{"c.pas", "b.pas"}, "c.pas", "b.pas", {}},
      {{"c.pas", "gone.pas"}, "c.pas", "", {missing("gone.pas")}},
      {{"missing.pas", "b.pas"}, "", "b.pas", {missing("missing.pas")}},
      {{"missing.pas", "gone.pas"}, "", "", {missing("missing.pas"), missing("gone.pas")}},
      {{"missing.pas"}, "", "", {missing("missing.pas")}},
      {{"dir.v2/unit"}, "dir.v2/unit", "", {missing("dir.v2/unit.~pa")}},
      {{"dirA", "dirB"}, "", "", {cannotOpen("dirA", EISDIR), cannotOpen("dirB", EISDIR)}},
      {{"dirA", "b.pas"}, "", "b.pas", {cannotOpen("dirA", EISDIR)}},
      {{"a.pas", "fifo.pas"}, "a.pas", "a.~pa", {"Error: fifo.pas is not a regular file"}},
      {{"locked.pas", "c.pas"}, "", "c.pas", {cannotOpen("locked.pas", EACCES)}},
  };
  for (const auto& c : cases) {
    const TCommandLineFiles files = CommandLineFiles(c.params, check);
    const std::string name = c.params.empty() ? "(none)" : c.params.front();
    EXPECT_EQ(files.NewFileName, c.newFile) << name;
    EXPECT_EQ(files.OldFileName, c.oldFile) << name;
    EXPECT_EQ(files.Errors, c.errors) << name;
    EXPECT_EQ(files.Both(), *c.newFile && *c.oldFile) << name;
  }
}

}  // namespace
