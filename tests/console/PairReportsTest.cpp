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

// The lines of a report's text.
TReportLines LinesOf(const TReportText& text) {
  TReportLines lines;
  for (const std::string& block : text.Blocks())
    for (size_t at = 0; at < block.size();) {
      const size_t end = block.find('\n', at);
      lines.push_back(block.substr(at, end - at));
      at = end + 1;
    }
  return lines;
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
    TPairReport report;
    if (index % 5 == 0) return report;
    report.Text.Add({"report ", pair.NewFile});
    report.Text.Add({"of ", pair.OldFile});
    return report;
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
          const TReportLines lines = LinesOf(reports.Take(i).Text);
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

// The pairs worked out at once hold at most the limit of bytes between them;
// a pair larger than that goes alone, and every pair is still worked out.
TEST(PairReports, BytesInFlightStayWithinTheLimit) {
  const TempFolder folder;
  const uint64_t limit = 10'000;
  const size_t sizes[] = {3000, 1000, 4000, 12'000, 2000, 2500, 500, 4500, 3000, 20'000, 100, 1500};
  std::vector<TFilePair> pairs;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    pairs.push_back({folder / ("n" + std::to_string(i)), folder / ("o" + std::to_string(i))});
    WriteFileText(pairs.back().NewFile, std::string(sizes[i] / 2, 'n'));
    WriteFileText(pairs.back().OldFile, std::string(sizes[i] - sizes[i] / 2, 'o'));
  }
  std::mutex mutex;
  uint64_t inFlight = 0;
  std::vector<std::string> overLimit;  // what was in flight beside a pair when it took the sum over the limit
  size_t reported = 0;
  const auto reporter = [&](const TFilePair& pair) {
    const uint64_t bytes = ReadFileText(pair.NewFile).size() + ReadFileText(pair.OldFile).size();
    {
      const std::lock_guard lock(mutex);
      if (inFlight > 0 && inFlight + bytes > limit) overLimit.push_back(pair.NewFile);
      inFlight += bytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets the others pile up
    const std::lock_guard lock(mutex);
    inFlight -= bytes;
    ++reported;
    return TPairReport{};
  };
  for (const unsigned workers : {2u, 8u}) {
    reported = 0;
    {
      TPairReports reports(pairs, workers, reporter, 4, limit);
      for (size_t i = 0; i < pairs.size(); ++i) reports.Take(i);
    }
    EXPECT_EQ(reported, pairs.size()) << workers << " workers";
    EXPECT_EQ(overLimit, std::vector<std::string>{}) << workers << " workers";
  }
}

// Waiting requests go in the order of their pairs, so the pair the printing
// waits for is never overtaken; stopping lets every waiter go.
TEST(BytesInFlight, WaitersGoInOrderAndStoppingFreesThem) {
  const Watchdog watchdog("waiting for bytes in flight");
  TBytesInFlight inFlight(100);
  ASSERT_TRUE(inFlight.Reserve(150, 0));  // larger than the limit, alone
  std::mutex mutex;
  std::vector<size_t> through;
  std::vector<std::thread> waiters;
  for (const size_t order : {7u, 3u, 5u}) {
    waiters.emplace_back([&, order] {
      if (!inFlight.Reserve(60, order)) return;
      const std::lock_guard lock(mutex);
      through.push_back(order);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  {
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(through.empty());
  }
  const auto passed = [&](size_t count) {
    for (int waited = 0; waited < 2000; ++waited) {
      {
        const std::lock_guard lock(mutex);
        if (through.size() >= count) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time for any other to pass wrongly
    const std::lock_guard lock(mutex);
    return through;
  };
  inFlight.Release(150);
  // 3 goes; 5 would take the sum over the limit, and 7 waits behind it.
  EXPECT_EQ(passed(1), std::vector<size_t>{3});
  inFlight.Release(60);
  EXPECT_EQ(passed(2), (std::vector<size_t>{3, 5}));
  // 7 would take the sum over the limit beside 5.
  inFlight.Stop();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(through, (std::vector<size_t>{3, 5}));
  EXPECT_FALSE(inFlight.Reserve(1, 0));
}

// A report's text keeps each line whole within a block of at most the block
// size, unless the line alone is longer.
TEST(ReportText, LinesStayWholeInBoundedBlocks) {
  TReportText text;
  std::string expected;
  const std::string longLine(TReportText::kBlockBytes + 10, 'x');
  for (size_t i = 0; i < 100'000; ++i) {
    const std::string number = std::to_string(i);
    if (i == 50'000) {
      text.Add({longLine});
      expected += longLine + "\n";
    }
    text.Add({"+ v", number, ": integer"});
    expected += "+ v" + number + ": integer\n";
  }
  std::string joined;
  for (const std::string& block : text.Blocks()) {
    EXPECT_TRUE(block.size() <= TReportText::kBlockBytes || block == longLine + "\n") << block.size();
    EXPECT_EQ(block.back(), '\n');
    joined += block;
  }
  EXPECT_GT(text.Blocks().size(), 2u);
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(text.Bytes(), expected.size());
}

// A unit whose initialization part is all that differs between versions.
std::string Unit(const std::string& init) {
  return "unit U;\ninterface\nimplementation\ninitialization\n  " + init + ";\nend.\n";
}

// What ReportPair gives: its report lines, or the message it raised.
std::string Outcome(const TFilePair& pair) {
  try {
    const TPairReport report = ReportPair(pair);
    std::string text;
    for (const std::string& block : report.Text.Blocks()) text += block;
    return text;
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
