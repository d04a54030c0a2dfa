// Replacing a file's content through a temporary file and rename(2), and
// numbered copies that get their name only when complete.
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/FileDescriptor.h"
#include "platform/FileError.h"

namespace {

// The process's umask, read without changing it; the usual 022 when the
// system does not tell.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// Gives the temporary file the owner and group of the file it replaces, as
// far as they differ from its own; raises when the system refuses, so that
// a save never hands a user's file to someone else.
void KeepOwner(int fd, const struct stat& old, const std::string& fileName) {
  struct stat own {};
  if (::fstat(fd, &own) != 0) RaiseFileError("Cannot write", fileName);
  if (own.st_uid == old.st_uid && own.st_gid == old.st_gid) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) RaiseFileError("Cannot keep the owner and group of", fileName);
}

// Why the user may not write the existing file St describes, after access()
// said no.
std::string WriteRefusal(const struct stat& st, int error) {
  // The user's own file only lacks its write permission, which its owner may
  // give back; anyone else's is closed to the user.
  if (error == EACCES && st.st_uid == ::getuid()) return "The file is read-only";
  return std::strerror(error);
}

}  // namespace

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

std::optional<std::string> CopyToFirstFreeName(const std::string& from, const std::vector<std::string>& names) {
  if (names.empty()) return std::nullopt;
  FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (source.get() < 0 || ::fstat(source.get(), &st) != 0) RaiseFileError("Cannot read", from);
  RemoveAbandonedTemporaryFiles(FolderOf(names.front()));
  TTemporaryFile copy(names.front());
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseFileError("Cannot read", from);
    if (got == 0) break;
    copy.Write(std::string_view(buffer, static_cast<size_t>(got)));
  }
  // The copy is as private as the file; its owner only where allowed.
  [[maybe_unused]] const int owned = ::fchown(copy.Descriptor(), st.st_uid, st.st_gid);
  if (::fchmod(copy.Descriptor(), st.st_mode & 07777) != 0) RaiseFileError("Cannot write", names.front());
  copy.Sync();
  for (const std::string& name : names)
    if (copy.LinkAs(name)) return name;
  return std::nullopt;
}

std::string ReplaceRefusal(const std::string& fileName) {
  if (fileName.empty()) return "No file name";
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "Not a regular file";
    if (::access(fileName.c_str(), W_OK) != 0) return WriteRefusal(st, errno);
  }
  // The temporary file is made, and renamed, in the folder of the file the
  // name finally stands for.
  std::string folder;
  try {
    folder = FolderOf(ResolvedFileName(fileName));
  } catch (const EInOutError&) {
    return {};
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EROFS))
    return std::string(std::strerror(errno)) + " for the folder " + folder;
  return {};
}

bool CanReplaceFile(const std::string& fileName) { return ReplaceRefusal(fileName).empty(); }

TFileStamp ReplaceFileContent(const std::string& name, std::string_view content, TNewFileAccess access) {
  const std::string fileName = ResolvedFileName(name);
  struct stat old {};
  const bool existed = ::stat(fileName.c_str(), &old) == 0;
  const mode_t mode = existed                             ? (old.st_mode & 07777)
                      : access == TNewFileAccess::Private ? 0600
                                                          : (0666 & ~CurrentUmask());
  RemoveAbandonedTemporaryFiles(FolderOf(fileName));
  TTemporaryFile temp(fileName);
  temp.Write(content);
  // The owner first: changing it may clear the set-id bits of the mode.
  if (existed) KeepOwner(temp.Descriptor(), old, fileName);
  struct stat written {};
  if (::fchmod(temp.Descriptor(), mode) != 0 || ::fstat(temp.Descriptor(), &written) != 0)
    RaiseFileError("Cannot write", fileName);
  temp.Sync();
  temp.RenameOver(fileName);
  return FileStampOf(written, content);
}
