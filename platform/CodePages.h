// The two code pages of the console: "ANSI", in which sources are read and
// reports are made, and "OEM", in which the terminal shows text; and the
// byte-level rules of code pages: which page a name means, whether bytes are
// valid in a page, and which page a text is shown in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

  void Append(std::string_view bytes, std::string& out) const;

 private:
  bool identity_ = true;
  std::array<std::string, 256> bytes_;
};

// Whether sources can be read in a page: iconv knows it, and every ASCII
// character is its own single byte in it.
enum class TCodePageFit : uint8_t { Fit, Unknown, NotAsciiCompatible };
TCodePageFit ProbeCodePage(const std::string& name);

// True when two code-page names mean the same page ("utf8" and "UTF-8").
bool SameCodePage(const std::string& a, const std::string& b);
bool IsUtf8CodePage(const std::string& name);
bool IsLatin1CodePage(const std::string& name);
inline constexpr const char* kLatin1CodePage = "ISO-8859-1";

// True when Bytes are UTF-8 as RFC 3629 has it: no overlong form, no
// surrogate, nothing past U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);

// One iconv converter, opened when made and closed when destroyed.
class TIconv {
 public:
  TIconv(const char* to, const char* from);
  ~TIconv();
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // False when iconv does not know one of the pages.
  bool Valid() const { return cd_ != reinterpret_cast<void*>(-1); }

  enum class TStop : uint8_t { Done, Invalid };
  // Converts as much of [In, In + InLeft) as it can and appends it to Out
  // (or drops it, for Out null); Invalid leaves In at the offending byte.
  TStop Convert(const char*& in, size_t& inLeft, std::string* out);

  // Converters opened so far, by every thread.
  static size_t Opened();

 private:
  void* cd_;
};

// Whether bytes are valid in one code page, for texts checked a piece at a
// time (a piece never ends inside a character): Latin-1 holds every byte,
// UTF-8 is checked as IsValidUtf8 checks it, any other page through iconv.
// A page iconv does not know holds nothing.
class TCodePageValidity {
 public:
  explicit TCodePageValidity(const std::string& codePage);
  bool Valid(std::string_view bytes);

 private:
  enum class TKind : uint8_t { Latin1, Utf8, Other } kind_;
  std::string codePage_;
  std::unique_ptr<TIconv> toUtf8_;  // opened for the first piece of an Other page
};

// The page a text is shown in: the ANSI code page when all its bytes are
// valid there, else Latin-1, which holds every byte. Lines are gathered and
// checked about 64 KiB at a time, so that a text of many short lines costs
// few checks; a whole text is checked where it is.
class TCodePageChoice {
 public:
  explicit TCodePageChoice(std::string ansi = AnsiCodePageName());
  // Appends to the line being gathered.
  void Add(std::string_view bytes);
  // Ends the line being gathered.
  void EndLine();
  // A whole text at once, checked where it is.
  void AddText(std::string_view bytes);
  // The ANSI code page or Latin-1.
  std::string Chosen();

 private:
  void Check();

  std::string ansi_;
  TCodePageValidity validity_;
  std::string piece_;
  bool valid_ = true;
  bool checked_ = false;
};

// The choice for one whole text.
std::string CodePageOf(std::string_view bytes);
