// Where the file dialogs of the windows start and which name they propose:
// beside the file the command works on and named after it, so that a save
// lands next to the sources being compared rather than in a folder kept
// from an earlier browse.
#pragma once

#include <string>

// A dialog's folder (the current folder when empty) and the file name it
// proposes (none when empty).
struct TDialogStart {
  std::string Folder;
  std::string Proposal;
  bool operator==(const TDialogStart&) const = default;
};

// The folder FileName is in, absolute (a relative name counts from the
// current folder); Fallback when FileName is empty.
std::string FolderBeside(const std::string& fileName, const std::string& fallback);

// The files a merge window's text comes from: the compared pair (either
// may be unnamed), or the workspace it was opened from.
struct TMergeFiles {
  std::string OldFileName;
  std::string NewFileName;
  std::string Workspace;
};

enum class TMergeDialog { mdNewVersion, mdOldVersion, mdMergedVersion, mdSaveWorkspace, mdOpenWorkspace };

// The start of a merge window's dialog, and of the main window's
// open-workspace dialog over its panes' files:
// - a version: beside its file (the new one for the merged version),
//   proposing that file's name; from a workspace, beside it, proposing its
//   name with ".pas";
// - a workspace: the workspace itself, else beside the new file, proposing
//   its name with ".rtf".
// Without a file of its own a dialog starts beside the other file of the
// pair, proposing nothing, and with no file at all in Fallback.
TDialogStart MergeDialogStart(const TMergeFiles& sources, TMergeDialog dialog, const std::string& fallback);
