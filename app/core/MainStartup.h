// How the main window starts without any widget: its built-in conditional
// symbols and file-dialog filters, the filter text the dialogs take, and the
// pair of files its command line names.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
  // as the console program says it.
  std::vector<std::string> Errors;
  bool Both() const { return !NewFileName.empty() && !OldFileName.empty(); }
};

// The files the command line loads: the first parameter is the new file;
// the old one is the second parameter when there are exactly two and it
// exists, else the new file's ".~pa" backup. What exists is loaded, also
// when its partner is missing; a missing file the user named (or the
// missing backup of a lone new file) gives an error line. Three or more
// parameters count as one.
TCommandLineFiles CommandLineFiles(const std::vector<std::string>& params,
                                   const std::function<bool(const std::string&)>& fileExists);
