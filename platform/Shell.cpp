// posix_spawnp of xdg-open. Openers that ended are reaped at the next call,
// so no thread of our own is needed and few zombies ever wait.
#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace {

std::vector<pid_t>& RunningOpeners() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapEndedOpeners() {
  auto& pids = RunningOpeners();
  std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool StartDesktopOpener(const std::string& target) {
  ReapEndedOpeners();
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    return false;
  RunningOpeners().push_back(pid);
  return true;
}
