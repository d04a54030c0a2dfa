// Runs part of a test as an ordinary user, so that permission bits mean
// what they mean for the people who use the programs. Tests run as root in
// CI, and root reads and writes every file whatever its mode.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

// The account of "nobody" on Debian; any id without a home of ours will do.
inline constexpr uid_t kUnprivilegedId = 65534;

// Hands every file below Folder to the ordinary user (when running as root),
// then runs Body in a child process under that user's ids. Body uses the
// usual assertions; the child's failures are printed by the child and
// reported here as one failure. Folder itself must be reachable: the
// temporary folders of the tests are.
inline void RunUnprivileged(const std::string& folder, const std::function<void()>& body) {
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      ASSERT_EQ(::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId), 0) << entry.path();
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A child that blocks must end by itself: a child left behind keeps the
    // test's output open, and the whole run waits for it.
    ::alarm(300);
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                 ::setuid(kUnprivilegedId) != 0))
      ::_exit(3);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged part failed (status " << status << ")";
  if (root) {
    // Back to root, so the folder's own clean-up and later steps work as before.
    EXPECT_EQ(::chown(folder.c_str(), 0, 0), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      EXPECT_EQ(::lchown(entry.path().c_str(), 0, 0), 0) << entry.path();
  }
}
