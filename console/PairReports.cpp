// The report of a file pair and the worker pool that works out many of them.
#include "console/PairReports.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "console/FileMapping.h"
#include "platform/FileReading.h"
#include "support/ExTools.h"

namespace {

void Parse(const TFileMapping& mapping, TPasSrc& model) {
  model.Parse(mapping.View(), mapping.View() ? mapping.Size : 0, nullptr);
}

TReadable ReadableOf(TPairFile kind) {
  return kind == TPairFile::pfNamed ? TReadable::rdAnyFile : TReadable::rdRegularFile;
}

// Whether File, looked at, counts as missing.
bool LooksMissing(const std::string& file, TPairFile kind) {
  return kind == TPairFile::pfNamed ? !NameExists(file) : !FileExists(file);
}

// Whether a read that failed with Failure leaves the file missing: it is
// gone, or it is no regular file (any more) where only those count.
bool ReadMissing(const TReadOutcome& failure, TPairFile kind) {
  if (failure.Status == TReadStatus::rsNotFound) return true;
  return kind != TPairFile::pfNamed &&
         (failure.Status == TReadStatus::rsFolder || failure.Status == TReadStatus::rsNotRegular);
}

// Two files with the same bytes are equivalent without parsing them.
bool SameBytes(const TFileMapping& a, const TFileMapping& b) {
  if (a.Size != b.Size) return false;
  if (a.Size == 0) return true;
  return a.View() && b.View() && std::memcmp(a.View(), b.View(), static_cast<size_t>(a.Size)) == 0;
}

}  // namespace

TPairReport ReportPair(const TFilePair& pair) {
  TPairReport report;
  const auto listedOrThere = [](const std::string& file, TPairFile kind) {
    return kind == TPairFile::pfListed || !LooksMissing(file, kind);
  };
  if (!listedOrThere(pair.NewFile, pair.NewKind) || !listedOrThere(pair.OldFile, pair.OldKind)) return report;
  // Each file is read once, the new one first. A listed file that does not
  // read is looked at only then: one that is gone or no regular file (any
  // more), or whose partner is, gives no report, as it would have had it
  // been looked at first.
  TReadOutcome failure;
  const std::unique_ptr<TFileMapping> newMap = TFileMapping::Read(pair.NewFile, ReadableOf(pair.NewKind), failure);
  if (!newMap) {
    if (ReadMissing(failure, pair.NewKind) || LooksMissing(pair.OldFile, pair.OldKind)) return report;
    RaiseReadFailure(pair.NewFile, failure);
  }
  const std::unique_ptr<TFileMapping> oldMap = TFileMapping::Read(pair.OldFile, ReadableOf(pair.OldKind), failure);
  if (!oldMap) {
    if (ReadMissing(failure, pair.OldKind)) return report;
    RaiseReadFailure(pair.OldFile, failure);
  }
  if (SameBytes(*newMap, *oldMap)) return report;
  TPasSrc newSrc, oldSrc;
  Parse(*newMap, newSrc);
  Parse(*oldMap, oldSrc);
  CompareSources(oldSrc, newSrc, report.Lines);
  // The notes qualify a report; equivalent texts give none to qualify.
  if (report.Lines.empty()) return report;
  const auto addNotes = [&report](const std::string& file, const TPasSrc& src) {
    for (std::string& note : ParseNoteLines(file, src.Outcome)) report.Notes.push_back(std::move(note));
  };
  addNotes(pair.NewFile, newSrc);
  addNotes(pair.OldFile, oldSrc);
  return report;
}

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

TPairReports::TPairReports(const std::vector<TFilePair>& pairs, unsigned workers, TReporter reporter,
                           size_t aheadPerWorker)
    : pairs_(pairs),
      reporter_(std::move(reporter)),
      ahead_(std::max(1u, workers) * std::max<size_t>(1, aheadPerWorker)),
      claimed_(pairs.size(), false),
      awaited_(pairs.size()),
      end_(pairs.size()) {
  workers_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones that started do the work, and
    // Take does it when none did.
  }
  try {
    FindLargePairs(workers_.empty() ? 0 : ahead_);
  } catch (const std::bad_alloc&) {
    // Only an order of work is lost; every pair is still worked out.
  }
}

TPairReports::~TPairReports() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  claimable_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TPairReports::FindLargePairs(size_t count) {
  std::vector<std::pair<int64_t, size_t>> large;  // size and index
  for (size_t i = 0; i < pairs_.size() && count > 0; ++i) {
    struct stat st {};
    if (::stat(pairs_[i].NewFile.c_str(), &st) == 0 && st.st_size >= kLargePair) large.emplace_back(st.st_size, i);
  }
  count = std::min(count, large.size());
  std::partial_sort(large.begin(), large.begin() + static_cast<ptrdiff_t>(count), large.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  {
    const std::lock_guard lock(mutex_);
    for (size_t i = 0; i < count; ++i) large_.push_back(large[i].second);
  }
  claimable_.notify_all();
}

size_t TPairReports::Claim() {
  while (nextLarge_ < large_.size() && (claimed_[large_[nextLarge_]] || large_[nextLarge_] >= end_)) ++nextLarge_;
  if (heldBytes_ >= kHeldReportBytes) return pairs_.size();  // only the printing can make room
  size_t index = pairs_.size();
  if (nextLarge_ < large_.size()) {
    index = large_[nextLarge_++];
  } else {
    while (next_ < end_ && claimed_[next_]) ++next_;
    if (next_ < end_ && next_ < taken_ + ahead_) index = next_++;
  }
  if (index < pairs_.size()) claimed_[index] = true;
  return index;
}

void TPairReports::Work() {
  const size_t none = pairs_.size();
  std::unique_lock lock(mutex_);
  for (;;) {
    size_t index = none;
    claimable_.wait(lock, [&] {
      if (stopping_) return true;
      index = Claim();
      return index != none || next_ >= end_;
    });
    if (index == none) return;
    lock.unlock();
    Run(index);
    lock.lock();
  }
}

void TPairReports::Run(size_t index) {
  TResult result;
  try {
    result.Report = reporter_(pairs_[index]);
  } catch (...) {
    result.Error = std::current_exception();
  }
  for (const TReportLines* lines : {&result.Report.Lines, &result.Report.Notes})
    for (const std::string& line : *lines) result.Bytes += line.size();
  const bool failed = static_cast<bool>(result.Error);
  bool awaited = false;
  {
    const std::lock_guard lock(mutex_);
    // The run ends at a failed pair, so nothing after it is started.
    if (failed) end_ = std::min(end_, index + 1);
    heldBytes_ += result.Bytes;
    results_.emplace(index, std::move(result));
    awaited = index == awaited_;
  }
  if (awaited) ready_.notify_one();
  if (failed) claimable_.notify_all();  // idle workers may now leave
}

TPairReport TPairReports::Take(size_t index) {
  std::unique_lock lock(mutex_);
  if (!claimed_[index]) {
    // No worker has claimed it (none are running, or all are slow to start).
    claimed_[index] = true;
    lock.unlock();
    Run(index);
    lock.lock();
  }
  awaited_ = index;
  ready_.wait(lock, [&] { return results_.count(index) > 0; });
  awaited_ = pairs_.size();
  TResult result = std::move(results_.extract(index).mapped());
  heldBytes_ -= result.Bytes;
  taken_ = index + 1;
  lock.unlock();
  claimable_.notify_one();  // one more pair may be claimed in order
  if (result.Error) std::rethrow_exception(result.Error);
  return std::move(result.Report);
}
