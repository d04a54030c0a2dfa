// The shared small routines: text slicing, words, names, dates, sorting and
// the file wipe.
#include "support/ExTools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>

#include "base/Exceptions.h"
#include "tests/TempFolder.h"

namespace {

// Positions count from 1: position 1 or anything below it gives the whole text, position 3 gives
// the last of three characters, and position 4 is past the end and gives an empty text.
TEST(ExTools, CopyFrom) {
  struct Case { int pos; const char* expected; } cases[] = {
      {2, "bc"}, {4, ""}, {0, "abc"}, {1, "abc"}, {-5, "abc"}, {3, "c"}};
  for (const auto& c : cases) EXPECT_EQ(CopyFrom("abc", c.pos), c.expected) << c.pos;
}

// Words are numbered from 1, and two adjacent delimiters enclose an empty word. A single delimiter
// at the very start is skipped, so ",a" gives "a" as word 1, while ",,a" gives "" as word 1 and
// "a" as word 2. A word number of 0 or less gives an empty text. Any character in the set counts
// as a delimiter, as " ;" shows.
TEST(ExTools, ExtractWordCountsEmptyWordsBetweenDelimiters) {
  struct Case { const char* text; int n; const char* delims; const char* expected; } cases[] = {
      {"10,20,30", 2, ",", "20"}, {"10,20,30", 4, ",", ""}, {"10,,30", 2, ",", ""},
      {"10,,30", 3, ",", "30"},   {"a,b", 1, ",", "a"},     {"a,b", 2, ",", "b"},
      {",a", 1, ",", "a"},        {",a", 2, ",", ""},       {",,a", 1, ",", ""},
      {",,a", 2, ",", "a"},       {"a,", 1, ",", "a"},      {"a,", 2, ",", ""},
      {"a,b", 0, ",", ""},        {"a,b", -1, ",", ""},     {"", 1, ",", ""},
      {"1.9.0.0", 2, ".", "9"},   {"a b;c", 3, " ;", "c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractWord(c.text, c.n, TCharSet(c.delims)), c.expected) << c.text << " word " << c.n;
  // A zero byte ends the text.
  EXPECT_EQ(ExtractWord(std::string("a,b\0,c", 6), 3, TCharSet(",")), "");
}

// A separator is added only when the text is not empty and does not already end with '/'. That is
// why "/" and "/x/" come back unchanged.
TEST(ExTools, AddBackslashAppendsOneSeparator) {
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("/"), "/");
  EXPECT_EQ(AddBackslash("/x"), "/x/");
  EXPECT_EQ(AddBackslash("/x/"), "/x/");
}

// One optional sign followed by at least one digit is accepted. A bare sign, a second sign, a
// letter, and a space on either side are all rejected.
TEST(ExTools, IntegerTexts) {
  for (const char* good : {"+12", "-0", "007", "5"}) EXPECT_TRUE(IsIntegerText(good)) << good;
  for (const char* bad : {"", "+", "-", "1a", " 1", "1 ", "+-1"}) EXPECT_FALSE(IsIntegerText(bad)) << bad;
}

// RussianUI is a process-wide flag. The test ends with it set to false, and that is the value
// later tests in this run then see.
TEST(ExTools, ChoosingTexts) {
  RussianUI = true;
  EXPECT_EQ(IfRussianUI("ru", "en"), "ru");
  RussianUI = false;
  EXPECT_EQ(IfRussianUI("ru", "en"), "en");
}

// 2000 is a leap year and 1900 is not, so a year divisible by 100 counts as leap only when it is
// also divisible by 400. Dates count in days from 1899-12-30 as day 0, so 1900-01-01 is 2.0. A day
// that does not exist, such as 2023-02-29, throws EConvertError instead of rolling over.
TEST(ExTools, CalendarArithmetic) {
  struct Case { int year, month, days; } cases[] = {
      {2000, 2, 29}, {1900, 2, 28}, {2024, 2, 29}, {2023, 4, 30}, {2023, 12, 31}, {2023, 2, 28}};
  for (const auto& c : cases) EXPECT_EQ(DaysPerMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  const TDateTime date = EncodeDate(2026, 12, 14);
  EXPECT_EQ(YearOfDate(date), 2026);
  EXPECT_EQ(MonthOfDate(date), 12);
  EXPECT_EQ(DayOfDate(date), 14);
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

// The test sets LC_ALL and leaves it in place, so later tests in this process also run with it.
TEST(ExTools, DatesFollowTheLocaleFormat) {
  // The C locale writes dates as %m/%d/%y.
  setenv("LC_ALL", "C", 1);
  ASSERT_EQ(DateSeparator(), '/');
  struct Case { const char* text; bool looks; } cases[] = {
      {"1/2/3", true}, {"1/2/3xyz", true}, {"12/03/", false}, {"1//3", false},
      {"/2/3", false}, {"1/2", false},     {"", false},        {"12/31/2024", true}};
  // A text looks like a date when it has three numbers joined by the separator, and anything after
  // the third number is allowed. An empty field or a missing third number fails the check.
  for (const auto& c : cases) EXPECT_EQ(LooksLikeDate(c.text), c.looks) << c.text;
  const TDateTime fallback = EncodeDate(2000, 1, 1);
  EXPECT_EQ(TextToDateDef("12/31/2024", fallback), EncodeDate(2024, 12, 31));
  // The format puts the month first, so 13 is read as a month and the fallback is returned.
  EXPECT_EQ(TextToDateDef("13/31/2024", fallback), fallback);  // no 13th month
  EXPECT_EQ(TextToDateDef("1/2/3xyz", fallback), fallback);    // looks like one, isn't
  EXPECT_EQ(TextToDateDef("hello", fallback), fallback);
}

// pumps is static so that the capture-free lambda can reach it. Delay(0) still calls the hook
// once. A 20 ms delay must take at least 20 ms on the performance counter and call the hook more
// than once.
TEST(ExTools, DelayWaitsAtLeastTheTimeAndPumpsOnce) {
  static int pumps = 0;
  pumps = 0;
  ProcessMessagesHook = [] { ++pumps; };
  Delay(0);
  EXPECT_EQ(pumps, 1);
  int64_t start = 0;
  QueryPerfCounter(start);
  Delay(20);
  EXPECT_GE(PerfElapsedMs(start), 20);
  EXPECT_GT(pumps, 1);
  ProcessMessagesHook = nullptr;
}

// The two counters let the tests see whether the sort called back at all, and how often it
// exchanged items.
struct SortData {
  std::vector<int> items;
  int compares = 0;
  int swaps = 0;
};

// This returns -1, 0 or 1 from two comparisons rather than a subtraction, so no difference can
// overflow.
int CompareItems(void* data, int i, int j) {
  auto* d = static_cast<SortData*>(data);
  ++d->compares;
  return (d->items[i] > d->items[j]) - (d->items[i] < d->items[j]);
}

void SwapItems(void* data, int i, int j) {
  auto* d = static_cast<SortData*>(data);
  ++d->swaps;
  std::swap(d->items[i], d->items[j]);
}

TEST(ExTools, QuickSortIndexSortsThroughCallbacks) {
  // With 0 or 1 items the sort must not call either callback.
  for (int count : {0, 1}) {
    SortData d{std::vector<int>(count, 7)};
    QuickSortIndex(&d, SwapItems, CompareItems, count);
    EXPECT_EQ(d.compares + d.swaps, 0) << count;
  }
  // The fixed seed makes every run sort the same lists. Values below 50 in lists of 2 to 301 items
  // give many duplicates.
  std::mt19937 random(42);
  for (int round = 0; round < 50; ++round) {
    SortData d;
    const int count = static_cast<int>(random() % 300) + 2;
    for (int i = 0; i < count; ++i) d.items.push_back(static_cast<int>(random() % 50));
    QuickSortIndex(&d, SwapItems, CompareItems, count);
    EXPECT_TRUE(std::is_sorted(d.items.begin(), d.items.end())) << "round " << round;
  }
  // On 1000 equal items the sort must still exchange at least one pair, so this expectation fails
  // if swaps are skipped for equal keys.
  SortData equal{std::vector<int>(1000, 3)};
  QuickSortIndex(&equal, SwapItems, CompareItems, 1000);
  EXPECT_GT(equal.swaps, 0);
}

// McIlroy's adversary: items are "gas" until compared, and each comparison
// of two gas items freezes one of them as the next smallest value, which
// makes every pivot the smallest item of its range.
struct Adversary {
  // Frozen values count up from 0, so an item still holding this value compares above every frozen
  // one.
  static constexpr int kGas = INT32_MAX;
  std::vector<int> values;
  int solid = 0;
  // candidate is the index of the last gas item that was compared with a frozen one. When two gas
  // items meet, the candidate is frozen first.
  int candidate = -1;
};

int AdversaryCompare(void* data, int i, int j) {
  auto* a = static_cast<Adversary*>(data);
  int& x = a->values[i];
  int& y = a->values[j];
  if (x == Adversary::kGas && y == Adversary::kGas) {
    // The item that gets frozen takes the next rank. It therefore compares below every item still
    // gas, while keeping all earlier answers consistent.
    if (i == a->candidate) x = a->solid++;
    else y = a->solid++;
  }
  // This remembers which side is still gas after the comparison, so the next gas-to-gas comparison
  // freezes that item.
  if (x == Adversary::kGas) a->candidate = i;
  else if (y == Adversary::kGas) a->candidate = j;
  return (x > y) - (x < y);
}

void AdversarySwap(void* data, int i, int j) {
  auto* a = static_cast<Adversary*>(data);
  std::swap(a->values[i], a->values[j]);
}

// The Adversary is static because the capture-free thread function has no other way to reach it.
// The sort runs on a thread with a 256 KiB stack over 20000 items, and the test only has to finish
// and leave the values in order.
TEST(ExTools, QuickSortIndexSurvivesAdversarialOrder) {
  // On a small stack, recursion as deep as the list would overflow it.
  static Adversary a;
  a.values.assign(20000, Adversary::kGas);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, [](void*) -> void* {
    QuickSortIndex(&a, AdversarySwap, AdversaryCompare, static_cast<int>(a.values.size()));
    return nullptr;
  }, nullptr), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(std::is_sorted(a.values.begin(), a.values.end()));
}

// dir_ is declared after folder_ and is initialised from it, so the two members must stay in this
// order.
class TempDir : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  TempFolder folder_;
  std::string dir_ = folder_.Path();
};

using ExToolsFiles = TempDir;

// The hard link keeps the file's data reachable after WipeFile removes the name. The 5000 bytes
// come back as 8192 bytes of 0x0E, so the overwrite runs past the old size.
TEST_F(ExToolsFiles, WipeFileOverwritesThenDeletes) {
  const std::string path = Write("secret.tmp", std::string(5000, 'x'));
  // Watch the wipe through a second name of the same file.
  const std::string link = dir_ + "/watch";
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
  WipeFile(path);
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  std::ifstream in(link, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, std::string(8192, '\x0E'));
}

// Both a symbolic link and a missing name throw EFOpenError, and the file the link points to keeps
// its content.
TEST_F(ExToolsFiles, WipeFileRefusesLinksAndMissingFiles) {
  const std::string target = Write("keep.txt", "precious");
  const std::string symlinkPath = dir_ + "/alias";
  ASSERT_EQ(::symlink(target.c_str(), symlinkPath.c_str()), 0);
  EXPECT_THROW(WipeFile(symlinkPath), EFOpenError);
  EXPECT_THROW(WipeFile(dir_ + "/missing"), EFOpenError);
  std::ifstream in(target);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "precious");
}

// GetShortFileName returns the path unchanged. FileExists is false for a folder, and
// DirectoryExists is false for a regular file.
TEST_F(ExToolsFiles, FileNames) {
  const std::string path = Write("a.pas", std::string(1234, 'y'));
  EXPECT_EQ(GetDisplayFileName(path), "a.pas");
  EXPECT_EQ(GetShortFileName(path), path);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(dir_));
  EXPECT_FALSE(FileExists(dir_ + "/none"));
  EXPECT_TRUE(DirectoryExists(dir_));
  EXPECT_FALSE(DirectoryExists(path));
}

// Only a dot in the name part counts, so "/src.v2/unit" gains the extension. A trailing dot is
// replaced, and an empty path gives just the extension.
TEST(ExTools, ChangeFileExtReplacesTheLastExtensionOfTheName) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"a.pas", "a.~pa"},          {"/src/unit.old.pas", "/src/unit.old.~pa"},
      {"/src.v2/unit", "/src.v2/unit.~pa"}, {"unit", "unit.~pa"},
      {"unit.", "unit.~pa"},       {"", ".~pa"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.path, ".~pa"), c.expected) << c.path;
}

// The folder part keeps its trailing slash. RemoveBackslash strips every trailing slash but leaves
// a lone "/" as it is, so "//" becomes "/".
TEST(ExTools, FolderAndNamePartsSplitAtTheLastSlash) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/src/unit.pas", "/src/", "unit.pas"}, {"unit.pas", "", "unit.pas"}, {"/src/", "/src/", ""},
      {"/", "/", ""},                         {"", "", ""},                 {"a/b/c", "a/b/", "c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
  }
  for (const auto& [path, without] : {std::pair{"/src/", "/src"}, {"/src//", "/src"}, {"/src", "/src"},
                                      {"/", "/"}, {"//", "/"}, {"", ""}})
    EXPECT_EQ(RemoveBackslash(path), without) << path;
}

// An empty name expands to the folder itself. "." and ".." are resolved and a trailing slash is
// dropped: "./a/../b/" gives dir_ + "/b".
TEST_F(ExToolsFiles, ExpandFileNameMakesANameAbsoluteAgainstTheCurrentFolder) {
  const CurrentFolder current(dir_);
  const struct {
    const char* name;
    std::string expanded;
  } cases[] = {
      {"", dir_},
      {"crlf", dir_ + "/crlf"},
      {"crlf/unit.pp", dir_ + "/crlf/unit.pp"},
      {"./a/../b/", dir_ + "/b"},
      {"/src/./old/../new/", "/src/new"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c.name), c.expanded) << c.name;

  // Without a current folder a relative name stays as it was.
  const std::string gone = dir_ + "/gone";
  // The folder is made current and then removed, so a relative name cannot be resolved and is
  // returned as given, while an absolute one needs no current folder.
  ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
  const CurrentFolder inGone(gone);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  EXPECT_EQ(ExpandFileName("crlf"), "crlf");
  EXPECT_EQ(ExpandFileName("/src/a"), "/src/a");
}

TEST_F(ExToolsFiles, OpenUrlHandsOneAddressToTheOpener) {
  // A stand-in opener records its arguments, one per line.
  const std::string log = dir_ + "/opened";
  const std::string opener = Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" + log + "'\n");
  ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
  const std::string oldPath = getenv("PATH");
  setenv("PATH", (dir_ + ":" + oldPath).c_str(), 1);
  struct Case { const char* url; const char* opened; } cases[] = {
      {"example.org", "http://example.org"},
      {"http://example.org", "http://example.org"},
      {"https://example.org/a b", "https://example.org/a b"},
      {"HTTP://example.org", "http://HTTP://example.org"},
      {"ftp://example.org", "http://ftp://example.org"},
      {"x; rm -rf /", "http://x; rm -rf /"},
  };
  std::string expected;
  for (const auto& c : cases) {
    OpenURL(c.url);
    expected += std::string(c.opened) + "\n";
    // Wait for this opener before the next, so the lines keep their order.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(log);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      if (text.size() >= expected.size()) break;
      usleep(10000);
    }
  }
  // ShellOpen reports true when the opener is found on PATH, and false when PATH names only a
  // folder that does not exist. PATH is restored before the log is read.
  EXPECT_TRUE(ShellOpen(dir_));
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(ShellOpen(dir_));
  setenv("PATH", oldPath.c_str(), 1);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Only the prefix is compared, because the successful ShellOpen call may have added its own line
  // after the URL lines.
  EXPECT_EQ(text.substr(0, expected.size()), expected);
}

// Each entry is the number of set bits in its index, so 0x81 has 2.
TEST(ExTools, BitCountTable) {
  InitBitCountTable();
  EXPECT_EQ(BitCountTable[0], 0);
  EXPECT_EQ(BitCountTable[0xFF], 8);
  EXPECT_EQ(BitCountTable[0x81], 2);
}

}  // namespace
