// Converting drivers for the console's standard input and output: output
// leaves in pieces of at most 128 bytes, converted from the ANSI to the OEM
// code page, and at least once per line; input is converted back.
#pragma once

#include <bitset>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/CodePages.h"

class TConsoleOutBuf : public std::streambuf {
 public:
  TConsoleOutBuf(int fd, TCodePageTable table);
  // True once a write to the handle failed (disk full, closed pipe): the
  // text of that piece is lost, and the program must not report success.
  bool WriteFailed() const { return error_ != 0; }
  // The errno of the failed write, or 0.
  int WriteError() const { return error_; }

  // Puts Bytes into the pieces as they are, not converted: file names are
  // the system's bytes, not text in the ANSI code page.
  void PutUnconverted(std::string_view bytes);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void Put(char c, bool convert = true);
  void ConsoleWrite();

  static constexpr int kBufferSize = 128;
  int fd_;
  TCodePageTable table_;
  char buffer_[kBufferSize];
  std::bitset<kBufferSize> unconverted_;  // the buffer's bytes put in as they are
  int position_ = 0;
  int error_ = 0;
};

// Bytes written to a stream as they are: through a console driver
// unconverted, to any other stream plainly. For file names, which the
// system hands over as bytes whatever the sources' code page:
//   out << "***** " << TUnconverted{fileName};
struct TUnconverted {
  std::string_view Bytes;
};
std::ostream& operator<<(std::ostream& out, TUnconverted text);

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
