// Pairs of one small unit, old and new, with what the difference report and
// the difference tree say of each: edits that only change the order of
// tokens, edits of layout, comments and letter case, and NUL and Ctrl+Z bytes
// that end the text for the scanner. Quarnel's tests and the tree's read the
// same table.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace change_pairs {

using TLines = std::vector<std::string>;

// A unit with a routine for each of the token-order edits below.
inline const std::string kBase =
    "unit Calc;\n"                                             // 1
    "interface\n"                                              // 2
    "uses Classes, SysUtils;\n"                                // 3
    "type\n"                                                   // 4
    "  TPair = record\n"                                       // 5
    "    A: Integer;\n"                                        // 6
    "    B: string;\n"                                         // 7
    "  end;\n"                                                 // 8
    "procedure Step(var X, Y: Integer);\n"                     // 9
    "function Diff(A, B: Integer): Integer;\n"                 // 10
    "function Part(const S: string; N: Integer): string;\n"    // 11
    "procedure Pick(A: Boolean);\n"                            // 12
    "procedure Store(A: Integer; B: string);\n"                // 13
    "implementation\n"
    "procedure Step(var X, Y: Integer);\n"
    "begin\n"
    "  X := 1;\n"
    "  Y := X * 2;\n"
    "end;\n"
    "function Diff(A, B: Integer): Integer;\n"
    "begin\n"
    "  Result := A - B;\n"
    "end;\n"
    "function Part(const S: string; N: Integer): string;\n"
    "begin\n"
    "  Result := Copy(S, 1, N);\n"
    "end;\n"
    "procedure Pick(A: Boolean);\n"
    "begin\n"
    "  if A then X else Y;\n"
    "end;\n"
    "procedure Store(A: Integer; B: string);\n"
    "begin\n"
    "  Writeln('Stored');\n"
    "end;\n"
    "end.\n";

// Text with each replacement made at the first place its text occurs, so
// a replacement that must reach a heading in both sections is listed twice.
inline std::string Edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

struct TPair {
  const char* Name;
  std::string OldText;
  std::string NewText;
  TLines Report;  // the difference report, empty when the texts are equivalent
  TLines Tree;    // the difference tree, rendered as TreeReportTest renders it
  // The notes on the old and on the new file's parse, each after the file's
  // name: "(3): text ended at ...".
  TLines OldNotes;
  TLines NewNotes;
};

// Each is reported as a change of the declaration whose tokens moved.
inline std::vector<TPair> TokenOrderPairs() {
  return {
      {"swapped statements", kBase, Edited(kBase, {{"  X := 1;\n  Y := X * 2;\n", "  Y := X * 2;\n  X := 1;\n"}}),
       {">>> Procedure/Function", "* Step - change implementation"}, {"G Procedure/Function", "  * Step"}, {}, {}},
      {"swapped operands of a subtraction", kBase, Edited(kBase, {{"A - B", "B - A"}}),
       {">>> Procedure/Function", "* Diff - change implementation"}, {"G Procedure/Function", "  * Diff"}, {}, {}},
      {"swapped arguments", kBase, Edited(kBase, {{"Copy(S, 1, N)", "Copy(S, N, 1)"}}),
       {">>> Procedure/Function", "* Part - change implementation"}, {"G Procedure/Function", "  * Part"}, {}, {}},
      {"swapped branches", kBase, Edited(kBase, {{"then X else Y", "then Y else X"}}),
       {">>> Procedure/Function", "* Pick - change implementation"}, {"G Procedure/Function", "  * Pick"}, {}, {}},
      {"swapped declarations inside a record", kBase,
       Edited(kBase, {{"    A: Integer;\n    B: string;\n", "    B: string;\n    A: Integer;\n"}}),
       {">>> Type", "* TPair", "  - record A: Integer; B: string; end", "  + record B: string; A: Integer; end"},
       {"G Type", "  * TPair"}, {}, {}},
      {"swapped parameters", kBase,
       Edited(kBase, {{"Store(A: Integer; B: string)", "Store(B: string; A: Integer)"},
                      {"Store(A: Integer; B: string)", "Store(B: string; A: Integer)"}}),
       {">>> Procedure/Function", "* Store - change definition"}, {"G Procedure/Function", "  * Store"}, {}, {}},
      {"swapped uses entries", kBase, Edited(kBase, {{"uses Classes, SysUtils;", "uses SysUtils, Classes;"}}),
       {"* source change (unknown)"}, {"* Source change (unknown)"}, {}, {}},
  };
}

// None of these is a change: the texts are equivalent.
inline std::vector<TPair> LayoutPairs() {
  // The unit without its final "." also, where the parse reads to the end
  // of the text (and notes that it found no "." there).
  const std::string unfinished = kBase.substr(0, kBase.size() - 2);
  const TLines noPeriod = {"(36): syntax error: \".\" expected but end of file found"};
  std::string crLf;
  for (const char c : kBase) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return {
      {"layout and line ends", kBase,
       Edited(crLf, {{"  X := 1;\r\n  Y := X * 2;\r\n", "  X:=1; Y:=X\r\n    *2;\r\n"}, {"  TPair = record", "TPair=\trecord"}}),
       {}, {}, {}, {}},
      {"comments of every form", kBase,
       Edited(kBase, {{"  X := 1;\n", "  X := 1; // one\n"}, {"A - B", "A { minus } - (* the other *) B"},
                      {"uses Classes,", "uses { first } Classes,"}}),
       {}, {}, {}, {}},
      {"letter case of ASCII letters, also in a string literal", kBase,
       Edited(kBase, {{"Result := A - B", "RESULT := a - b"}, {"procedure Pick", "PROCEDURE pick"},
                      {"'Stored'", "'STORED'"}}),
       {}, {}, {}, {}},
      {"a Ctrl+Z at the very end", unfinished, unfinished + "\x1A", {}, {}, noPeriod, noPeriod},
      {"Ctrl+Z bytes with blanks after them", unfinished, unfinished + "\x1A\r\n \x1A\t\x1A", {}, {}, noPeriod,
       noPeriod},
  };
}

// A NUL or Ctrl+Z byte ends the text for the scanner, but what follows it is
// still compared; the note on each parse says where the text ended.
inline std::vector<TPair> EarlyEndPairs() {
  const std::string ctrlZ = "unit u;\ninterface\nprocedure A; \x1A\nimplementation\nprocedure A; begin end;\nend.\n";
  const std::string nul = std::string("unit u;\ninterface\n{ ") + '\0' + " }\nprocedure A;\nimplementation\nend.\n";
  const TLines atCtrlZ = {"(3): text ended at a Ctrl+Z byte before the end of the file"};
  const TLines atNul = {"(3): text ended at a NUL byte before the end of the file"};
  return {
      {"a body changed after a Ctrl+Z", ctrlZ, Edited(ctrlZ, {{"begin end", "begin Evil; end"}}),
       {"* source change (unknown)"}, {"* Source change (unknown)"}, atCtrlZ, atCtrlZ},
      {"a name changed after a NUL in a comment", nul, Edited(nul, {{"procedure A", "procedure B"}}),
       {"* source change (unknown)"}, {"* Source change (unknown)"}, atNul, atNul},
      {"a NUL at the very end", kBase.substr(0, kBase.size() - 2), kBase.substr(0, kBase.size() - 2) + '\0',
       {"* source change (unknown)"}, {"* Source change (unknown)"},
       {"(36): syntax error: \".\" expected but end of file found"},
       {"(36): text ended at a NUL byte before the end of the file"}},
  };
}

}  // namespace change_pairs
