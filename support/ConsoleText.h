// Converting drivers for the console's standard input and output: output
// leaves in pieces of at most 128 bytes, converted from the ANSI to the OEM
// code page, and at least once per line; input is converted back.
#pragma once

#include <streambuf>
#include <string>

#include "platform/CodePages.h"

class TConsoleOutBuf : public std::streambuf {
 public:
  TConsoleOutBuf(int fd, TCodePageTable table);
  // True once a write to the handle failed (disk full, closed pipe): the
  // text of that piece is lost, and the program must not report success.
  bool WriteFailed() const { return failed_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void Put(char c);
  void ConsoleWrite();

  static constexpr int kBufferSize = 128;
  int fd_;
  TCodePageTable table_;
  char buffer_[kBufferSize];
  int position_ = 0;
  bool failed_ = false;
};

class TConsoleInBuf : public std::streambuf {
 public:
  TConsoleInBuf(int fd, TCodePageTable table);

 protected:
  int_type underflow() override;

 private:
  static constexpr int kBufferSize = 128;
  int fd_;
  TCodePageTable table_;
  char raw_[kBufferSize];
  std::string converted_;
};

// Puts the drivers under std::cout and std::cin (in that order); the
// console program's start code calls it, the windowed program never does.
void AssignConsoleText();

// Flushes the output and gives the standard streams their own buffers back;
// the end code calls it before the drivers go away.
void ReleaseConsoleText();

// The output driver installed by AssignConsoleText, or nothing.
TConsoleOutBuf* ConsoleOutput();
