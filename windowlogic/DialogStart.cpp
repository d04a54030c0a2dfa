// The start folders and proposed names of the file dialogs.
#include "windowlogic/DialogStart.h"

#include "support/ExTools.h"

// An empty name returns Fallback unexpanded, so an empty fallback stays empty and the dialog
// starts in the current folder.
std::string FolderBeside(const std::string& fileName, const std::string& fallback) {
  if (fileName.empty()) return fallback;
  // "a.pas" is in the current folder, which ExpandFileName gives for ".".
  const std::string folder = ExtractFilePath(fileName);
  return ExpandFileName(folder.empty() ? "." : folder);
}

namespace {

TDialogStart Beside(const std::string& fileName, const std::string& proposal) {
  return {FolderBeside(fileName, ""), proposal};
}

}  // namespace

// The workspace comes first, then the dialog's own file, then the other one. mdOldVersion owns
// OldFileName, and every other kind owns NewFileName. With workspace "w/m.rtf", a version dialog
// proposes "m.pas" in w; with own "src/a.pas", mdSaveWorkspace proposes "a.rtf".
TDialogStart MergeDialogStart(const TMergeFiles& sources, TMergeDialog dialog, const std::string& fallback) {
  const std::string& workspace = sources.Workspace;
  const bool workspaceDialog = dialog == TMergeDialog::mdSaveWorkspace || dialog == TMergeDialog::mdOpenWorkspace;
  if (!workspace.empty())
    return Beside(workspace, ExtractFileName(workspaceDialog ? workspace : ChangeFileExt(workspace, ".pas")));
  const bool old = dialog == TMergeDialog::mdOldVersion;
  const std::string& own = old ? sources.OldFileName : sources.NewFileName;
  const std::string& other = old ? sources.NewFileName : sources.OldFileName;
  if (!own.empty()) return Beside(own, ExtractFileName(workspaceDialog ? ChangeFileExt(own, ".rtf") : own));
  if (!other.empty()) return Beside(other, "");
  return {fallback, ""};
}
