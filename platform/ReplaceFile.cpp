// Replacing a file's content through a temporary file and rename(2), and
// numbered copies that get their name only when complete.
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/FileDescriptor.h"
#include "platform/FileError.h"
#include "platform/SaveWarnings.h"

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

// A file system without extended attributes has none to keep.
bool NoAttributes(int error) { return error == ENOTSUP || error == ENODATA; }

// The whole of what a listxattr or getxattr style call gives for File, or
// nothing with errno; Call(buffer, size) returns the size or -1 as they do.
template <class Call>
std::optional<std::string> ReadAttributeCall(const Call& call) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<size_t>(got));
      return bytes;
    }
    // ERANGE: it grew between the two calls.
    if (errno != ERANGE) return std::nullopt;
  }
}

// Gives the open file Fd the extended attributes of the file From (user
// attributes, ACLs, security labels, as far as the user may read them).
// Returns what could not be given, as "name (reason)" in a list, with the
// reason alone when the attributes could not be read.
std::string KeepExtendedAttributes(const std::string& from, int fd) {
  const auto names = ReadAttributeCall([&](char* list, size_t size) { return ::listxattr(from.c_str(), list, size); });
  if (!names) return NoAttributes(errno) ? std::string() : std::strerror(errno);
  std::string failed;
  for (size_t at = 0; at < names->size();) {
    const std::string name = names->c_str() + at;
    at += name.size() + 1;
    const auto value = ReadAttributeCall(
        [&](char* bytes, size_t size) { return ::getxattr(from.c_str(), name.c_str(), bytes, size); });
    if (value && ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) == 0) continue;
    if (!value && errno == ENODATA) continue;  // removed meanwhile
    failed += (failed.empty() ? "" : ", ") + name + " (" + std::strerror(errno) + ")";
  }
  return failed;
}

// What the user is told of attributes that could not be kept.
std::string AttributesWarning(const std::string& what, const std::string& failed, const std::string& outcome) {
  return "Cannot keep the extended attributes of " + what + ": " + failed + ". " + outcome;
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

TFreeNameCopy CopyToFirstFreeName(const std::string& from, const std::vector<std::string>& names) {
  TFreeNameCopy made;
  if (names.empty()) return made;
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
  // Before the copy has a name: an ACL may close it to someone.
  const std::string failed = KeepExtendedAttributes(from, copy.Descriptor());
  copy.Sync();
  for (const std::string& name : names) {
    const TLinkResult linked = copy.LinkAs(name);
    if (linked == TLinkResult::lrLinked) {
      made.Name = name;
      break;
    }
    made.NamesTooLong = made.NamesTooLong || linked == TLinkResult::lrTooLong;
  }
  if (made.Name && !failed.empty())
    WarnOfSave(AttributesWarning(from + " in its backup " + *made.Name, failed, "The backup is made without them."));
  return made;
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
  if (::fchmod(temp.Descriptor(), mode) != 0) RaiseFileError("Cannot write", fileName);
  const std::string failed = existed ? KeepExtendedAttributes(fileName, temp.Descriptor()) : std::string();
  if (::fstat(temp.Descriptor(), &written) != 0) RaiseFileError("Cannot write", fileName);
  temp.Sync();
  temp.RenameOver(fileName);
  if (!failed.empty()) WarnOfSave(AttributesWarning(fileName, failed, "The file is saved without them."));
  return FileStampOf(written, content);
}
