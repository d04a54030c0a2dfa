// The open and save dialogs as the file-name edit keeps them: their settings
// live in this object between runs, and each run shows a Qt file dialog made
// from them and takes back the chosen names, the filter and the folder.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// The picture kinds show the same dialogs as the others: Qt's file dialog
// has no preview pane.
enum class TFileDialogKind { dkOpen, dkSave, dkOpenPicture, dkSavePicture };

using TOpenOptions = uint32_t;
enum : TOpenOptions {
  ofOverwritePrompt = 1 << 0,     // a save dialog asks before replacing a file
  ofAllowMultiSelect = 1 << 1,    // an open dialog takes several files
  ofFileMustExist = 1 << 2,       // an open dialog takes only existing files
  ofNoDereferenceLinks = 1 << 3,  // symbolic links are shown, not followed
  // Without effect: Qt's dialog has no read-only box and always resizes.
  ofHideReadOnly = 1 << 4,
  ofEnableSizing = 1 << 5,
};

// The folder every file dialog starts in for a stored Folder: made absolute
// against the current folder, so an empty or relative one starts there.
QString DialogFolder(const std::string& folder);

class TFileDialog {
 public:
  explicit TFileDialog(TFileDialogKind kind = TFileDialogKind::dkOpen) : kind_(kind) {}

  TFileDialogKind Kind() const { return kind_; }
  bool IsSave() const { return kind_ == TFileDialogKind::dkSave || kind_ == TFileDialogKind::dkSavePicture; }

  // Added to a typed name that has no extension; without the dot.
  std::string DefaultExt;
  // The preset name before a run, the (first) chosen one after it.
  std::string FileName;
  // "description|masks" pairs, masks separated by ";".
  QString Filter;
  // 1-based; the filter chosen in the last confirmed run.
  int FilterIndex = 1;
  TOpenOptions Options = 0;
  QString Title;
  // Every chosen name of the last confirmed run (several with
  // ofAllowMultiSelect); the file-name edit also collects dropped names here.
  std::vector<std::string> Files;

  // Kept without a trailing "/" (the root stays "/").
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& folder);

  // Everything but the kind, for a dialog of another kind.
  void AssignSettings(const TFileDialog& other);

  // Runs the dialog modally over Parent; true when the user confirmed.
  bool Execute(QWidget* parent);

 private:
  TFileDialogKind kind_;
  std::string initialDir_;
};
