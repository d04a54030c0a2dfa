// Temporary files: unnamed (O_TMPFILE) where the file system allows, named
// by their own inode number otherwise or once a rename needs a name, locked
// by their writer, and removed by the next save when their writer is gone.
#include "platform/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <memory>

#include "platform/FileError.h"

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

void SyncFolderOf(const std::string& fileName) {
  FileDescriptor folder(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

// An unnamed file in Folder, or -1 where the file system has none. It is
// named later through /proc, so without /proc there is none either.
int OpenUnnamed(const std::string& folder) {
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Gives the open unnamed file Fd the name Target; false with errno when the
// system refuses (EEXIST when Target is taken).
bool LinkUnnamed(int fd, const std::string& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Renames From to To unless To exists; false with errno otherwise. A file
// system that cannot refuse to replace in a rename gets a link, which never
// replaces, and the old name's removal.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::string TemporaryFileName(const std::string& fileName, ino_t inode) {
  char number[32];
  std::snprintf(number, sizeof number, ".%llx", static_cast<unsigned long long>(inode));
  return fileName + number + std::string(kTemporarySuffix);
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

TTemporaryFile::TTemporaryFile(const std::string& fileName, TNaming naming) : fileName_(fileName) {
  if (naming == TNaming::Unnamed) file_.reset(OpenUnnamed(FolderOf(fileName)));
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
  // A name of the usual random kind first, which carries no inode number
  // and so is never taken for a leftover; the numbered one once locked.
  std::string provisional = fileName_ + ".XXXXXX" + std::string(kTemporarySuffix);
  file_.reset(::mkostemps(provisional.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC));
  if (file_.get() < 0) RaiseFileError("Cannot create a temporary file beside", fileName_);
  name_ = provisional;
  ::flock(file_.get(), LOCK_EX);
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) return;
  const std::string numbered = TemporaryFileName(fileName_, st.st_ino);
  if (RenameWithoutReplacing(provisional, numbered)) name_ = numbered;
}

void TTemporaryFile::NameTemporarily() {
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) RaiseFileError("Cannot write", fileName_);
  const std::string name = TemporaryFileName(fileName_, st.st_ino);
  if (!LinkUnnamed(file_.get(), name)) RaiseFileError("Cannot create a temporary file beside", fileName_);
  name_ = name;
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

bool TTemporaryFile::LinkNamed(const std::string& target) {
  if (::link(name_.c_str(), target.c_str()) == 0) {
    ::unlink(name_.c_str());
  } else if (errno != EPERM || !RenameWithoutReplacing(name_, target)) {
    // EPERM: a file system without hard links, which may still rename.
    return false;
  }
  name_.clear();
  return true;
}

bool TTemporaryFile::LinkAs(const std::string& target) {
  if (!(name_.empty() ? LinkUnnamed(file_.get(), target) : LinkNamed(target))) {
    if (errno == EEXIST) return false;
    RaiseFileError("Cannot create", target);
  }
  // The new name is durable only once its folder is synced.
  SyncFolderOf(target);
  return true;
}

void TTemporaryFile::RenameOver(const std::string& target) {
  if (name_.empty()) NameTemporarily();
  if (::rename(name_.c_str(), target.c_str()) != 0) RaiseFileError("Cannot replace", target);
  name_.clear();
  SyncFolderOf(target);
}

void RemoveAbandonedTemporaryFiles(const std::string& folder) {
  const auto closeFolder = [](DIR* d) { ::closedir(d); };
  const std::unique_ptr<DIR, decltype(closeFolder)> dir(::opendir(folder.c_str()), closeFolder);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::optional<ino_t> number = TemporaryFileNumber(entry->d_name);
    if (!number) continue;
    const std::string name = folder + "/" + entry->d_name;
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != *number ||
        st.st_uid != ::geteuid())
      continue;
    // Unlocked: its writer is gone. The name is checked again under the
    // lock, in case it was given to another file meanwhile.
    struct stat named {};
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(st, named))
      ::unlink(name.c_str());
  }
}
