// The scanner: token kinds and their texts, numbers and ranges, strings,
// the comment forms, line and column counting, and the raw text access of
// the scanner base.
#include "parser/Op4Scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "support/AsciiCase.h"

namespace {

// Each token as "kind:text", blank-separated, up to and without tkEOF.
std::string Tokens(const std::string& text) {
  TOp4Scanner s;
  s.SetSource(text.data(), static_cast<int32_t>(text.size()));
  std::string out;
  for (int n = 0; n < 1000; ++n) {
    int32_t kind = 0;
    s.Get(kind);
    if (kind == tkEOF) break;
    if (!out.empty()) out += ' ';
    out += std::to_string(kind) + ":" + std::string(s.GetString(s.La.Pos, s.La.Len));
  }
  return out;
}

TEST(Op4Scanner, TokenKindsAndTexts) {
  struct Case { std::string in, tokens; } cases[] = {
      {"begin Begin BEGIN beginx", "19:begin 19:Begin 19:BEGIN 3:beginx"},
      {"if then else while", "3:if 3:then 3:else 3:while"},
      {"_x a_1 end_", "3:_x 3:a_1 3:end_"},
      {"x:=1", "3:x 34:: 32:= 4:1"},
      {"( ) ; . , = + : .. ^ > < <= >= <> - * / @ [ ]",
       "9:( 10:) 11:; 12:. 21:, 32:= 33:+ 34:: 39:.. 49:^ 56:> 57:< 58:<= 59:>= 60:<> 62:- 65:* 66:/ "
       "117:@ 1:[ 2:]"},
      {"a..b", "3:a 39:.. 3:b"},
      {"1..10", "4:1 39:.. 4:10"},
      {"1.5", "5:1.5"},
      {"1. )", "5:1. 10:)"},
      {"1.E5 1e5 1E+5 2.5e-3", "5:1.E5 5:1e5 5:1E+5 5:2.5e-3"},
      {"1.5.3", "5:1.5 12:. 4:3"},
      {"$FF $1a", "4:$FF 4:$1a"},
      {"$ x", "118:$ 3:x"},
      {"#13 #$0D #$0d", "7:#13 7:#$0D 7:#$0d"},
      {"# #$ #$G", "118:# 118:#$ 118:#$ 3:G"},
      {"1Ex", "118:1E 3:x"},
      {"1E+x 1.5e-", "118:1E+ 3:x 118:1.5e-"},
      {"'it''s' x", "6:'it''s' 3:x"},
      {"''", "6:''"},
      {"'abc", "6:'abc"},
      {"'a'#13#10'b'", "6:'a' 7:#13 7:#10 6:'b'"},
      {"} \" \\", "118:} 118:\" 118:\\"},
      {"a\xE9" "b", "3:a 118:\xE9 3:b"},
      {"ImplementationS En", "3:ImplementationS 3:En"},
      {"(a) / b", "9:( 3:a 10:) 66:/ 3:b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.in), c.tokens) << c.in;
}

TEST(Op4Scanner, EveryKeywordInAnyCase) {
  for (const auto& word : kKeywords.Words) {
    const std::string upper(word.Text);
    EXPECT_EQ(Tokens(upper), std::to_string(word.Kind) + ":" + upper);
    const std::string lower = ascii::Lower(upper);
    EXPECT_EQ(Tokens(lower), std::to_string(word.Kind) + ":" + lower);
    EXPECT_EQ(Tokens(upper + "1"), "3:" + upper + "1");
  }
}

TEST(Op4Scanner, CommentForms) {
  struct Case { std::string in, tokens; } cases[] = {
      {"a // x\r\nb", "3:a 3:b"},
      {"a // x\nb", "3:a 3:b"},  // a line comment also ends at a lone LF
      {"a // x", "3:a"},
      {"a { x { y } b", "3:a 3:b"},
      {"a (* x (* y *) b", "3:a 3:b"},
      {"a (* x **) b", "3:a 3:b"},
      {"a (*) b *) c", "3:a 3:c"},
      {"a { open", "3:a"},
      {"a (* open", "3:a"},
      {"a ( b", "3:a 9:( 3:b"},
      {"{}{x}(**)//\nb", "3:b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.in), c.tokens) << c.in;
}

TEST(Op4Scanner, CommentsAreRecordedWithTheirDelimiters) {
  const std::string text = "a {one} b // two\r\n(*3*) / ( c";
  TOp4Scanner s;
  s.SetSource(text.data(), static_cast<int32_t>(text.size()));
  int32_t kind = 0;
  do s.Get(kind);
  while (kind != tkEOF);
  EXPECT_TRUE(s.CommentFlag);
  EXPECT_EQ(s.GetComments(), "{one}// two\r(*3*)");
  EXPECT_FALSE(s.CommentFlag);
  EXPECT_EQ(s.CommentCount(), 0u);
  EXPECT_EQ(s.GetComments(), "");
}

TEST(Op4Scanner, LinesAndColumns) {
  // Each case: text, and the line and column of its last token.
  struct Case { std::string in; int32_t line, col; } cases[] = {
      {"ab", 1, 2},
      {"x\r\ny", 2, 2},
      {"x\ny", 2, 1},
      {"x\ry", 2, 1},
      {"x\n\ry", 3, 1},
      {"x\r\n\r\ny", 3, 2},
      {"1..\r\n5", 2, 2},
      {"1..\n5", 2, 1},
      {"a/\nb", 2, 1},
      {"a(\r\nb", 2, 2},
      {"'a\r\nb' c", 2, 5},
      {"{\n\n} c", 3, 3},
  };
  for (const auto& c : cases) {
    TOp4Scanner s;
    s.SetSource(c.in.data(), static_cast<int32_t>(c.in.size()));
    int32_t kind = 0;
    TTokenPos last;
    for (s.Get(kind); kind != tkEOF; s.Get(kind)) last = s.La;
    EXPECT_EQ(last.Line, c.line) << c.in;
    EXPECT_EQ(last.Col, c.col) << c.in;
    EXPECT_EQ(s.Line, c.line) << c.in << ": lines counted once";
  }
}

// Blanks, comments and strings long enough to be read eight bytes at a
// time, with a line end, a tab or a Ctrl-Z at every offset within the
// first eight: the token after them stands where reading one character at
// a time puts it, and a Ctrl-Z ends the text outside a string only.
TEST(Op4Scanner, LongRunsEndAtEveryOffset) {
  struct Form { std::string open, close; char fill; } forms[] = {
      {"", "", ' '}, {"{", "}", 'x'}, {"(*", "*)", 'x'}, {"'", "'", 'x'}};
  for (const Form& form : forms) {
    for (int k = 0; k < 10; ++k) {
      for (const std::string breaker : {"\r\n", "\n", "\t", "\x1A"}) {
        const std::string head = "a " + form.open + std::string(k, form.fill);
        const std::string text = head + breaker + std::string(20, form.fill) + form.close + "z";
        TOp4Scanner s;
        s.SetSource(text.data(), static_cast<int32_t>(text.size()));
        int32_t kind = 0;
        TTokenPos last;
        for (s.Get(kind); kind != tkEOF; s.Get(kind)) last = s.La;
        const std::string where = form.open + " at " + std::to_string(k) + " before " + std::to_string(breaker[0]);
        if (breaker == "\x1A" && form.open != "'") {
          EXPECT_EQ(s.La.Pos, static_cast<int32_t>(head.size())) << where << ": the text ends at Ctrl-Z";
          continue;
        }
        const auto z = static_cast<int32_t>(text.size()) - 1;
        const int32_t lineEnd = static_cast<int32_t>(head.size());
        EXPECT_EQ(last.Pos, z) << where;
        if (breaker == "\r\n" || breaker == "\n") {
          EXPECT_EQ(last.Line, 2) << where;
          EXPECT_EQ(last.Col, z - lineEnd) << where;
        } else {
          EXPECT_EQ(last.Line, 1) << where;
          EXPECT_EQ(last.Col, z + 2) << where;
        }
      }
    }
  }
}

TEST(Op4Scanner, SetSourceReadsTheFirstCharacter) {
  TOp4Scanner s;
  EXPECT_EQ(s.Ch, '\0');
  EXPECT_EQ(s.Line, 1);
  const std::string text = "ab";
  s.SetSource(text.data(), 2);
  EXPECT_EQ(s.Pos, 0);
  EXPECT_EQ(s.Line, 1);
  EXPECT_EQ(s.Ch, 'A');
  EXPECT_EQ(s.LineStart, -2);
}

TEST(Op4Scanner, EndOfTextAtCtrlZOrNul) {
  for (const std::string& text : {std::string("a \x1A b"), std::string("a \0 b", 5), std::string("a ")}) {
    TOp4Scanner s;
    s.SetSource(text.data(), static_cast<int32_t>(text.size()));
    int32_t kind = 0;
    s.Get(kind);
    EXPECT_EQ(kind, tkIdent);
    s.Get(kind);
    EXPECT_EQ(kind, tkEOF);
    EXPECT_EQ(s.La.Pos, 2);
    EXPECT_EQ(s.La.Len, 1);
    for (int i = 0; i < 3; ++i) {
      s.Get(kind);
      EXPECT_EQ(kind, tkEOF);
      EXPECT_EQ(s.La.Pos, 2);
    }
  }
}

TEST(Op4Scanner, NulAndCtrlZInsideAStringAreCharacters) {
  const std::string text("'a\0b\x1A' x", 8);
  EXPECT_EQ(Tokens(text), "6:" + text.substr(0, 6) + " 3:x");
  const std::string open("'a\0", 3);
  EXPECT_EQ(Tokens(open), "6:" + open);
}

TEST(Op4Scanner, GetStringIsCutAtTheEnd) {
  const std::string text = "abcdef";
  TOp4Scanner s;
  s.SetSource(text.data(), 6);
  EXPECT_EQ(s.GetString(4, 10), "ef");
  EXPECT_EQ(s.GetString(6, 3), "");
  EXPECT_EQ(s.GetString(2, 0), "");
  EXPECT_EQ(s.GetString(-1, 3), "");
  EXPECT_EQ(s.CopySource(1, 2), "bc");
}

TEST(Op4Scanner, ReadLine) {
  const std::string text = "abc\r\nd";
  TOp4Scanner s;
  s.SetSource(text.data(), static_cast<int32_t>(text.size()));
  int32_t pos = 0;
  std::string line;
  bool atEnd = true;
  s.ReadLine(pos, line, atEnd);
  EXPECT_EQ(line, "abc");
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(pos, 5);
  s.ReadLine(pos, line, atEnd);
  EXPECT_EQ(line, "d");
  EXPECT_FALSE(atEnd);
  s.ReadLine(pos, line, atEnd);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(atEnd);
}

TEST(Op4Scanner, SecondSetSourceKeepsCommentsAndTokens) {
  const std::string first = "a\n{c} b";
  const std::string second = "z";
  TOp4Scanner s;
  s.SetSource(first.data(), static_cast<int32_t>(first.size()));
  int32_t kind = 0;
  s.Get(kind);
  s.Get(kind);
  s.Error(1, 1, 1, 1);
  const TTokenPos t = s.T, la = s.La;
  s.SetSource(second.data(), 1);
  EXPECT_EQ(s.Line, 1);
  EXPECT_EQ(s.Pos, 0);
  EXPECT_EQ(s.ErrorCount, 0);
  EXPECT_EQ(s.T, t);
  EXPECT_EQ(s.La, la);
  EXPECT_EQ(s.CommentCount(), 1u);
}

TEST(Op4Scanner, ErrorCallsTheHookAndCounts) {
  static int calls = 0;
  TOp4Scanner s;
  s.Error(7, 1, 2, 3);
  EXPECT_EQ(s.ErrorCount, 1);
  s.OnError = [](TCoCoScanner*, int32_t errNo, int32_t, int32_t, int32_t) { calls += errNo; };
  s.Error(7, 1, 2, 3);
  EXPECT_EQ(calls, 7);
  EXPECT_EQ(s.ErrorCount, 2);
}

}  // namespace
