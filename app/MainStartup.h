// How the main window starts without any widget: its built-in conditional
// symbols and file-dialog filters, the filter text the dialogs take, and the
// pair of files its command line names.
#pragma once

#include <functional>
#include <optional>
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
  std::string NewFileName;
  std::string OldFileName;
};

// The files the command line compares: the first parameter is the new file;
// the old one is the second parameter when there are exactly two and it
// exists, else the new file's ".~pa" backup. Nothing when the new file or
// the old one does not exist.
std::optional<TCommandLineFiles> CommandLineFiles(
    const std::vector<std::string>& params,
    const std::function<bool(const std::string&)>& fileExists);
