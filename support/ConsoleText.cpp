// The console text drivers and their installation on the standard streams.
#include "support/ConsoleText.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>

TConsoleOutBuf::TConsoleOutBuf(int fd, TCodePageTable table) : fd_(fd), table_(std::move(table)) {}

void TConsoleOutBuf::ConsoleWrite() {
  std::string converted;
  // The buffer is split into runs of bytes that share the same unconverted flag. Unconverted runs
  // are copied as they are; the others go through the code-page table.
  for (int i = 0; i < position_;) {
    int end = i + 1;
    while (end < position_ && unconverted_[end] == unconverted_[i]) ++end;
    const std::string_view run(buffer_ + i, static_cast<size_t>(end - i));
    if (unconverted_[i]) converted += run;
    else table_.Append(run, converted);
    i = end;
  }
  // The buffer is emptied before writing, so a failed write also drops its piece instead of
  // sending it again.
  position_ = 0;
  unconverted_.reset();
  const char* p = converted.data();
  size_t left = converted.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, p, left);
    // An interrupted write is retried. A partial write advances P and sends the rest, and a write
    // of 0 bytes is recorded as EIO. Error_ is never reset, so one failure stays reported.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
      return;
    }
    p += written;
    left -= static_cast<size_t>(written);
  }
}

void TConsoleOutBuf::Put(char c, bool convert) {
  // A full buffer is flushed before the new byte goes in; a newline is stored first and then
  // flushes its line.
  if (position_ == kBufferSize) ConsoleWrite();
  unconverted_[static_cast<size_t>(position_)] = !convert;
  buffer_[position_++] = c;
  if (c == '\n') ConsoleWrite();
}

void TConsoleOutBuf::PutUnconverted(std::string_view bytes) {
  for (const char c : bytes) Put(c, false);
}

// After a failed write the stream is told so, which marks it bad.
TConsoleOutBuf::int_type TConsoleOutBuf::overflow(int_type c) {
  // EOF only asks for the state; nothing is put.
  if (!traits_type::eq_int_type(c, traits_type::eof())) Put(traits_type::to_char_type(c));
  return WriteFailed() ? traits_type::eof() : traits_type::not_eof(c);
}

std::streamsize TConsoleOutBuf::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
  // Returning 0 makes the stream see a short write and set badbit.
  return WriteFailed() ? 0 : n;
}

int TConsoleOutBuf::sync() {
  if (position_ > 0) ConsoleWrite();
  return WriteFailed() ? -1 : 0;
}

std::ostream& operator<<(std::ostream& out, TUnconverted text) {
  auto* driver = dynamic_cast<TConsoleOutBuf*>(out.rdbuf());
  if (!driver) return out.write(text.Bytes.data(), static_cast<std::streamsize>(text.Bytes.size()));
  // The sentry checks the stream state and flushes any tied stream before the bytes go in.
  const std::ostream::sentry ready(out);
  if (!ready) return out;
  driver->PutUnconverted(text.Bytes);
  if (driver->WriteFailed()) out.setstate(std::ios::badbit);
  return out;
}

TConsoleInBuf::TConsoleInBuf(int fd, TCodePageTable table) : fd_(fd), table_(std::move(table)) {}

// One read of at most 128 bytes; a failed read is the end of input.
TConsoleInBuf::int_type TConsoleInBuf::underflow() {
  // Characters already converted are handed out before reading again.
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t count = 0;
  do {
    count = ::read(fd_, raw_, kBufferSize);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) return traits_type::eof();
  converted_.clear();
  table_.Append(std::string_view(raw_, static_cast<size_t>(count)), converted_);
  // The get area lies over Converted_, whose length may differ from the bytes read. It stays valid
  // until the next underflow clears it.
  setg(converted_.data(), converted_.data(), converted_.data() + converted_.size());
  return traits_type::to_int_type(*gptr());
}

namespace {
std::unique_ptr<TConsoleOutBuf> outputDriver;
std::unique_ptr<TConsoleInBuf> inputDriver;
// The buffers the standard streams had before the drivers were installed, given back by
// ReleaseConsoleText.
std::streambuf* ownOutput = nullptr;
std::streambuf* ownInput = nullptr;
}  // namespace

void AssignConsoleText() {
  const std::string ansi = AnsiCodePageName();
  const std::string oem = OemCodePageName();
  // Releasing first means a second call replaces the drivers rather than stacking them, so
  // OwnOutput stays the original buffer.
  ReleaseConsoleText();
  outputDriver = std::make_unique<TConsoleOutBuf>(STDOUT_FILENO, TCodePageTable(ansi, oem));
  ownOutput = std::cout.rdbuf(outputDriver.get());
  // Input uses the reverse table, OEM to ANSI.
  inputDriver = std::make_unique<TConsoleInBuf>(STDIN_FILENO, TCodePageTable(oem, ansi));
  ownInput = std::cin.rdbuf(inputDriver.get());
}

void ReleaseConsoleText() {
  if (!outputDriver) return;
  // Pending output is flushed through the driver, and the original buffers are put back before the
  // drivers are destroyed, so the streams never point at a freed buffer.
  std::cout.flush();
  std::cout.rdbuf(ownOutput);
  std::cin.rdbuf(ownInput);
  outputDriver.reset();
  inputDriver.reset();
}

TConsoleOutBuf* ConsoleOutput() { return outputDriver.get(); }
