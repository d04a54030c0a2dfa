// Reading a whole file into memory by its name: the one rule for which files
// the programs read, how each kind is opened and read, and what is said when
// one cannot be. Files are read with read and pread, never mapped: a mapped
// file that another program shrinks turns the next access to it into SIGBUS.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// The most bytes a file may hold: sizes are 32-bit values in the engine.
inline constexpr size_t kMaxFileBytes = 0x7FFFFFFF;

// What a name may stand for.
enum class TReadable {
  // Only a regular file. Nothing is waited for: the open does not block, and
  // a named pipe, device or socket is refused as no regular file.
  rdRegularFile,
  // A regular file as above, or the null device (/dev/null), which is an
  // empty file: what git names for the side of an added or deleted file.
  rdRegularFileOrNull,
  // Anything that can be opened and read but a folder, as diff reads its
  // files: pipes, /dev/stdin, character devices and files that report size 0
  // (/proc) are read to their end, /dev/null is an empty file. A named pipe
  // is opened as a reader opens it: the open waits for its writer.
  rdAnyFile,
};

enum class TReadStatus {
  rsOk,
  rsNotFound,    // the name does not exist
  rsFolder,      // the name is a folder
  rsNotRegular,  // rdRegularFile(OrNull) only: a named pipe, device or socket
  rsCannotOpen,
  rsCannotRead,
  rsTooLarge,  // more than TFileReadingSeams::Limit bytes
  rsChanged,   // the file changed while it was read, each time it was read
};

struct TReadOutcome {
  TReadStatus Status = TReadStatus::rsOk;
  int Error = 0;  // the errno of rsNotFound, rsCannotOpen and rsCannotRead
  bool Ok() const { return Status == TReadStatus::rsOk; }
};

// A block from malloc, not zeroed before it is filled, so that it can grow
// in place.
struct TFreeBytes {
  void operator()(char* bytes) const { std::free(bytes); }
};
struct TReadBlock {
  std::unique_ptr<char[], TFreeBytes> Bytes;
  size_t Capacity = 0;
};

// Where the bytes of a read go: a program that reads thousands of files
// keeps the blocks of the last ones for the next.
class TReadBlocks {
 public:
  virtual ~TReadBlocks() = default;
  // A block of at least Size (> 0) bytes.
  virtual TReadBlock Take(size_t size);
  // A block no longer needed.
  virtual void Give(TReadBlock block);
  // Blocks allocated when taken and freed when given back.
  static TReadBlocks& Fresh();
};

// The bytes of a file, or why there are none.
struct TFileContent {
  TReadOutcome Outcome;
  TReadBlock Block;  // none for an empty file
  size_t Size = 0;
  std::string_view View() const { return {Block.Bytes.get(), Size}; }
};

// Reads the whole of FileName. A regular file is read from its start by its
// size; one whose size or time of change after the read is not what it was
// before is read again, and only when it changes each time is it given up as
// rsChanged. A file that is read to its end stops at Limit.
TFileContent ReadFileContent(const std::string& fileName, TReadable readable,
                             TReadBlocks& blocks = TReadBlocks::Fresh());

// ReadFileContent of a regular file (or the null device, an empty file:
// rdRegularFileOrNull); raises the failure's error.
TFileContent ReadRegularFile(const std::string& fileName);

// Opens FileName as ReadRegularFile reads it and looks at what it is,
// without reading it.
TReadOutcome CheckRegularFile(const std::string& fileName);
// CheckRegularFile; raises the failure's error.
void RequireRegularFile(const std::string& fileName);

// True unless the name is known not to exist: a name that cannot be looked
// at (a folder on its path is locked) may exist, and opening it says why.
bool NameExists(const std::string& name);

// What is said about a file that cannot be read: "Cannot open file X: "
// and the system's reason, "X is not a regular file", the limit of a file
// too large, or that the file changed while it was read.
std::string ReadFailureMessage(const std::string& fileName, const TReadOutcome& outcome);
// Raises ReadFailureMessage as EFOpenError, or EReadError once the file was
// open.
[[noreturn]] void RaiseReadFailure(const std::string& fileName, const TReadOutcome& outcome);

// For tests only.
struct TFileReadingSeams {
  // Called before each read of a file's bytes with the offset the read
  // starts at, so that a test can change the file between reads.
  static inline void (*BeforeRead)(size_t offset) = nullptr;
  // The most bytes a file may hold.
  static inline size_t Limit = kMaxFileBytes;
};
