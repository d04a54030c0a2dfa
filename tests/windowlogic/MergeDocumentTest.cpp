// The merge document: its exact lines for small texts, and what the merge
// window reads back from it (each line's text and colour); the lines the
// merge command builds are those read back from the RTF reference.
#include "windowlogic/MergeDocument.h"

#include <gtest/gtest.h>

#include "windowlogic/RtfDocument.h"
#include "base/Exceptions.h"
#include "tests/windowlogic/MergeDocumentReference.h"
#include "tests/windowlogic/MergeLinesForTests.h"

namespace {

using reference::BuildMergeDocument;
using reference::MergeDocumentText;
using reference::MergeLinePrefix;
using reference::PasToRtfLines;

TLineViews Views(const TTextLines& lines) { return TLineViews(lines.begin(), lines.end()); }

const TTextLines kHeader{
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS SansSerif;}"
    "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern Courier New;}}",
    "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}",
    "\\deflang1033\\pard\\plain\\f2\\fs20 "};
const TTextLines kClosing{"", "\\par }", ""};

// Wraps an expected body between kHeader and kClosing, so each case lists only its coloured lines;
// a two-line body gives 3 + 2 + 3 = 8 lines.
TTextLines Document(const TTextLines& body) {
  TTextLines lines = kHeader;
  lines.insert(lines.end(), body.begin(), body.end());
  lines.insert(lines.end(), kClosing.begin(), kClosing.end());
  return lines;
}

// Index 1 names lmFirst and gets red \cf2, index 2 names lmSecond and gets blue \cf3; lmBoth, an
// index outside the three entries (-1 or 3) and an empty map all get black \cf1.
TEST(MergeDocumentTest, LinePrefix) {
  const TDiffTokens map{{lmBoth, 0}, {lmFirst, 1}, {lmSecond, 1}};
  const std::pair<int, const char*> cases[] = {
      {-1, "\\cf1 "}, {0, "\\cf1 "}, {1, "\\cf2 "}, {2, "\\cf3 "}, {3, "\\cf1 "}};
  for (const auto& [index, prefix] : cases) EXPECT_EQ(MergeLinePrefix(map, index), prefix) << index;
  EXPECT_EQ(MergeLinePrefix({}, 0), "\\cf1 ");
}

// Each source line follows kHeader with reserved words in {\b ...} groups, every line after the
// first starts with \par, and "\par " and "\par }" close it; an empty text still yields one empty
// body line.
TEST(MergeDocumentTest, RtfLinesOfAText) {
  EXPECT_EQ(PasToRtfLines({"unit A;", "end."}),
            (TTextLines{kHeader[0], kHeader[1], kHeader[2], "{\\b unit} A;", "\\par {\\b end}.",
                        "\\par ", "\\par }"}));
  EXPECT_EQ(PasToRtfLines({}), (TTextLines{kHeader[0], kHeader[1], kHeader[2], "", "\\par ", "\\par }"}));
}

// Each expected body line is one map entry, so the map's size must equal the body's line count.
TEST(MergeDocumentTest, Documents) {
  struct Case {
    const char* name;
    TTextLines oldLines;
    TTextLines newLines;
    TTextLines body;
  };
  // Lines that differ only in letter case or blanks still come out as a red old line then a blue
  // new line, never one black line; beside other changes all old lines precede all new ones; the
  // zero-byte line keeps its NUL through the explicit length, giving 5 + 3 = 8 bytes.
  const Case cases[] = {
      {"identical texts", {"unit A;", "end."}, {"unit A;", "end."},
       {"\\cf1 {\\b unit} A;", "\\par \\cf1 {\\b end}."}},
      {"old text only", {"a", "b"}, {}, {"\\cf2 a", "\\par \\cf2 b"}},
      {"new text only", {}, {"a", "b"}, {"\\cf3 a", "\\par \\cf3 b"}},
      {"first lines differ", {"a", "x"}, {"b", "x"}, {"\\cf2 a", "\\par \\cf3 b", "\\par \\cf1 x"}},
      {"empty common line before a deleted one", {"x", "", "old"}, {"x", ""},
       {"\\cf1 x", "\\par \\cf1 ", "\\par \\cf2 old"}},
      {"zero byte inside a line", {std::string("a\0b", 3), "c"}, {std::string("a\0b", 3), "c"},
       {std::string("\\cf1 a\0b", 8), "\\par \\cf1 c"}},
      // Lines with one key but other bytes: the old one, then the new one.
      {"letter case only", {"Begin", "x"}, {"begin", "x"},
       {"\\cf2 {\\b Begin}", "\\par \\cf3 {\\b begin}", "\\par \\cf1 x"}},
      {"blanks only", {"x", "  a:=1;"}, {"x", "a := 1;\t"}, {"\\cf1 x", "\\par \\cf2   a:=1;", "\\par \\cf3 a := 1;\t"}},
      {"letter case inside a string", {"s := 'Ab';"}, {"s := 'ab';"}, {"\\cf2 s := 'Ab';", "\\par \\cf3 s := 'ab';"}},
      {"next to changed lines: the old lines first", {"x", "A", "old"}, {"x", "a", "new"},
       {"\\cf1 x", "\\par \\cf2 A", "\\par \\cf2 old", "\\par \\cf3 a", "\\par \\cf3 new"}},
  };
  for (const Case& c : cases) {
    TDiffTokens map;
    TTextLines document;
    // ASSERT leaves the test at the first case that builds no document, before its empty output is
    // compared.
    ASSERT_TRUE(BuildMergeDocument(c.oldLines, c.newLines, map, document)) << c.name;
    EXPECT_EQ(document, Document(c.body)) << c.name;
    EXPECT_EQ(map.size(), c.body.size()) << c.name;
  }
}

// The map keeps pointing at the right lines of both texts once common
// entries are split: old lines by their index in the old text.
TEST(MergeDocumentTest, UnequalCommonLinesAreSplit) {
  // An lmBoth entry's Index is its new-text line; its old line is found by counting the earlier
  // lmFirst and lmBoth entries: in "after an old line" the first lmBoth entry is old 1 and new 0,
  // so the unequal pair "A" and "a" splits into {lmFirst, 1} then {lmSecond, 0}.
  const struct {
    const char* name;
    TTextLines oldLines, newLines;
    TDiffTokens map, split;
  } cases[] = {
      {"equal bytes stay common", {"a", "b"}, {"a", "b"}, {{lmBoth, 0}, {lmBoth, 1}}, {{lmBoth, 0}, {lmBoth, 1}}},
      {"after an old line", {"gone", "A", "b"}, {"a", "b"}, {{lmFirst, 0}, {lmBoth, 0}, {lmBoth, 1}},
       {{lmFirst, 0}, {lmFirst, 1}, {lmSecond, 0}, {lmBoth, 1}}},
      {"after a new line", {"A"}, {"new", "a"}, {{lmSecond, 0}, {lmBoth, 1}},
       {{lmFirst, 0}, {lmSecond, 0}, {lmSecond, 1}}},
      {"two runs", {"A", "b", "C"}, {"a", "b", "c"}, {{lmBoth, 0}, {lmBoth, 1}, {lmBoth, 2}},
       {{lmFirst, 0}, {lmSecond, 0}, {lmBoth, 1}, {lmFirst, 2}, {lmSecond, 2}}},
  };
  // The split puts the old line first even when an lmSecond entry came before, as "after a new
  // line" shows with {lmFirst, 0} ahead of {lmSecond, 0}.
  for (const auto& c : cases)
    EXPECT_EQ(SplitUnequalLines(c.map, Views(c.oldLines), Views(c.newLines)), c.split) << c.name;
}

// Two empty texts return false after only the first progress step and clear both outputs, dropping
// the stale {lmFirst, 3} and "old".
TEST(MergeDocumentTest, TwoEmptyTextsMakeNoDocument) {
  TDiffTokens map{{lmFirst, 3}};
  TTextLines document{"old"};
  std::vector<std::string> progress;
  EXPECT_FALSE(BuildMergeDocument({}, {}, map, document, [&](const std::string& t) { progress.push_back(t); }));
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(document.empty());
  EXPECT_EQ(progress, std::vector<std::string>{"Find merge map ..."});
}

// A successful build reports exactly these three steps, in this order and with this spelling.
TEST(MergeDocumentTest, ProgressTexts) {
  TDiffTokens map;
  TTextLines document;
  std::vector<std::string> progress;
  BuildMergeDocument({"a"}, {"b"}, map, document, [&](const std::string& t) { progress.push_back(t); });
  EXPECT_EQ(progress, (std::vector<std::string>{"Find merge map ...", "Add sintax highlighting ...",
                                                "Make merge result ..."}));
}

TEST(MergeDocumentTest, TextEndsWithTheClosingLines) {
  EXPECT_EQ(MergeDocumentText({"a", "", "\\par }", ""}), "a\r\n\r\n\\par }\r\n\r\n");
}

// What the merge window sees: one line per map entry, in the map's colour,
// with the text of the line the entry names.
TEST(MergeDocumentTest, ReadsBackAsColouredLines) {
  // The texts hold a brace comment, empty lines, a tab-indented new line and a closing brace
  // inside a string, all of which must read back from the RTF as plain text.
  const TTextLines oldLines{"unit Demo;", "", "procedure Old; { gone }", "", "begin", "  X := '}';", "end."};
  const TTextLines newLines{"unit Demo;", "", "", "begin", "\tNew;", "  X := '}';", "end."};
  TDiffTokens map;
  TTextLines document;
  ASSERT_TRUE(BuildMergeDocument(oldLines, newLines, map, document));
  const TRtfDocument doc = ReadRtf(MergeDocumentText(document));
  ASSERT_EQ(doc.Lines.size(), map.size());
  for (size_t e = 0; e < map.size(); ++e) {
    // lmFirst entries index the old text and all other kinds the new text; the expected colour is
    // red for old lines, blue for lmSecond and black for lmBoth.
    const bool old = map[e].Kind == lmFirst;
    EXPECT_EQ(doc.Lines[e].Text(), (old ? oldLines : newLines)[map[e].Index]) << "line " << e;
    const uint32_t color = old ? 0xFF0000 : map[e].Kind == lmSecond ? 0x0000FF : 0x000000;
    EXPECT_EQ(doc.Lines[e].FirstFormat().Color, color) << "line " << e;
  }
  // The reserved word at the start of the first line keeps its bold run through the round trip.
  EXPECT_TRUE(doc.Lines[0].Runs[0].Format.Bold);  // "unit"
}

// The document's lines made without RTF are the lines read from its RTF
// text, with the same map and steps.
TEST(MergeDocumentTest, MergeLinesAreTheDocumentReadBack) {
  // The direct route builds TMergeLines without writing RTF, and each case must match the RTF
  // route in its map, its progress steps and every line's runs, formats and colour.
  const struct {
    const char* name;
    TTextLines oldLines, newLines;
  } cases[] = {
      {"identical texts", {"unit A;", "end."}, {"unit A;", "end."}},
      {"one text only", {"a", "", "b"}, {}},
      {"the other text only", {}, {"a", "", "b"}},
      {"first lines differ", {"a", "x"}, {"b", "x"}},
      {"letter case and blanks only", {"Begin", "x", "  a:=1;"}, {"begin", "x", "a := 1;\t"}},
      {"comment over lines, one side changed",
       {"x { a", "b } y", "property P: Integer read F;", "z"},
       {"x { a", "c } y", "property P: Integer read F;", "z", "read"}},
      {"special and other bytes", {std::string("a\0b", 3), "x}y\\z{", "s := #13 + '\xE9';"},
       {std::string("a\0b", 3), "x}y\\z{", "s := #10 + '\xE9';", "(* a", "b *) // c"}},
      {"empty lines around changes", {"", "a", "", "", "b", ""}, {"", "", "a", "c", "", "b"}},
  };
  for (const auto& c : cases) {
    // directMap starts non-empty so the case also shows that BuildMergeLines replaces the map
    // rather than appending to it.
    TDiffTokens map, directMap{{lmFirst, 7}};
    TTextLines document;
    std::vector<std::string> steps, directSteps;
    ASSERT_TRUE(BuildMergeDocument(c.oldLines, c.newLines, map, document,
                                   [&](const std::string& t) { steps.push_back(t); }))
        << c.name;
    const TLineViews oldViews = Views(c.oldLines), newViews = Views(c.newLines);
    TMergeLines lines;
    // This overload, from the test helpers, joins each text's lines with LF before building.
    ASSERT_TRUE(BuildMergeLines(oldViews, newViews, directMap, lines,
                                [&](const std::string& t) { directSteps.push_back(t); }))
        << c.name;
    EXPECT_EQ(directMap, map) << c.name;
    EXPECT_EQ(lines.Map, map) << c.name;
    EXPECT_EQ(directSteps, steps) << c.name;
    const TRtfLines expected = ReadRtf(MergeDocumentText(document)).Lines;
    ASSERT_EQ(lines.Count(), expected.size()) << c.name;
    for (size_t e = 0; e < lines.Count(); ++e) {
      // MergeLine rebuilds each line's runs with their formats and the mark colour, so the
      // comparison covers bold and colour as well as text.
      EXPECT_EQ(MergeLine(lines, e), expected[e]) << c.name << ", line " << e;
      EXPECT_EQ(lines.Text(e), expected[e].Text()) << c.name << ", line " << e;
    }
  }
}

// The direct route on two empty texts behaves like BuildMergeDocument: false, the map cleared, and
// no lines even though lines.Map was filled beforehand.
TEST(MergeDocumentTest, MergeLinesOfTwoEmptyTextsAndTheirFailures) {
  TDiffTokens map{{lmFirst, 3}};
  TMergeLines lines;
  lines.Map = map;
  std::vector<std::string> progress;
  EXPECT_FALSE(BuildMergeLines(TLineViews{}, TLineViews{}, map, lines,
                               [&](const std::string& t) { progress.push_back(t); }));
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(lines.Count(), 0u);
  EXPECT_EQ(progress, std::vector<std::string>{"Find merge map ..."});

  // The converter's error, after the step that converts.
  const TTextLines broken{"x", "s := 'open"};
  progress.clear();
  try {
    BuildMergeLines(Views(broken), Views({"x"}), map, lines, [&](const std::string& t) { progress.push_back(t); });
    // Reached only when no exception is thrown.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid string");
  }
  EXPECT_EQ(progress.back(), "Add sintax highlighting ...");
}

// Converted text read back gives the source lines with reserved words bold.
TEST(MergeDocumentTest, ConvertedTextReadsBackAsItsLines) {
  // A brace comment holding a backslash, an empty line and bytes above ASCII must all read back
  // byte for byte.
  const TTextLines source{"type", "  T = class(TObject) { a \\ b }", "  end;", "", "\x01\xE9 x"};
  TTextLines rtf = PasToRtfLines(source);
  std::string text;
  // Each line, the last included, ends in CR LF, as MergeDocumentText joins them.
  for (const std::string& line : rtf) text += line + "\r\n";
  const TRtfDocument doc = ReadRtf(text);
  ASSERT_EQ(doc.Lines.size(), source.size() + 1);  // and the empty line after the last line break
  for (size_t i = 0; i < source.size(); ++i) {
    EXPECT_EQ(doc.Lines[i].Text(), source[i]) << "line " << i;
    // PasToRtfLines writes no colour, so the first format's Color tests false.
    EXPECT_FALSE(doc.Lines[i].FirstFormat().Color) << "line " << i;
  }
  // Run 1 of the class line is the bold "class" group, so the runs split exactly where the group
  // starts.
  EXPECT_EQ(doc.Lines[1].Runs[1].Text, "class");
  EXPECT_TRUE(doc.Lines[1].Runs[1].Format.Bold);
}

}  // namespace
