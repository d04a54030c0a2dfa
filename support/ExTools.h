// Small routines shared by the whole system: text slicing and words, file
// names, dates, a message-pumping delay, the desktop opener and an
// index-based quicksort. Positions are 1-based, as in Pascal strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

// A set of 8-bit characters.
class TCharSet {
 public:
  constexpr TCharSet() = default;
  constexpr TCharSet(std::string_view chars) {  // NOLINT: sets read as text
    for (const char c : chars) Include(c);
  }
  constexpr void Include(char c) { bits_[static_cast<unsigned char>(c)] = true; }
  constexpr bool Contains(char c) const { return bits_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> bits_{};
};

// Values the start code sets (see Startup) and these routines read.
extern bool RussianUI;
extern int64_t PerfFrequency;
extern int TimeZoneBias;

// Called by Delay to let the windowed program handle its pending events;
// the console program leaves it empty.
extern void (*ProcessMessagesHook)();

std::string CopyFrom(const std::string& s, int pos);
std::string ExtractWord(const std::string& s, int n, const TCharSet& delims);
std::string AddBackslash(const std::string& path);
// Path without its trailing "/"s; the root "/" stays.
std::string RemoveBackslash(const std::string& path);
bool IsIntegerText(const std::string& s);
std::string IfRussianUI(const std::string& russianText, const std::string& englishText);

int DaysPerMonth(int year, int month);
uint16_t YearOfDate(TDateTime date);
uint16_t MonthOfDate(TDateTime date);
uint16_t DayOfDate(TDateTime date);
bool LooksLikeDate(const std::string& s);
TDateTime TextToDateDef(const std::string& s, TDateTime defaultDate);

void QueryPerfCounter(int64_t& count);
int64_t PerfElapsedMs(int64_t start);
void Delay(int ms);
int GetTimeZoneBias();

void WipeFile(const std::string& fileName);
// A regular file (after following links), a folder.
bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);
// Path with its extension (the part from the last "." after the last "/")
// replaced by Ext; a name without one gets Ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The folder part of a path, up to and including its last "/" ("" when it
// has none), and the name after it.
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
// Name made absolute against the current folder, "." and ".." resolved by
// the text alone, without a trailing "/"; an empty name gives the current
// folder. Without a current folder (it was removed) the name comes back as
// it was.
std::string ExpandFileName(const std::string& name);
std::string GetDisplayFileName(const std::string& fileName);
std::string GetShortFileName(const std::string& fileName);
bool ShellOpen(const std::string& fileName);
void OpenURL(const std::string& url);

using TQuickSortCompare = int (*)(void* data, int i, int j);
using TQuickSortSwap = void (*)(void* data, int i, int j);
void QuickSortIndex(void* data, TQuickSortSwap swap, TQuickSortCompare compare, int count);

// Entry n is the number of 1 bits of the byte n.
extern std::array<int, 256> BitCountTable;
void InitBitCountTable();

extern std::string ComputerName;
extern std::string WorkgroupName;
extern std::string UserName;
void ReadNetworkNames();

// Releases WipeFile's fill buffer; the end code calls it.
void ReleaseWipeBuffer();
