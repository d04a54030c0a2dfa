// The model's parse operation: an empty text, the caller's symbols, and the
// sorted model it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/PasSrc.h"

namespace {

// A null text of length zero with no symbols still leaves a finished model: it counts as sorted,
// has no name and no declarations, and the low 32 bits of its checksum are all ones.
TEST(PasSrcParse, EmptyTextGivesAnEmptyModelWithTheEmptyChecksum) {
  TPasSrc model;
  model.Parse(nullptr, 0, nullptr);
  EXPECT_TRUE(model.Sorted);
  EXPECT_TRUE(model.Name.empty());
  EXPECT_EQ(static_cast<uint32_t>(model.Crc), 0xFFFFFFFFu);
  EXPECT_TRUE(model.Types.empty() && model.Classes.empty() && model.Routines.empty() &&
              model.Consts.empty() && model.Vars.empty());
  // Both parts are absent, which the model marks with -1 for the start and end line and 0 for the
  // checksum; the other tests check StartLine against -1 in the same way.
  for (const TidName* part : {&model.Initialization, &model.Finalization}) {
    EXPECT_EQ(part->StartLine, -1);
    EXPECT_EQ(part->EndLine, -1);
    EXPECT_EQ(part->Crc, 0);
  }
}

TEST(PasSrcParse, SymbolsDecideConditionalPartsAndStayTheCallers) {
  const std::string text =
      "unit U; interface implementation {$UNDEF X} {$DEFINE Y}\n"
      "{$IFDEF Y} initialization A; {$ENDIF} end.";
  // The caller defines X, while the text undefines X and defines Y itself.
  const std::vector<std::string> symbols = {"X"};
  TPasSrc with;
  with.Parse(text.data(), static_cast<int32_t>(text.size()), &symbols);
  // The caller's list is read, not written: the {$UNDEF X} in the text leaves it as it was.
  EXPECT_EQ(symbols, std::vector<std::string>{"X"});
  // The {$DEFINE Y} earlier in the text opens the {$IFDEF Y} part, so the initialization is parsed
  // and starts on the text's second line, counting from 1.
  EXPECT_EQ(with.Initialization.StartLine, 2);

  const std::string gated = "unit U; interface implementation {$IFDEF Z} initialization A; {$ENDIF} end.";
  // A lower-case z opens {$IFDEF Z}, so symbols match without regard to ASCII letter case.
  const std::vector<std::string> z = {"z"};
  TPasSrc on, off;
  on.Parse(gated.data(), static_cast<int32_t>(gated.size()), &z);
  // A null list defines no symbol, so the gated initialization is skipped.
  off.Parse(gated.data(), static_cast<int32_t>(gated.size()), nullptr);
  EXPECT_EQ(on.Initialization.StartLine, 1);
  EXPECT_EQ(off.Initialization.StartLine, -1);
  // Only the gated tokens differ between the two parses: they change the whole-text checksum but
  // not the unit name, which comes before them.
  EXPECT_NE(on.Crc, off.Crc);
  EXPECT_EQ(on.Name, off.Name);
}

// What a parse could not read: the note names the error after which the
// parse stopped, or else the first error it read past; a stopped parse
// records nothing after the stop.
TEST(PasSrcParse, SyntaxErrorsAndWhereTheParseStopped) {
  // Each case gives the notes, the line the parse stopped on (0 when it was not stopped) and the
  // routines recorded; a stop drops the routines declared after it, as the dotted uses clause
  // shows, while an error read past keeps them.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> notes;
    int32_t stopLine;
    size_t routines;  // the routines recorded
  } cases[] = {
      {"no error", "unit U;\ninterface\nprocedure Run;\nimplementation\nend.", {}, 0, 1},
      {"a construct the grammar does not know",
       "unit U;\ninterface\nprocedure Run;\noperator := (V: Integer): string;\nprocedure Stop;\n"
       "implementation\nend.",
       {"u.pas(4): parse stopped: \"IMPLEMENTATION\" expected but \"operator\" found"}, 4, 1},
      {"a dotted unit name: the dot is no end of the unit",
       "unit U;\ninterface\nuses System.SysUtils;\nprocedure Run;\nimplementation\nend.",
       {"u.pas(3): parse stopped: \";\" expected but \".\" found"}, 3, 0},
      {"a letter that is not ASCII",
       "unit U;\ninterface\nvar\n  Gr\xC3\xB6\xC3\x9F" "e: Integer;\nprocedure Run;\nimplementation\nend.",
       {"u.pas(4): parse stopped: \":\" expected but character $C3 found"}, 4, 0},
      {"a missing semicolon the parse reads past",
       "unit U;\ninterface\nvar\n  A: Integer\n  B: Integer;\nprocedure Run;\nimplementation\nend.",
       {"u.pas(5): syntax error: \";\" expected but \"B\" found"}, 0, 1},
      {"text after the final end, with an error before it",
       "unit U;\ninterface\nvar\n  A: Integer\n  B: Integer;\nimplementation\nend.\nnotes after the end",
       {"u.pas(5): syntax error: \";\" expected but \"B\" found"}, 0, 0},
      // A text without a token has nothing to report: no note.
      {"an empty text", "", {}, 0, 0},
      {"only blanks and comments", "  \n{ gone }\n// removed\n(* all *)\n", {}, 0, 0},
      {"a module missing, the first token no heading", "\n  interface\nend.",
       {"u.pas(2): parse stopped: program, unit, library or package expected but \"interface\" found"}, 2, 0},
      {"a heading cut short at the end of the file", "unit",
       {"u.pas(1): syntax error: identifier expected but end of file found"}, 0, 0},
      {"a NUL before any token", std::string("\n\0unit U;", 10),
       {"u.pas(2): text ended at a NUL byte before the end of the file"}, 0, 0},
      {"a Ctrl+Z that ends the text before the implementation",
       "unit U;\ninterface\nprocedure Run;\n\x1A\nimplementation\nprocedure Run; begin end;\nend.",
       {"u.pas(4): text ended at a Ctrl+Z byte before the end of the file"}, 0, 1},
      {"a NUL after an error the parse reads past",
       "unit U;\ninterface\nvar\n  A: Integer\n  B: Integer;\nprocedure Run;\n" + std::string(1, '\0') +
           "implementation\nend.",
       {"u.pas(5): syntax error: \";\" expected but \"B\" found",
        "u.pas(7): text ended at a NUL byte before the end of the file"}, 0, 1},
      {"a Ctrl+Z with blanks after it, where the text ends anyway",
       "unit U;\ninterface\nprocedure Run;\n\x1A\r\n\x1A  \r\n",
       {"u.pas(4): syntax error: \"IMPLEMENTATION\" expected but end of file found"}, 0, 1},
      {"nesting beyond the parser's bounds",
       "unit U;\ninterface\nconst\n  X = " + std::string(300, '(') + "1" + std::string(300, ')') +
           ";\nprocedure Run;\nimplementation\nend.",
       {"u.pas(4): parse stopped: text too complex at \"(\""}, 4, 0},
  };
  for (const auto& c : cases) {
    TPasSrc model;
    model.Parse(c.text.data(), static_cast<int32_t>(c.text.size()), nullptr);
    // The expected strings show the note format ParseNoteLines produces: the given file name, the
    // line in parentheses, then the message.
    EXPECT_EQ(ParseNoteLines("u.pas", model.Outcome), c.notes) << c.name;
    EXPECT_EQ(model.Outcome.StopLine, c.stopLine) << c.name;
    // A Ctrl+Z before the implementation still keeps the routine declared above it, while Ctrl+Z
    // bytes followed only by blanks give the end-of-file error instead of the Ctrl+Z note.
    EXPECT_EQ(model.Routines.size(), c.routines) << c.name;
  }
}

TEST(PasSrcParse, TheFirstAndTheLastErrorAreKept) {
  const std::string text = "unit U;\ninterface\nvar\n  A: Integer\n  B: Integer\n  C: Integer;\nimplementation\nend.";
  TPasSrc model;
  model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
  EXPECT_EQ(model.Outcome.ErrorCount, 2);
  EXPECT_EQ(model.Outcome.FirstError.Line, 5);
  EXPECT_EQ(model.Outcome.FirstError.Column, 3);
  EXPECT_EQ(model.Outcome.FirstError.Found, "B");
  EXPECT_EQ(model.Outcome.LastError.Line, 6);
  EXPECT_EQ(model.Outcome.LastError.Found, "C");
  EXPECT_FALSE(model.Outcome.Stopped());
}

}  // namespace
