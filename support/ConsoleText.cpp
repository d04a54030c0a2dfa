// The console text drivers and their installation on the standard streams.
#include "support/ConsoleText.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>

TConsoleOutBuf::TConsoleOutBuf(int fd, TCodePageTable table) : fd_(fd), table_(std::move(table)) {}

void TConsoleOutBuf::ConsoleWrite() {
  std::string converted;
  table_.Append(std::string_view(buffer_, static_cast<size_t>(position_)), converted);
  position_ = 0;
  const char* p = converted.data();
  size_t left = converted.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, p, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      return;
    }
    p += written;
    left -= static_cast<size_t>(written);
  }
}

void TConsoleOutBuf::Put(char c) {
  if (position_ == kBufferSize) ConsoleWrite();
  buffer_[position_++] = c;
  if (c == '\n') ConsoleWrite();
}

// After a failed write the stream is told so, which marks it bad.
TConsoleOutBuf::int_type TConsoleOutBuf::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) Put(traits_type::to_char_type(c));
  return failed_ ? traits_type::eof() : traits_type::not_eof(c);
}

std::streamsize TConsoleOutBuf::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
  return failed_ ? 0 : n;
}

int TConsoleOutBuf::sync() {
  if (position_ > 0) ConsoleWrite();
  return failed_ ? -1 : 0;
}

TConsoleInBuf::TConsoleInBuf(int fd, TCodePageTable table) : fd_(fd), table_(std::move(table)) {}

// One read of at most 128 bytes; a failed read is the end of input.
TConsoleInBuf::int_type TConsoleInBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t count = 0;
  do {
    count = ::read(fd_, raw_, kBufferSize);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) return traits_type::eof();
  converted_.clear();
  table_.Append(std::string_view(raw_, static_cast<size_t>(count)), converted_);
  setg(converted_.data(), converted_.data(), converted_.data() + converted_.size());
  return traits_type::to_int_type(*gptr());
}

namespace {
std::unique_ptr<TConsoleOutBuf> outputDriver;
std::unique_ptr<TConsoleInBuf> inputDriver;
std::streambuf* ownOutput = nullptr;
std::streambuf* ownInput = nullptr;
}  // namespace

void AssignConsoleText() {
  const std::string ansi = AnsiCodePageName();
  const std::string oem = OemCodePageName();
  ReleaseConsoleText();
  outputDriver = std::make_unique<TConsoleOutBuf>(STDOUT_FILENO, TCodePageTable(ansi, oem));
  ownOutput = std::cout.rdbuf(outputDriver.get());
  inputDriver = std::make_unique<TConsoleInBuf>(STDIN_FILENO, TCodePageTable(oem, ansi));
  ownInput = std::cin.rdbuf(inputDriver.get());
}

void ReleaseConsoleText() {
  if (!outputDriver) return;
  std::cout.flush();
  std::cout.rdbuf(ownOutput);
  std::cin.rdbuf(ownInput);
  outputDriver.reset();
  inputDriver.reset();
}

TConsoleOutBuf* ConsoleOutput() { return outputDriver.get(); }
