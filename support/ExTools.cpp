// The shared small routines: text, file names, dates, delay, desktop opener
// and the index quicksort.
#include "support/ExTools.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/Shell.h"
#include "base/Exceptions.h"

bool RussianUI = false;
int64_t PerfFrequency = 1000000000;  // the monotonic clock counts nanoseconds
int TimeZoneBias = 0;
void (*ProcessMessagesHook)() = nullptr;
std::array<int, 256> BitCountTable{};
std::string ComputerName;
std::string WorkgroupName;
std::string UserName;

namespace {

// The first place at or after P whose character is in Chars, or the
// terminating zero.
const char* ScanToChars(const char* p, const TCharSet& chars) {
  while (*p != '\0' && !chars.Contains(*p)) ++p;
  return p;
}

// The first place at or after P whose character is not in Chars, or the
// terminating zero.
const char* SkipChars(const char* p, const TCharSet& chars) {
  while (*p != '\0' && chars.Contains(*p)) ++p;
  return p;
}

}  // namespace

std::string CopyFrom(const std::string& s, int pos) {
  if (pos < 1) pos = 1;
  if (static_cast<size_t>(pos) > s.size()) return "";
  return s.substr(static_cast<size_t>(pos) - 1);
}

// One delimiter separates two words, so two in a row enclose an empty word;
// a text with a zero byte ends there.
std::string ExtractWord(const std::string& s, int n, const TCharSet& delims) {
  const char* p = s.c_str();
  int w = 1;
  while (*p != '\0') {
    if (delims.Contains(*p)) ++p;
    if (*p == '\0') return "";
    const char* q = ScanToChars(p, delims);
    if (w == n) return std::string(p, q);
    ++w;
    p = q;
  }
  return "";
}

std::string AddBackslash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

std::string RemoveBackslash(const std::string& path) {
  std::string result = path;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

bool IsIntegerText(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

std::string IfRussianUI(const std::string& russianText, const std::string& englishText) {
  return RussianUI ? russianText : englishText;
}

namespace {

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

int DaysPerMonth(int year, int month) {
  static const int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDaysPerMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

uint16_t YearOfDate(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return static_cast<uint16_t>(y);
}

uint16_t MonthOfDate(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return static_cast<uint16_t>(m);
}

uint16_t DayOfDate(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  return static_cast<uint16_t>(d);
}

// Digits, separator, digits, separator, a digit; the rest is not examined.
bool LooksLikeDate(const std::string& s) {
  const TCharSet digits("0123456789");
  const char separator = DateSeparator();
  const char* p = s.c_str();
  for (int group = 0; group < 2; ++group) {
    const char* q = SkipChars(p, digits);
    if (q == p || *q != separator) return false;
    p = q + 1;
  }
  return digits.Contains(*p) && *p != '\0';
}

TDateTime TextToDateDef(const std::string& s, TDateTime defaultDate) {
  if (!LooksLikeDate(s)) return defaultDate;
  try {
    return StrToDate(s);
  } catch (const EConvertError&) {
    return defaultDate;
  }
}

void QueryPerfCounter(int64_t& count) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t PerfElapsedMs(int64_t start) {
  int64_t now = 0;
  QueryPerfCounter(now);
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int64_t>(std::nearbyint(
      static_cast<double>(now - start) * 1000.0 / static_cast<double>(PerfFrequency)));
}

// Messages are processed at least once, also for Ms <= 0.
void Delay(int ms) {
  int64_t start = 0;
  QueryPerfCounter(start);
  for (;;) {
    if (ProcessMessagesHook) ProcessMessagesHook();
    const int32_t elapsed = static_cast<int32_t>(PerfElapsedMs(start));
    if (elapsed >= ms) return;
    // Without an event loop there is nothing to wait for but the time.
    const int pause = ProcessMessagesHook ? 1 : ms - elapsed;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
}

int GetTimeZoneBias() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TimeZoneBias = static_cast<int>(-local.tm_gmtoff / 60);
  return TimeZoneBias;
}

namespace {

constexpr size_t kWipeBlock = 4096;
std::unique_ptr<std::vector<char>> wipeBuffer;

}  // namespace

// Overwrites the whole content, always growing the file by 1 to 4096 bytes,
// then deletes it. Links are never followed and only regular files touched.
void WipeFile(const std::string& fileName) {
  if (!wipeBuffer) wipeBuffer = std::make_unique<std::vector<char>>(kWipeBlock, '\x0E');
  FileDescriptor file(::open(fileName.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EFOpenError("Cannot open file " + fileName);
  const int64_t blocks = st.st_size / static_cast<int64_t>(kWipeBlock) + 1;
  for (int64_t b = 0; b < blocks; ++b) {
    const char* data = wipeBuffer->data();
    size_t left = kWipeBlock;
    while (left > 0) {
      const ssize_t written = ::write(file.get(), data, left);
      if (written <= 0) throw EWriteError("Stream write error");
      data += written;
      left -= static_cast<size_t>(written);
    }
  }
  ::unlink(fileName.c_str());
}

void ReleaseWipeBuffer() { wipeBuffer.reset(); }

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string ExtractFilePath(const std::string& path) {
  return path.substr(0, path.find_last_of('/') + 1);
}

std::string ExtractFileName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

std::string ExpandFileName(const std::string& name) {
  std::filesystem::path path(name);
  if (!path.is_absolute()) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return name;
    path = current / path;
  }
  return RemoveBackslash(path.lexically_normal().string());
}

std::string GetDisplayFileName(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  return last.empty() ? fileName : last;
}

// Linux has no short (8.3) names.
std::string GetShortFileName(const std::string& fileName) { return fileName; }

bool ShellOpen(const std::string& fileName) { return StartDesktopOpener(fileName); }

void OpenURL(const std::string& url) {
  const bool hasScheme = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
  StartDesktopOpener(hasScheme ? url : "http://" + url);
}

namespace {

// One partition step over items L..R; afterwards L..J and I..R remain.
void Partition(void* data, TQuickSortSwap swap, TQuickSortCompare compare, int l, int r,
               int& i, int& j) {
  i = l;
  j = r;
  int p = l + (r - l) / 2;
  do {
    while (compare(data, i, p) < 0) ++i;
    while (compare(data, j, p) > 0) --j;
    if (i <= j) {
      if (i != j) swap(data, i, j);
      // The pivot is an item, not a value: follow it when it moves.
      if (p == i) p = j;
      else if (p == j) p = i;
      ++i;
      --j;
    }
  } while (i <= j);
}

// Recurses into the smaller part and loops on the larger, so the depth stays
// logarithmic whatever the order of the items.
void SortRange(void* data, TQuickSortSwap swap, TQuickSortCompare compare, int l, int r) {
  while (l < r) {
    int i = 0, j = 0;
    Partition(data, swap, compare, l, r, i, j);
    if (j - l < r - i) {
      if (l < j) SortRange(data, swap, compare, l, j);
      l = i;
    } else {
      if (i < r) SortRange(data, swap, compare, i, r);
      r = j;
    }
  }
}

}  // namespace

void QuickSortIndex(void* data, TQuickSortSwap swap, TQuickSortCompare compare, int count) {
  if (count > 1) SortRange(data, swap, compare, 0, count - 1);
}

void InitBitCountTable() {
  for (int n = 0; n < 256; ++n) BitCountTable[n] = __builtin_popcount(static_cast<unsigned>(n));
}

void ReadNetworkNames() {
  char host[256] = {};
  ComputerName = ::gethostname(host, sizeof host - 1) == 0 ? host : "";
  char domain[256] = {};
  WorkgroupName = ::getdomainname(domain, sizeof domain - 1) == 0 ? domain : "";
  if (WorkgroupName == "(none)") WorkgroupName.clear();
  const passwd* user = ::getpwuid(::geteuid());
  UserName = user && user->pw_name ? user->pw_name : "";
}
