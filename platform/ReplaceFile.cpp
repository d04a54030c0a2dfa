// Replacing a file's content through a temporary file and rename(2).
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/FileDescriptor.h"
#include "base/Exceptions.h"

namespace {

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& fileName) {
  throw EInOutError(what + " " + fileName + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view data, const std::string& fileName) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) RaiseFileError("Cannot write", fileName);
    data.remove_prefix(static_cast<size_t>(written));
  }
}

// The process's umask, read without changing it; the usual 022 when the
// system does not tell.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

constexpr char kTemporarySuffix[] = ".tmp";

// Gives the temporary file the owner and group of the file it replaces, as
// far as they differ from its own; raises when the system refuses, so that
// a save never hands a user's file to someone else.
void KeepOwner(int fd, const struct stat& old, const std::string& fileName) {
  struct stat own {};
  if (::fstat(fd, &own) != 0) RaiseFileError("Cannot write", fileName);
  if (own.st_uid == old.st_uid && own.st_gid == old.st_gid) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) RaiseFileError("Cannot keep the owner and group of", fileName);
}

void SyncFolderOf(const std::string& fileName) {
  FileDescriptor folder(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace

bool IsTemporaryNameOf(const std::string& fileName, const std::string& name) {
  const size_t slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::string_view suffix = kTemporarySuffix;
  if (name.size() != base.size() + 1 + 6 + suffix.size() || !name.starts_with(base + '.') ||
      !name.ends_with(suffix))
    return false;
  const std::string_view random = std::string_view(name).substr(base.size() + 1, 6);
  return std::all_of(random.begin(), random.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

std::string ResolvedFileName(const std::string& fileName) {
  constexpr int kMaxLinks = 40;  // as the kernel follows them
  std::string name = fileName;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length < 0) RaiseFileError("Cannot read the link", name);
    target.resize(static_cast<size_t>(length));
    name = !target.empty() && target[0] == '/' ? target : FolderOf(name) + "/" + target;
  }
  errno = ELOOP;
  RaiseFileError("Cannot follow", fileName);
}

void CopyToNewFile(const std::string& from, const std::string& to) {
  FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (source.get() < 0 || ::fstat(source.get(), &st) != 0) RaiseFileError("Cannot read", from);
  FileDescriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (copy.get() < 0) RaiseFileError("Cannot create", to);
  try {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) RaiseFileError("Cannot read", from);
      if (got == 0) break;
      WriteAll(copy.get(), std::string_view(buffer, static_cast<size_t>(got)), to);
    }
    // The copy is as private as the file; its owner only where allowed.
    [[maybe_unused]] const int owned = ::fchown(copy.get(), st.st_uid, st.st_gid);
    if (::fchmod(copy.get(), st.st_mode & 07777) != 0 || ::fsync(copy.get()) != 0 || ::close(copy.release()) != 0)
      RaiseFileError("Cannot write", to);
  } catch (...) {
    ::unlink(to.c_str());
    throw;
  }
  SyncFolderOf(to);
}

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

bool CanReplaceFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return true;
  return S_ISREG(st.st_mode) && ::access(fileName.c_str(), W_OK) == 0;
}

void ReplaceFileContent(const std::string& name, std::string_view content, TNewFileAccess access) {
  const std::string fileName = ResolvedFileName(name);
  struct stat old {};
  const bool existed = ::stat(fileName.c_str(), &old) == 0;
  const mode_t mode = existed                                  ? (old.st_mode & 07777)
                      : access == TNewFileAccess::Private ? 0600
                                                          : (0666 & ~CurrentUmask());
  std::string tempName = fileName + ".XXXXXX" + kTemporarySuffix;
  FileDescriptor temp(::mkostemps(tempName.data(), sizeof kTemporarySuffix - 1, O_CLOEXEC));
  if (temp.get() < 0) RaiseFileError("Cannot create a temporary file beside", fileName);
  // Locked until the rename: a writer that finds it unlocked knows its writer
  // was killed, and removes it.
  ::flock(temp.get(), LOCK_EX);
  try {
    WriteAll(temp.get(), content, tempName);
    // The owner first: changing it may clear the set-id bits of the mode.
    if (existed) KeepOwner(temp.get(), old, fileName);
    if (::fchmod(temp.get(), mode) != 0 || ::fsync(temp.get()) != 0) RaiseFileError("Cannot write", tempName);
    if (::rename(tempName.c_str(), fileName.c_str()) != 0) RaiseFileError("Cannot replace", fileName);
  } catch (...) {
    ::unlink(tempName.c_str());
    throw;
  }
  // The rename itself is durable only once the folder is synced.
  SyncFolderOf(fileName);
}
