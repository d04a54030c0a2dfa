// The rules of what changed, over small pairs of units: each row gives the
// report and the tree that the rule asks for, and the two must name the same
// declarations with the same kind of change (as scripts/check-tree-report.sh
// checks over real sources), where they are not meant to differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windowlogic/Comparison.h"
#include "windowlogic/DiffTool.h"
#include "model/DiffReport.h"
#include "tests/ChangePairs.h"
#include "tests/tools/TreeReportAgreement.h"

namespace {

using Lines = std::vector<std::string>;

void Parse(const std::string& text, TPasSrc& model) {
  model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
}

// Captions with the kind's sign, children indented.
void Render(const TQuarnelList& list, const std::string& indent, Lines& out) {
  static const char kSigns[] = {'G', '?', '-', '+', '*'};
  for (int i = 0; i < list.Count(); ++i) {
    const TQuarnelItem* item = list.GetItem(i);
    out.push_back(indent + kSigns[static_cast<int>(item->Kind)] + " " + item->Caption);
    Render(item->Items, indent + "  ", out);
  }
}

// A unit with Interface and Implementation as its sections' text.
std::string Unit(const std::string& interface, const std::string& implementation) {
  return "unit Shapes;\ninterface\n" + interface + "\nimplementation\n" + implementation + "\nend.\n";
}

const std::string kRoutines = "procedure Run;\nfunction Area(W, H: Integer): Integer;";
const std::string kAreaBody = "function Area(W, H: Integer): Integer;\nbegin\n  Result := W * H;\nend;";
const std::string kBodies = "procedure Run;\nbegin\n  Writeln('run');\nend;\n" + kAreaBody;
// A construct the grammar does not know, where the parse stops: nothing
// after it is recorded.
const std::string kOperator = "operator := (V: Integer): string;\n";

TEST(TreeReport, EachRuleInBothOutputs) {
  const struct {
    const char* name;
    std::string oldText;
    std::string newText;
    Lines report;
    Lines tree;
    Lines listed;
  } cases[] = {
      {"layout, comments and case", Unit(kRoutines, kBodies),
       Unit("{ the routines }\nPROCEDURE run;\nfunction Area(W,H: Integer): Integer;", kBodies), {}, {}, {}},
      {"uses clause alone", Unit("uses SysUtils;\n" + kRoutines, kBodies),
       Unit("uses SysUtils, Classes;\n" + kRoutines, kBodies), {"* source change (unknown)"},
       {"* Source change (unknown)"}, {}},
      {"change after the point where both parses stop", Unit(kRoutines + "\n" + kOperator, kBodies),
       Unit(kRoutines + "\n" + kOperator, "procedure Run;\nbegin\nend;"), {"* source change (unknown)"},
       {"* Source change (unknown)"}, {}},
      {"a parse that stops early loses what follows", Unit(kRoutines, kBodies),
       Unit(kOperator + kRoutines, kBodies),
       {">>> Procedure/Function", "- function Area(W, H: Integer): Integer;", "- procedure Run;"},
       {"G Procedure/Function", "  - Area", "    - implementation", "  - Run", "    - implementation"}, {}},
      {"body alone", Unit(kRoutines, kBodies), Unit(kRoutines, "procedure Run;\nbegin\nend;\n" + kAreaBody),
       {">>> Procedure/Function", "* Run - change implementation"}, {"G Procedure/Function", "  * Run"}, {}},
      {"heading alone, and heading and body",
       Unit(kRoutines, kBodies),
       Unit("procedure Run(Fast: Boolean);\nfunction Area(W, H: Integer): Integer; stdcall;",
            "procedure Run(Fast: Boolean);\nbegin\nend;\n" + kAreaBody),
       {">>> Procedure/Function", "* Area - change definition", "* Run - change"},
       {"G Procedure/Function", "  * Area", "  * Run", "    * implementation"}, {}},
      {"a body on one side only", Unit(kRoutines + "\nprocedure Idle;", kBodies),
       Unit(kRoutines + "\nprocedure Idle;", kBodies + "\nprocedure Idle;\nbegin\nend;"),
       {">>> Procedure/Function", "* Idle - change implementation"}, {"G Procedure/Function", "  + Idle"}, {}},
      {"class heritage and members",
       Unit("type\n  TShape = class(TObject)\n    FName: string;\n    procedure Draw;\n  end;",
            "procedure TShape.Draw;\nbegin\nend;"),
       Unit("type\n  TShape = class(TPersistent)\n    FName: WideString;\n    FSize: Integer;\n"
            "    procedure Draw;\n    property Size: Integer read FSize;\n  end;",
            "procedure TShape.Draw;\nbegin\n  Writeln;\nend;"),
       {">>> Class/Interface", "* TShape", "  *I (TObject) -> (TPersistent)", "  *F FName", "    - :string;",
        "    + :WideString;", "  +F FSize: Integer;", "  *M Draw - change implementation",
        "  +P property Size: Integer read FSize;"},
       {"G Class/Interface", "  * TShape", "    * Inherited", "    G Field", "      * FName", "      + FSize",
        "    G Method", "      * Draw", "    G Property", "      + Size"},
       {}},
      {"types, variables and constants",
       Unit("type\n  TGone = Integer;\n  TColor = (Red);\nconst\n  Max = 10;\nvar\n  Count: Integer;\n  Ready: Boolean = False;",
            ""),
       Unit("type\n  TColor = (Red, Blue);\nconst\n  Max = 20;\nvar\n  Count: Int64;\n  Ready: Boolean = True;", ""),
       {">>> Type", "- TGone = Integer", "* TColor", "  - (Red)", "  + (Red, Blue)", ">>> Variable", "* Count",
        "  - :Integer", "  + :Int64", "* Ready - change init value", ">>> Constant", "* Max - change value"},
       {"G Type", "  - TGone", "  * TColor", "G Variable", "  * Count", "  * Ready", "G Constant", "  * Max"}, {}},
      {"initialization added, finalization changed",
       "unit Shapes;\ninterface\nimplementation\ninitialization\nfinalization\n  Done;\nend.\n",
       "unit Shapes;\ninterface\nimplementation\ninitialization\n  Start;\nfinalization\n  Done(1);\nend.\n",
       {">>> Other", "* initialization change", "* finalization change"},
       {"+ Initialization", "* Finalization"}, {"Initialization added"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPasSrc oldSrc, newSrc;
    Parse(c.oldText, oldSrc);
    Parse(c.newText, newSrc);
    TReportLines report;
    CompareSources(oldSrc, newSrc, report);
    EXPECT_EQ(report, c.report);
    const TQuarnel tree(oldSrc, newSrc);
    Lines rendered;
    Render(tree.Items, "", rendered);
    EXPECT_EQ(rendered, c.tree);
    const TTreeReportAgreement agreement = CompareTreeWithReport(oldSrc, newSrc);
    EXPECT_TRUE(agreement.Agrees()) << ::testing::PrintToString(agreement.FromTree) << "\n"
                                    << ::testing::PrintToString(agreement.FromReport);
    EXPECT_EQ(agreement.Listed, c.listed);
  }
}

// As the main window compares two panes: the order of tokens counts, layout,
// comments and letter case do not, and text after a NUL or Ctrl+Z byte is
// compared too, with notes below the tree on where each text ended.
TEST(TreeReport, TokenOrderCountsAndNoByteEndsTheTextSilently) {
  for (const auto& table : {change_pairs::TokenOrderPairs(), change_pairs::LayoutPairs(), change_pairs::EarlyEndPairs()})
    for (const change_pairs::TPair& c : table) {
      SCOPED_TRACE(c.Name);
      TComparison comparison;
      comparison.Run(c.OldText, c.NewText, nullptr);
      ASSERT_NE(comparison.Tree(), nullptr);
      Lines rendered;
      Render(comparison.Tree()->Items, "", rendered);
      EXPECT_EQ(rendered, c.Tree);
      TReportLines report;
      CompareSources(*comparison.OldSrc(), *comparison.NewSrc(), report);
      EXPECT_EQ(report, c.Report);
      Lines notes;
      for (const std::string& note : c.OldNotes) notes.push_back("Old File: old.pas" + note);
      for (const std::string& note : c.NewNotes) notes.push_back("New File: new.pas" + note);
      EXPECT_EQ(ParseNotes(*comparison.OldSrc(), "old.pas", *comparison.NewSrc(), "new.pas"), notes);
    }
}

// A body of checksum 0 on one side: the tree shows it added, while the
// report counts a missing body as checksum 0 and so finds only that the texts
// differ. That is listed, not counted as disagreement.
TEST(TreeReport, BodyOfChecksumZeroIsAListedDifference) {
  TPasSrc oldSrc, newSrc;
  oldSrc.Crc = 1;
  newSrc.Crc = 2;
  oldSrc.AddRoutine("Run", "procedure Run;", 5, 1, 1);
  newSrc.AddRoutine("Run", "procedure Run;", 5, 1, 1);
  newSrc.AddImplementation("Run", false, "procedure Run;", 5, 0, 3, 3, 5);
  oldSrc.Sort();
  newSrc.Sort();
  const TTreeReportAgreement agreement = CompareTreeWithReport(oldSrc, newSrc);
  EXPECT_TRUE(agreement.Agrees());
  EXPECT_EQ(agreement.FromReport, Lines{"* source change (unknown)"});
  EXPECT_EQ(agreement.Listed, Lines{"body of checksum 0 on one side: Run"});
}

// The check itself: a report that leaves out a declaration the tree shows,
// or words another kind of change, disagrees.
TEST(TreeReport, ADifferentReportDisagrees) {
  TPasSrc oldSrc, newSrc;
  Parse(Unit(kRoutines, kBodies), oldSrc);
  Parse(Unit(kRoutines, "procedure Run;\nbegin\nend;\n" + kAreaBody), newSrc);
  TTreeReportAgreement agreement = CompareTreeWithReport(oldSrc, newSrc);
  ASSERT_TRUE(agreement.Agrees());
  EXPECT_EQ(agreement.Declarations(), 1u);
  agreement.FromReport.back() = "* Run - change definition";
  EXPECT_FALSE(agreement.Agrees());
  agreement.FromReport.pop_back();
  EXPECT_FALSE(agreement.Agrees());
}

}  // namespace
