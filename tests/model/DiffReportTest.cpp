// The difference report: complete texts for small models built through the
// add operations.
#include "model/DiffReport.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The report is taken by value so a caller can seed it with lines that CompareSources keeps. Both
// models are sorted first because the comparison walks their name lists in order; an unsorted
// model would pair the wrong names.
Lines Report(TPasSrc& oldSrc, TPasSrc& newSrc, Lines report = {}) {
  oldSrc.Sort();
  newSrc.Sort();
  CompareSources(oldSrc, newSrc, report);
  return report;
}

// One unit before and after an edit touching every section.
void FillOld(TPasSrc& s) {
  // The two checksums differ, but no "source change (unknown)" line appears because other sections
  // already report changes.
  s.Crc = 1;
  s.AddType("TColor", "(Red, Green)", 10, 3, 3);
  // TGone exists only here, so the report shows it as a deletion together with its text: "- TGone
  // = Integer".
  s.AddType("TGone", "Integer", 11, 4, 4);
  s.AddType("TSame", "string", 12, 5, 5);
  // The new ancestor TPersistent yields the "*I (TObject) -> (TPersistent)" line under TShape.
  TidClass* shape = s.AddClass("class", "TShape", "TObject", 6);
  s.AddFields(shape, {"FWidth", "FHeight"}, "private", "Integer", 20, 7, 7);
  s.AddFields(shape, {"FName"}, "private", "string", 21, 8, 8);
  // Pairs with "draw" in the new model because names match regardless of case. The heading
  // checksum stays 30, but the body checksum goes from 300 to 301, so only "change implementation"
  // is reported.
  s.AddMethod(shape, "public", "Draw", "procedure Draw;", 30, 9, 9);
  // The heading checksum goes from 31 to 34 while the body stays 310, so the report says "change
  // definition" instead of printing both texts.
  s.AddMethod(shape, "public", "Area", "function Area: Double;", 31, 10, 10);
  s.AddMethod(shape, "public", "Hide", "procedure Hide;", 32, 11, 11);
  s.AddProperty(shape, "public", "Width", "Width: Integer read FWidth", 40, 12, 12);
  s.AddProperty(shape, "public", "Old", "Old: Boolean read FOld", 41, 13, 13);
  s.AddImplementation("TShape.Draw", true, "procedure TShape.Draw;", 30, 300, 50, 50, 55);
  s.AddImplementation("TShape.Area", true, "function TShape.Area: Double;", 31, 310, 56, 56, 60);
  TidClass* stable = s.AddClass("class", "TStable", "TObject", 14);
  s.AddMethod(stable, "public", "Run", "procedure Run;", 33, 15, 15);
  // Absent from the new model, so its deletion line shows kind, name and ancestors: "- interface
  // IOld(IUnknown)".
  s.AddClass("interface", "IOld", "IUnknown", 16);
  s.AddClass("class", "TBase", "TObject", 17);
  // Twice changes only its heading (50 to 54) and Both changes heading and body (51 to 55, 510 to
  // 511), which gives the bare "- change". Local has no declaration and is known only through its
  // body, which goes from 530 to 531.
  s.AddRoutine("Twice", "function Twice(X: Integer): Integer;", 50, 18, 18);
  s.AddRoutine("Both", "procedure Both;", 51, 19, 19);
  s.AddRoutine("Dropped", "procedure Dropped;", 52, 20, 20);
  s.AddImplementation("Twice", false, "function Twice(X: Integer): Integer;", 50, 500, 61, 61, 63);
  s.AddImplementation("Both", false, "procedure Both;", 51, 510, 64, 64, 66);
  s.AddImplementation("Local", false, "procedure Local;", 53, 530, 67, 67, 70);
  // Count changes its type text and is shown with "- :Integer" and "+ :Int64". Ready changes only
  // its value checksum (600 to 601), giving "change init value". Unused is deleted.
  s.AddVars({"Count"}, "Integer", 60, 0, 21, 21);
  s.AddVars({"Ready"}, "Boolean", 61, 600, 22, 22);
  s.AddVars({"Unused"}, "Pointer", 62, 0, 23, 23);
  // Max changes only its value checksum. Typed gains a type text, so its empty old text prints as
  // "- :". Title is identical and gives no line.
  s.AddConst("Max", "", 70, 700, 24, 24);
  s.AddConst("Typed", "", 71, 710, 25, 25);
  s.AddConst("Title", "string", 72, 720, 26, 26);
  // Initialization is the same on both sides. Only the finalization that FillNew adds is reported.
  s.Initialization = TidName("", 71, 73, 900);
}

void FillNew(TPasSrc& s) {
  s.Crc = 2;
  s.AddType("TColor", "(Red, Green, Blue)", 13, 3, 3);
  s.AddType("TSame", "string", 12, 4, 4);
  s.AddType("TNew", "Byte", 14, 5, 5);
  TidClass* shape = s.AddClass("class", "TShape", "TPersistent", 6);
  s.AddFields(shape, {"FWidth", "FHeight"}, "private", "Integer", 20, 7, 7);
  s.AddFields(shape, {"FName"}, "private", "WideString", 22, 8, 8);
  s.AddFields(shape, {"FColor"}, "private", "TColor", 23, 9, 9);
  s.AddMethod(shape, "public", "draw", "procedure draw;", 30, 10, 10);
  s.AddMethod(shape, "public", "Area", "function Area: Extended;", 34, 11, 11);
  s.AddMethod(shape, "public", "Show", "procedure Show;", 35, 12, 12);
  s.AddProperty(shape, "public", "Width", "Width: Integer read FWidth write FWidth", 42, 13, 13);
  s.AddImplementation("TShape.Draw", true, "procedure TShape.Draw;", 30, 301, 50, 50, 56);
  s.AddImplementation("TShape.Area", true, "function TShape.Area: Extended;", 34, 310, 57, 57, 61);
  // TStable differs only in the case of its ancestor and in its start line. Neither produces a
  // line.
  TidClass* stable = s.AddClass("class", "TStable", "tobject", 20);
  s.AddMethod(stable, "public", "Run", "procedure Run;", 33, 21, 21);
  s.AddClass("class", "TBase", "TObject", 17);
  // With empty ancestors, the addition line omits the parentheses: "+ dispinterface IDisp".
  s.AddClass("dispinterface", "IDisp", "", 22);
  s.AddRoutine("Twice", "function Twice(X: Int64): Int64;", 54, 18, 18);
  s.AddRoutine("Both", "procedure Both(A: Integer);", 55, 19, 19);
  s.AddRoutine("Fresh", "procedure Fresh;", 56, 20, 20);
  s.AddImplementation("Twice", false, "function Twice(X: Int64): Int64;", 54, 500, 61, 61, 63);
  s.AddImplementation("Both", false, "procedure Both(A: Integer);", 55, 511, 64, 64, 66);
  s.AddImplementation("Local", false, "procedure Local;", 53, 531, 67, 67, 70);
  s.AddVars({"Count"}, "Int64", 63, 0, 21, 21);
  s.AddVars({"Ready"}, "Boolean", 61, 601, 22, 22);
  s.AddVars({"Added"}, "array of Byte", 64, 0, 23, 23);
  s.AddConst("Max", "", 70, 701, 24, 24);
  s.AddConst("Typed", "Integer", 73, 710, 25, 25);
  s.AddConst("Title", "string", 72, 720, 26, 26);
  s.Finalization = TidName("", 74, 75, 901);
  s.Initialization = TidName("", 71, 73, 900);
}

TEST(DiffReport, EverySectionInOrder) {
  TPasSrc oldSrc, newSrc;
  FillOld(oldSrc);
  FillNew(newSrc);
  // Sections appear in a fixed order. Within a section or member list, deletions come first, then
  // changes in name order, then additions. That is why "- Dropped" precedes "* Both" even though D
  // sorts after B.
  const Lines expected = {
      ">>> Type",
      "- TGone = Integer",
      "* TColor",
      "  - (Red, Green)",
      "  + (Red, Green, Blue)",
      "+ TNew = Byte",
      ">>> Class/Interface",
      "- interface IOld(IUnknown)",
      "* TShape",
      "  *I (TObject) -> (TPersistent)",
      "  *F FName",
      "    - :string;",
      "    + :WideString;",
      "  +F FColor: TColor;",
      "  -M procedure Hide;",
      "  *M Area - change definition",
      "  *M Draw - change implementation",
      "  +M procedure Show;",
      "  -P Old: Boolean read FOld;",
      "  *P Width",
      "    - Width: Integer read FWidth;",
      "    + Width: Integer read FWidth write FWidth;",
      "+ dispinterface IDisp",
      ">>> Procedure/Function",
      "- procedure Dropped;",
      "* Both - change",
      "* Local - change implementation",
      "* Twice - change definition",
      "+ procedure Fresh;",
      ">>> Variable",
      "- Unused: Pointer",
      "* Count",
      "  - :Integer",
      "  + :Int64",
      "* Ready - change init value",
      "+ Added: array of Byte",
      ">>> Constant",
      "* Max - change value",
      "* Typed",
      "  - :",
      "  + :Integer",
      ">>> Other",
      "* finalization change",
  };
  EXPECT_EQ(Report(oldSrc, newSrc), expected);
}

// A loaded model may repeat a name in a list; the repeat is neither deleted
// nor added while the other side has the name.
TEST(DiffReport, RepeatedNamesAreNotReportedMissing) {
  TPasSrc oldSrc, newSrc;
  // TA is repeated in the old list and matches "ta", so neither copy is reported. TC is only in
  // the new list, so both copies are reported as additions. Records with no text print an empty
  // right side.
  for (const char* name : {"TA", "TA", "TB"}) oldSrc.Types.push_back(std::make_unique<TidType>(name, 1, 1, 5));
  for (const char* name : {"ta", "TC", "TC"}) newSrc.Types.push_back(std::make_unique<TidType>(name, 1, 1, 5));
  EXPECT_EQ(Report(oldSrc, newSrc), (Lines{">>> Type", "- TB = ", "+ TC = ", "+ TC = "}));
}

TEST(DiffReport, SameModelsGiveNothing) {
  TPasSrc a, b;
  FillOld(a);
  FillOld(b);
  EXPECT_TRUE(Report(a, b).empty());
}

// A checksum difference alone produces the unknown-change line. It is suppressed when the report
// already holds any line, even a seeded one, and it is absent when the checksums are equal.
TEST(DiffReport, UnknownSourceChangeOnlyWhenNothingElseWasSaid) {
  TPasSrc a, b;
  a.Crc = 1;
  b.Crc = 2;
  EXPECT_EQ(Report(a, b), Lines{"* source change (unknown)"});
  EXPECT_EQ(Report(a, b, {"heading"}), Lines{"heading"});
  TPasSrc c, d;
  c.Crc = d.Crc = 5;
  EXPECT_TRUE(Report(c, d).empty());
}

TEST(DiffReport, ClassWithOnlyNewAncestors) {
  TPasSrc a, b;
  a.AddClass("class", "TFoo", "TObject", 1);
  b.AddClass("class", "TFoo", "TPersistent", 5);
  EXPECT_EQ(Report(a, b), (Lines{">>> Class/Interface", "* TFoo", "  *I (TObject) -> (TPersistent)"}));
}

// A change of kind (class to object) or of start and end lines is not a reportable difference.
TEST(DiffReport, ClassChangedOnlyInKindOrLinesSaysNothing) {
  TPasSrc a, b;
  a.AddClass("class", "TFoo", "", 1)->EndLine = 3;
  b.AddClass("object", "TFoo", "", 7)->EndLine = 9;
  EXPECT_TRUE(Report(a, b).empty());
}

// A body present on only one side counts as an implementation change, not as an addition.
TEST(DiffReport, ImplementationOnOneSideOnly) {
  TPasSrc a, b;
  a.AddRoutine("Run", "procedure Run;", 1, 1, 1);
  b.AddRoutine("Run", "procedure Run;", 1, 1, 1);
  b.AddImplementation("Run", false, "procedure Run;", 1, 123, 5, 5, 7);
  EXPECT_EQ(Report(a, b), (Lines{">>> Procedure/Function", "* Run - change implementation"}));
}

// Both checksums are 0 and the variables differ only in name case, so the added initialization is
// the only difference.
TEST(DiffReport, InitializationAddedAndCaseOnlyRenames) {
  TPasSrc a, b;
  a.AddVars({"counter"}, "Integer", 5, 0, 1, 1);
  b.AddVars({"COUNTER"}, "Integer", 5, 0, 1, 1);
  b.Initialization = TidName("", 10, 12, 77);
  EXPECT_EQ(Report(a, b), (Lines{">>> Other", "* initialization change"}));
}

}  // namespace
