// Entry point of the console program quarnel.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "console/Quarnel.h"
#include "base/Exceptions.h"
#include "platform/CodePages.h"
#include "support/ConsoleText.h"
#include "support/Startup.h"

namespace {

// An error that ends the run is one line with its class and message. The
// message names files as the system gave their names (and the system's
// reason in the locale's words): it is written as it is.
void PrintError(const char* className, const char* message) {
  std::cout.exceptions(std::ios::goodbit);
  std::cout << className << ": " << TUnconverted{message} << '\n';
  std::cout.flush();
}

// A reader that went away (quarnel ... | head -1, a pager that was quit)
// wants no more: the run ends at once and quietly, with the exit code of a
// normal end, as git's external diff takes it. Any other failed write (a
// full disk) ends it with the reason and exit code 1.
int OutputFailed() {
  std::cout.exceptions(std::ios::goodbit);
  const TConsoleOutBuf* driver = ConsoleOutput();
  const int error = driver ? driver->WriteError() : 0;
  if (error == EPIPE) return 0;
  std::cerr << "quarnel: cannot write to standard output";
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n';
  return 1;
}

int Run(const std::vector<std::string>& args, unsigned threads) {
  // A failed write to standard output ends the run at once.
  std::cout.exceptions(std::ios::badbit);
  try {
    // The notes name files as the reports do, so they are shown in the same
    // character set.
    TConsoleOutBuf errorText(STDERR_FILENO, TCodePageTable(AnsiCodePageName(), OemCodePageName()));
    std::ostream notes(&errorText);
    const int exitCode = RunQuarnel(args, {std::cout, notes}, threads);
    std::cout.flush();
    return exitCode;
  } catch (const std::ios_base::failure&) {
    return OutputFailed();
  } catch (const Exception& e) {
    PrintError(e.ClassName(), e.what());
  } catch (const std::bad_alloc&) {
    PrintError("EOutOfMemory", "Out of memory");
  } catch (const std::exception& e) {
    PrintError("Exception", e.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = ThreadsToUse();
  // A closed pipe is a failed write (EPIPE) that the program handles, not a
  // signal that ends it halfway.
  std::signal(SIGPIPE, SIG_IGN);
  const TSupportLibrary supportLibrary({.ConsoleProcess = true});
  return Run(std::vector<std::string>(argv + 1, argv + argc), threads);
}
