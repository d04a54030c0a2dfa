// The ANSI code page from the environment: misspelt pages and pages that
// cannot hold Pascal sources are refused in favour of the locale's character
// set.
#include "platform/CodePages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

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
  const struct {
    const char* codePage;
    bool compatible;
    std::string refusal;  // empty when the page is taken
  } cases[] = {
      {"CP1251", true, ""},
      {"UTF-8", true, ""},
      {"ISO-8859-1", true, ""},
      {"CP866", true, ""},
      {"utf8", true, ""},
      {"NOPE", true, unknown},  // nothing known against it, nor for it
      {"NO-SUCH-PAGE", true, unknown},
      {"UTF-16", false, incompatible},
      {"UTF-16LE", false, incompatible},
      {"UTF-32", false, incompatible},
      {"UCS-2", false, incompatible},
      {"IBM037", false, incompatible},  // EBCDIC
  };
  const EnvironmentGuard locale("LC_ALL", "C.UTF-8");
  for (const auto& c : cases) {
    EXPECT_EQ(IsAsciiCompatible(c.codePage), c.compatible) << c.codePage;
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
      EXPECT_TRUE(TCodePageTable(chosen, OemCodePageName()).IsIdentity()) << c.codePage;
    }
  }
}

}  // namespace
