// The main window's defaults and command line.
#include "app/MainStartup.h"

#include "support/ExTools.h"

// The same list object is returned on every call, built on first use.
const TStringList& DefaultDefines() {
  static const TStringList defines = {"VER130", "WIN32", "CPU386"};
  return defines;
}

const TStringList& DefaultExtensions() {
  static const TStringList extensions = {
      "Delphi source (*.pas;*.dpr)|*.pas;*.dpr",
      "Delphi backup (*.~pa;*.~dp)|*.~pa;*.~dp",
      "All files (*.*)|*.*",
  };
  return extensions;
}

// Lines are joined with '|'. {"A|*.a", "B|*.b"} gives "A|*.a|B|*.b". An empty first line leaves
// filter empty, so the next line starts it afresh.
std::string JoinExtensions(const TStringList& extensions) {
  std::string filter;
  for (const std::string& line : extensions) {
    if (filter.empty()) {
      filter = line;
    } else {
      filter += '|' + line;
    }
  }
  return filter;
}

// Example: {"x.pas", "y.pas"} with y.pas missing falls back to "x.~pa". With three or more
// parameters the second one is ignored and the backup is used.
std::optional<TCommandLineFiles> CommandLineFiles(
    const std::vector<std::string>& params,
    const std::function<bool(const std::string&)>& fileExists) {
  // Without a first parameter, or when it names no existing file, the command line names nothing
  // to compare.
  if (params.empty() || !fileExists(params[0])) return std::nullopt;
  TCommandLineFiles files{params[0], ChangeFileExt(params[0], ".~pa")};
  if (params.size() == 2 && fileExists(params[1])) {
    files.OldFileName = params[1];
  } else if (!fileExists(files.OldFileName)) {
    return std::nullopt;
  }
  return files;
}
