// The reports of a list of file pairs, worked out by a bounded pool of
// worker threads and handed to the printing thread in list order, so that a
// folder comparison keeps every core busy and still prints exactly what one
// thread prints, stopping at the same pair when a file cannot be opened.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/DiffReport.h"

// How a file of a pair came to be named, which decides what is read and
// what counts as missing.
enum class TPairFile : uint8_t {
  // Looked at before anything is opened: only a regular file counts, so
  // that no named pipe or device is ever opened; anything else is missing.
  pfLookedAt,
  // A regular file a folder listing found: opened without being looked at
  // first, with the outcome of a file that was.
  pfListed,
  // Named on the command line: anything but a folder is read to its end
  // (pipes, devices, /proc files). Only a name that does not exist is
  // missing; a folder is an error.
  pfNamed,
};

struct TFilePair {
  std::string NewFile;
  std::string OldFile;
  TPairFile NewKind = TPairFile::pfLookedAt;
  TPairFile OldKind = TPairFile::pfLookedAt;
};

// A report as text, each line ended by a line feed, in blocks of about a
// megabyte: a report of millions of lines costs about its own bytes, and
// growing it never copies more than a block.
class TReportText final : public TReportSink {
 public:
  void Add(std::initializer_list<std::string_view> pieces) override;
  bool Empty() const { return blocks_.empty(); }
  size_t Bytes() const;
  const std::vector<std::string>& Blocks() const { return blocks_; }

  static constexpr size_t kBlockBytes = 1024 * 1024;

 private:
  std::vector<std::string> blocks_;
};

// What one pair gives: its report, and with a report the notes on the
// parses of its files that met syntax errors (the new file's first), which
// say where the report may lack declarations.
struct TPairReport {
  TReportText Text;
  TReportLines Notes;
};

// The report of one pair: empty when either file is missing, or the two are
// equivalent. Raises the reading's error (platform/FileReading.h) for the
// first file (new, then old) that cannot be read.
TPairReport ReportPair(const TFilePair& pair);

// The number of cores this process may run on (its affinity mask, so that
// taskset limits it); at least 1.
unsigned UsableCores();

// The input bytes that may be read and parsed at once. Each pair in flight
// holds its files, its models and their records, a multiple of its bytes;
// bounding the bytes rather than the pairs keeps a folder of large units
// from costing that much on every core at once. A pair larger than the
// limit still goes, alone.
class TBytesInFlight {
 public:
  explicit TBytesInFlight(uint64_t limit) : limit_(limit) {}

  // Waits until Bytes more fit under the limit, or nothing is in flight;
  // waiting requests go in the order of Order (a pair's index), so that the
  // pair the printing waits for is never overtaken. False once stopped.
  bool Reserve(uint64_t bytes, size_t order);
  void Release(uint64_t bytes);
  // Lets every waiter go with nothing reserved, now and from now on.
  void Stop();

 private:
  struct TWaiter {
    uint64_t Bytes;
    std::condition_variable Turn;
  };
  bool Fits(uint64_t bytes) const { return inFlight_ == 0 || inFlight_ + bytes <= limit_; }
  // Wakes the first waiter when it fits: only it may go, so waking the
  // others would only cost their waking.
  void WakeFirst();

  const uint64_t limit_;
  std::mutex mutex_;
  uint64_t inFlight_ = 0;
  std::multimap<size_t, TWaiter*> waiting_;  // by order
  bool stopped_ = false;
};

// Workers claim the pairs in list order, within a window ahead of the one
// the printing thread waits for. Only large pairs are claimed out of order,
// the largest first, as soon as they are known: one of them can take as
// long as hundreds of small ones, and started late it would keep the
// printing thread, and with it every other worker, waiting. As many of them
// as the window holds are taken out of order, so that what waits for the
// printing stays bounded however long the list is.
//
// A pair takes a few dozen microseconds, so handing pairs and reports over
// costs no system call while no one waits: claims, results and the
// printing's progress are atomics, and a worker that finds nothing to claim
// sleeps until the printing has made room for a batch of pairs.
class TPairReports {
 public:
  using TReporter = std::function<TPairReport(const TFilePair&)>;

  // Starts Workers threads over Pairs, which must outlive this object, each
  // report made by Reporter. With no thread at all (none asked for, or none
  // could start) Take works the pairs out itself.
  TPairReports(const std::vector<TFilePair>& pairs, unsigned workers, TReporter reporter = ReportPair,
               size_t aheadPerWorker = kAheadPerWorker, uint64_t bytesInFlight = kBytesInFlight);
  // Stops the workers and waits for them: no file is touched afterwards.
  ~TPairReports();
  TPairReports(const TPairReports&) = delete;
  TPairReports& operator=(const TPairReports&) = delete;

  // The report of pair Index, waiting for it when needed; indices are taken
  // in order from 0. Raises the error that pair's comparison raised.
  TPairReport Take(size_t index);

  // Pairs that may be claimed in order beyond the next one to take, per
  // worker. A worker holds the files and models of one pair at a time;
  // what waits for the printing thread is report text only, so the window
  // can be wide enough for the others to go on while one works out a slow
  // pair, and is still bounded however long the list is.
  static constexpr size_t kAheadPerWorker = 512;
  // No pair is claimed while the reports waiting to be printed hold more
  // text than this.
  static constexpr size_t kHeldReportBytes = 16 * 1024 * 1024;
  static constexpr int64_t kLargePair = 256 * 1024;
  // The bytes of the pairs being worked out at once: the largest units of
  // real source trees (a few MB) still go side by side.
  static constexpr uint64_t kBytesInFlight = 64 * 1024 * 1024;

 private:
  struct TResult {
    TPairReport Report;
    std::exception_ptr Error;
    size_t Bytes = 0;
  };
  struct TSlot {
    std::atomic<bool> Claimed{false};
    std::atomic<uint32_t> Done{0};  // Result is set and may be taken
    TResult Result;
  };

  void Work();
  // Chooses the next pair to work out, or none (the pair count).
  size_t Claim();
  // Claims pair Index unless another did first.
  bool ClaimPair(size_t index) { return !slots_[index].Claimed.exchange(true, std::memory_order_acq_rel); }
  // Works out pair Index and stores its result.
  void Run(size_t index);
  // Finds the Count largest of the large pairs; called by the constructor
  // while the workers already work on the first pairs.
  void FindLargePairs(size_t count);
  // Wakes the workers that wait for something to claim.
  void WakeWorkers();

  const std::vector<TFilePair>& pairs_;
  const TReporter reporter_;
  const size_t ahead_;
  const size_t wakeBatch_;  // pairs taken before sleeping workers are woken
  std::unique_ptr<TSlot[]> slots_;
  TBytesInFlight inFlight_;
  std::vector<size_t> large_;           // large pairs, the largest first
  std::atomic<size_t> largeKnown_{0};   // how many of them are found
  std::atomic<size_t> nextLarge_{0};    // the next of them to claim
  std::atomic<size_t> next_{0};         // no pair before it is unclaimed
  std::atomic<size_t> taken_{0};        // pairs handed out by Take
  std::atomic<size_t> end_;             // no pair from here on is claimed
  std::atomic<size_t> heldBytes_{0};    // the text of the reports not yet taken
  std::atomic<uint32_t> progress_{0};   // changed whenever a worker may find work
  std::atomic<unsigned> sleeping_{0};   // workers waiting on progress_
  size_t wokenAt_ = 0;                  // taken_ at the last wake; the printing's own
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
};
