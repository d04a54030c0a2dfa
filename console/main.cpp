// Entry point of the console program quarnel.
#include <unistd.h>

#include <csignal>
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

// An error that ends the run is one line with its class and message.
void PrintError(const char* className, const char* message) {
  std::cout.exceptions(std::ios::goodbit);
  std::cout << className << ": " << message << '\n';
  std::cout.flush();
}

int Run(const std::vector<std::string>& args, unsigned threads) {
  // A failed write to standard output (disk full, closed pipe) ends the run
  // at once with exit code 1 instead of a silent success.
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
    std::cout.exceptions(std::ios::goodbit);
    std::cerr << "quarnel: cannot write to standard output" << '\n';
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
  // A closed pipe must end the run with a failure, not with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  const TSupportLibrary supportLibrary({.ConsoleProcess = true});
  return Run(std::vector<std::string>(argv + 1, argv + argc), threads);
}
