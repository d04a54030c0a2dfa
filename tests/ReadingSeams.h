// The seams of the file reading (platform/FileReading.h) for one test: a
// file changed between the reads of it, reads held up on other threads, and
// a lower limit of the bytes a file may hold. Each is put back when the
// test's object goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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

// Holds every read made on another thread than the one that made it (a
// thread that reads in the background) until the test lets them go on; the
// reads of the maker's thread go ahead. Counts the reads held.
class HeldReads {
 public:
  HeldReads()
      : reads_([this](int) {
          if (std::this_thread::get_id() == maker_) return;
          std::unique_lock lock(mutex_);
          ++held_;
          changed_.notify_all();
          changed_.wait(lock, [this] { return released_; });
        }) {}
  // Waits until a read is held.
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ > 0; });
  }
  // Lets the held read and all that follow go on.
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int Reads() {
    const std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  std::thread::id maker_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
  ChangesBetweenReads reads_;
};

// A file may hold at most Limit bytes while this lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t limit) { TFileReadingSeams::Limit = limit; }
  ~FileSizeLimit() { TFileReadingSeams::Limit = kMaxFileBytes; }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
