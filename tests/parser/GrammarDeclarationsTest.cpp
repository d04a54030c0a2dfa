// Declaration sections parsed into a model: the records that constants,
// resource strings, types and variables leave (name, normalised text,
// checksums, lines), the forms that trials settle, where declarations are
// recorded and where not, and the report of two versions of a unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ParserTestHelpers.h"
#include "model/DiffReport.h"

namespace {

// One record as the add operations left it. List: 'T' type, 'C' constant or
// resource string, 'V' variable.
struct TRecord {
  char List;
  std::string Name, Text;
  TTokenChecksum Crc, ValueCrc;
  int32_t StartLine, EndLine;
  bool operator==(const TRecord&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TRecord& r) {
  return os << r.List << ' ' << r.Name << " [" << r.Text << "] crc " << r.Crc << " value " << r.ValueCrc << " lines "
            << r.StartLine << '-' << r.EndLine;
}

std::vector<TRecord> Records(const TPasSrc& m) {
  std::vector<TRecord> out;
  for (const auto& t : m.Types) out.push_back({'T', t->Name, t->Text, t->Crc, 0, t->StartLine, t->EndLine});
  for (const auto& c : m.Consts) out.push_back({'C', c->Name, c->Text, c->Crc, c->ValueCrc, c->StartLine, c->EndLine});
  for (const auto& v : m.Vars) out.push_back({'V', v->Name, v->Text, v->Crc, v->ValueCrc, v->StartLine, v->EndLine});
  return out;
}

// Expected records in the model's order: by list, then by name.
std::vector<TRecord> Sorted(std::vector<TRecord> records) {
  const auto rank = [](char list) { return list == 'T' ? 0 : list == 'C' ? 1 : 2; };
  std::sort(records.begin(), records.end(), [&](const TRecord& a, const TRecord& b) {
    return std::make_tuple(rank(a.List), ascii::Upper(a.Name)) < std::make_tuple(rank(b.List), ascii::Upper(b.Name));
  });
  return records;
}

constexpr int kAnyErrors = -1;

struct TCase {
  std::string Decls;  // placed in a unit's interface section, from line 1 on
  std::vector<TRecord> Expected;
  int Errors = 0;
};

void Check(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) {
    const TParsed parsed = ParseText("unit U; interface " + c.Decls + "\nimplementation end.");
    EXPECT_EQ(Records(*parsed.Model), Sorted(c.Expected)) << c.Decls;
    if (c.Errors != kAnyErrors) {
      EXPECT_EQ(parsed.Errors, c.Errors) << c.Decls;
    }
  }
}

TEST(GrammarDeclarations, Constants) {
  Check({
      {"const A = 1 + 2;", {{'C', "A", "", 0, RunCrc({"1", "+", "2"}), 1, 1}}},
      {"const T: Integer = 5;", {{'C', "T", "Integer", RunCrc({"Integer"}), RunCrc({"=", "5"}), 1, 1}}},
      {"const\n  A = 1;\n  S: string\n    = 'x' +\n  'y';",
       {{'C', "A", "", 0, RunCrc({"1"}), 2, 2},
        {'C', "S", "string", RunCrc({"string"}), RunCrc({"=", "'x'", "+", "'y'"}), 3, 5}}},
      {"const B: array[0..2] of Byte = (1, 2, 3);",
       {{'C', "B", "array[0..2] of Byte", RunCrc({"array", "[", "0", "..", "2", "]", "of", "Byte"}),
         RunCrc({"=", "(", "1", ",", "2", ",", "3", ")"}), 1, 1}}},
      {"const P: TPoint = (X: 1; Y: 2);",
       {{'C', "P", "TPoint", RunCrc({"TPoint"}), RunCrc({"=", "(", "X", ":", "1", ";", "Y", ":", "2", ")"}), 1, 1}}},
      {"const R: array[0..1] of TPoint = (\n  (X: 1),\n  (X: 2));",
       {{'C', "R", "array[0..1] of TPoint", RunCrc({"array", "[", "0", "..", "1", "]", "of", "TPoint"}),
         RunCrc({"=", "(", "(", "X", ":", "1", ")", ",", "(", "X", ":", "2", ")", ")"}), 1, 3}}},
      {"const M: array[0..1, 0..1] of Byte = ((1, 2), (3, 4));",
       {{'C', "M", "array[0..1, 0..1] of Byte",
         RunCrc({"array", "[", "0", "..", "1", ",", "0", "..", "1", "]", "of", "Byte"}),
         RunCrc({"=", "(", "(", "1", ",", "2", ")", ",", "(", "3", ",", "4", ")", ")"}), 1, 1}}},
      // A name with neither form after it is still recorded.
      {"const C;\n const D = 1;", {{'C', "C", "", 0, 0, 1, 1}, {'C', "D", "", 0, RunCrc({"1"}), 2, 2}}, 1},
      // The first declaration of a name wins.
      {"const A = 1; A = 2;", {{'C', "A", "", 0, RunCrc({"1"}), 1, 1}}},
  });
}

TEST(GrammarDeclarations, ResourceStrings) {
  Check({
      {"resourcestring S = 'a';", {{'C', "S", "resourcestring", 0, RunCrc({"'a'"}), 1, 1}}},
      {"resourcestring\n  S = 'a' +\n    #13#10'b';\n  T = 'c';",
       {{'C', "S", "resourcestring", 0, RunCrc({"'a'", "+", "#13", "#10", "'b'"}), 2, 3},
        {'C', "T", "resourcestring", 0, RunCrc({"'c'"}), 4, 4}}},
  });
}

TEST(GrammarDeclarations, TypesAndTheFormsTrialsSettle) {
  Check({
      // Type name against subrange.
      {"type TName = Integer;", {{'T', "TName", "Integer", RunCrc({"Integer"}), 0, 1, 1}}},
      {"type TQ = System.Integer;", {{'T', "TQ", "System.Integer", RunCrc({"System", ".", "Integer"}), 0, 1, 1}}},
      {"type TR = Low..High;", {{'T', "TR", "Low..High", RunCrc({"Low", "..", "High"}), 0, 1, 1}}},
      {"type TR = -1..1;", {{'T', "TR", "-1..1", RunCrc({"-", "1", "..", "1"}), 0, 1, 1}}},
      {"type TC = 'a'..'z';", {{'T', "TC", "'a'..'z'", RunCrc({"'a'", "..", "'z'"}), 0, 1, 1}}},
      // Enumerations: a subrange is tried first.
      {"type TE = (Red, Green);", {{'T', "TE", "(Red, Green)", RunCrc({"(", "Red", ",", "Green", ")"}), 0, 1, 1}}},
      {"type TE = (Red = 1, Green = 2);", {{'T', "TE", "(Red", RunCrc({"(", "Red"}), 0, 1, 1}}, kAnyErrors},
      // String, file and structured types.
      {"type TS = string[20];", {{'T', "TS", "string[20]", RunCrc({"string", "[", "20", "]"}), 0, 1, 1}}},
      {"type TF = file of Byte;", {{'T', "TF", "file of Byte", RunCrc({"file", "of", "Byte"}), 0, 1, 1}}},
      {"type TSet = set of (A, B);",
       {{'T', "TSet", "set of (A, B)", RunCrc({"set", "of", "(", "A", ",", "B", ")"}), 0, 1, 1}}},
      {"type TP = ^TRec;\n  TRec = packed record\n    A, B: Integer;\n  end;",
       {{'T', "TP", "^TRec", RunCrc({"^", "TRec"}), 0, 1, 1},
        {'T', "TRec", "packed record A, B: Integer; end",
         RunCrc({"packed", "record", "A", ",", "B", ":", "Integer", ";", "end"}), 0, 2, 4}}},
      // Class reference against class.
      {"type TRef = class of TFoo;", {{'T', "TRef", "class of TFoo", RunCrc({"class", "of", "TFoo"}), 0, 1, 1}}},
      {"type TRef = class of TFoo;\n  TFoo = class(TObject) end;",
       {{'T', "TRef", "class of TFoo", RunCrc({"class", "of", "TFoo"}), 0, 1, 1}}, kAnyErrors},
      // Procedural types keep their calling convention, not the last ";".
      {"type TProc = procedure(X: Integer); stdcall;",
       {{'T', "TProc", "procedure(X: Integer); stdcall",
         RunCrc({"procedure", "(", "X", ":", "Integer", ")", ";", "stdcall"}), 0, 1, 1}}},
      {"type TEvent = procedure(Sender: TObject)\n    of object;",
       {{'T', "TEvent", "procedure(Sender: TObject) of object",
         RunCrc({"procedure", "(", "Sender", ":", "TObject", ")", "of", "object"}), 0, 1, 2}}},
      // A TYPE word makes a distinct type and belongs to the text.
      {"type TNew = Type Integer;", {{'T', "TNew", "Type Integer", RunCrc({"type", "Integer"}), 0, 1, 1}}},
      // Comments inside stay in the text but not in the checksum; one before
      // the first token is no part of it.
      {"type TA = { before } array [0..1] { inside }\n  of Byte;",
       {{'T', "TA", "array [0..1] { inside } of Byte",
         RunCrc({"array", "[", "0", "..", "1", "]", "of", "Byte"}), 0, 1, 2}}},
      {"type TBad = ;", {}, 1},
  });
}

TEST(GrammarDeclarations, Variables) {
  Check({
      {"var A, B: Integer absolute C;",
       {{'V', "A", "Integer", RunCrc({"Integer"}), RunCrc({"absolute", "C"}), 1, 1},
        {'V', "B", "Integer", RunCrc({"Integer"}), RunCrc({"absolute", "C"}), 1, 1}}},
      {"var P: Pointer = nil;", {{'V', "P", "Pointer", RunCrc({"Pointer"}), RunCrc({"=", "nil"}), 1, 1}}},
      {"threadvar\n  T: array of\n    string;",
       {{'V', "T", "array of string", RunCrc({"array", "of", "string"}), 0, 2, 3}}},
      {"var\n  X: Integer;\n  Y: TPoint = (X: 0; Y: 0);",
       {{'V', "X", "Integer", RunCrc({"Integer"}), 0, 2, 2},
        {'V', "Y", "TPoint", RunCrc({"TPoint"}), RunCrc({"=", "(", "X", ":", "0", ";", "Y", ":", "0", ")"}), 3, 3}}},
  });
}

// Units, programs and routines: which declarations are recorded.
TEST(GrammarDeclarations, WhereDeclarationsAreRecorded) {
  struct Case { std::string text; std::vector<std::string> names; } cases[] = {
      {"unit U; interface const A = 1; implementation const B = 2; type TB = Byte; var VB: TB; label 1, L; end.",
       {"TB", "A", "B", "VB"}},
      {"unit U; interface implementation\n"
       "procedure P; label 10; const C = 1; type T = Byte; var V: T; resourcestring S = 's'; begin end;\n"
       "end.",
       {"S"}},
      {"program P; const C = 1; type T = Byte; R = class of T; var V: T; resourcestring S = 's'; label X; begin end.",
       {"S"}},
      {"library L; const C = 1; resourcestring S = 's'; begin end.", {"S"}},
  };
  for (const auto& c : cases) {
    const TParsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.Errors, 0) << c.text;
    std::vector<std::string> names;
    for (const TRecord& r : Records(*parsed.Model)) names.push_back(r.Name);
    EXPECT_EQ(names, c.names) << c.text;
  }
}

TEST(GrammarDeclarations, ChangedConstantsTypesAndVariablesAreReported) {
  const std::string oldText =
      "unit Shapes;\n"
      "interface\n"
      "const\n"
      "  MaxCount = 10;\n"
      "  Title = 'Shapes';\n"
      "  Origin: TPoint = (X: 0; Y: 0);\n"
      "  Gone = 1;\n"
      "type\n"
      "  TSize = 1..10;\n"
      "  TColor = (Red, Green);\n"
      "  TOld = Integer;\n"
      "  TSame = record A: Byte; end;\n"
      "var\n"
      "  Count: Integer;\n"
      "  Ready: Boolean = False;\n"
      "  Spare: Pointer;\n"
      "implementation\n"
      "end.\n";
  // Layout, comments and letter case change everywhere; these change for real:
  // a value, a constant that gains a type, a type's definition, an initial
  // value, a variable's type, and one declaration of each kind goes or comes.
  const std::string newText =
      "unit Shapes;\n"
      "interface\n"
      "const\n"
      "  MaxCount = 20;  { more }\n"
      "  Title: string = 'Shapes';\n"
      "  ORIGIN: TPoint = (X: 0;\n"
      "                    Y: 0);\n"
      "  Added = 2;\n"
      "type\n"
      "  TSize = 1..10;\n"
      "  TColor = (Red, Green, Blue);\n"
      "  TSame = record a: BYTE; end;\n"
      "  TNew = Byte;\n"
      "var\n"
      "  Count: Int64;\n"
      "  Ready: Boolean = True;\n"
      "  Spare: Pointer;\n"
      "  Extra: Char;\n"
      "implementation\n"
      "end.\n";
  TPasSrc oldModel, newModel;
  oldModel.Parse(oldText.data(), static_cast<int32_t>(oldText.size()), nullptr);
  newModel.Parse(newText.data(), static_cast<int32_t>(newText.size()), nullptr);
  TReportLines report;
  CompareSources(oldModel, newModel, report);
  const TReportLines expected = {
      ">>> Type",
      "- TOld = Integer",
      "* TColor",
      "  - (Red, Green)",
      "  + (Red, Green, Blue)",
      "+ TNew = Byte",
      ">>> Variable",
      "* Count",
      "  - :Integer",
      "  + :Int64",
      "* Ready - change init value",
      "+ Extra: Char",
      ">>> Constant",
      "- Gone: ",
      "* MaxCount - change value",
      "* Title",
      "  - :",
      "  + :string",
      "+ Added: ",
  };
  EXPECT_EQ(report, expected);
}

}  // namespace
