// Routines parsed into a model: interface headings, forward and external
// routines, bodies of routines and of methods named by a dotted name,
// overloads, class methods, directives, and headings without an ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelRows.h"

namespace {

TEST(GrammarRoutines, RecordedHeadingsAndBodies) {
  const TRecordsCase cases[] = {
      {"interface headings keep every directive, also one without its own semicolon",
       "unit U;\n"
       "interface\n"
       "function F(A: Integer): Integer; overload;\n"
       "  stdcall;\n"
       "procedure P stdcall;\n"
       "procedure Q(const A: array of const; var B; out R: Integer; D: Integer = 5);\n"
       "implementation\n"
       "end.",
       {Row("R", "F", "function F(A: Integer): Integer; overload; stdcall;",
            "function F ( A : Integer ) : Integer ; overload ; stdcall ;", 3, 4),
        Row("R", "P", "procedure P stdcall;", "procedure P stdcall ;", 5, 5),
        Row("R", "Q", "procedure Q(const A: array of const; var B; out R: Integer; D: Integer = 5);",
            "procedure Q ( const A : array of const ; var B ; out R : Integer ; D : Integer = 5 ) ;", 6, 6)},
       {}},
      {"method bodies by dotted name: a function's heading checksum starts after its name",
       "unit U;\n"
       "interface\n"
       "type\n"
       "  TFoo = class\n"
       "    procedure Bar(X: Integer);\n"
       "  end;\n"
       "implementation\n"
       "procedure TFoo.Bar(X: Integer);\n"
       "begin\n"
       "  X := 1; { set }\n"
       "end;\n"
       "function TFoo.Count: Integer;\n"
       "begin Result := 0 end;\n"
       "procedure TFoo.Clear;\n"
       "begin end;\n"
       "class\n"
       "procedure TFoo.Make;\n"
       "begin end;\n"
       "procedure TFoo . Again;\n"
       "begin end;\n"
       "procedure TOther.Lost;\n"
       "begin end;\n"
       "end.",
       {Row("C", "TFoo", "class", "", 4, 6),
        Row("M", "TFoo.Bar", "procedure Bar(X: Integer);", "procedure Bar ( X : Integer ) ;", 5, 5),
        Row("I", "TFoo.Bar", "", "begin X : = 1 ; end", 8, 11),
        Row("M", "TFoo.Count", "function TFoo.Count: Integer;", ": Integer ;", 12, 12),
        Row("I", "TFoo.Count", "", "begin Result : = 0 end", 12, 13),
        Row("M", "TFoo.Clear", "procedure TFoo.Clear;", "procedure TFoo . Clear ;", 14, 14),
        Row("I", "TFoo.Clear", "", "begin end", 14, 15),
        Row("M", "TFoo.Make", "procedure TFoo.Make;", "procedure TFoo . Make ;", 17, 17),
        Row("I", "TFoo.Make", "", "begin end", 17, 18),
        Row("M", "TFoo.Again", "procedure TFoo . Again;", "procedure TFoo . Again ;", 19, 19),
        Row("I", "TFoo.Again", "", "begin end", 19, 20)},
       {}},
      {"forward, external, overloaded, nested and undeclared routines",
       "unit U;\n"
       "interface\n"
       "procedure Over(A: Integer); overload;\n"
       "procedure Over(const S: string); overload;\n"
       "implementation\n"
       "procedure P; forward;\n"
       "function F: Integer; stdcall;\n"
       "  external 'k.dll' name 'F';\n"
       "procedure Over(A: Integer);\n"
       "begin A := 1 end;\n"
       "procedure Over(const S: string);\n"
       "begin end;\n"
       "procedure P;\n"
       "  procedure Nested;\n"
       "  begin end;\n"
       "begin Nested end;\n"
       "function Loose(X: Integer): Boolean;\n"
       "begin Result := X > 0 end;\n"
       "procedure Ext; external;\n"
       "end.",
       {Row("R", "Over", "procedure Over(A: Integer); overload;", "procedure Over ( A : Integer ) ; overload ;", 3, 3),
        Row("I", "Over", "", "begin end", 11, 12),
        Row("R", "P", "procedure P;", "procedure P ;", 6, 6),
        Row("I", "P", "", "procedure Nested ; begin end ; begin Nested end", 13, 16),
        Row("R", "F", "function F: Integer; stdcall;", ": Integer ; stdcall ;", 7, 8),
        Row("R", "Loose", "function Loose(X: Integer): Boolean;", "( X : Integer ) : Boolean ;", 17, 17),
        Row("I", "Loose", "", "begin Result : = X > 0 end", 17, 18),
        Row("R", "Ext", "procedure Ext;", "procedure Ext ;", 19, 19)},
       {}},
      {"a heading without its semicolon is recorded; one without an ending is not",
       "unit U;\n"
       "interface\n"
       "implementation\n"
       "procedure R begin end;\n"
       "procedure Q; uses\n"
       "end.",
       {Row("R", "R", "procedure R", "procedure R", 4, 4), Row("I", "R", "", "begin end", 4, 4)},
       {tkSemicolon, erProcedureImpl}},
      {"an asm body ends at its first END, also the one of an @@End label",
       "unit U;\n"
       "interface\n"
       "implementation\n"
       "procedure A;\n"
       "asm\n"
       "  jz @@End\n"
       "  nop\n"
       "@@End:\n"
       "end;\n"
       "end.",
       {Row("R", "A", "procedure A;", "procedure A ;", 4, 4), Row("I", "A", "", "asm jz @ @ End", 4, 7)},
       {tkSemicolon}},
      {"routines and classes of a program, and those nested in routines, are not recorded",
       "program P;\n"
       "type\n"
       "  TFoo = class(TObject)\n"
       "    X: Integer;\n"
       "    procedure A; virtual;\n"
       "    property Y: Integer read X;\n"
       "  end;\n"
       "procedure Q;\n"
       "type TBar = class procedure B; end;\n"
       "  function R: Integer; begin end;\n"
       "begin end;\n"
       "begin end.",
       {},
       {}},
  };
  // Each case is checked on its own, and a failure is labelled with the case's name.
  for (const TRecordsCase& c : cases) CheckRecords(c);
}

// An open array parameter may not take a default. Only a nonzero error count is asked for here;
// the ParameterLists case of the same parameter shows which error it is: tkRParen before "=".
TEST(GrammarRoutines, OpenArrayTakesNoDefaultValue) {
  const TParsed parsed = ParseText("unit U; interface procedure P(A: array of Integer = nil); implementation end.");
  EXPECT_GT(parsed.Errors, 0);
}

// The three bodies spell one body with different line breaks, blank lines, comments of all three
// styles and letter case. This includes the case inside the literal, 'x' against 'X', and all
// three must give one checksum.
TEST(GrammarRoutines, BodyChecksumIgnoresLayoutCommentsAndCase) {
  // P is declared in the interface so that the body below becomes the Impl of that routine, which
  // the lambda reads.
  const std::string head = "unit U;\ninterface\nprocedure P;\nimplementation\n";
  const std::string bodies[] = {
      "procedure P;\nbegin\n  if A then B := 'x' else C;\nend;\n",
      "PROCEDURE p; BEGIN { first } IF a THEN b:='X' ELSE c; (* end *) END;\n",
      "procedure P;\n\n\nbegin\n  if A then\n    B := 'x' // note\n  else\n    C;\nend;\n",
  };
  // Parses head, body and a closing "end.", and returns P's body checksum. It returns 0 when P or
  // its body is not found, so a lost body fails the comparisons below.
  const auto implCrc = [&](const std::string& body) {
    const TParsed parsed = ParseText(head + body + "end.");
    EXPECT_EQ(parsed.Errors, 0) << body;
    const TidProc* p = FindId(parsed.Model->Routines, "P", -1);
    return p && p->Impl ? p->Impl->Crc : TTokenChecksum{0};
  };
  const TTokenChecksum crc = implCrc(bodies[0]);
  // The reference covers only begin through end. The heading and the semicolon after end lie
  // outside it, and ":=" counts as the two tokens ":" and "=".
  EXPECT_EQ(crc, TokensCrc("begin if A then B : = 'x' else C ; end"));
  // bodies[0] is included and matches trivially; the other two must match it.
  for (const std::string& body : bodies) EXPECT_EQ(implCrc(body), crc) << body;
  // Changing only the literal's letter from x to y changes the checksum, so a literal's text is
  // covered even though its case is not.
  EXPECT_NE(implCrc("procedure P; begin if A then B := 'y' else C; end;\n"), crc);
}

}  // namespace
