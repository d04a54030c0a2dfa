// How the main window starts without any widget: its built-in conditional
// symbols and file-dialog filters, the filter text the dialogs take, and the
// pair of files its command line names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/FileReading.h"
#include "support/Classes2.h"

// "VER130", "WIN32", "CPU386".
const TStringList& DefaultDefines();
// One "description|masks" entry per line: Delphi sources, Delphi backups,
// all files.
const TStringList& DefaultExtensions();

// The lines joined with "|"; empty lines before the first non-empty one
// add nothing.
std::string JoinExtensions(const TStringList& extensions);

struct TCommandLineFiles {
  // Empty when that pane gets no file.
  std::string NewFileName;
  std::string OldFileName;
  // "Error: File <name> not found" for each named file that does not exist,
  // as the console program says it, and "Error: " with the reason for one
  // that is there but cannot be loaded (a folder, a file the user may not
  // read, a named pipe).
  std::vector<std::string> Errors;
  bool Both() const { return !NewFileName.empty() && !OldFileName.empty(); }
};

// The files the command line loads: the first parameter is the new file;
// the old one is the second parameter when there are exactly two and it
// can be loaded, else the new file's ".~pa" backup. What can be loaded
// (Check says so: CheckRegularFile) is loaded, also when its partner
// cannot; a file the user named that cannot (or the backup of a lone new
// file) gives an error line. Three or more parameters count as one.
TCommandLineFiles CommandLineFiles(const std::vector<std::string>& params,
                                   const std::function<TReadOutcome(const std::string&)>& check);
