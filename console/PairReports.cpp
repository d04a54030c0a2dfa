// The report of a file pair and the worker pool that works out many of them.
#include "console/PairReports.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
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

void TReportText::Add(std::initializer_list<std::string_view> pieces) {
  size_t size = 1;  // the line feed
  for (const std::string_view piece : pieces) size += piece.size();
  if (blocks_.empty() || (!blocks_.back().empty() && blocks_.back().size() + size > kBlockBytes))
    blocks_.emplace_back();
  std::string& block = blocks_.back();
  for (const std::string_view piece : pieces) block += piece;
  block += '\n';
}

size_t TReportText::Bytes() const {
  size_t bytes = 0;
  for (const std::string& block : blocks_) bytes += block.size();
  return bytes;
}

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
  std::unique_ptr<TFileMapping> newMap = TFileMapping::Read(pair.NewFile, ReadableOf(pair.NewKind), failure);
  if (!newMap) {
    if (ReadMissing(failure, pair.NewKind) || LooksMissing(pair.OldFile, pair.OldKind)) return report;
    RaiseReadFailure(pair.NewFile, failure);
  }
  std::unique_ptr<TFileMapping> oldMap = TFileMapping::Read(pair.OldFile, ReadableOf(pair.OldKind), failure);
  if (!oldMap) {
    if (ReadMissing(failure, pair.OldKind)) return report;
    RaiseReadFailure(pair.OldFile, failure);
  }
  if (SameBytes(*newMap, *oldMap)) return report;
  // A model keeps nothing of its text: each file's bytes go as soon as it
  // is parsed, so that a large unit is not held twice over.
  TPasSrc newSrc, oldSrc;
  Parse(*newMap, newSrc);
  newMap.reset();
  Parse(*oldMap, oldSrc);
  oldMap.reset();
  CompareSources(oldSrc, newSrc, report.Text);
  // The notes qualify a report; equivalent texts give none to qualify.
  if (report.Text.Empty()) return report;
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

bool TBytesInFlight::Reserve(uint64_t bytes, size_t order) {
  std::unique_lock lock(mutex_);
  if (!stopped_ && waiting_.empty() && Fits(bytes)) {
    inFlight_ += bytes;
    return true;
  }
  TWaiter me{bytes, {}};
  const auto place = waiting_.emplace(order, &me);
  me.Turn.wait(lock, [&] { return stopped_ || (waiting_.begin() == place && Fits(bytes)); });
  waiting_.erase(place);
  if (stopped_) return false;
  inFlight_ += bytes;
  WakeFirst();  // the next may fit beside it
  return true;
}

void TBytesInFlight::Release(uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  inFlight_ -= bytes;
  WakeFirst();
}

void TBytesInFlight::WakeFirst() {
  if (!waiting_.empty() && Fits(waiting_.begin()->second->Bytes)) waiting_.begin()->second->Turn.notify_one();
}

void TBytesInFlight::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (const auto& [order, waiter] : waiting_) waiter->Turn.notify_one();
}

namespace {

// The bytes a file will be read as, as far as its status tells: those of a
// regular file, none of anything else (which the folder modes never read).
uint64_t FileBytes(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

// Lowers Value to Candidate when that is lower.
void LowerTo(std::atomic<size_t>& value, size_t candidate) {
  for (size_t seen = value.load(); candidate < seen && !value.compare_exchange_weak(seen, candidate);) {}
}

}  // namespace

TPairReports::TPairReports(const std::vector<TFilePair>& pairs, unsigned workers, TReporter reporter,
                           size_t aheadPerWorker, uint64_t bytesInFlight)
    : pairs_(pairs),
      reporter_(std::move(reporter)),
      ahead_(std::max(1u, workers) * std::max<size_t>(1, aheadPerWorker)),
      wakeBatch_(std::max<size_t>(1, ahead_ / 4)),
      slots_(new TSlot[pairs.size()]),
      inFlight_(bytesInFlight),
      end_(pairs.size()) {
  // Filled while the workers read it, so it never moves.
  large_.reserve(workers == 0 ? 0 : ahead_);
  workers_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones that started do the work, and
    // Take does it when none did.
  }
  if (!workers_.empty()) FindLargePairs(ahead_);
}

TPairReports::~TPairReports() {
  stopping_ = true;
  inFlight_.Stop();
  WakeWorkers();
  for (std::thread& worker : workers_) worker.join();
}

void TPairReports::FindLargePairs(size_t count) {
  std::vector<std::pair<int64_t, size_t>> large;  // size and index
  try {
    for (size_t i = 0; i < pairs_.size(); ++i) {
      struct stat st {};
      if (::stat(pairs_[i].NewFile.c_str(), &st) == 0 && st.st_size >= kLargePair) large.emplace_back(st.st_size, i);
    }
  } catch (const std::bad_alloc&) {
    // Only an order of work is lost; every pair is still worked out.
    return;
  }
  count = std::min(count, large.size());
  std::partial_sort(large.begin(), large.begin() + static_cast<ptrdiff_t>(count), large.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < count; ++i) large_.push_back(large[i].second);
  largeKnown_.store(count, std::memory_order_release);
  WakeWorkers();
}

void TPairReports::WakeWorkers() {
  progress_.fetch_add(1, std::memory_order_release);
  progress_.notify_all();
}

size_t TPairReports::Claim() {
  const size_t none = pairs_.size();
  if (heldBytes_.load(std::memory_order_acquire) >= kHeldReportBytes) return none;  // only the printing can make room
  const size_t known = largeKnown_.load(std::memory_order_acquire);
  for (size_t k = nextLarge_.load(); k < known;) {
    if (!nextLarge_.compare_exchange_weak(k, k + 1)) continue;
    const size_t index = large_[k];
    if (index < end_.load() && ClaimPair(index)) return index;
    k = nextLarge_.load();
  }
  for (size_t index = next_.load(); index < end_.load() && index < taken_.load(std::memory_order_acquire) + ahead_;) {
    if (!next_.compare_exchange_weak(index, index + 1)) continue;
    if (ClaimPair(index)) return index;
    index = next_.load();
  }
  return none;
}

void TPairReports::Work() {
  const size_t none = pairs_.size();
  while (!stopping_) {
    // Read before looking for work, so that progress made meanwhile does
    // not go unnoticed.
    const uint32_t seen = progress_.load(std::memory_order_acquire);
    const size_t index = Claim();
    if (index != none) {
      Run(index);
      continue;
    }
    if (next_.load() >= end_.load()) return;  // every pair is claimed or none is left to run
    ++sleeping_;
    progress_.wait(seen, std::memory_order_acquire);
    --sleeping_;
  }
}

void TPairReports::Run(size_t index) {
  const TFilePair& pair = pairs_[index];
  const uint64_t bytes = FileBytes(pair.NewFile) + FileBytes(pair.OldFile);
  TResult result;
  if (inFlight_.Reserve(bytes, index)) {
    try {
      result.Report = reporter_(pair);
    } catch (...) {
      result.Error = std::current_exception();
    }
    inFlight_.Release(bytes);
  } else {
    result.Error = std::make_exception_ptr(std::logic_error("stopped"));  // never taken: the run is over
  }
  result.Bytes = result.Report.Text.Bytes();
  for (const std::string& note : result.Report.Notes) result.Bytes += note.size();
  const bool failed = static_cast<bool>(result.Error);
  // The run ends at a failed pair, so nothing after it is started.
  if (failed) LowerTo(end_, index + 1);
  heldBytes_ += result.Bytes;
  TSlot& slot = slots_[index];
  slot.Result = std::move(result);
  slot.Done.store(1, std::memory_order_release);
  slot.Done.notify_one();
  if (failed) WakeWorkers();  // idle workers may now leave
}

TPairReport TPairReports::Take(size_t index) {
  // No worker has claimed it (none are running, or all are busy).
  if (ClaimPair(index)) Run(index);
  TSlot& slot = slots_[index];
  slot.Done.wait(0, std::memory_order_acquire);
  TResult result = std::move(slot.Result);
  const size_t held = heldBytes_.fetch_sub(result.Bytes) - result.Bytes;
  taken_.store(index + 1, std::memory_order_release);
  // Sleeping workers wait for room in the window or below the held text;
  // they are woken for a batch of pairs, not for each one.
  const bool roomForText = held < kHeldReportBytes && held + result.Bytes >= kHeldReportBytes;
  if (sleeping_.load() > 0 && (index + 1 - wokenAt_ >= wakeBatch_ || roomForText)) {
    wokenAt_ = index + 1;
    WakeWorkers();
  }
  if (result.Error) std::rethrow_exception(result.Error);
  return std::move(result.Report);
}
