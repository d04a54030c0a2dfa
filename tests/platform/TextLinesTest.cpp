// Lines with their own ends: splitting a file, and the ends a later version
// of its lines gets, so that only what the user changed comes back different.
#include "platform/TextLines.h"

#include <gtest/gtest.h>

namespace {

// Lines and ends as they are, written as a save writes them, which need not
// be those a split of their bytes gives (an empty last line without an end,
// a CR end before a line that is empty and ends with LF); the last line
// keeps the end it was given, also none.
TTextFileLines Written(const TLineEndedText& text) {
  TLinesWriter writer(text.Bom, "\n", !text.Ends.empty() && !text.Ends.back().empty());
  for (size_t i = 0; i < text.Lines.size(); ++i) writer.Add(text.Lines[i], text.Ends[i]);
  return writer.Finish();
}

// A line of a later version of a file: its text and the line of the file it
// came from (-1 for a line typed in).
struct TSavedLine {
  std::string Text;
  int Origin;
};

// The bytes a save writes when the file Read now has Lines.
std::string Saved(const std::string& read, const std::vector<TSavedLine>& lines) {
  const TTextFileLines file(read);
  TLinesWriter writer(file);
  for (const TSavedLine& line : lines)
    writer.Add(line.Text, line.Origin >= 0 ? file.End(static_cast<size_t>(line.Origin)) : std::string_view());
  return std::string(writer.Finish().File());
}

TEST(TextLines, SplitsAtEachKindOfLineEnd) {
  const TLineEndedText text = SplitTextLines("\xEF\xBB\xBF" "a\r\nb\nc\rd");
  EXPECT_TRUE(text.Bom);
  EXPECT_EQ(text.Lines, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(text.Ends, (std::vector<std::string>{"\r\n", "\n", "\r", ""}));
  EXPECT_EQ(SplitTextLines("x\n\n").Lines, (std::vector<std::string>{"x", ""}));
  EXPECT_TRUE(SplitTextLines("").Lines.empty());
  EXPECT_FALSE(SplitTextLines("\xEF\xBB" "x").Bom) << "only the whole mark counts";
}

void ExpectLines(const TTextFileLines& lines, const TLineEndedText& split) {
  EXPECT_EQ(lines.Bom(), split.Bom);
  ASSERT_EQ(lines.Count(), split.Lines.size());
  for (size_t i = 0; i < lines.Count(); ++i) {
    EXPECT_EQ(lines.Line(i), split.Lines[i]) << "line " << i;
    EXPECT_EQ(lines.End(i), split.Ends[i]) << "line " << i;
  }
}

// The compact form holds each line and its own end, the mark apart; a line
// end at the very end starts no further line.
TEST(TextLines, FileLinesSplitAsTheLinesDo) {
  const TLineEndedText none{false, {}, {}};
  const struct {
    std::string text;
    TLineEndedText split;
  } cases[] = {
      {"", none},
      {"\xEF\xBB\xBF", {true, {}, {}}},
      {"\xEF\xBB\xBF" "a\r\nb\nc\rd", {true, {"a", "b", "c", "d"}, {"\r\n", "\n", "\r", ""}}},
      {"x\n\n", {false, {"x", ""}, {"\n", "\n"}}},
      {"\n", {false, {""}, {"\n"}}},
      {"\r\n", {false, {""}, {"\r\n"}}},
      {"\r", {false, {""}, {"\r"}}},
      {"\r\r\n", {false, {"", ""}, {"\r", "\r\n"}}},
      {"a\n\rb", {false, {"a", "", "b"}, {"\n", "\r", ""}}},
      {"no end", {false, {"no end"}, {""}}},
      {"\xEF\xBB" "x", {false, {"\xEF\xBB" "x"}, {""}}},
      {"a\r\n\r\n", {false, {"a", ""}, {"\r\n", "\r\n"}}},
      {"\n\r\n\r", {false, {"", "", ""}, {"\n", "\r\n", "\r"}}},
      {"a\rb\r", {false, {"a", "b"}, {"\r", "\r"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TTextFileLines lines(c.text);
    ExpectLines(lines, c.split);
    const TLineEndedText back = lines.Split();
    EXPECT_EQ(back.Bom, c.split.Bom);
    EXPECT_EQ(back.Lines, c.split.Lines);
    EXPECT_EQ(back.Ends, c.split.Ends);
    const TLineEndedText split = SplitTextLines(c.text);
    EXPECT_EQ(split.Lines, c.split.Lines);
    EXPECT_EQ(split.Ends, c.split.Ends);
    ExpectLines(Written(c.split), c.split);
  }
  // Lines an edit left that no split of their bytes gives.
  for (const TLineEndedText& edited : {TLineEndedText{false, {"a", ""}, {"\n", ""}},
                                       TLineEndedText{true, {"a", "", "b"}, {"\r", "\n", "\r\n"}}})
    ExpectLines(Written(edited), edited);
}

TEST(TextLines, EachLineKeepsItsEndAndNewLinesGetTheCommonOne) {
  const struct {
    const char* name;
    std::string read;
    std::vector<TSavedLine> lines;
    std::string saved;
  } cases[] = {
      {"unchanged, mixed ends and no final end", "a\r\nb\nc\rd", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}},
       "a\r\nb\nc\rd"},
      {"unchanged with the mark", "\xEF\xBB\xBFu\r\n", {{"u", 0}}, "\xEF\xBB\xBFu\r\n"},
      {"a typed line gets the most common end", "a\r\nb\r\nc\n", {{"a", 0}, {"new", -1}, {"b", 1}, {"c", 2}},
       "a\r\nnew\r\nb\r\nc\n"},
      {"a line edited in place keeps its end", "a\r\nb\rc\n", {{"a", 0}, {"B", 1}, {"c", 2}}, "a\r\nB\rc\n"},
      {"a removed line takes its end along", "a\rb\nc\r\n", {{"a", 0}, {"c", 2}}, "a\rc\r\n"},
      {"lines moved keep their ends", "a\nb\rc\r\n", {{"c", 2}, {"a", 0}, {"b", 1}}, "c\r\na\nb\r"},
      {"a line after the last: the final end stays missing", "a\nb", {{"a", 0}, {"b", 1}, {"new", -1}},
       "a\nb\nnew"},
      {"the last line removed: still no final end", "a\r\nb\nc", {{"a", 0}, {"b", 1}}, "a\r\nb"},
      {"equally common ends: the first one in the file", "a\rb\nc\rd\n", {{"a", 0}, {"e", -1}}, "a\re\r"},
      {"text from no file ends its lines with LF", "", {{"x", -1}, {"y", -1}}, "x\ny\n"},
      {"everything removed", "a\nb\n", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Saved(c.read, c.lines), c.saved) << c.name;
}

// One rule for the most common end, for a file's lines and for a text not
// split into lines: the most frequent, the first to come among equals.
TEST(TextLines, TheMostCommonEndIsTheFirstAmongEquals) {
  const struct {
    std::string text;
    std::string common;
  } cases[] = {
      {"", "\n"},         {"no end", "\n"},        {"a\r\nb\nc\n", "\n"},  {"a\nb\r\n", "\n"},
      {"a\r\nb\n", "\r\n"}, {"a\rb\r\nc\r", "\r"}, {"\r\r\n\n", "\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommonLineEnd(c.text), c.common) << c.text;
    EXPECT_EQ(TTextFileLines(c.text).CommonEnd(), c.common) << c.text;
  }
}

}  // namespace
