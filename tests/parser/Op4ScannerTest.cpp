// The scanner: token kinds and their texts, numbers and ranges, strings,
// the comment forms, line and column counting, and the raw text access of
// the scanner base.
#include "parser/Op4Scanner.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/AsciiCase.h"

namespace {

// A token kind's name in the source ("tkIdent", "kwBegin").
std::string KindName(int32_t kind) {
  switch (kind) {
#define QUARNEL_KIND_NAME(name, number, spelling) \
  case number: return #name;
    QUARNEL_TOKEN_KINDS(QUARNEL_KIND_NAME)
#undef QUARNEL_KIND_NAME
  }
  return std::to_string(kind);
}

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
    out += KindName(kind) + ":" + std::string(s.GetString(s.La.Pos, s.La.Len));
  }
  return out;
}

// A token's place as the parser reads it: line, column, length, position.
std::array<int32_t, 4> Place(const TTokenPos& t) { return {t.Line, t.Col(), t.Len, t.Pos}; }

TEST(Op4Scanner, TokenKindsAndTexts) {
  struct Case { std::string in, tokens; } cases[] = {
      {"begin Begin BEGIN beginx", "kwBegin:begin kwBegin:Begin kwBegin:BEGIN tkIdent:beginx"},
      {"if then else while", "tkIdent:if tkIdent:then tkIdent:else tkIdent:while"},
      {"_x a_1 end_", "tkIdent:_x tkIdent:a_1 tkIdent:end_"},
      {"x:=1", "tkIdent:x tkColon:: tkEqual:= tkInteger:1"},
      {"( ) ; . , = + : .. ^ > < <= >= <> - * / @ [ ]",
       "tkLParen:( tkRParen:) tkSemicolon:; tkPeriod:. tkComma:, tkEqual:= tkPlus:+ tkColon:: "
       "tkDotDot:.. tkCaret:^ tkGreater:> tkLess:< tkLessEqual:<= tkGreaterEqual:>= tkNotEqual:<> "
       "tkMinus:- tkStar:* tkSlash:/ tkAt:@ tkLBrack:[ tkRBrack:]"},
      {"a..b", "tkIdent:a tkDotDot:.. tkIdent:b"},
      {"1..10", "tkInteger:1 tkDotDot:.. tkInteger:10"},
      {"1.5", "tkReal:1.5"},
      {"1. )", "tkReal:1. tkRParen:)"},
      {"1.E5 1e5 1E+5 2.5e-3", "tkReal:1.E5 tkReal:1e5 tkReal:1E+5 tkReal:2.5e-3"},
      {"1.5.3", "tkReal:1.5 tkPeriod:. tkInteger:3"},
      {"$FF $1a", "tkInteger:$FF tkInteger:$1a"},
      {"$ x", "tkNoSym:$ tkIdent:x"},
      {"#13 #$0D #$0d", "tkChar:#13 tkChar:#$0D tkChar:#$0d"},
      {"# #$ #$G", "tkNoSym:# tkNoSym:#$ tkNoSym:#$ tkIdent:G"},
      {"$ff..$1F #$1f.#9;", "tkInteger:$ff tkDotDot:.. tkInteger:$1F tkChar:#$1f tkPeriod:. tkChar:#9 tkSemicolon:;"},
      {"$", "tkNoSym:$"},
      {"#", "tkNoSym:#"},
      {"#$", "tkNoSym:#$"},
      {"x:=#10", "tkIdent:x tkColon:: tkEqual:= tkChar:#10"},
      {"x:=$aB", "tkIdent:x tkColon:: tkEqual:= tkInteger:$aB"},
      {"1Ex", "tkNoSym:1E tkIdent:x"},
      {"1E+x 1.5e-", "tkNoSym:1E+ tkIdent:x tkNoSym:1.5e-"},
      {"'it''s' x", "tkString:'it''s' tkIdent:x"},
      {"''", "tkString:''"},
      {"'abc", "tkString:'abc"},
      {"'a'#13#10'b'", "tkString:'a' tkChar:#13 tkChar:#10 tkString:'b'"},
      {"} \" \\", "tkNoSym:} tkNoSym:\" tkNoSym:\\"},
      {"a\xE9" "b", "tkIdent:a tkNoSym:\xE9 tkIdent:b"},
      {"ImplementationS En", "tkIdent:ImplementationS tkIdent:En"},
      // Longer than any keyword, with one as its first letters: compared
      // through the longest keyword's letters, the length tells them apart.
      {"initializationXY resourcestring_ implementationimplementation",
       "tkIdent:initializationXY tkIdent:resourcestring_ tkIdent:implementationimplementation"},
      {"(a) / b", "tkLParen:( tkIdent:a tkRParen:) tkSlash:/ tkIdent:b"},
      {"a.b<c>d<>e<=f>=g<<>>",
       "tkIdent:a tkPeriod:. tkIdent:b tkLess:< tkIdent:c tkGreater:> tkIdent:d tkNotEqual:<> tkIdent:e "
       "tkLessEqual:<= tkIdent:f tkGreaterEqual:>= tkIdent:g tkLess:< tkNotEqual:<> tkGreater:>"},
      {"12", "tkInteger:12"},
      {"12e", "tkNoSym:12e"},
      {"7.", "tkReal:7."},
      {"'x'", "tkString:'x'"},
      {"'x'''", "tkString:'x'''"},
      {"'x''", "tkString:'x''"},
      {"'a\r\nb'", "tkString:'a\r\nb'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.in), c.tokens) << c.in;
}

TEST(Op4Scanner, EveryKeywordInAnyCase) {
  for (const auto& word : kKeywords.Words) {
    const std::string upper(word.Text);
    EXPECT_EQ(Tokens(upper), KindName(word.Kind) + ":" + upper);
    const std::string lower = ascii::Lower(upper);
    EXPECT_EQ(Tokens(lower), KindName(word.Kind) + ":" + lower);
    EXPECT_EQ(Tokens(upper + "1"), "tkIdent:" + upper + "1");
    // With sixteen bytes and more to go, where the letters are read in one step.
    const std::string padding(16, ' ');
    EXPECT_EQ(Tokens(lower + ";" + padding), KindName(word.Kind) + ":" + lower + " tkSemicolon:;");
    EXPECT_EQ(Tokens(upper + "_" + padding), "tkIdent:" + upper + "_");
    EXPECT_EQ(Tokens(upper + "\xE9" + padding), KindName(word.Kind) + ":" + upper + " tkNoSym:\xE9");
    // Longer words that begin with it, up to and past sixteen letters, where
    // the lookup stops comparing: at the end of the text and before more.
    for (std::string longer = upper + "X"; longer.size() <= 18; longer += "Y") {
      EXPECT_EQ(Tokens(longer), "tkIdent:" + longer);
      EXPECT_EQ(Tokens(longer + padding), "tkIdent:" + longer);
    }
  }
}

TEST(Op4Scanner, CommentForms) {
  struct Case { std::string in, tokens; } cases[] = {
      {"a // x\r\nb", "tkIdent:a tkIdent:b"},
      {"a // x\nb", "tkIdent:a tkIdent:b"},  // a line comment also ends at a lone LF
      {"a // x", "tkIdent:a"},
      {"a { x { y } b", "tkIdent:a tkIdent:b"},
      {"a (* x (* y *) b", "tkIdent:a tkIdent:b"},
      {"a (* x **) b", "tkIdent:a tkIdent:b"},
      {"a (*) b *) c", "tkIdent:a tkIdent:c"},
      {"a { open", "tkIdent:a"},
      {"a (* open", "tkIdent:a"},
      {"a ( b", "tkIdent:a tkLParen:( tkIdent:b"},
      {"{}{x}(**)//\nb", "tkIdent:b"},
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
      {"a.\nb", 2, 1},
      {"1\r\nb", 2, 2},
      {"'a'\nb", 2, 1},
      {"<\r\n>", 2, 2},
      {"$1\r\n#2", 2, 2},
      {"#$\n$", 2, 1},
      {"x \t\f\v y", 1, 8},
      // A blank, one or two, as the text's last bytes.
      {"x ", 1, 2},
      {"x y  ", 1, 4},
      // Line ends among blanks: an LF after a blank is a line end of its own.
      {"x \r\ny", 2, 2},
      {"x\r \ny", 3, 1},
      {"x\r\r\ny", 3, 2},
      {"x \n\ty", 2, 2},
      // Indentation after a line end, passed with it.
      {"x\n   y", 2, 4},
      {"x\r\n  \r\n\ty", 3, 3},
      {"x\n  \n y", 3, 2},
  };
  for (const auto& c : cases) {
    TOp4Scanner s;
    s.SetSource(c.in.data(), static_cast<int32_t>(c.in.size()));
    int32_t kind = 0;
    TTokenPos last;
    for (s.Get(kind); kind != tkEOF; s.Get(kind)) last = s.La;
    EXPECT_EQ(last.Line, c.line) << c.in;
    EXPECT_EQ(last.Col(), c.col) << c.in;
    EXPECT_EQ(s.Line, c.line) << c.in << ": lines counted once";
  }
}

// Blanks, comments and strings long enough to be read sixteen or eight
// bytes at a time, with a line end, a tab or a Ctrl-Z at every offset
// within the first forty: the token after them stands where reading one
// character at a time puts it, and a Ctrl-Z ends the text outside a string
// only.
TEST(Op4Scanner, LongRunsEndAtEveryOffset) {
  struct Form { std::string open, close; char fill; } forms[] = {
      {"", "", ' '}, {"{", "}", 'x'}, {"(*", "*)", 'x'}, {"'", "'", 'x'}};
  for (const Form& form : forms) {
    for (int k = 0; k < 40; ++k) {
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
          EXPECT_EQ(last.Col(), z - lineEnd) << where;
        } else {
          EXPECT_EQ(last.Line, 1) << where;
          EXPECT_EQ(last.Col(), z + 2) << where;
        }
      }
    }
  }
}

// Identifiers of every length up to past sixteen bytes, ended by each
// neighbour of the identifier characters, by a byte above 127 or by the
// end of the text, which the text stops exactly at or goes on well after:
// each ends where reading one character at a time ends it.
TEST(Op4Scanner, IdentifiersEndAtEveryLength) {
  const std::string enders[] = {"`", "@", "[", "{", "/", ":", "^", "\x7F", "\xDF", "\xFA", "\x80", "\xFF", std::string(1, '\0'), ""};
  for (int length = 1; length <= 40; ++length) {
    std::string ident;
    for (int i = 0; i < length; ++i) ident += "aZ_9zA0_"[i % 8];
    ident[0] = 'q';  // an identifier starts with a letter
    for (const std::string& ender : enders) {
      for (const int padding : {0, 20}) {
        if (ender.empty() && padding != 0) continue;  // the end of the text is the ender
        const std::string text = ident + ender + std::string(padding, ' ');
        TOp4Scanner s;
        s.SetSource(text.data(), static_cast<int32_t>(text.size()));
        int32_t kind = 0;
        s.Get(kind);
        const std::string where = std::to_string(length) + " before byte " +
                                  std::to_string(static_cast<unsigned char>(ender[0])) + ", padding " +
                                  std::to_string(padding);
        EXPECT_EQ(kind, tkIdent) << where;
        EXPECT_EQ(s.La.Len, length) << where;
        EXPECT_EQ(s.Pos, length) << where;
      }
    }
  }
}

// Strings on one line of every length up to past sixteen bytes, their
// closing quote at every offset of a sixteen-byte step and at the very end
// of the text, with bytes above 127 inside: each ends at its closing quote,
// and a doubled quote keeps it going.
TEST(Op4Scanner, StringsEndAtEveryLength) {
  const std::string enders[] = {"", ";", "x", "''", "\r\n", "\xE9"};
  for (int length = 0; length <= 40; ++length) {
    std::string body;
    for (int i = 0; i < length; ++i) body += "a \xE9{*}\"\tx"[i % 9];
    for (const std::string& ender : enders) {
      const std::string text = "'" + body + "'" + ender;
      TOp4Scanner s;
      s.SetSource(text.data(), static_cast<int32_t>(text.size()));
      int32_t kind = 0;
      s.Get(kind);
      const std::string where = std::to_string(length) + " before \"" + ender + "\"";
      EXPECT_EQ(kind, tkString) << where;
      const int32_t expected = length + 2 + (ender == "''" ? 2 : 0);
      EXPECT_EQ(s.La.Len, expected) << where;
      EXPECT_EQ(s.Pos, expected) << where;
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
  for (const std::string& text : {std::string("a \x1A b"), std::string("a \0 b", 5), std::string("a \0\nb", 5),
                                  std::string("a ")}) {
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
      EXPECT_EQ(s.La.Line, 1);  // a line end after the byte is not counted again and again
    }
  }
}

// Where the text ends early: at a NUL, or at a Ctrl-Z with text after it; a
// Ctrl-Z followed only by blanks, line ends and more Ctrl-Z is where the
// text ends anyway.
TEST(Op4Scanner, WhetherAnEndOfTextEndsTheTextEarly) {
  const struct { std::string text; bool early; } cases[] = {
      {std::string("a \0", 3), true},       {std::string("a \0 ", 4), true},  {"a \x1A b", true},
      {"a \x1A\r\n\x1A\t \x0B\x0C", false}, {"a \x1A", false},              {"a \x1A //", true},
      {std::string("a \x1A\n\0", 5), true}, {"a ", false},
  };
  for (const auto& c : cases) {
    TOp4Scanner s;
    s.SetSource(c.text.data(), static_cast<int32_t>(c.text.size()));
    int32_t kind = 0;
    s.Get(kind);
    s.Get(kind);
    ASSERT_EQ(kind, tkEOF) << testing::PrintToString(c.text);
    EXPECT_EQ(s.EndsTextEarly(s.La.Pos), c.early) << testing::PrintToString(c.text);
  }
}

TEST(Op4Scanner, NulAndCtrlZInsideAStringAreCharacters) {
  const std::string text("'a\0b\x1A' x", 8);
  EXPECT_EQ(Tokens(text), "tkString:" + text.substr(0, 6) + " tkIdent:x");
  const std::string open("'a\0", 3);
  EXPECT_EQ(Tokens(open), "tkString:" + open);
}

TEST(Op4Scanner, GetStringIsCutAtTheEnd) {
  const std::string text = "abcdef";
  TOp4Scanner s;
  s.SetSource(text.data(), 6);
  EXPECT_EQ(s.GetString(4, 10), "ef");
  EXPECT_EQ(s.GetString(6, 3), "");
  EXPECT_EQ(s.GetString(2, 0), "");
  EXPECT_EQ(s.GetString(-1, 3), "");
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

// A text of 2^31 - 1 bytes, the longest the program accepts, all blanks
// but for Tail at its end, so that its first line runs to the end or close
// to it. Only its first and last pages hold memory; the rest of the address
// range is reserved and never read.
class TLongestText {
 public:
  explicit TLongestText(const std::string& tail) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    reserved_ = (kLength + page - 1) / page * page;
    void* base = mmap(nullptr, reserved_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<char*>(base);
    const size_t lastPages = reserved_ - page * 2;
    mprotect(base_, page, PROT_READ | PROT_WRITE);
    mprotect(base_ + lastPages, reserved_ - lastPages, PROT_READ | PROT_WRITE);
    std::memset(base_, ' ', page);
    std::memset(base_ + lastPages, ' ', reserved_ - lastPages);
    std::memcpy(base_ + kLength - tail.size(), tail.data(), tail.size());
  }
  ~TLongestText() {
    if (base_) munmap(base_, reserved_);
  }
  TLongestText(const TLongestText&) = delete;
  TLongestText& operator=(const TLongestText&) = delete;

  static constexpr int32_t kLength = INT32_MAX;
  const char* Data() const { return base_; }

 private:
  char* base_ = nullptr;
  size_t reserved_ = 0;
};

// Control bytes inside comment text read sixteen bytes at a time (a tab, a
// bell, a byte above 127) belong to the comment at every offset: the
// comment runs on to its own end, a line end for a line comment.
TEST(Op4Scanner, ControlBytesInCommentsAtEveryOffset) {
  struct Form { std::string open, close; } forms[] = {{"//", "\n"}, {"{", "}"}, {"(*", "*)"}};
  for (const Form& form : forms) {
    for (int k = 0; k < 40; ++k) {
      for (const std::string inside : {"\t", "\x07", "\x80"}) {
        const std::string text = "a " + form.open + std::string(k, 'x') + inside + std::string(20, 'x') + form.close + "z";
        const std::string where = form.open + " at " + std::to_string(k) + " byte " + std::to_string(inside[0]);
        EXPECT_EQ(Tokens(text), "tkIdent:a tkIdent:z") << where;
      }
    }
  }
}

// Scanning the end of the longest text as if the blanks of its first line
// had been passed over: no position or column leaves 32 bits (the sanitizer
// build stops at any signed overflow), a column on the first line (its
// position + 2) stops at the largest value, and the end stays where it is.
TEST(Op4Scanner, TheEndOfTheLongestTextStaysWithin32Bits) {
  constexpr int32_t kMax = INT32_MAX;
  struct Token { int32_t Kind, Line, Col, Pos, Len; };
  struct Case { std::string tail; std::vector<Token> tokens; } cases[] = {
      {"", {{tkEOF, 1, kMax, kMax, 1}}},
      {"x", {{tkIdent, 1, kMax, kMax - 1, 1}, {tkEOF, 1, kMax, kMax, 1}}},
      {"'ab", {{tkString, 1, kMax - 1, kMax - 3, 3}, {tkEOF, 1, kMax, kMax, 1}}},
      {"1..", {{tkInteger, 1, kMax - 1, kMax - 3, 1}, {tkDotDot, 1, kMax, kMax - 2, 2}, {tkEOF, 1, kMax, kMax, 1}}},
      {"{ab", {{tkEOF, 1, kMax, kMax, 1}}},
      {"// a", {{tkEOF, 1, kMax, kMax, 1}}},
      {"x\r\ny", {{tkIdent, 1, kMax - 2, kMax - 4, 1}, {tkIdent, 2, 2, kMax - 1, 1}, {tkEOF, 2, 3, kMax, 1}}},
  };
  for (const auto& c : cases) {
    const TLongestText text(c.tail);
    ASSERT_NE(text.Data(), nullptr) << "cannot reserve 2 GiB of address space";
    TOp4Scanner s;
    s.SetSource(text.Data(), TLongestText::kLength);
    s.Pos = TLongestText::kLength - static_cast<int32_t>(c.tail.size()) - 1;  // the last blank
    s.Ch = s.CharAt(s.Pos);
    for (const Token& want : c.tokens) {
      int32_t kind = -1;
      s.Get(kind);
      EXPECT_EQ(kind, want.Kind) << c.tail;
      EXPECT_EQ(Place(s.La), (std::array{want.Line, want.Col, want.Len, want.Pos})) << c.tail << " kind " << want.Kind;
    }
    int32_t kind = -1;
    s.Get(kind);  // the end again, in the same place
    EXPECT_EQ(kind, tkEOF) << c.tail;
    EXPECT_EQ(s.Pos, TLongestText::kLength) << c.tail;
    EXPECT_EQ(s.La.Pos, TLongestText::kLength) << c.tail;
  }
}

// The last lines of the longest text if all before them were line ends:
// the line number stops at the largest value.
TEST(Op4Scanner, TheLongestTextCountsLinesWithin32Bits) {
  const TLongestText text(" \r\r\nx\n");
  ASSERT_NE(text.Data(), nullptr) << "cannot reserve 2 GiB of address space";
  constexpr int32_t kMax = INT32_MAX;
  TOp4Scanner s;
  s.SetSource(text.Data(), TLongestText::kLength);
  s.Pos = kMax - 6;
  s.Ch = s.CharAt(s.Pos);
  s.Line = kMax - 1;
  s.LineStart = kMax - 200;
  int32_t kind = -1;
  s.Get(kind);
  EXPECT_EQ(kind, tkIdent);
  EXPECT_EQ(Place(s.La), (std::array{kMax, 2, 1, kMax - 2}));
  s.Get(kind);
  EXPECT_EQ(kind, tkEOF);
  EXPECT_EQ(s.Line, kMax);
}

}  // namespace
