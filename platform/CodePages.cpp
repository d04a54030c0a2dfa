// Code-page names from the environment and the locale, and the byte tables
// built from them through iconv.
#include "platform/CodePages.h"

#include <iconv.h>
#include <langinfo.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/AsciiCase.h"

namespace {

std::string CanonicalName(const std::string& name) {
  std::string canonical;
  for (const char c : name)
    if (c != '-' && c != '_') canonical += ascii::ToUpper(c);
  return canonical;
}

// Converts one character; empty when iconv has no equivalent for it.
std::string ConvertByte(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[16];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return "";
  // Flush any shift state, so stateful pages end cleanly.
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  return std::string(out, static_cast<size_t>(outPtr - out));
}

// Why sources cannot be read in the page, or nullptr when they can.
const char* RefusalOf(const std::string& name) {
  switch (ProbeCodePage(name)) {
    case TCodePageFit::Unknown: return "is not a code page iconv knows";
    case TCodePageFit::NotAsciiCompatible: return "is not ASCII-compatible, so sources cannot be read in it";
    case TCodePageFit::Fit: break;
  }
  return nullptr;
}

// Piece of text gathered before it is checked.
constexpr size_t kChoicePiece = size_t{1} << 16;

std::atomic<size_t> convertersOpened{0};

// What setlocale reads to choose the locale's character set.
std::string LocaleSetting() {
  std::string setting;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    setting += value ? value : "";
    setting += '\0';
  }
  return setting;
}

}  // namespace

std::string OemCodePageName() {
  // Asking the C library takes two locale switches, and the answer changes
  // only with the environment: it is worked out once per setting.
  static std::mutex lock;
  static std::string knownSetting, knownName;
  static bool known = false;
  const std::string setting = LocaleSetting();
  const std::lock_guard<std::mutex> guard(lock);
  if (known && setting == knownSetting) return knownName;
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  knownName = codeset ? codeset : "";
  std::setlocale(LC_CTYPE, saved.c_str());
  knownSetting = setting;
  known = true;
  return knownName;
}

TCodePageFit ProbeCodePage(const std::string& name) {
  // A misspelt name is one iconv cannot convert from.
  const iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return TCodePageFit::Unknown;
  bool compatible = true;
  for (int b = 0; b < 0x80 && compatible; ++b)
    compatible = ConvertByte(cd, static_cast<unsigned char>(b)) == std::string(1, static_cast<char>(b));
  iconv_close(cd);
  return compatible ? TCodePageFit::Fit : TCodePageFit::NotAsciiCompatible;
}

std::string AnsiCodePageName() {
  const char* configured = std::getenv("QUARNEL_CODEPAGE");
  if (!configured || !*configured) return OemCodePageName();
  // A page is tried through iconv once per setting, not each time a text
  // asks for it; a refusal is said once for each name.
  static std::mutex lock;
  static std::string checked;
  static const char* refusal = nullptr;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (checked != configured) {
      refusal = RefusalOf(configured);
      checked = configured;
      if (refusal)
        std::fprintf(stderr, "QUARNEL_CODEPAGE=%s %s; the locale's character set %s is used instead.\n",
                     configured, refusal, OemCodePageName().c_str());
    }
    if (!refusal) return checked;
  }
  return OemCodePageName();
}

bool SameCodePage(const std::string& a, const std::string& b) {
  return CanonicalName(a) == CanonicalName(b);
}

bool IsUtf8CodePage(const std::string& name) { return SameCodePage(name, "UTF-8"); }

bool IsLatin1CodePage(const std::string& name) { return SameCodePage(name, kLatin1CodePage); }

bool IsValidUtf8(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  while (at != end) {
    // Sources are mostly ASCII: eight bytes at a time while none has its
    // high bit set.
    uint64_t eight;
    if (end - at >= 8 && (std::memcpy(&eight, at, 8), (eight & 0x8080808080808080u) == 0)) {
      at += 8;
      continue;
    }
    const unsigned char lead = *at;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // The trail bytes' range after the lead; the first trail byte's range is
    // narrower where it rules out overlong forms, surrogates and what lies
    // past U+10FFFF.
    size_t trail;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<size_t>(end - at) <= trail) return false;
    if (at[1] < low || at[1] > high) return false;
    for (size_t i = 2; i <= trail; ++i)
      if (at[i] < 0x80 || at[i] > 0xBF) return false;
    at += trail + 1;
  }
  return true;
}

// --- TIconv ---

TIconv::TIconv(const char* to, const char* from) : cd_(iconv_open(to, from)) { ++convertersOpened; }

TIconv::~TIconv() {
  if (Valid()) iconv_close(static_cast<iconv_t>(cd_));
}

size_t TIconv::Opened() { return convertersOpened; }

TIconv::TStop TIconv::Convert(const char*& in, size_t& inLeft, std::string* out) {
  const auto cd = static_cast<iconv_t>(cd_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a conversion stopped short left its state
  char buffer[4096];
  while (inLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    char* src = const_cast<char*>(in);
    const size_t rc = iconv(cd, &src, &inLeft, &dst, &dstLeft);
    in = src;
    if (out) out->append(buffer, static_cast<size_t>(dst - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) return TStop::Invalid;
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);  // shift back to the initial state
  if (out) out->append(buffer, static_cast<size_t>(dst - buffer));
  return TStop::Done;
}

// --- TCodePageValidity ---

TCodePageValidity::TCodePageValidity(const std::string& codePage)
    : kind_(IsLatin1CodePage(codePage) ? TKind::Latin1
            : IsUtf8CodePage(codePage) ? TKind::Utf8
                                       : TKind::Other),
      codePage_(codePage) {}

bool TCodePageValidity::Valid(std::string_view bytes) {
  if (kind_ == TKind::Latin1) return true;
  if (kind_ == TKind::Utf8) return IsValidUtf8(bytes);
  if (!toUtf8_) toUtf8_ = std::make_unique<TIconv>("UTF-8", codePage_.c_str());
  if (!toUtf8_->Valid()) return false;
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  return toUtf8_->Convert(in, inLeft, nullptr) == TIconv::TStop::Done;
}

// --- TCodePageChoice ---

TCodePageChoice::TCodePageChoice(std::string ansi) : ansi_(std::move(ansi)), validity_(ansi_) {}

void TCodePageChoice::Add(std::string_view bytes) {
  if (valid_) piece_ += bytes;
}

void TCodePageChoice::EndLine() {
  if (!valid_) return;
  // A line feed is never part of a character of an ASCII-compatible page,
  // so a piece may end after it.
  piece_ += '\n';
  if (piece_.size() >= kChoicePiece) Check();
}

void TCodePageChoice::AddText(std::string_view bytes) {
  if (!piece_.empty()) Check();
  checked_ = true;
  valid_ = valid_ && validity_.Valid(bytes);
}

void TCodePageChoice::Check() {
  checked_ = true;
  valid_ = valid_ && validity_.Valid(piece_);
  piece_.clear();
}

std::string TCodePageChoice::Chosen() {
  if (!piece_.empty() || !checked_) Check();
  return valid_ ? ansi_ : kLatin1CodePage;
}

std::string CodePageOf(std::string_view bytes) {
  TCodePageChoice choice;
  choice.AddText(bytes);
  return choice.Chosen();
}

TCodePageTable::TCodePageTable(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || SameCodePage(from, to)) return;
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (int b = 0; b < 256; ++b) {
    std::string converted = ConvertByte(cd, static_cast<unsigned char>(b));
    bytes_[b] = converted.empty() ? "?" : converted;
  }
  iconv_close(cd);
  identity_ = false;
}

void TCodePageTable::Append(std::string_view bytes, std::string& out) const {
  if (identity_) {
    out.append(bytes);
    return;
  }
  for (const char c : bytes) out += bytes_[static_cast<unsigned char>(c)];
}
