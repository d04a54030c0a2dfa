// The code page setting of one test, put back as it was.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets QUARNEL_CODEPAGE until it goes (hold it in a std::optional to end it
// early) and puts the old value back.
class CodePageGuard {
 public:
  explicit CodePageGuard(const char* codePage) {
    if (const char* old = std::getenv("QUARNEL_CODEPAGE")) old_ = old;
    setenv("QUARNEL_CODEPAGE", codePage, 1);
  }
  CodePageGuard(const CodePageGuard&) = delete;
  CodePageGuard& operator=(const CodePageGuard&) = delete;
  ~CodePageGuard() {
    if (old_) {
      setenv("QUARNEL_CODEPAGE", old_->c_str(), 1);
    } else {
      unsetenv("QUARNEL_CODEPAGE");
    }
  }

 private:
  std::optional<std::string> old_;
};
