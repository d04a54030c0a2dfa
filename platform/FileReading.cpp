// Whole files read with open, fstat, pread and read.
#include "platform/FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/Exceptions.h"
#include "platform/FileDescriptor.h"

namespace {

// A file that changes each time it is read this often is given up.
constexpr int kAttempts = 3;
// The first block of a file read to its end, doubled as it fills.
constexpr size_t kFirstBlock = 64 * 1024;

int OpenFlags(TReadable readable) {
  const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
  return readable == TReadable::rdAnyFile ? flags : flags | O_NONBLOCK;
}

// The null device under any name: the device /dev/null is.
bool IsNullDevice(const struct stat& st) {
  static const dev_t null = [] {
    struct stat device {};
    return ::stat("/dev/null", &device) == 0 && S_ISCHR(device.st_mode) ? device.st_rdev : dev_t{0};
  }();
  return S_ISCHR(st.st_mode) && null != 0 && st.st_rdev == null;
}

// Whether a file of status St may be read as Readable says.
TReadOutcome KindOf(const struct stat& st, TReadable readable) {
  if (S_ISDIR(st.st_mode)) return {TReadStatus::rsFolder, EISDIR};
  if (readable == TReadable::rdAnyFile || S_ISREG(st.st_mode)) return {};
  if (readable == TReadable::rdRegularFileOrNull && IsNullDevice(st)) return {};
  return {TReadStatus::rsNotRegular};
}

// Why Name did not open with Error: a name that is there but cannot be
// opened is looked at, so that a pipe or device nobody may open is still
// called what it is.
TReadOutcome OpenFailure(const std::string& name, TReadable readable, int error) {
  if (error == ENOENT || error == ENOTDIR) return {TReadStatus::rsNotFound, error};
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    const TReadOutcome kind = KindOf(st, readable);
    if (!kind.Ok()) return kind;
  }
  return {TReadStatus::rsCannotOpen, error};
}

// One read of up to Size bytes into At: at Offset, or at the file position
// when the file has none (Positioned false). The count, or -1 with errno.
ssize_t ReadSome(int fd, char* at, size_t size, size_t offset, bool positioned) {
  for (;;) {
    if (TFileReadingSeams::BeforeRead) TFileReadingSeams::BeforeRead(offset);
    const ssize_t n = positioned ? ::pread(fd, at, size, static_cast<off_t>(offset)) : ::read(fd, at, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Makes Content's block hold at least Size bytes, keeping what it holds.
bool Grow(TFileContent& content, size_t size, TReadBlocks& blocks) {
  if (!content.Block.Bytes) {
    content.Block = blocks.Take(size);
    return true;
  }
  char* grown = static_cast<char*>(std::realloc(content.Block.Bytes.get(), size));
  if (!grown) return false;
  static_cast<void>(content.Block.Bytes.release());
  content.Block.Bytes.reset(grown);
  content.Block.Capacity = size;
  return true;
}

// Size bytes from the start of a regular file, or fewer when its end comes
// sooner (it shrank, or it holds less than it says, as /sys files do).
TReadOutcome ReadBySize(int fd, size_t size, TFileContent& content, TReadBlocks& blocks) {
  if (size > TFileReadingSeams::Limit) return {TReadStatus::rsTooLarge};
  if (content.Block.Capacity < size) {
    blocks.Give(std::move(content.Block));
    content.Block = blocks.Take(size);
  }
  while (content.Size < size) {
    const ssize_t n = ReadSome(fd, content.Block.Bytes.get() + content.Size, size - content.Size, content.Size, true);
    if (n < 0) return {TReadStatus::rsCannotRead, errno};
    if (n == 0) break;
    content.Size += static_cast<size_t>(n);
  }
  return {};
}

// Everything up to the file's end (from its start when Positioned), which
// must come within the limit.
TReadOutcome ReadUntilEnd(int fd, bool positioned, TFileContent& content, TReadBlocks& blocks) {
  const size_t limit = TFileReadingSeams::Limit;
  for (;;) {
    const size_t end = std::min(content.Block.Capacity, limit);
    if (content.Size >= end) {
      if (end == limit) {
        // Full to the limit: one byte more says whether the file goes on.
        char more = 0;
        const ssize_t n = ReadSome(fd, &more, 1, content.Size, positioned);
        if (n < 0) return {TReadStatus::rsCannotRead, errno};
        return n == 0 ? TReadOutcome{} : TReadOutcome{TReadStatus::rsTooLarge};
      }
      const size_t doubled = content.Block.Capacity > limit / 2 ? limit : content.Block.Capacity * 2;
      if (!Grow(content, std::max(std::min(kFirstBlock, limit), doubled), blocks))
        return {TReadStatus::rsCannotRead, ENOMEM};
      continue;
    }
    const ssize_t n = ReadSome(fd, content.Block.Bytes.get() + content.Size, end - content.Size, content.Size,
                               positioned);
    if (n < 0) return {TReadStatus::rsCannotRead, errno};
    if (n == 0) return {};
    content.Size += static_cast<size_t>(n);
  }
}

// Status that says the file is as it was: same size, same time of change.
bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// A regular file of status St, read again while it changes under the read:
// what was read stands when the status after the read is the one before.
// One that reports size 0 (a /proc file, or an empty one) is read to its end.
TReadOutcome ReadRegular(int fd, struct stat st, TFileContent& content, TReadBlocks& blocks) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    content.Size = 0;
    const TReadOutcome outcome = st.st_size > 0 ? ReadBySize(fd, static_cast<size_t>(st.st_size), content, blocks)
                                                : ReadUntilEnd(fd, true, content, blocks);
    if (!outcome.Ok()) return outcome;
    struct stat after {};
    if (::fstat(fd, &after) != 0) return {TReadStatus::rsCannotRead, errno};
    if (Unchanged(st, after)) return outcome;
    st = after;
  }
  return {TReadStatus::rsChanged};
}

}  // namespace

TReadBlock TReadBlocks::Take(size_t size) {
  auto* bytes = static_cast<char*>(std::malloc(size));
  if (!bytes) throw std::bad_alloc();
  return {std::unique_ptr<char[], TFreeBytes>(bytes), size};
}

void TReadBlocks::Give(TReadBlock) {}

TReadBlocks& TReadBlocks::Fresh() {
  static TReadBlocks fresh;
  return fresh;
}

TFileContent ReadFileContent(const std::string& fileName, TReadable readable, TReadBlocks& blocks) {
  TFileContent content;
  const FileDescriptor file(::open(fileName.c_str(), OpenFlags(readable)));
  struct stat st {};
  if (file.get() < 0) {
    content.Outcome = OpenFailure(fileName, readable, errno);
  } else if (::fstat(file.get(), &st) != 0) {
    content.Outcome = {TReadStatus::rsCannotOpen, errno};
  } else {
    content.Outcome = KindOf(st, readable);
    if (content.Outcome.Ok())
      content.Outcome = S_ISREG(st.st_mode) ? ReadRegular(file.get(), st, content, blocks)
                                            : ReadUntilEnd(file.get(), false, content, blocks);
  }
  // An empty file, or one that could not be read, holds no block.
  if (!content.Outcome.Ok() || content.Size == 0) {
    content.Size = 0;
    if (content.Block.Bytes) blocks.Give(std::move(content.Block));
    content.Block = {};
  }
  return content;
}

TFileContent ReadRegularFile(const std::string& fileName) {
  TFileContent content = ReadFileContent(fileName, TReadable::rdRegularFileOrNull);
  if (!content.Outcome.Ok()) RaiseReadFailure(fileName, content.Outcome);
  return content;
}

TReadOutcome CheckRegularFile(const std::string& fileName) {
  const FileDescriptor file(::open(fileName.c_str(), OpenFlags(TReadable::rdRegularFileOrNull)));
  if (file.get() < 0) return OpenFailure(fileName, TReadable::rdRegularFileOrNull, errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return {TReadStatus::rsCannotOpen, errno};
  const TReadOutcome kind = KindOf(st, TReadable::rdRegularFileOrNull);
  if (!kind.Ok()) return kind;
  if (static_cast<uint64_t>(st.st_size) > TFileReadingSeams::Limit) return {TReadStatus::rsTooLarge};
  return {};
}

void RequireRegularFile(const std::string& fileName) {
  if (const TReadOutcome outcome = CheckRegularFile(fileName); !outcome.Ok()) RaiseReadFailure(fileName, outcome);
}

bool NameExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string ReadFailureMessage(const std::string& fileName, const TReadOutcome& outcome) {
  switch (outcome.Status) {
    case TReadStatus::rsOk:
      return {};
    case TReadStatus::rsNotFound:
    case TReadStatus::rsFolder:
    case TReadStatus::rsCannotOpen:
      return "Cannot open file " + fileName + ": " + std::strerror(outcome.Error);
    case TReadStatus::rsNotRegular:
      return fileName + " is not a regular file";
    case TReadStatus::rsCannotRead:
      return "Cannot read file " + fileName + ": " + std::strerror(outcome.Error);
    case TReadStatus::rsTooLarge:
      return "Cannot open file " + fileName + ": File too large (the limit is " +
             std::to_string(TFileReadingSeams::Limit) + " bytes)";
    case TReadStatus::rsChanged:
      return "File " + fileName + " changed while it was read";
  }
  return {};
}

void RaiseReadFailure(const std::string& fileName, const TReadOutcome& outcome) {
  const std::string message = ReadFailureMessage(fileName, outcome);
  if (outcome.Status == TReadStatus::rsCannotRead || outcome.Status == TReadStatus::rsChanged)
    throw EReadError(message);
  throw EFOpenError(message);
}
