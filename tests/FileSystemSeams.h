// The kinds of file system that saves must work on, made from the one the
// tests run on through the seams of the temporary files: with everything,
// without unnamed files (O_TMPFILE, as many FUSE file systems), without hard
// links as well (vfat), and with nothing but creating and renaming files.
#pragma once

#include <cstdint>

#include "platform/TemporaryFile.h"

struct FileSystemKind {
  const char* Name;
  bool NoUnnamedFiles;
  bool NoHardLinks;
  bool NoExclusiveRename;
};

inline constexpr FileSystemKind kFileSystemKinds[] = {
    {"every call", false, false, false},
    {"no O_TMPFILE", true, false, false},
    {"no O_TMPFILE, no hard links", true, true, false},
    {"only create and rename", true, true, true},
};

// The file system of Kind while it lives.
class FileSystemAs {
 public:
  explicit FileSystemAs(const FileSystemKind& kind) {
    TTemporaryFileSeams::NoUnnamedFiles = kind.NoUnnamedFiles;
    TTemporaryFileSeams::NoHardLinks = kind.NoHardLinks;
    TTemporaryFileSeams::NoExclusiveRename = kind.NoExclusiveRename;
  }
  ~FileSystemAs() {
    TTemporaryFileSeams::NoUnnamedFiles = false;
    TTemporaryFileSeams::NoHardLinks = false;
    TTemporaryFileSeams::NoExclusiveRename = false;
  }
  FileSystemAs(const FileSystemAs&) = delete;
  FileSystemAs& operator=(const FileSystemAs&) = delete;
};

// Temporary names made from 1, 2, 3, ... while it lives, so that a test
// knows them in advance as an attacker would like to.
class PredictableTemporaryNames {
 public:
  PredictableTemporaryNames() {
    next_ = 0;
    TTemporaryFileSeams::Random = [] { return ++next_; };
  }
  ~PredictableTemporaryNames() { TTemporaryFileSeams::Random = nullptr; }
  PredictableTemporaryNames(const PredictableTemporaryNames&) = delete;
  PredictableTemporaryNames& operator=(const PredictableTemporaryNames&) = delete;

 private:
  static inline uint64_t next_ = 0;
};
