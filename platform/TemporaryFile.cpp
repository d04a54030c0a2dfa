// Temporary files: unnamed (O_TMPFILE) where the file system allows, else
// under an unpredictable name taken with O_EXCL (another one when it is
// taken), locked by their writer, named in the end by whatever the file
// system offers (a rename that refuses to replace, a hard link, or a plain
// rename over a name claimed first), and removed by the next save when
// their writer is gone.
#include "platform/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "platform/FileError.h"

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kRandomDigits = 16;
constexpr size_t kCheckDigits = 8;
constexpr size_t kTokenDigits = kRandomDigits + kCheckDigits;
// Names taken one after another by chance are all but impossible; this many
// means someone takes them as fast as they are made.
constexpr int kNameAttempts = 100;

void SyncFolderOf(const std::string& fileName) {
  FileDescriptor folder(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

uint64_t SystemRandom() {
  uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  std::random_device device;
  return static_cast<uint64_t>(device()) << 32 | device();
}

uint64_t NextRandom() { return TTemporaryFileSeams::Random ? TTemporaryFileSeams::Random() : SystemRandom(); }

// FNV-1a over the random digits: it tells a name this program made from
// one of the same shape that came about otherwise.
uint32_t CheckOf(std::string_view digits) {
  uint32_t hash = 2166136261u;
  for (const char c : digits) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

bool IsLowerHex(std::string_view digits) {
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The longest name the folder takes, in bytes; vfat counts characters and
// takes 255 of them, which 255 bytes never exceed.
size_t NameMaxIn(const std::string& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 && max < NAME_MAX ? static_cast<size_t>(max) : NAME_MAX;
}

// The system calls that some file systems lack, and the seams that take
// them away.
int OpenUnnamedIn(const std::string& folder) {
  // It is named later through /proc, so without /proc there is none either.
  if (TTemporaryFileSeams::NoUnnamedFiles || ::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

bool Link(const char* from, const std::string& to, int flags) {
  if (TTemporaryFileSeams::NoHardLinks) {
    errno = EPERM;
    return false;
  }
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to.c_str(), flags) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (TTemporaryFileSeams::NoExclusiveRename) {
    errno = EINVAL;
    return false;
  }
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The errors of a call the file system does not offer (vfat and many FUSE
// file systems refuse hard links with EPERM).
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

// Gives the open unnamed file Fd the name Target; false with errno when the
// system refuses (EEXIST when Target is taken).
bool LinkUnnamed(int fd, const std::string& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return Link(self.c_str(), target, AT_SYMLINK_FOLLOW);
}

// Renames From to To unless To exists; false with errno otherwise. Where the
// file system cannot refuse to replace in a rename, a hard link, which
// never replaces, and the old name's removal; where it has no hard links
// either, To is claimed by an empty file of its own (O_EXCL), which the
// rename then replaces.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (RenameNoReplace(from, to)) return true;
  if (!Unsupported(errno)) return false;
  if (Link(from.c_str(), to, 0)) {
    ::unlink(from.c_str());
    return true;
  }
  if (!Unsupported(errno)) return false;
  FileDescriptor claim(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (claim.get() < 0) return false;
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(to.c_str());
  errno = error;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the file open as Fd lost its name Name, to a clean-up that took
// it for a leftover before its writer locked it.
bool LostItsName(int fd, const std::string& name) {
  struct stat open {}, named {};
  if (::fstat(fd, &open) != 0) return false;
  if (::lstat(name.c_str(), &named) != 0) return errno == ENOENT;
  return !SameFile(open, named);
}

}  // namespace

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::string TemporaryFileName(const std::string& fileName, uint64_t random, size_t nameMax) {
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
  char token[kTokenDigits + 1];
  std::snprintf(token, sizeof token, "%s%08x", digits, CheckOf(digits));
  const std::string suffix = "." + std::string(token) + std::string(kTemporarySuffix);

  const size_t slash = fileName.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t keep = fileName.size() - nameStart;
  if (keep + suffix.size() > nameMax) {
    keep = nameMax > suffix.size() ? nameMax - suffix.size() : 0;
    // A UTF-8 continuation byte is never the first one cut off.
    while (keep > 0 && (static_cast<unsigned char>(fileName[nameStart + keep]) & 0xC0) == 0x80) --keep;
  }
  return fileName.substr(0, nameStart + keep) + suffix;
}

bool IsTemporaryFileName(std::string_view name) {
  if (!name.ends_with(kTemporarySuffix)) return false;
  name.remove_suffix(kTemporarySuffix.size());
  if (name.size() < kTokenDigits + 1 || name[name.size() - kTokenDigits - 1] != '.') return false;
  const std::string_view token = name.substr(name.size() - kTokenDigits);
  if (!IsLowerHex(token)) return false;
  char check[kCheckDigits + 1];
  std::snprintf(check, sizeof check, "%08x", CheckOf(token.substr(0, kRandomDigits)));
  return token.substr(kRandomDigits) == check;
}

std::optional<ino_t> TemporaryFileNumber(std::string_view name) {
  if (!name.ends_with(kTemporarySuffix)) return std::nullopt;
  name.remove_suffix(kTemporarySuffix.size());
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view digits = name.substr(dot + 1);
  unsigned long long number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<ino_t>(number);
}

namespace {

// Takes fresh temporary names for FileName until Take takes one (true) or
// finds it taken (false with EEXIST); raises for any other refusal, and when
// every name is taken.
std::string TakeTemporaryName(const std::string& fileName, const std::function<bool(const std::string&)>& take) {
  const size_t nameMax = NameMaxIn(FolderOf(fileName));
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TemporaryFileName(fileName, NextRandom(), nameMax);
    if (take(name)) return name;
    if (errno != EEXIST) break;
  }
  RaiseFileError("Cannot create a temporary file beside", fileName);
}

}  // namespace

TTemporaryFile::TTemporaryFile(const std::string& fileName, TNaming naming) : fileName_(fileName) {
  if (naming == TNaming::Unnamed) file_.reset(OpenUnnamedIn(FolderOf(fileName)));
  if (file_.get() >= 0) {
    ::flock(file_.get(), LOCK_EX);
  } else {
    CreateNamed();
  }
}

TTemporaryFile::~TTemporaryFile() {
  // The name goes first: a temporary file is never named without its lock.
  if (!name_.empty()) ::unlink(name_.c_str());
}

void TTemporaryFile::CreateNamed() {
  name_ = TakeTemporaryName(fileName_, [this](const std::string& name) {
    file_.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file_.get() < 0) return false;
    ::flock(file_.get(), LOCK_EX);
    // Removed meanwhile: another name.
    if (!LostItsName(file_.get(), name)) return true;
    errno = EEXIST;
    return false;
  });
}

void TTemporaryFile::NameTemporarily() {
  name_ = TakeTemporaryName(fileName_, [this](const std::string& name) { return LinkUnnamed(file_.get(), name); });
}

void TTemporaryFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(file_.get(), data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) RaiseFileError("Cannot write", fileName_);
    data.remove_prefix(static_cast<size_t>(written));
  }
}

void TTemporaryFile::Sync() {
  if (::fsync(file_.get()) != 0) RaiseFileError("Cannot write", fileName_);
}

TLinkResult TTemporaryFile::LinkAs(const std::string& target) {
  if (!(name_.empty() ? LinkUnnamed(file_.get(), target) : RenameWithoutReplacing(name_, target))) {
    if (errno == EEXIST) return TLinkResult::lrTaken;
    if (errno == ENAMETOOLONG) return TLinkResult::lrTooLong;
    RaiseFileError("Cannot create", target);
  }
  name_.clear();
  // The new name is durable only once its folder is synced.
  SyncFolderOf(target);
  return TLinkResult::lrLinked;
}

void TTemporaryFile::RenameOver(const std::string& target) {
  if (name_.empty()) NameTemporarily();
  if (::rename(name_.c_str(), target.c_str()) != 0) RaiseFileError("Cannot replace", target);
  name_.clear();
  SyncFolderOf(target);
}

namespace {

// A file of the user's under a temporary name, the current one or an
// earlier version's.
bool IsOwnTemporaryFile(std::string_view name, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (IsTemporaryFileName(name)) return true;
  const std::optional<ino_t> number = TemporaryFileNumber(name);
  return number && *number == st.st_ino;
}

}  // namespace

void RemoveAbandonedTemporaryFiles(const std::string& folder) {
  const auto closeFolder = [](DIR* d) { ::closedir(d); };
  const std::unique_ptr<DIR, decltype(closeFolder)> dir(::opendir(folder.c_str()), closeFolder);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entryName = entry->d_name;
    if (!IsTemporaryFileName(entryName) && !TemporaryFileNumber(entryName)) continue;
    const std::string name = folder + "/" + entry->d_name;
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !IsOwnTemporaryFile(entryName, st)) continue;
    // Unlocked: its writer is gone. The name is checked again under the
    // lock, in case it was given to another file meanwhile; a writer that
    // made the file but has not locked it yet finds it gone and takes
    // another name.
    struct stat named {};
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(st, named))
      ::unlink(name.c_str());
  }
}
