// Single-line edits with a small push button inside their right end: the
// base that paints and presses the button, the edit that takes dropped
// files and runs a dialog between two events, and the file-name edit whose
// button runs an open or save dialog and takes the chosen name. The main
// window's two file-name fields are file-name edits; the date edit derives
// from the base.
#pragma once

#include <QLineEdit>
#include <QPixmap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/FileDialog.h"
#include "base/Exceptions.h"

QUARNEL_EXCEPTION_CLASS(EInvalidFileName, Exception)

class TCustomEditButton : public QLineEdit {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TCustomEditButton& sender)>;

  explicit TCustomEditButton(QWidget* parent = nullptr);

  // 0 or less: the default width, that of a vertical scroll bar.
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int value);
  int GetButtonWidth() const;
  bool ButtonVisible() const { return buttonVisible_; }
  void SetButtonVisible(bool value);
  // A strip of NumGlyphs (1 to 4) glyphs: the first for the enabled button,
  // the second for the disabled one. Empty: the plain drop-down arrow.
  const QPixmap& Glyph() const { return glyph_; }
  void SetGlyph(const QPixmap& glyph);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  // The class library's edit mask ("!99.99.9999;1; "), applied as Qt's
  // input mask.
  QString EditMask() const { return editMask_; }
  void SetEditMask(const QString& mask);

  bool ButtonDown() const { return buttonDown_; }
  // The area inside the edit's frame, and the button's part of it.
  QRect ClientRect() const;
  QRect ButtonRect() const;

  // Fired when the button is pressed, before its action; while the button is
  // hidden, by every click of the edit.
  TNotifyEvent OnClick;

 protected:
  virtual void DrawButton(QPainter& canvas);
  // The button's action; descendants give it one.
  virtual void ButtonClick() {}
  // OnClick, then the button's action.
  void PressButton();

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyMargin();
  bool OverButtonAt(const QPoint& pos) const;

  bool buttonDown_ = false;
  bool clickStarted_ = false;
  QPixmap glyph_;
  int buttonWidth_ = 0;
  int defaultButtonWidth_ = 0;
  int numGlyphs_ = 2;
  bool buttonVisible_ = true;
  QString editMask_;
};

class TEditButton : public TCustomEditButton {
  Q_OBJECT

 public:
  using TCustomEditButton::TCustomEditButton;
};

// Takes files dropped from the desktop (while AcceptFiles is set) and
// brackets its dialog with OnBeforeDialog and OnAfterDialog.
class TFileDirEdit : public TEditButton {
  Q_OBJECT

 public:
  // Name and Action in, Name and Action out: a handler may change the name
  // or cancel (before the dialog) or confirm (after it).
  using TExecOpenDialogEvent = std::function<void(TFileDirEdit& sender, std::string& name, bool& action)>;
  using TDropEvent = std::function<void(TFileDirEdit& sender)>;

  explicit TFileDirEdit(QWidget* parent = nullptr);

  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool value) { acceptFiles_ = value; }
  // Whether dropped files after the first are taken.
  bool MultipleFiles() const { return multipleFiles_; }

  // The button's action without OnClick; the menu commands that open a file
  // run it.
  void Browse() { ButtonClick(); }
  // Takes dropped files, in the desktop's order: clears the file list, takes
  // the first (or, with MultipleFiles, every) name, then fires OnDropFiles.
  // An unusable name raises EInvalidFileName and OnDropFiles is not fired.
  void DropFiles(const std::vector<std::string>& names);

  virtual std::string GetLongName() const = 0;
  virtual std::string GetShortName() const = 0;
  virtual void ReceptFileName(const std::string& name) = 0;
  virtual void ClearFileList() {}

  TDropEvent OnDropFiles;
  TExecOpenDialogEvent OnBeforeDialog;
  TExecOpenDialogEvent OnAfterDialog;

 protected:
  virtual void DoBeforeDialog(std::string& name, bool& action);
  virtual void DoAfterDialog(std::string& name, bool& action);
  void SetMultipleFiles(bool value) { multipleFiles_ = value; }

  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool acceptFiles_ = false;
  bool multipleFiles_ = false;
};

// The button runs an open (or save) dialog preset from the text and, when
// the user confirms, takes the chosen name as the text.
class TFilenameEditDlg : public TFileDirEdit {
  Q_OBJECT

 public:
  explicit TFilenameEditDlg(QWidget* parent = nullptr);
  ~TFilenameEditDlg() override;

  // Changing the kind makes a new dialog that keeps every setting.
  TFileDialogKind DialogKind() const { return dialog_->Kind(); }
  void SetDialogKind(TFileDialogKind kind);
  std::string DefaultExt() const { return dialog_->DefaultExt; }
  void SetDefaultExt(const std::string& ext) { dialog_->DefaultExt = ext; }
  // The text as a file name, its bytes kept as they were set. Setting an
  // unusable name raises EInvalidFileName and keeps the text; the empty name
  // is accepted. Setting clears the dialog's file list.
  std::string FileName() const;
  void SetFileName(const std::string& name);
  QString Filter() const { return dialog_->Filter; }
  void SetFilter(const QString& filter) { dialog_->Filter = filter; }
  int FilterIndex() const { return dialog_->FilterIndex; }
  void SetFilterIndex(int index) { dialog_->FilterIndex = index; }
  std::string InitialDir() const { return dialog_->InitialDir(); }
  void SetInitialDir(const std::string& folder) { dialog_->SetInitialDir(folder); }
  TOpenOptions DialogOptions() const { return dialog_->Options; }
  void SetDialogOptions(TOpenOptions options);
  QString DialogTitle() const { return dialog_->Title; }
  void SetDialogTitle(const QString& title) { dialog_->Title = title; }
  TFileDialog& Dialog() { return *dialog_; }

  std::string GetLongName() const override;
  std::string GetShortName() const override;
  void ReceptFileName(const std::string& name) override;
  void ClearFileList() override;

 protected:
  // The browse sequence: OnBeforeDialog, the preset, the dialog,
  // OnAfterDialog, and the text and folder of a confirmed name.
  void ButtonClick() override;

 private:
  // The text from a name without the checks of SetFileName.
  void SetNameText(const std::string& name);

  std::unique_ptr<TFileDialog> dialog_;
  // The name last set, byte for byte: a name that is not valid UTF-8 shows
  // with replacement characters but is given back as it was.
  std::string nameBytes_;
};
