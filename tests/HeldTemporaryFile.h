// A temporary file as a save in another process holds it: a child process
// makes one under its temporary name, writes to it and waits, holding its
// lock, until it is killed, when the file is left as a killed save leaves
// it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/TemporaryFile.h"

class HeldTemporaryFile {
 public:
  // Returns once the child has written Bytes to a temporary file for
  // FileName.
  HeldTemporaryFile(const std::string& fileName, std::string_view bytes) {
    int pipe[2];
    if (::pipe(pipe) != 0) ADD_FAILURE() << "no pipe";
    std::fflush(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
      ::close(pipe[0]);
      TTemporaryFile file(fileName, TTemporaryFile::TNaming::Named);
      file.Write(bytes);
      const std::string& name = file.Name();
      if (::write(pipe[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(1);
      ::close(pipe[1]);
      for (;;) ::pause();
    }
    ::close(pipe[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0) name_.append(buffer, static_cast<size_t>(got));
    ::close(pipe[0]);
    EXPECT_FALSE(name_.empty()) << "the child made no temporary file";
  }
  ~HeldTemporaryFile() { Kill(); }
  HeldTemporaryFile(const HeldTemporaryFile&) = delete;
  HeldTemporaryFile& operator=(const HeldTemporaryFile&) = delete;

  // The temporary file's name, with its folder.
  const std::string& Name() const { return name_; }

  // Ends the save as kill -9 does; the file stays behind.
  void Kill() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = 0;
  }

 private:
  pid_t child_ = 0;
  std::string name_;
};
