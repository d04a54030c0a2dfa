// The seams of the file reading (platform/FileReading.h) for one test: a
// file changed between the reads of it, and a lower limit of the bytes a
// file may hold. Both are put back when the test's object goes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "platform/FileReading.h"

// Runs Change before each read of a file's bytes, with the number of reads
// before this one.
class ChangesBetweenReads {
 public:
  explicit ChangesBetweenReads(std::function<void(int read)> change) : change_(std::move(change)) {
    current_ = this;
    TFileReadingSeams::BeforeRead = [](size_t) { current_->change_(current_->reads_++); };
  }
  ~ChangesBetweenReads() {
    TFileReadingSeams::BeforeRead = nullptr;
    current_ = nullptr;
  }
  ChangesBetweenReads(const ChangesBetweenReads&) = delete;
  ChangesBetweenReads& operator=(const ChangesBetweenReads&) = delete;

  int Reads() const { return reads_; }

 private:
  static inline ChangesBetweenReads* current_ = nullptr;
  std::function<void(int read)> change_;
  int reads_ = 0;
};

// A file may hold at most Limit bytes while this lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t limit) { TFileReadingSeams::Limit = limit; }
  ~FileSizeLimit() { TFileReadingSeams::Limit = kMaxFileBytes; }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
