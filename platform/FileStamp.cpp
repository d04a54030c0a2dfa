// File stamps: the status of a file and a hash of its bytes.
#include "platform/FileStamp.h"

#include <sys/stat.h>

#include <functional>

#include "platform/FileReading.h"

namespace {

// Nanoseconds since the epoch. For example, 5 s and 250 ns give 5 * 1000000000 + 250 = 5000000250,
// so two writes within one second still differ.
int64_t ModifiedNsOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

TFileStamp FileStampOf(const struct stat& st, std::string_view bytes) {
  return {st.st_size, ModifiedNsOf(st), std::hash<std::string_view>{}(bytes)};
}

TFileStamp FileStampAfterRead(const std::string& fileName, std::string_view bytes) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return {};
  return FileStampOf(st, bytes);
}

TDiskChange DiskChangeSince(const std::string& fileName, const TFileStamp& stamp) {
  // A stamp of text that came from no file never reports a change.
  if (!stamp.Known()) return TDiskChange::dcNone;
  struct stat st {};
  // Only a missing name counts as gone; any other stat failure, such as a denied search, counts as
  // changed.
  if (::stat(fileName.c_str(), &st) != 0) return errno == ENOENT ? TDiskChange::dcGone : TDiskChange::dcChanged;
  // Size, time and kind are checked first, so the bytes are read only when these agree. A folder
  // or pipe counts as changed and is never read.
  if (st.st_size != stamp.Size || ModifiedNsOf(st) != stamp.ModifiedNs || !S_ISREG(st.st_mode))
    return TDiskChange::dcChanged;
  const TFileContent file = ReadFileContent(fileName, TReadable::rdRegularFile);
  // The stamp is rebuilt from the same status, so only the hash can differ here.
  return file.Outcome.Ok() && FileStampOf(st, file.View()) == stamp ? TDiskChange::dcNone : TDiskChange::dcChanged;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Both names must exist; equal device and inode means one file.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}
