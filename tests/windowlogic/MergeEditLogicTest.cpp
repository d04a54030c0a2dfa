// The merge window's logic: line states from colours, the walk between
// coloured blocks, and the complete text of every file it writes.
#include "windowlogic/MergeEditLogic.h"
#include "tests/windowlogic/MergeLinesForTests.h"

#include <gtest/gtest.h>

namespace {

// A line from "k:text", k the colour of the whole line: b black, r red,
// u blue, g green, o automatic. An empty text gives an empty line whose
// paragraph mark has the colour.
TRtfLine Line(std::string_view spec) {
  std::optional<uint32_t> color;
  switch (spec[0]) {
    case 'b': color = 0x000000; break;
    case 'r': color = 0xFF0000; break;
    case 'u': color = 0x0000FF; break;
    case 'g': color = 0x008000; break;
    default: break;
  }
  TRtfLine line;
  line.Mark.Color = color;
  if (spec.size() > 2) line.Runs.push_back({std::string(spec.substr(2)), {color}});
  return line;
}

TRtfLines Lines(std::initializer_list<std::string_view> specs) {
  TRtfLines lines;
  for (const std::string_view spec : specs) lines.push_back(Line(spec));
  return lines;
}

// The lines as a document that came from no files, every line ending with
// CR LF: an RTF document the window loaded as it is.
TMergeSources CrLf(const TRtfLines& lines) { return RtfWorkspaceSources(WriteRtf(lines), lines.size()); }

// States from letters: b both, r old, u new, o other.
std::vector<TMergeLineState> States(std::string_view letters) {
  std::vector<TMergeLineState> states;
  for (const char c : letters)
    states.push_back(c == 'b'   ? TMergeLineState::mlsBoth
                     : c == 'r' ? TMergeLineState::mlsOld
                     : c == 'u' ? TMergeLineState::mlsNew
                                : TMergeLineState::mlsOther);
  return states;
}

TEST(MergeEditLogicTest, StatesAreTheExactColoursOfTheFirstCharacter) {
  const struct {
    std::optional<uint32_t> color;
    TMergeLineState state;
  } cases[] = {
      {0x000000, TMergeLineState::mlsBoth}, {0xFF0000, TMergeLineState::mlsOld},
      {0x0000FF, TMergeLineState::mlsNew},  {0xFE0000, TMergeLineState::mlsOther},
      {0x000001, TMergeLineState::mlsOther}, {std::nullopt, TMergeLineState::mlsOther},
  };
  for (const auto& c : cases) EXPECT_EQ(LineStateOf(c.color), c.state) << c.color.value_or(-1);

  // The first character that is there decides: an empty first run does not,
  // and an empty line shows its paragraph mark.
  TRtfLine line;
  line.Runs = {{"", {0xFF0000}}, {"x", {0x0000FF}}, {"y", {0x000000}}};
  line.Mark.Color = 0x000000;
  EXPECT_EQ(LineStateOf(line), TMergeLineState::mlsNew);
  EXPECT_EQ(LineStates(Lines({"r:", "u:", "o:", "b:a"})), States("ruob"));
}

TEST(MergeEditLogicTest, NextAndPriorBlock) {
  const struct {
    const char* states;
    int32_t from;
    int32_t next;
    int32_t prior;
  } cases[] = {
      // All black: next goes to the last line, prior to line 0.
      {"bbbb", 1, 3, 0},
      {"bbbb", 0, 3, 0},
      // From a black run to the block after it, and back to the block above.
      {"bbrrbbub", 0, 2, 0},
      {"bbrrbbub", 4, 6, 2},
      // From inside a block: out of it first.
      {"bbrrbbub", 3, 6, 0},
      {"bbrrbbub", 6, 7, 2},
      // From the last block: the last line examined.
      {"bbrrbbuu", 6, 7, 2},
      // A block that begins at line 0.
      {"rrbbub", 3, 4, 0},
      {"rrbbub", 4, 5, 0},
      // Red straight after blue is one block; other colours count as coloured.
      {"burubob", 0, 1, 0},
      {"burubob", 4, 5, 1},
      {"burubob", 6, 6, 5},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<TMergeLineState> states = States(c.states);
    EXPECT_EQ(NextBlockLine(states, c.from), c.next) << c.states << " from " << c.from;
    EXPECT_EQ(PriorBlockLine(states, c.from), c.prior) << c.states << " from " << c.from;
  }
}

TEST(MergeEditLogicTest, VersionTexts) {
  const TRtfLines lines = Lines({"b:unit A;", "r:old;", "u:new;", "r:", "g:green;", "o:auto;", "b:end."});
  const struct {
    const char* name;
    TMergeLineState omitted;
    const char* prefix;
    const char* text;
  } cases[] = {
      {"new version, removed", TMergeLineState::mlsOld, "",
       "unit A;\r\nnew;\r\ngreen;\r\nauto;\r\nend.\r\n"},
      {"new version, commented", TMergeLineState::mlsOld, "//",
       "unit A;\r\n//old;\r\nnew;\r\n//\r\ngreen;\r\nauto;\r\nend.\r\n"},
      {"old version, comment with text", TMergeLineState::mlsNew, "// NEW ",
       "unit A;\r\nold;\r\n// NEW new;\r\n\r\ngreen;\r\nauto;\r\nend.\r\n"},
      {"old version, removed", TMergeLineState::mlsNew, "", "unit A;\r\nold;\r\n\r\ngreen;\r\nauto;\r\nend.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionText(WindowLinesOf(lines), c.omitted, c.prefix, CrLf(lines)), c.text) << c.name;
  EXPECT_EQ(VersionText({}, TMergeLineState::mlsOld, "", CrLf({})), "");
}

TEST(MergeEditLogicTest, MergedVersions) {
  const std::string header =
      "// Brevant 1.9.0.0 Copyright (C) 2026 Quarnel\r\n"
      "// FOR REVERSE SOURCE TO PREVIOUS VERSION REMOVE NEXT LINE\r\n"
      "{$DEFINE NEW_VER}\r\n"
      "\r\n";
  const struct {
    const char* name;
    TRtfLines lines;
    const char* body;
  } cases[] = {
      {"all black", Lines({"b:a", "b:", "b:c"}), "a\r\n\r\nc\r\n"},
      {"red then blue",
       Lines({"b:a", "r:old", "u:new", "b:c"}),
       "a\r\n{$IFNDEF NEW_VER}\r\nold\r\n{$ELSE}\r\nnew\r\n{$ENDIF}\r\nc\r\n"},
      {"blue then red at the start",
       Lines({"u:new", "r:old", "b:c"}),
       "{$IFDEF NEW_VER}\r\nnew\r\n{$ELSE}\r\nold\r\n{$ENDIF}\r\nc\r\n"},
      {"ends in blue", Lines({"b:a", "u:x", "u:"}), "a\r\n{$IFDEF NEW_VER}\r\nx\r\n\r\n{$ENDIF}\r\n"},
      {"two blocks",
       Lines({"r:x", "b:a", "u:y"}),
       "{$IFNDEF NEW_VER}\r\nx\r\n{$ENDIF}\r\na\r\n{$IFDEF NEW_VER}\r\ny\r\n{$ENDIF}\r\n"},
      // A block that turns twice is closed and opened again: one {$ELSE} each.
      {"red, blue, red, blue",
       Lines({"r:o1", "u:n1", "r:o2", "u:n2"}),
       "{$IFNDEF NEW_VER}\r\no1\r\n{$ELSE}\r\nn1\r\n{$ENDIF}\r\n"
       "{$IFNDEF NEW_VER}\r\no2\r\n{$ELSE}\r\nn2\r\n{$ENDIF}\r\n"},
      // Other colours are ordinary lines: they end a block and close nothing
      // that was never opened.
      {"other colours",
       Lines({"r:x", "g:green", "o:auto"}),
       "{$IFNDEF NEW_VER}\r\nx\r\n{$ENDIF}\r\ngreen\r\nauto\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergedVersionText(WindowLinesOf(c.lines), "1.9.0.0", "Copyright (C) 2026 Quarnel", CrLf(c.lines)), header + c.body)
        << c.name;
}

// The text's own conditionals and comments must not pair with the NEW_VER
// directives: a block whose lines hold a directive with a partner outside
// it, or a comment that runs over its edge, grows over the black lines
// around it, which then go into both branches.
TEST(MergeEditLogicTest, MergedVersionsWidenBlocksOverTheTextsOwnConditionals) {
  const struct {
    const char* name;
    TRtfLines lines;
    const char* body;
  } cases[] = {
      {"{$IFDEF} changed, its {$ENDIF} black below",
       Lines({"b:a", "r:{$IFDEF X}", "u:{$IFDEF Y}", "b:x", "b:{$ENDIF}", "b:c"}),
       "a\r\n{$IFNDEF NEW_VER}\r\n{$IFDEF X}\r\nx\r\n{$ENDIF}\r\n"
       "{$ELSE}\r\n{$IFDEF Y}\r\nx\r\n{$ENDIF}\r\n{$ENDIF}\r\nc\r\n"},
      {"{$ENDIF} changed, its {$IFDEF} black above",
       Lines({"b:{$IFDEF X}", "b:x", "r:y", "r:{$ENDIF}", "u:{$endif} // done", "b:c"}),
       "{$IFNDEF NEW_VER}\r\n{$IFDEF X}\r\nx\r\ny\r\n{$ENDIF}\r\n"
       "{$ELSE}\r\n{$IFDEF X}\r\nx\r\n{$endif} // done\r\n{$ENDIF}\r\nc\r\n"},
      {"{$ELSE} removed", Lines({"b:{$IFDEF X}", "b:a", "r:{$ELSE}", "r:b", "b:{$ENDIF}"}),
       "{$IFNDEF NEW_VER}\r\n{$IFDEF X}\r\na\r\n{$ELSE}\r\nb\r\n{$ENDIF}\r\n"
       "{$ELSE}\r\n{$IFDEF X}\r\na\r\n{$ENDIF}\r\n{$ENDIF}\r\n"},
      {"{$IF} with {$IFEND}, lower case and the (*$ form",
       Lines({"r:{$if defined(X)}", "u:(*$IFOPT R+*)", "b:x", "b:{$ifend}"}),
       "{$IFNDEF NEW_VER}\r\n{$if defined(X)}\r\nx\r\n{$ifend}\r\n"
       "{$ELSE}\r\n(*$IFOPT R+*)\r\nx\r\n{$ifend}\r\n{$ENDIF}\r\n"},
      {"a comment runs out of the block",
       Lines({"b:a", "r:{ old comment", "u:{ new comment", "b:still comment }", "b:c"}),
       "a\r\n{$IFNDEF NEW_VER}\r\n{ old comment\r\nstill comment }\r\n"
       "{$ELSE}\r\n{ new comment\r\nstill comment }\r\n{$ENDIF}\r\nc\r\n"},
      {"a comment runs into the block", Lines({"b:(* comment", "r:old", "u:new", "b:*)", "b:c"}),
       "{$IFNDEF NEW_VER}\r\n(* comment\r\nold\r\n*)\r\n"
       "{$ELSE}\r\n(* comment\r\nnew\r\n*)\r\n{$ENDIF}\r\nc\r\n"},
      {"a block that grows takes in the blocks it reaches",
       Lines({"b:{$IFDEF X}", "r:o", "b:x", "u:{$ELSE}", "u:n", "b:{$ENDIF}"}),
       "{$IFNDEF NEW_VER}\r\n{$IFDEF X}\r\no\r\nx\r\n{$ENDIF}\r\n"
       "{$ELSE}\r\n{$IFDEF X}\r\nx\r\n{$ELSE}\r\nn\r\n{$ENDIF}\r\n{$ENDIF}\r\n"},
      {"partners inside the block", Lines({"b:a", "u:{$IFDEF X}", "u:x", "u:{$ENDIF}", "b:c"}),
       "a\r\n{$IFDEF NEW_VER}\r\n{$IFDEF X}\r\nx\r\n{$ENDIF}\r\n{$ENDIF}\r\nc\r\n"},
      {"directives in strings and comments are text",
       Lines({"b:{$IFDEF X}", "r:s := '{$ENDIF}'; // {$ENDIF}", "r:{ (*$ENDIF*) } (* {$ELSE} *)", "b:{$ENDIF}"}),
       "{$IFDEF X}\r\n{$IFNDEF NEW_VER}\r\ns := '{$ENDIF}'; // {$ENDIF}\r\n{ (*$ENDIF*) } (* {$ELSE} *)\r\n"
       "{$ENDIF}\r\n{$ENDIF}\r\n"},
      {"a directive without partner anywhere", Lines({"b:a", "r:{$ENDIF}", "b:c"}),
       "a\r\n{$IFNDEF NEW_VER}\r\n{$ENDIF}\r\n{$ENDIF}\r\nc\r\n"},
      // Comments read nested as well as flat: a directive goes only where
      // both readings are outside every comment.
      {"a nested brace comment runs over the block",
       Lines({"b:{ outer { inner }", "r:old", "u:new", "b:outer }", "b:c"}),
       "{$IFNDEF NEW_VER}\r\n{ outer { inner }\r\nold\r\nouter }\r\n"
       "{$ELSE}\r\n{ outer { inner }\r\nnew\r\nouter }\r\n{$ENDIF}\r\nc\r\n"},
      {"a nested parenthesis-star comment runs over the block",
       Lines({"b:a", "b:(* outer (* inner *)", "u:new", "b:outer *) b"}),
       "a\r\n{$IFNDEF NEW_VER}\r\n(* outer (* inner *)\r\nouter *) b\r\n"
       "{$ELSE}\r\n(* outer (* inner *)\r\nnew\r\nouter *) b\r\n{$ENDIF}\r\n"},
      {"conditionals that only the flat reading sees",
       Lines({"b:{ a { b }", "b:{$IFDEF X}", "r:o", "u:n", "b:{$ENDIF}", "b:}", "b:c"}),
       "{$IFNDEF NEW_VER}\r\n{ a { b }\r\n{$IFDEF X}\r\no\r\n{$ENDIF}\r\n}\r\n"
       "{$ELSE}\r\n{ a { b }\r\n{$IFDEF X}\r\nn\r\n{$ENDIF}\r\n}\r\n{$ENDIF}\r\nc\r\n"},
      {"\"(*)\" closes a nested comment, as Free Pascal reads it", Lines({"b:(* a (*) b", "r:o", "u:n", "b:c"}),
       "(* a (*) b\r\n{$IFNDEF NEW_VER}\r\no\r\n{$ELSE}\r\nn\r\n{$ENDIF}\r\nc\r\n"},
      {"a brace inside a parenthesis-star comment opens nothing", Lines({"b:(* { *)", "r:o", "b:c"}),
       "(* { *)\r\n{$IFNDEF NEW_VER}\r\no\r\n{$ENDIF}\r\nc\r\n"},
  };
  for (const auto& c : cases) {
    const std::string text = MergedVersionText(WindowLinesOf(c.lines), "1.9.0.0", "(C)", CrLf(c.lines));
    EXPECT_EQ(text.substr(text.find("{$DEFINE NEW_VER}\r\n\r\n") + 21), c.body) << c.name;
  }
}

TEST(MergeEditLogicTest, PlainTextLines) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"no line end", "a", {"a"}},
      {"CR LF at the end", "a\r\nb\r\n", {"a", "b"}},
      {"LF and CR", "a\nb\rc", {"a", "b", "c"}},
      {"empty lines", "\r\n\r\nx\n\n", {"", "", "x", ""}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"a byte-order mark at the start", "\xEF\xBB\xBF" "a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
  };
  for (const auto& c : cases) {
    const TRtfLines lines = PlainTextLines(c.text);
    std::vector<std::string> texts;
    for (const TRtfLine& line : lines) {
      texts.push_back(line.Text());
      EXPECT_EQ(LineStateOf(line), TMergeLineState::mlsOther) << c.name;
    }
    EXPECT_EQ(texts, c.lines) << c.name;
  }
}

TEST(MergeEditLogicTest, WorkspaceFiles) {
  const struct {
    const char* chosen;
    const char* fileName;
    bool rich;
    const char* proposal;
  } cases[] = {
      {"/w/merge", "/w/merge.pas", false, "merge"},
      {"/w/merge.rtf", "/w/merge.rtf", true, "merge"},
      {"/w/merge.RtF", "/w/merge.RtF", true, "merge"},
      {"/w/merge.pas", "/w/merge.pas", false, "merge"},
      {"/w/merge.txt", "/w/merge.txt", false, "merge"},
      {"/w.d/merge", "/w.d/merge.pas", false, "merge"},
      {"/w/a.b.rtf", "/w/a.b.rtf", true, "a.b"},
      {"merge", "merge.pas", false, "merge"},
  };
  for (const auto& c : cases) {
    const TWorkspaceFile file = WorkspaceFileOf(c.chosen);
    EXPECT_EQ(file.FileName, c.fileName) << c.chosen;
    EXPECT_EQ(file.RichText, c.rich) << c.chosen;
    EXPECT_EQ(file.Proposal, c.proposal) << c.chosen;
  }

  // The chosen file type supplies the extension a name lacks; a typed
  // extension decides.
  const struct {
    const char* type;
    const char* extension;
    const char* chosen;
    const char* fileName;
    bool rich;
  } typed[] = {
      {"Rich Text (*.rtf)", "rtf", "/w/work", "/w/work.rtf", true},
      {"Delphi source (*.pas)", "pas", "/w/work", "/w/work.pas", false},
      {"All files (*)", "pas", "/w/work", "/w/work.pas", false},
      {"Rich Text (*.rtf)", "rtf", "/w/work.pas", "/w/work.pas", false},
      {"Delphi source (*.pas)", "pas", "/w/work.RTF", "/w/work.RTF", true},
  };
  for (const auto& t : typed) {
    EXPECT_EQ(WorkspaceTypeExtension(t.type), t.extension) << t.type;
    const TWorkspaceFile file = WorkspaceFileOf(t.chosen, t.type);
    EXPECT_EQ(file.FileName, t.fileName) << t.type << " " << t.chosen;
    EXPECT_EQ(file.RichText, t.rich) << t.type << " " << t.chosen;
  }
}

TEST(MergeEditLogicTest, RichWorkspaceReadsBackAsItsLines) {
  TRtfLines lines = Lines({"b:unit A;", "r:old {x}", "u:", "g:\\green", "o:auto", "b:"});
  lines[0].Runs = {{"unit", {0x000000, true}}, {" A;", {0x000000}}};
  EXPECT_EQ(ReadRtf(WriteRtf(lines, CrLf(lines).New.Common)).Lines, lines);
  EXPECT_EQ(WorkspaceText(WindowLinesOf(lines), CrLf(lines)), "unit A;\r\nold {x}\r\n\r\n\\green\r\nauto\r\n\r\n");
}

TEST(MergeEditLogicTest, StatusText) {
  EXPECT_EQ(MergeStatusText(1, 12), "Line:   1   Col:  12");
  EXPECT_EQ(MergeStatusText(12345, 1), "Line: 12345   Col:   1");
}

}  // namespace
