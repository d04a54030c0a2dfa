// The worker pool behind the folder modes, over a reporter that stands in
// for reading and parsing: reports in list order, a bounded window of pairs
// worked out ahead, and a failed pair that ends the run with no worker left
// running.
#include "console/PairReports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "tests/ReadingSeams.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"
#include "tests/Watchdog.h"

namespace {

std::vector<TFilePair> Pairs(size_t count) {
  std::vector<TFilePair> pairs;
  for (size_t i = 0; i < count; ++i) pairs.push_back({std::to_string(i), "old" + std::to_string(i)});
  return pairs;
}

void RaiseTo(std::atomic<size_t>& value, size_t candidate) {
  for (size_t seen = value.load(); candidate > seen && !value.compare_exchange_weak(seen, candidate);) {}
}

// Reports pair i as one line "report i" (none for every fifth pair) and
// fails at pair FailAt; keeps count of the pairs being worked out and of
// how far ahead of the printing any of them was started.
class TFakeReporter {
 public:
  explicit TFakeReporter(size_t failAt = SIZE_MAX) : failAt_(failAt) {}

  TPairReport operator()(const TFilePair& pair) {
    const size_t index = std::stoul(pair.NewFile);
    ++active_;
    ++started_;
    RaiseTo(maxAhead_, index - std::min(index, taken_.load()));
    RaiseTo(maxStarted_, index);
    std::this_thread::yield();  // lets the others interleave
    --active_;
    if (index == failAt_) throw EFOpenError("Cannot open file " + pair.NewFile);
    if (index % 5 == 0) return {};
    return {{"report " + pair.NewFile, "of " + pair.OldFile}, {}};
  }

  std::atomic<size_t> taken_{0};  // advanced by the test as it takes
  std::atomic<int> active_{0};
  std::atomic<size_t> started_{0};
  std::atomic<size_t> maxAhead_{0};
  std::atomic<size_t> maxStarted_{0};

 private:
  const size_t failAt_;
};

TEST(PairReports, HandsOutEveryReportInListOrderWithinItsWindow) {
  const std::vector<TFilePair> pairs = Pairs(300);
  for (const unsigned workers : {0u, 1u, 3u, 8u}) {
    for (const size_t ahead : {1u, 4u}) {
      TFakeReporter fake;
      TReportLines all;
      {
        TPairReports reports(pairs, workers, [&fake](const TFilePair& p) { return fake(p); }, ahead);
        for (size_t i = 0; i < pairs.size(); ++i) {
          const TReportLines lines = reports.Take(i).Lines;
          fake.taken_ = i + 1;
          all.insert(all.end(), lines.begin(), lines.end());
        }
      }
      TReportLines expected;
      for (size_t i = 0; i < pairs.size(); ++i)
        if (i % 5 != 0) expected.insert(expected.end(), {"report " + std::to_string(i), "of old" + std::to_string(i)});
      EXPECT_EQ(all, expected) << workers << " workers";
      EXPECT_EQ(fake.started_, pairs.size()) << workers << " workers";
      EXPECT_LE(fake.maxAhead_, std::max(1u, workers) * ahead) << workers << " workers, " << ahead << " ahead";
    }
  }
}

TEST(PairReports, AFailedPairEndsTheRunThereWithNoWorkerLeft) {
  const std::vector<TFilePair> pairs = Pairs(200);
  const size_t failAt = 57;
  for (const unsigned workers : {0u, 2u, 8u}) {
    TFakeReporter fake(failAt);
    size_t handedOut = 0;
    std::string error;
    {
      TPairReports reports(pairs, workers, [&fake](const TFilePair& p) { return fake(p); }, 2);
      try {
        for (size_t i = 0; i < pairs.size(); ++i) {
          reports.Take(i);
          fake.taken_ = ++handedOut;
        }
      } catch (const EFOpenError& e) {
        error = e.what();
      }
    }
    EXPECT_EQ(handedOut, failAt) << workers << " workers";
    EXPECT_EQ(error, "Cannot open file 57") << workers << " workers";
    EXPECT_EQ(fake.active_, 0) << workers << " workers";
    // Nothing beyond the window of the failed pair was ever started.
    EXPECT_LT(fake.maxStarted_, failAt + std::max(1u, workers) * 2) << workers << " workers";
  }
}

TEST(PairReports, LargePairsAreWorkedOutFirstTheLargestFirst) {
  // A large pair started late keeps the printing, and so every worker that
  // has filled its window, waiting; all of them go first, however many.
  const TempFolder folder;
  std::vector<TFilePair> pairs;
  for (size_t i = 0; i < 40; ++i) {
    pairs.push_back({folder / std::to_string(i), "old"});
    WriteFileText(pairs.back().NewFile, "x");
  }
  const std::vector<std::pair<size_t, off_t>> large = {
      {30, TPairReports::kLargePair + 10}, {12, 3 * TPairReports::kLargePair}, {25, TPairReports::kLargePair},
      {38, 2 * TPairReports::kLargePair}};
  for (const auto& [index, size] : large) ASSERT_EQ(::truncate(pairs[index].NewFile.c_str(), size), 0);
  std::mutex mutex;
  std::vector<size_t> byWorker;  // the pairs the worker started, in order
  const std::thread::id printing = std::this_thread::get_id();
  const auto reporter = [&](const TFilePair& pair) {
    const std::lock_guard lock(mutex);
    if (std::this_thread::get_id() != printing) byWorker.push_back(std::stoul(pair.NewFile.substr(folder.Path().size() + 1)));
    return TPairReport{};
  };
  const auto startedByWorker = [&] {
    const std::lock_guard lock(mutex);
    return byWorker.size();
  };
  {
    TPairReports reports(pairs, 1, reporter, 4);
    // The worker alone may start the window's four pairs and every large
    // one; the printing waits for that, or it would work the pairs out
    // itself.
    for (int waited = 0; startedByWorker() < 8 && waited < 10'000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (size_t i = 0; i < pairs.size(); ++i) reports.Take(i);
  }
  // Before the sizes are known the worker may have started the first pairs
  // of its window; from then on the large ones come first.
  std::erase_if(byWorker, [](size_t index) { return index < 4; });
  ASSERT_GE(byWorker.size(), large.size());
  EXPECT_EQ(std::vector<size_t>(byWorker.begin(), byWorker.begin() + 4), (std::vector<size_t>{12, 38, 30, 25}));
}

// A unit whose initialization part is all that differs between versions.
std::string Unit(const std::string& init) {
  return "unit U;\ninterface\nimplementation\ninitialization\n  " + init + ";\nend.\n";
}

// What ReportPair gives: its report lines, or the message it raised.
std::string Outcome(const TFilePair& pair) {
  try {
    std::string lines;
    for (const std::string& line : ReportPair(pair).Lines) lines += line + "\n";
    return lines;
  } catch (const EStreamError& e) {
    return std::string("raised: ") + e.what();
  }
}

// Files of every kind beside each other: units, a folder, a named pipe, a
// dangling link, and a unit the test may lock.
class ReportPair : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileText(Path("a.pas"), Unit("X := 1"));
    WriteFileText(Path("b.pas"), Unit("X := 2"));
    WriteFileText(Path("same.pas"), Unit("X := 1"));
    WriteFileText(Path("locked.pas"), Unit("X := 3"));
    ASSERT_EQ(::mkdir(Path("folder.pas").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("fifo.pas").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("missing.pas", Path("dangling.pas").c_str()), 0);
  }
  std::string Path(const std::string& name) const { return name.starts_with("/") ? name : folder_ / name; }
  std::string CannotOpen(const std::string& name, int error) const {
    return "raised: Cannot open file " + Path(name) + ": " + std::strerror(error);
  }
  // Runs Body as a user who may not read locked.pas.
  void WithLockedFile(const std::function<void()>& body) {
    RunUnprivileged(folder_.Path(), [&] {
      ASSERT_EQ(::chmod(Path("locked.pas").c_str(), 0), 0);
      body();
    });
  }

  const std::string changed_ = ">>> Other\n* initialization change\n";
  TempFolder folder_;
};

TEST_F(ReportPair, FilesMissingOfOtherKindsOrUnreadableWhetherListedOrNot) {
  // A file the listing found is opened without a look first; the outcome
  // is the one of a file looked at before it is opened, in every case.
  struct Case { std::string newFile, oldFile, outcome; } cases[] = {
      {"a.pas", "b.pas", changed_},
      {"a.pas", "same.pas", ""},
      {"missing.pas", "b.pas", ""},
      {"a.pas", "missing.pas", ""},
      {"dangling.pas", "b.pas", ""},
      {"folder.pas", "b.pas", ""},
      {"a.pas", "folder.pas", ""},
      {"fifo.pas", "b.pas", ""},
      {"a.pas", "fifo.pas", ""},
      {"/dev/null", "b.pas", ""},
      {"locked.pas", "b.pas", CannotOpen("locked.pas", EACCES)},
      {"a.pas", "locked.pas", CannotOpen("locked.pas", EACCES)},
      {"locked.pas", "missing.pas", ""},
      {"locked.pas", "fifo.pas", ""},
      {"missing.pas", "locked.pas", ""},
  };
  WithLockedFile([&] {
    for (const Case& c : cases)
      for (const TPairFile kind : {TPairFile::pfLookedAt, TPairFile::pfListed})
        EXPECT_EQ(Outcome({Path(c.newFile), Path(c.oldFile), kind, kind}), c.outcome)
            << c.newFile << " " << c.oldFile << (kind == TPairFile::pfListed ? " listed" : "");
  });
}

TEST_F(ReportPair, FilesNamedOnTheCommandLineAreAnythingButAFolder) {
  // Pipes, devices and /dev/null are read to their end; only a name that
  // does not exist is missing, and anything else says why it cannot be
  // read.
  struct Case { std::string newFile, oldFile, outcome; } cases[] = {
      {"a.pas", "b.pas", changed_},
      {"fifo.pas", "b.pas", changed_},  // its writer writes Unit("X := 1")
      {"/dev/null", "/dev/null", ""},
      {"/dev/null", "b.pas", changed_},  // an empty file against a unit
      {"missing.pas", "b.pas", ""},
      {"a.pas", "dangling.pas", ""},
      {"missing.pas", "folder.pas", ""},
      {"folder.pas", "b.pas", CannotOpen("folder.pas", EISDIR)},
      {"a.pas", "folder.pas", CannotOpen("folder.pas", EISDIR)},
      {"locked.pas", "b.pas", CannotOpen("locked.pas", EACCES)},
      {"/dev/zero", "b.pas", "raised: Cannot open file /dev/zero: File too large (the limit is 4096 bytes)"},
  };
  const FileSizeLimit limit(4096);
  WithLockedFile([&] {
    // In the child: a process forked while a watchdog's thread runs may
    // find the allocator's locks held in the child's first thread start.
    const Watchdog watchdog("reading a named pipe");
    for (const Case& c : cases) {
      std::thread writer;
      if (c.newFile == "fifo.pas") writer = std::thread([&] { WriteFileText(Path("fifo.pas"), Unit("X := 1")); });
      EXPECT_EQ(Outcome({Path(c.newFile), Path(c.oldFile), TPairFile::pfNamed, TPairFile::pfNamed}), c.outcome)
          << c.newFile << " " << c.oldFile;
      if (writer.joinable()) writer.join();
    }
  });
}

}  // namespace
