// An owned POSIX file descriptor, closed when it goes out of scope, so no
// early return or exception leaks one.
#pragma once

#include <unistd.h>

#include <utility>

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Hands the descriptor over, for a close whose result matters.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};
