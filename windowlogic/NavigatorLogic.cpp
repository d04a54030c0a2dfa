// The navigator's comparison of namesakes, the thread it runs on, and its
// selection rules.
#include "windowlogic/NavigatorLogic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <utility>

#include "base/AsciiCase.h"
#include "platform/FileDescriptor.h"
#include "platform/FileReading.h"
#include "platform/FileSearch.h"
#include "support/ExTools.h"

namespace {

// Contents are compared this many bytes at a time, so that memory stays
// small for files of any size and a stop is seen between blocks.
constexpr size_t kBlock = size_t{256} << 10;
// A pair that changes each time it is compared is given up as differing.
constexpr int kAttempts = 3;

// How a pair of files stands, seen from each of them.
struct TPairStanding {
  TNamesake Old;
  TNamesake New;
};

// What the status of a file and of its namesake There says, seen from the
// file: a standing, or nothing when their contents must tell. A null status
// is a file that is not there.
std::optional<TNamesake> StandingByStatus(const struct stat* here, const struct stat* there) {
  if (there == nullptr || !S_ISREG(there->st_mode)) return TNamesake::nsNone;
  if (here == nullptr || !S_ISREG(here->st_mode)) return TNamesake::nsDiffers;
  if (here->st_dev == there->st_dev && here->st_ino == there->st_ino) return TNamesake::nsIdentical;
  if (here->st_size != there->st_size) return TNamesake::nsDiffers;
  if (here->st_size == 0) return TNamesake::nsIdentical;
  return std::nullopt;
}

// StandingByStatus from both sides; the two need contents or neither does.
std::optional<TPairStanding> PairByStatus(const struct stat* oldFile, const struct stat* newFile) {
  const std::optional<TNamesake> old = StandingByStatus(oldFile, newFile);
  const std::optional<TNamesake> now = StandingByStatus(newFile, oldFile);
  if (!old || !now) return std::nullopt;
  return TPairStanding{*old, *now};
}

const struct stat* StatusOf(const std::optional<struct stat>& status) { return status ? &*status : nullptr; }

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// A file opened for comparing, with its status; a file that exists but
// cannot be opened keeps the status of its name and no descriptor.
struct TOpenFile {
  FileDescriptor File{-1};
  std::optional<struct stat> Status;

  explicit TOpenFile(const std::string& path)
      : File(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat st {};
    if (File.get() >= 0 ? ::fstat(File.get(), &st) == 0 : ::stat(path.c_str(), &st) == 0) Status = st;
  }
};

// Up to Size bytes at Offset, fewer only at the file's end; -1 when a read
// fails.
ssize_t ReadBlock(int fd, char* at, size_t size, size_t offset) {
  size_t done = 0;
  while (done < size) {
    if (TFileReadingSeams::BeforeRead) TFileReadingSeams::BeforeRead(offset + done);
    const ssize_t n = ::pread(fd, at + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

enum class TContents { ctSame, ctDiffer, ctStopped };

// The bytes of two files of Size (> 0) bytes each, a block at a time up to
// the first difference or the end of both.
TContents CompareContents(int oldFile, int newFile, size_t size, const std::stop_token& stop) {
  const size_t block = std::min(size, kBlock);
  std::vector<char> old(block);
  std::vector<char> now(block);
  for (size_t offset = 0;; offset += block) {
    if (stop.stop_requested()) return TContents::ctStopped;
    const ssize_t n = ReadBlock(oldFile, old.data(), block, offset);
    if (n < 0) return TContents::ctDiffer;
    const ssize_t m = ReadBlock(newFile, now.data(), block, offset);
    if (m != n || std::memcmp(old.data(), now.data(), static_cast<size_t>(n)) != 0) return TContents::ctDiffer;
    if (static_cast<size_t>(n) < block) return TContents::ctSame;
  }
}

// Whether an open file is as it was when it was opened.
bool Unchanged(const TOpenFile& file) {
  struct stat now {};
  return ::fstat(file.File.get(), &now) == 0 && now.st_size == file.Status->st_size &&
         now.st_mtim.tv_sec == file.Status->st_mtim.tv_sec && now.st_mtim.tv_nsec == file.Status->st_mtim.tv_nsec;
}

// The pair OldPath and NewPath: by their status when that tells, else by
// their bytes, compared again when either changed while it was read.
// Nothing when Stop was requested first.
std::optional<TPairStanding> ComparePair(const std::string& oldPath, const std::string& newPath,
                                         const std::stop_token& stop) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const TOpenFile old(oldPath);
    const TOpenFile now(newPath);
    if (const auto standing = PairByStatus(StatusOf(old.Status), StatusOf(now.Status))) return standing;
    // Both are there with one size: one that cannot be read differs.
    if (old.File.get() < 0 || now.File.get() < 0) return TPairStanding{TNamesake::nsDiffers, TNamesake::nsDiffers};
    const TContents contents =
        CompareContents(old.File.get(), now.File.get(), static_cast<size_t>(old.Status->st_size), stop);
    if (contents == TContents::ctStopped) return std::nullopt;
    if (Unchanged(old) && Unchanged(now)) {
      const TNamesake standing = contents == TContents::ctSame ? TNamesake::nsIdentical : TNamesake::nsDiffers;
      return TPairStanding{standing, standing};
    }
  }
  return TPairStanding{TNamesake::nsDiffers, TNamesake::nsDiffers};
}

// Finds namesakes in one folder, listing it once, when a name is first
// missing there.
class TNamesakeFinder {
 public:
  explicit TNamesakeFinder(const std::string& folder) : folder_(AddBackslash(folder)) {}

  std::string Find(const std::string& name) {
    if (name.empty()) return {};
    if (FileExists(folder_ + name)) return folder_ + name;
    if (!byFoldedName_) {
      byFoldedName_.emplace();
      std::vector<std::string> names = ListFolder(folder_, "*", false);
      std::sort(names.begin(), names.end());
      for (const std::string& other : names) byFoldedName_->emplace(ascii::Upper(other), other);
    }
    const auto found = byFoldedName_->find(ascii::Upper(name));
    return found == byFoldedName_->end() ? std::string() : folder_ + found->second;
  }

 private:
  std::string folder_;
  std::optional<std::map<std::string, std::string>> byFoldedName_;
};

// A pair of namesakes and the rows of both lists that show it.
struct TPair {
  std::string Old;
  std::string New;
  std::optional<TPairStanding> Standing;
  off_t Size = 0;
  std::vector<std::pair<TListSide, size_t>> Rows;
};

// The pair, with its standing when their status tells it.
TPair PairOf(const std::string& oldPath, const std::string& newPath) {
  TPair pair{oldPath, newPath, {}, 0, {}};
  const std::optional<struct stat> oldStatus = StatOf(oldPath);
  pair.Standing = PairByStatus(StatusOf(oldStatus), StatusOf(StatOf(newPath)));
  if (!pair.Standing) pair.Size = oldStatus->st_size;
  return pair;
}

TNamesake SeenFrom(TListSide side, const TPairStanding& standing) {
  return side == TListSide::lsOld ? standing.Old : standing.New;
}

}  // namespace

std::string NamesakePath(const std::string& folder, const std::string& name) {
  return TNamesakeFinder(folder).Find(name);
}

void ScanNamesakes(const TNamesakeJob& job, const std::stop_token& stop,
                   const std::function<void(const TItemStanding&)>& sink) {
  std::vector<TPair> pairs;
  std::map<std::pair<std::string, std::string>, size_t> pairOf;
  const auto scanList = [&](TListSide side, const std::string& folder, const std::vector<std::string>& names,
                            const std::string& otherFolder) {
    const std::string here = AddBackslash(folder);
    TNamesakeFinder there(otherFolder);
    for (size_t row = 0; row < names.size() && !stop.stop_requested(); ++row) {
      const std::string other = there.Find(names[row]);
      if (other.empty()) {
        sink({side, row, TNamesake::nsNone});
        continue;
      }
      const std::string path = here + names[row];
      auto [at, added] = pairOf.try_emplace(
          side == TListSide::lsOld ? std::pair(path, other) : std::pair(other, path), pairs.size());
      if (added) pairs.push_back(PairOf(at->first.first, at->first.second));
      TPair& pair = pairs[at->second];
      if (pair.Standing)
        sink({side, row, SeenFrom(side, *pair.Standing)});
      else
        pair.Rows.emplace_back(side, row);
    }
  };
  scanList(TListSide::lsOld, job.OldFolder, job.OldNames, job.NewFolder);
  scanList(TListSide::lsNew, job.NewFolder, job.NewNames, job.OldFolder);

  std::vector<TPair*> unread;
  for (TPair& pair : pairs)
    if (!pair.Standing) unread.push_back(&pair);
  std::stable_sort(unread.begin(), unread.end(), [](const TPair* a, const TPair* b) { return a->Size < b->Size; });
  for (TPair* pair : unread) {
    if (stop.stop_requested()) return;
    const std::optional<TPairStanding> standing = ComparePair(pair->Old, pair->New, stop);
    if (!standing) return;
    for (const auto& [side, row] : pair->Rows) sink({side, row, SeenFrom(side, *standing)});
  }
}

// --- TNamesakeScanner ---

TNamesakeScanner::TNamesakeScanner(std::function<void()> wake) : wake_(std::move(wake)) {}

TNamesakeScanner::~TNamesakeScanner() {
  Stop();
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void TNamesakeScanner::Start(TNamesakeJob job) {
  {
    const std::lock_guard lock(mutex_);
    running_.request_stop();
    running_ = std::stop_source();
    next_ = std::move(job);
    ++latest_;
    found_ = {};
    busy_ = true;
  }
  if (!thread_.joinable()) thread_ = std::jthread([this](const std::stop_token& threadStop) { Run(threadStop); });
  jobReady_.notify_one();
}

void TNamesakeScanner::Stop() {
  const std::lock_guard lock(mutex_);
  running_.request_stop();
  next_.reset();
  // Whatever the stopped job still reports belongs to no job.
  ++latest_;
  found_ = {};
  busy_ = false;
}

TNamesakeScanner::TFound TNamesakeScanner::Take() {
  const std::lock_guard lock(mutex_);
  TFound taken = std::exchange(found_, {});
  if (taken.Finished) busy_ = false;
  return taken;
}

bool TNamesakeScanner::Busy() const {
  const std::lock_guard lock(mutex_);
  return busy_;
}

void TNamesakeScanner::Run(const std::stop_token& threadStop) {
  for (;;) {
    TNamesakeJob job;
    uint64_t id = 0;
    std::stop_token stop;
    {
      std::unique_lock lock(mutex_);
      if (!jobReady_.wait(lock, threadStop, [this] { return next_.has_value(); })) return;
      job = std::move(*next_);
      next_.reset();
      id = latest_;
      stop = running_.get_token();
    }
    try {
      ScanNamesakes(job, stop, [&](const TItemStanding& standing) { Found(id, &standing, false); });
    } catch (const std::exception&) {
      // Out of memory: the job ends here rather than the program; the rows
      // it did not reach show no mark.
    }
    if (!stop.stop_requested()) Found(id, nullptr, true);
  }
}

void TNamesakeScanner::Found(uint64_t id, const TItemStanding* standing, bool finished) {
  bool waking = false;
  {
    const std::lock_guard lock(mutex_);
    if (id != latest_) return;
    waking = found_.Standings.empty() && !found_.Finished;
    if (standing) found_.Standings.push_back(*standing);
    found_.Finished = found_.Finished || finished;
  }
  if (waking && wake_) wake_();
}

// --- Selection ---

std::optional<std::string> NamesakeSelection(const std::string& fileName, const std::string& folder,
                                             const std::string& otherFolder) {
  if (RemoveBackslash(folder) == RemoveBackslash(otherFolder)) return std::nullopt;
  return NamesakePath(otherFolder, ExtractFileName(fileName));
}

TNavigatorPair SelectedPair(const std::string& oldFileName, const std::string& newFileName) {
  return {FileExists(oldFileName) ? oldFileName : "", FileExists(newFileName) ? newFileName : ""};
}

int32_t NavigatorColumnWidth(int32_t clientWidth) { return (clientWidth - 11) / 2; }
