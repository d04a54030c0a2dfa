// Code-page names from the environment and the locale, and the byte tables
// built from them through iconv.
#include "platform/CodePages.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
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

// A misspelt name is one iconv cannot convert from.
bool IsKnownCodePage(const std::string& name) {
  const iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// Why sources cannot be read in the page, or nullptr when they can.
const char* RefusalOf(const std::string& name) {
  if (!IsKnownCodePage(name)) return "is not a code page iconv knows";
  if (!IsAsciiCompatible(name)) return "is not ASCII-compatible, so sources cannot be read in it";
  return nullptr;
}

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

bool IsAsciiCompatible(const std::string& name) {
  const iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return true;  // nothing known against it
  bool compatible = true;
  for (int b = 0; b < 0x80 && compatible; ++b)
    compatible = ConvertByte(cd, static_cast<unsigned char>(b)) == std::string(1, static_cast<char>(b));
  iconv_close(cd);
  return compatible;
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
