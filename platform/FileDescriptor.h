// An owned POSIX file descriptor, closed when it goes out of scope, so no
// early return or exception leaks one; and reading one to its end.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes the descriptor held and takes Fd.
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Everything left to read from Fd; nothing when a read fails. Expected, the
// size the file says it has, is read straight into a string of that size
// (and one byte more, to see the end), so that a large file is held once.
inline std::optional<std::string> ReadToEnd(int fd, size_t expected = 0) {
  std::string text(expected + 1, '\0');
  size_t filled = 0;
  for (;;) {
    // More than it said (a file that grows, or a pipe): half as much again.
    if (filled == text.size()) text.resize(text.size() + std::max<size_t>(65536, text.size() / 2));
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) {
      text.resize(filled);
      return text;
    }
    filled += static_cast<size_t>(n);
  }
}
