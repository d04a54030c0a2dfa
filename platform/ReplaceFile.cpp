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
#include "support/Exceptions.h"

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

// The file a symbolic link names, so that the link survives the rename;
// any other name as it is.
std::string TargetOf(const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  const std::unique_ptr<char, decltype(&::free)> target(::realpath(fileName.c_str(), nullptr), &::free);
  return target ? std::string(target.get()) : fileName;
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

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

void ReplaceFileContent(const std::string& name, std::string_view content, TNewFileAccess access) {
  const std::string fileName = TargetOf(name);
  struct stat old {};
  const mode_t mode = ::stat(fileName.c_str(), &old) == 0       ? (old.st_mode & 07777)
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
    if (::fchmod(temp.get(), mode) != 0 || ::fsync(temp.get()) != 0) RaiseFileError("Cannot write", tempName);
    if (::rename(tempName.c_str(), fileName.c_str()) != 0) RaiseFileError("Cannot replace", fileName);
  } catch (...) {
    ::unlink(tempName.c_str());
    throw;
  }
  // The rename itself is durable only once the folder is synced.
  FileDescriptor folder(::open(FolderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}
