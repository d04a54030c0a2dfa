// The navigator's rules without a window: the standing of a file against
// its namesake, found for both lists on a thread of its own with as few
// reads as the files allow, the namesake a click selects, the pair a double
// click loads and the width of the left columns.
#include "windowlogic/NavigatorLogic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "tests/ReadingSeams.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"
#include "tests/Watchdog.h"

namespace {

using enum TNamesake;

class NavigatorLogicTest : public testing::Test {
 protected:
  NavigatorLogicTest() {
    std::filesystem::create_directory(Old());
    std::filesystem::create_directory(New());
  }
  std::string Old() const { return folder_ / "old"; }
  std::string New() const { return folder_ / "new"; }
  void Write(const std::string& side, const std::string& name, const std::string& text) const {
    WriteFileText(side + "/" + name, text);
  }
  // Two files of Size bytes that differ in their last byte only, or not at
  // all; sparse, so that they cost nothing to make.
  void WriteLarge(const std::string& name, uintmax_t size, bool differ) const {
    for (const std::string& side : {Old(), New()}) {
      Write(side, name, "");
      std::filesystem::resize_file(side + "/" + name, size);
    }
    if (differ) {
      std::fstream file(New() + "/" + name, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(size - 1));
      file.put('x');
    }
  }

  // The standing the scan reports for the file Path against its namesake
  // OtherPath, as the only row of the list of Path's folder; nothing when it
  // reports none.
  static std::optional<TNamesake> Standing(const std::string& path, const std::string& otherPath,
                                           const std::stop_token& stop = {}) {
    const size_t slash = path.rfind('/');
    const TNamesakeJob job{path.substr(0, slash), {path.substr(slash + 1)},
                           otherPath.substr(0, otherPath.rfind('/')), {}};
    for (const TItemStanding& standing : Scan(job, stop))
      if (standing.Side == TListSide::lsOld) return standing.Standing;
    return std::nullopt;
  }

  // The standings of every row, in the order they were reported.
  static std::vector<TItemStanding> Scan(const TNamesakeJob& job, const std::stop_token& stop = {}) {
    std::vector<TItemStanding> found;
    ScanNamesakes(job, stop, [&](const TItemStanding& standing) { found.push_back(standing); });
    return found;
  }
  // The standing of each row of one list; a row never reported shows "?".
  static std::string Marks(const std::vector<TItemStanding>& found, TListSide side, size_t rows) {
    std::string marks(rows, '?');
    for (const TItemStanding& standing : found) {
      if (standing.Side != side) continue;
      EXPECT_EQ(marks[standing.Row], '?') << "row " << standing.Row << " reported twice";
      marks[standing.Row] = "+*="[static_cast<int>(standing.Standing)];
    }
    return marks;
  }

  TempFolder folder_;
};

TEST_F(NavigatorLogicTest, StandingOfAFileAgainstItsNamesake) {
  const struct {
    const char* name;
    std::optional<std::string> oldText;  // nothing: no such file
    std::optional<std::string> newText;
    TNamesake expected;
  } cases[] = {
      {"only on the left", "unit a;", std::nullopt, nsNone},
      {"identical", "unit a;\r\nend.\r\n", "unit a;\r\nend.\r\n", nsIdentical},
      {"same size, other content", "unit a;", "unit b;", nsDiffers},
      {"other size", "unit a;", "unit a; ", nsDiffers},
      {"both empty", "", "", nsIdentical},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".pas";
    if (c.oldText) Write(Old(), name, *c.oldText);
    if (c.newText) Write(New(), name, *c.newText);
    EXPECT_EQ(Standing(Old() + "/" + name, New() + "/" + name), c.expected) << c.name;
    if (c.newText) {
      EXPECT_EQ(Standing(New() + "/" + name, Old() + "/" + name), c.expected) << c.name;
    }
  }
  std::filesystem::create_directory(New() + "/folder.pas");
  Write(Old(), "folder.pas", "");
  EXPECT_EQ(Standing(Old() + "/folder.pas", New() + "/folder.pas"), nsNone) << "a folder is no namesake";
  ASSERT_EQ(::mkfifo((New() + "/pipe.pas").c_str(), 0600), 0);
  Write(Old(), "pipe.pas", "");
  const Watchdog watchdog("comparing with a named pipe");
  EXPECT_EQ(Standing(Old() + "/pipe.pas", New() + "/pipe.pas"), nsNone) << "nor is a pipe, never waited for";
}

TEST_F(NavigatorLogicTest, LargeFilesAreComparedABlockAtATime) {
  WriteLarge("same.pas", uintmax_t{64} << 20, false);
  WriteLarge("late.pas", uintmax_t{64} << 20, true);
  EXPECT_EQ(Standing(Old() + "/same.pas", New() + "/same.pas"), nsIdentical);
  EXPECT_EQ(Standing(Old() + "/late.pas", New() + "/late.pas"), nsDiffers);

  // Past the 2 GiB of a whole read, and read only up to the first
  // difference.
  WriteLarge("huge.pas", uintmax_t{3} << 30, false);
  std::fstream(New() + "/huge.pas", std::ios::in | std::ios::out | std::ios::binary).put('y');
  const ChangesBetweenReads reads([](int) {});
  EXPECT_EQ(Standing(Old() + "/huge.pas", New() + "/huge.pas"), nsDiffers);
  EXPECT_EQ(reads.Reads(), 2);
}

TEST_F(NavigatorLogicTest, FilesThatCannotBeReadAreNotIdentical) {
  Write(Old(), "a.pas", "unit a;");
  Write(New(), "a.pas", "unit a;");
  ::chmod((Old() + "/a.pas").c_str(), 0);
  RunUnprivileged(folder_.Path(), [&] {
    EXPECT_EQ(Standing(Old() + "/a.pas", New() + "/a.pas"), nsDiffers);
    EXPECT_EQ(Standing(New() + "/a.pas", Old() + "/a.pas"), nsDiffers);
  });
}

// The files' status decides wherever it can: no file is read for a namesake
// that is missing, of another size, empty or the very same file (as when
// both lists show one folder).
TEST_F(NavigatorLogicTest, BothListsAreScannedReadingOnlyWhatTheStatusLeavesOpen) {
  Write(Old(), "same.pas", "unit a;");
  Write(New(), "same.pas", "unit a;");
  Write(Old(), "changed.pas", "unit a;");
  Write(New(), "changed.pas", "unit b;");
  Write(Old(), "longer.pas", "unit a;");
  Write(New(), "longer.pas", "unit ab;");
  Write(Old(), "empty.pas", "");
  Write(New(), "empty.pas", "");
  Write(Old(), "left.pas", "");
  Write(New(), "right.pas", "");
  std::filesystem::create_hard_link(Old() + "/same.pas", New() + "/linked.pas");
  std::filesystem::create_hard_link(Old() + "/same.pas", Old() + "/linked.pas");
  const TNamesakeJob job{Old(), {"changed.pas", "empty.pas", "left.pas", "linked.pas", "longer.pas", "same.pas"}, New(),
                         {"changed.pas", "empty.pas", "linked.pas", "longer.pas", "right.pas", "same.pas"}};

  const ChangesBetweenReads reads([](int) {});
  const std::vector<TItemStanding> found = Scan(job);
  EXPECT_EQ(Marks(found, TListSide::lsOld, 6), "*=+=*=");
  EXPECT_EQ(Marks(found, TListSide::lsNew, 6), "*==*+=");
  // Only the pairs of one size are read, once for both lists, after the rest.
  const int bothLists = reads.Reads();
  const size_t compared = 4;  // changed.pas and same.pas, on each side
  ASSERT_EQ(found.size(), 12u);
  for (size_t i = 0; i < found.size(); ++i) {
    const bool read = found[i].Row == 0 || found[i].Row == 5;
    EXPECT_EQ(read, i >= found.size() - compared) << "standing " << i << " of row " << found[i].Row;
  }
  EXPECT_GT(bothLists, 0);
  Scan({Old(), job.OldNames, New(), {}});
  EXPECT_EQ(reads.Reads(), 2 * bothLists) << "the other list's rows take the pairs' standings";

  const int before = reads.Reads();
  EXPECT_EQ(Marks(Scan({Old(), job.OldNames, Old(), job.OldNames}), TListSide::lsNew, 6), "======");
  EXPECT_EQ(reads.Reads(), before) << "one folder on both sides: nothing is read";
}

TEST_F(NavigatorLogicTest, TheSmallestPairsAreComparedFirst) {
  WriteLarge("big.pas", uintmax_t{8} << 20, false);
  WriteLarge("small.pas", 100, true);
  Write(Old(), "mid.pas", "unit a;");
  Write(New(), "mid.pas", "unit a;");
  const std::vector<TItemStanding> found = Scan({Old(), {"big.pas", "mid.pas", "small.pas"}, New(), {}});
  EXPECT_EQ(found, (std::vector<TItemStanding>{{TListSide::lsOld, 1, nsIdentical},
                                               {TListSide::lsOld, 2, nsDiffers},
                                               {TListSide::lsOld, 0, nsIdentical}}));
}

// A file changed while it is compared gets the mark of what it has become;
// one that changes each time it is read differs.
TEST_F(NavigatorLogicTest, FilesThatChangeWhileTheyAreComparedGetAMark) {
  const std::string b = New() + "/a.pas";
  const auto touch = [&b](int seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
  };
  const struct {
    const char* name;
    std::function<void(int read)> change;  // before each read
    TNamesake expected;
  } cases[] = {
      {"touched once: compared again", [&](int read) { if (read == 0) touch(1000); }, nsIdentical},
      {"touched at every read", [&](int read) { touch(1000 + read); }, nsDiffers},
      {"rewritten", [&](int read) { if (read == 0) WriteFileText(b, "unit b;"); }, nsDiffers},
      {"cut short", [&](int read) { if (read == 0) std::filesystem::resize_file(b, 3); }, nsDiffers},
      // Removed once it is open: what was read stands.
      {"removed", [&](int read) { if (read == 0) std::filesystem::remove(b); }, nsIdentical},
  };
  for (const auto& c : cases) {
    Write(Old(), "a.pas", "unit a;");
    Write(New(), "a.pas", "unit a;");
    const ChangesBetweenReads reads(c.change);
    EXPECT_EQ(Scan({Old(), {"a.pas"}, New(), {}}), std::vector<TItemStanding>({{TListSide::lsOld, 0, c.expected}}))
        << c.name;
  }
}

// Removed between the look at the folder and the read: no namesake.
TEST_F(NavigatorLogicTest, ANamesakeRemovedBeforeItIsReadIsNone) {
  Write(Old(), "a.pas", "unit a;");
  Write(New(), "a.pas", "unit a;");
  Write(Old(), "b.pas", "unit bb;");
  Write(New(), "b.pas", "unit bb;");
  const ChangesBetweenReads reads([&](int read) {
    if (read == 0) std::filesystem::remove(New() + "/b.pas");
  });
  const std::vector<TItemStanding> found = Scan({Old(), {"a.pas", "b.pas"}, New(), {"a.pas", "b.pas"}});
  EXPECT_EQ(Marks(found, TListSide::lsOld, 2), "=+");
  EXPECT_EQ(Marks(found, TListSide::lsNew, 2), "=*") << "a file that is gone cannot be read";
}

// Takes what Scanner finds until its job is done.
std::vector<TItemStanding> TakeAll(TNamesakeScanner& scanner) {
  const Watchdog watchdog("waiting for the scan to end");
  std::vector<TItemStanding> all;
  for (;;) {
    TNamesakeScanner::TFound found = scanner.Take();
    all.insert(all.end(), found.Standings.begin(), found.Standings.end());
    if (found.Finished) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(scanner.Busy());
  return all;
}

TEST_F(NavigatorLogicTest, TheScannerDropsAStoppedJobAndWhatItFound) {
  WriteLarge("big.pas", uintmax_t{64} << 20, false);
  Write(Old(), "only.pas", "");
  const std::string other = folder_ / "other";
  std::filesystem::create_directory(other);
  Write(other, "big.pas", "unit b;");

  std::atomic<int> wakes = 0;
  TNamesakeScanner scanner([&] { ++wakes; });
  EXPECT_FALSE(scanner.Busy());
  HeldReads held;
  scanner.Start({Old(), {"big.pas", "only.pas"}, New(), {"big.pas"}});
  EXPECT_TRUE(scanner.Busy());
  const Watchdog watchdog("waiting for the scan to read");
  held.WaitUntilHeld();
  // The folders change while the big pair is read.
  scanner.Start({Old(), {"big.pas", "only.pas"}, other, {"big.pas"}});
  held.Release();
  const std::vector<TItemStanding> found = TakeAll(scanner);
  EXPECT_EQ(Marks(found, TListSide::lsOld, 2), "*+");
  EXPECT_EQ(Marks(found, TListSide::lsNew, 1), "*");
  EXPECT_EQ(held.Reads(), 2) << "the stopped job ends at its next block";
  EXPECT_GT(wakes, 0);

  scanner.Start({Old(), {"only.pas"}, New(), {}});
  EXPECT_EQ(TakeAll(scanner), (std::vector<TItemStanding>{{TListSide::lsOld, 0, nsNone}})) << "the thread goes on";
}

TEST_F(NavigatorLogicTest, AScannerStoppedInTheMiddleOfAReadEndsThere) {
  WriteLarge("big.pas", uintmax_t{64} << 20, false);
  const TNamesakeJob job{Old(), {"big.pas"}, New(), {"big.pas"}};
  std::atomic<int> wakes = 0;
  TNamesakeScanner scanner([&] { ++wakes; });
  HeldReads held;
  scanner.Start(job);
  const Watchdog watchdog("waiting for the scan to read");
  held.WaitUntilHeld();
  scanner.Stop();
  EXPECT_FALSE(scanner.Busy());
  held.Release();
  while (held.Reads() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Started again after the stopped job ended: one thread, one job at a time.
  scanner.Start({Old(), {}, New(), {}});
  EXPECT_TRUE(TakeAll(scanner).empty());
  EXPECT_EQ(held.Reads(), 2) << "the block under way is read, then no other";
  EXPECT_EQ(wakes, 1) << "the end of the second job only";
}

TEST_F(NavigatorLogicTest, AScannerDestroyedInTheMiddleOfAReadEndsThere) {
  WriteLarge("big.pas", uintmax_t{1} << 30, false);
  const Watchdog watchdog("destroying the scanner in the middle of a read");
  std::atomic<int> wakes = 0;
  HeldReads held;
  {
    std::jthread release;  // joined once the scanner is gone
    TNamesakeScanner scanner([&] { ++wakes; });
    scanner.Start({Old(), {"big.pas"}, New(), {"big.pas"}});
    held.WaitUntilHeld();
    // Most likely let go while the scanner waits for its thread.
    release = std::jthread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      held.Release();
    });
  }
  EXPECT_LT(held.Reads(), 8192) << "stopped before the end of the pair";
  EXPECT_EQ(wakes, 0);
}

TEST_F(NavigatorLogicTest, AScanStopsBetweenBlocks) {
  WriteLarge("big.pas", uintmax_t{64} << 20, false);
  std::stop_source stop;
  const ChangesBetweenReads reads([&](int read) {
    if (read == 10) stop.request_stop();
  });
  EXPECT_TRUE(Scan({Old(), {"big.pas"}, New(), {}}, stop.get_token()).empty());
  EXPECT_LE(reads.Reads(), 12);
  EXPECT_EQ(Standing(Old() + "/big.pas", New() + "/big.pas", stop.get_token()), std::nullopt);
}

TEST_F(NavigatorLogicTest, AClickSelectsTheNamesakeOrNothing) {
  Write(Old(), "a.pas", "");
  Write(Old(), "b.pas", "");
  Write(New(), "a.pas", "");
  EXPECT_EQ(NamesakeSelection(Old() + "/a.pas", Old(), New()), New() + "/a.pas");
  EXPECT_EQ(NamesakeSelection(Old() + "/b.pas", Old(), New() + "/"), "") << "no namesake: no selection";
  EXPECT_EQ(NamesakeSelection("", Old(), New()), "");
  EXPECT_EQ(NamesakeSelection(Old() + "/a.pas", Old(), Old()), std::nullopt) << "the same folder";
}

TEST_F(NavigatorLogicTest, FoldersDifferingInLetterCaseAreTwo) {
  const std::string upper = folder_ / "Src";
  const std::string lower = folder_ / "src";
  std::filesystem::create_directory(upper);
  std::filesystem::create_directory(lower);
  Write(upper, "a.pas", "unit a;");
  Write(lower, "a.pas", "unit b;");
  EXPECT_EQ(NamesakeSelection(upper + "/a.pas", upper, lower + "/"), lower + "/a.pas");
  EXPECT_EQ(NamesakeSelection(lower + "/a.pas", lower, upper), upper + "/a.pas");
  EXPECT_EQ(Marks(Scan({upper, {"a.pas"}, lower, {}}), TListSide::lsOld, 1), "*");
}

TEST_F(NavigatorLogicTest, FileNamesakesIgnoreLetterCase) {
  Write(Old(), "Unit1.pas", "unit Unit1;");
  Write(New(), "UNIT1.pas", "unit Unit1;");
  Write(New(), "unit1.PAS", "unit unit1;");  // of two, the first in byte order
  Write(Old(), "exact.pas", "one");
  Write(New(), "exact.pas", "one");
  Write(New(), "EXACT.pas", "two");  // an exact name goes first
  std::filesystem::create_directory(New() + "/Folder.pas");
  Write(Old(), "folder.pas", "");
  const struct {
    const char* name;
    std::string namesake;
  } cases[] = {
      {"Unit1.pas", New() + "/UNIT1.pas"}, {"unit1.pas", New() + "/UNIT1.pas"},
      {"exact.pas", New() + "/exact.pas"}, {"folder.pas", ""},  // a folder is no namesake
      {"none.pas", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesakePath(New(), c.name), c.namesake) << c.name;

  EXPECT_EQ(NamesakeSelection(Old() + "/Unit1.pas", Old(), New()), New() + "/UNIT1.pas");
  EXPECT_EQ(NamesakeSelection(New() + "/unit1.PAS", New(), Old()), Old() + "/Unit1.pas");
  const std::vector<TItemStanding> found =
      Scan({Old(), {"Unit1.pas", "exact.pas", "folder.pas"}, New(), {"EXACT.pas", "UNIT1.pas", "unit1.PAS"}});
  EXPECT_EQ(Marks(found, TListSide::lsOld, 3), "==+");
  EXPECT_EQ(Marks(found, TListSide::lsNew, 3), "*=*");
}

TEST_F(NavigatorLogicTest, ADoubleClickLoadsTheFilesThatExist) {
  Write(Old(), "a.pas", "");
  Write(New(), "a.pas", "");
  const std::string a = Old() + "/a.pas";
  const std::string b = New() + "/a.pas";
  EXPECT_EQ(SelectedPair(a, b), (TNavigatorPair{a, b}));
  EXPECT_TRUE(SelectedPair(a, b).Both());
  const TNavigatorPair left = SelectedPair(a, New() + "/gone.pas");
  EXPECT_EQ(left, (TNavigatorPair{a, ""}));
  EXPECT_TRUE(left.Any());
  EXPECT_FALSE(left.Both());
  EXPECT_FALSE(SelectedPair("", "").Any());
}

TEST(NavigatorLogic, LeftColumnsTakeHalfOfTheWidthLessBordersAndGap) {
  EXPECT_EQ(NavigatorColumnWidth(304), 146);
  EXPECT_EQ(NavigatorColumnWidth(278), 133);
  EXPECT_EQ(NavigatorColumnWidth(12), 0);
}

}  // namespace
