// The two code pages of the console: "ANSI", in which sources are read and
// reports are made, and "OEM", in which the terminal shows text.
#pragma once

#include <array>
#include <string>
#include <string_view>

// QUARNEL_CODEPAGE when set (an iconv name such as CP1251), else the
// character set of the user's locale. A page that iconv does not know (a
// misspelt name) or that is not ASCII-compatible (UTF-16, UTF-32, EBCDIC),
// and so cannot hold Pascal sources, is refused with a message on standard
// error, and the locale's character set used.
std::string AnsiCodePageName();
// The character set of the user's locale.
std::string OemCodePageName();

// Converts text byte by byte between two code pages. Each byte maps to the
// bytes of its character in the target page, which may be several (a
// single-byte page shown on a UTF-8 terminal); a byte with no equivalent
// becomes "?".
class TCodePageTable {
 public:
  // The identity table: nothing is converted.
  TCodePageTable() = default;
  // Built once through iconv; the identity when the pages are the same or
  // when iconv knows one of them not.
  TCodePageTable(const std::string& from, const std::string& to);

  bool IsIdentity() const { return identity_; }
  void Append(std::string_view bytes, std::string& out) const;

 private:
  bool identity_ = true;
  std::array<std::string, 256> bytes_;
};

// True when every ASCII character is its own single byte in the page, or
// when iconv does not know the page.
bool IsAsciiCompatible(const std::string& name);

// True when two code-page names mean the same page ("utf8" and "UTF-8").
bool SameCodePage(const std::string& a, const std::string& b);
