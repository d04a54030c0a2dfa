// The main window's defaults and command line.
#include "windowlogic/MainStartup.h"

#include "support/ExTools.h"

const TStringList& DefaultDefines() {
  // Built once on the first call; the reference returned stays valid for the program's life.
  static const TStringList defines = {"VER130", "WIN32", "CPU386"};
  return defines;
}

const TStringList& DefaultExtensions() {
  // Each entry pairs a description with its patterns, separated by "|".
  static const TStringList extensions = {
      "Delphi source (*.pas;*.dpr)|*.pas;*.dpr",
      "Delphi backup (*.~pa;*.~dp)|*.~pa;*.~dp",
      "All files (*.*)|*.*",
  };
  return extensions;
}

// Joins the entries with "|": entries "A|*.a" and "B|*.b" give "A|*.a|B|*.b", and an empty list
// gives an empty string.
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

namespace {

std::string ErrorLine(const std::string& name, const TReadOutcome& outcome) {
  // A missing file gets its own wording; every other failure uses ReadFailureMessage.
  if (outcome.Status == TReadStatus::rsNotFound) return "Error: File " + name + " not found";
  return "Error: " + ReadFailureMessage(name, outcome);
}

}  // namespace

TCommandLineFiles CommandLineFiles(const std::vector<std::string>& params,
                                   const std::function<TReadOutcome(const std::string&)>& check) {
  TCommandLineFiles files;
  if (params.empty()) return files;
  const auto take = [&](const std::string& name, std::string& field) {
    const TReadOutcome outcome = check(name);
    if (outcome.Ok()) {
      field = name;
    } else {
      files.Errors.push_back(ErrorLine(name, outcome));
    }
  };
  // The first parameter is always the new file; a second counts as the old file only when there
  // are exactly two.
  take(params[0], files.NewFileName);
  const bool named = params.size() == 2;
  if (named) take(params[1], files.OldFileName);
  // Stops here when the new file failed or the old one was loaded; "unit1.pas" alone then tries
  // "unit1.~pa".
  if (files.NewFileName.empty() || !files.OldFileName.empty()) return files;
  // The backup stands in for a second file that cannot be loaded without a
  // word of its own: that file was named already.
  const std::string backup = ChangeFileExt(params[0], ".~pa");
  if (const TReadOutcome outcome = check(backup); outcome.Ok()) {
    files.OldFileName = backup;
  } else if (!named) {
    files.Errors.push_back(ErrorLine(backup, outcome));
  }
  return files;
}
