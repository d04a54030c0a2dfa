// The reports of a list of file pairs, worked out by a bounded pool of
// worker threads and handed to the printing thread in list order, so that a
// folder comparison keeps every core busy and still prints exactly what one
// thread prints, stopping at the same pair when a file cannot be opened.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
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

// What one pair gives: its report, and with a report the notes on the
// parses of its files that met syntax errors (the new file's first), which
// say where the report may lack declarations.
struct TPairReport {
  TReportLines Lines;
  TReportLines Notes;
};

// The report of one pair: empty when either file is missing, or the two are
// equivalent. Raises the reading's error (platform/FileReading.h) for the
// first file (new, then old) that cannot be read.
TPairReport ReportPair(const TFilePair& pair);

// The number of cores this process may run on (its affinity mask, so that
// taskset limits it); at least 1.
unsigned UsableCores();

// Workers claim the pairs in list order, within a window ahead of the one
// the printing thread waits for. Only large pairs are claimed out of order,
// the largest first, as soon as they are known: one of them can take as
// long as hundreds of small ones, and started late it would keep the
// printing thread, and with it every other worker, waiting. As many of them
// as the window holds are taken out of order, so that what waits for the
// printing stays bounded however long the list is.
class TPairReports {
 public:
  using TReporter = std::function<TPairReport(const TFilePair&)>;

  // Starts Workers threads over Pairs, which must outlive this object, each
  // report made by Reporter. With no thread at all (none asked for, or none
  // could start) Take works the pairs out itself.
  TPairReports(const std::vector<TFilePair>& pairs, unsigned workers, TReporter reporter = ReportPair,
               size_t aheadPerWorker = kAheadPerWorker);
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
  static constexpr size_t kAheadPerWorker = 32;
  // No pair is claimed while the reports waiting to be printed hold more
  // text than this.
  static constexpr size_t kHeldReportBytes = 16 * 1024 * 1024;
  static constexpr int64_t kLargePair = 256 * 1024;

 private:
  struct TResult {
    TPairReport Report;
    std::exception_ptr Error;
    size_t Bytes = 0;
  };

  void Work();
  // Chooses the next pair to work out, or none (the pair count).
  size_t Claim();
  // Works out pair Index and stores its result; called without the lock.
  void Run(size_t index);
  // Finds the Count largest of the large pairs; called by the constructor
  // while the workers already work on the first pairs.
  void FindLargePairs(size_t count);

  const std::vector<TFilePair>& pairs_;
  const TReporter reporter_;
  const size_t ahead_;
  std::mutex mutex_;
  std::condition_variable claimable_;  // workers wait for a pair to claim
  std::condition_variable ready_;      // Take waits for its pair
  std::vector<bool> claimed_;
  std::map<size_t, TResult> results_;  // worked out and not yet taken
  size_t heldBytes_ = 0;               // the text of their reports
  std::vector<size_t> large_;          // large pairs, the largest first
  size_t nextLarge_ = 0;               // the next of them to claim
  size_t next_ = 0;                    // no pair before it is unclaimed
  size_t taken_ = 0;                   // pairs handed out by Take
  size_t awaited_;                     // the pair Take waits for, or none
  size_t end_;                         // no pair from here on is claimed
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
