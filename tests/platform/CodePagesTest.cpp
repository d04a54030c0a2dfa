// The ANSI code page from the environment: misspelt pages and pages that
// cannot hold Pascal sources are refused in favour of the locale's character
// set.
#include "platform/CodePages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~EnvironmentGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CodePages, OnlyKnownAsciiCompatiblePagesAreTakenFromTheEnvironment) {
  const std::string incompatible = "is not ASCII-compatible, so sources cannot be read in it";
  const std::string unknown = "is not a code page iconv knows";
  using enum TCodePageFit;
  const struct {
    const char* codePage;
    TCodePageFit fit;
    std::string refusal;  // empty when the page is taken
  } cases[] = {
      {"CP1251", Fit, ""},
      {"UTF-8", Fit, ""},
      {"ISO-8859-1", Fit, ""},
      {"CP866", Fit, ""},
      {"utf8", Fit, ""},
      {"NOPE", Unknown, unknown},
      {"NO-SUCH-PAGE", Unknown, unknown},
      {"UTF-16", NotAsciiCompatible, incompatible},
      {"UTF-16LE", NotAsciiCompatible, incompatible},
      {"UTF-32", NotAsciiCompatible, incompatible},
      {"UCS-2", NotAsciiCompatible, incompatible},
      {"IBM037", NotAsciiCompatible, incompatible},  // EBCDIC
  };
  const EnvironmentGuard locale("LC_ALL", "C.UTF-8");
  for (const auto& c : cases) {
    EXPECT_EQ(ProbeCodePage(c.codePage), c.fit) << c.codePage;
    const EnvironmentGuard codePage("QUARNEL_CODEPAGE", c.codePage);
    testing::internal::CaptureStderr();
    const std::string chosen = AnsiCodePageName();
    AnsiCodePageName();  // said once
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.refusal.empty()) {
      EXPECT_EQ(chosen, c.codePage);
      EXPECT_EQ(said, "") << c.codePage;
    } else {
      EXPECT_EQ(chosen, "UTF-8") << c.codePage;
      EXPECT_EQ(said, "QUARNEL_CODEPAGE=" + std::string(c.codePage) + " " + c.refusal +
                          "; the locale's character set UTF-8 is used instead.\n");
      // Console text then passes unconverted instead of as question marks.
      std::string shown;
      TCodePageTable(chosen, OemCodePageName()).Append("caf\xC3\xA9", shown);
      EXPECT_EQ(shown, "caf\xC3\xA9") << c.codePage;
    }
  }
}

}  // namespace

namespace {

TEST(CodePages, NamesOfOnePageAreOnePage) {
  EXPECT_TRUE(IsUtf8CodePage("utf8"));
  EXPECT_TRUE(IsUtf8CodePage("UTF-8"));
  EXPECT_FALSE(IsUtf8CodePage("UTF-16"));
  EXPECT_TRUE(IsLatin1CodePage("iso_8859-1"));
  EXPECT_FALSE(IsLatin1CodePage("ISO-8859-15"));
}

// UTF-8 as RFC 3629 has it, at the edges of each sequence length.
TEST(CodePages, Utf8IsCheckedAtEveryEdge) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {std::string("a\0b", 3), true},
      {"\xEF\xBB\xBFx", true},              // the mark is a character
      {"caf\xC3\xA9", true},
      {"\xDF\xBF", true},                   // U+07FF
      {"\xE0\xA0\x80", true},               // U+0800
      {"\xED\x9F\xBF", true},               // U+D7FF
      {"\xEE\x80\x80", true},               // U+E000
      {"\xEF\xBF\xBE", true},               // a noncharacter is still UTF-8
      {"\xF0\x90\x80\x80", true},           // U+10000
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
      {"\xC0\x80", false},                  // overlong NUL
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},              // overlong
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF0\x8F\xBF\xBF", false},          // overlong
      {"\xF4\x90\x80\x80", false},          // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xF8\x88\x80\x80\x80", false},      // five bytes
      {"\x80", false},                       // a trail byte alone
      {"caf\xE9", false},
      {"cut \xC3", false},                   // cut short at the end
      {"\xE2\x82", false},
      {"\xF0\x9F\x98", false},
      {"\xE2\x28\xA1", false},              // a trail byte missing inside
      {"\xFF", false},
      // Past runs of ASCII read eight bytes at a time.
      {"abcdefg\xC3\xA9hijklmnopq", true},
      {"abcdefghijklmnop\xE9", false},
      {"abcdefg\xC3", false},
      {"abcdefghijklmnopqrstuvw\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// A text is shown in the ANSI code page when every piece of it is valid
// there, also the last piece that never filled, and in Latin-1 else; a page
// iconv does not know holds nothing.
TEST(CodePages, TextsChooseTheAnsiPageOrLatin1) {
  std::string large;
  while (large.size() < 300'000) large += "x := 'caf\xC3\xA9';";
  const struct {
    const char* ansi;
    std::vector<std::string> lines;
    const char* chosen;
  } cases[] = {
      {"UTF-8", {}, "UTF-8"},
      {"UTF-8", {"caf\xC3\xA9"}, "UTF-8"},
      {"UTF-8", {"caf\xE9"}, "ISO-8859-1"},
      {"UTF-8", {large, "\xE9", large}, "ISO-8859-1"},
      {"UTF-8", {large, large, "\xC3"}, "ISO-8859-1"},
      {"UTF-8", {large, large}, "UTF-8"},
      {"CP1251", {"\xC0\xE1", large}, "CP1251"},
      {"ASCII", {large.substr(0, 8), "x"}, "ASCII"},
      {"ASCII", {"x", large}, "ISO-8859-1"},
      {"latin1", {"\xFF", "caf\xC3"}, "latin1"},
      {"NO-SUCH-PAGE", {}, "ISO-8859-1"},
      {"NO-SUCH-PAGE", {"a"}, "ISO-8859-1"},
  };
  for (const auto& c : cases) {
    std::string text;
    TCodePageChoice lines(c.ansi);
    for (const std::string& line : c.lines) {
      // A line may come in parts, cut anywhere.
      lines.Add(std::string_view(line).substr(0, line.size() / 2));
      lines.Add(std::string_view(line).substr(line.size() / 2));
      lines.EndLine();
      (text += line) += '\n';
    }
    EXPECT_EQ(lines.Chosen(), c.chosen) << c.ansi << " " << c.lines.size();
    TCodePageChoice whole(c.ansi);
    whole.AddText(text);
    EXPECT_EQ(whole.Chosen(), c.chosen) << c.ansi << " " << c.lines.size();
  }
}

}  // namespace
