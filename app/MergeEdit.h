// The merge window: a merge document (every line of both versions of a
// source, black in both, red only in the old one, blue only in the new one)
// in a rich-text control, where the user walks between the coloured blocks,
// re-marks and edits lines, and saves the workspace, the new version, the
// old version or the merged version with conditional-compilation
// directives. A line's state is the colour of its first character; what is
// worked out from the states is in windowlogic/MergeEditLogic.h.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/DialogStart.h"
#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeEditLogic.h"
#include "controls/AdvForm.h"
#include "controls/editor/RichLinesEdit.h"
#include "controls/TextCodec.h"

// A modeless dialog that asks for a text to find, forward from the caret,
// optionally matching case and whole words only.
class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDialog(QWidget* parent = nullptr);

  QString FindText() const { return FindEdit->text(); }
  bool MatchCase() const { return MatchCaseBox->isChecked(); }
  bool WholeWord() const { return WholeWordBox->isChecked(); }

  // The text box takes the focus, its text selected for typing over, also
  // when the dialog is shown again after Cancel.
  void FocusFindText();

  // Fired by "Find Next".
  std::function<void()> OnFind;

 private:
  // Each carries its name as its object name, which the tests know.
  QLineEdit* FindEdit;
  QCheckBox* WholeWordBox;
  QCheckBox* MatchCaseBox;
  QPushButton* FindButton;
  QPushButton* CancelButton;
};

class TMergeEditForm : public TAdvForm {
  Q_OBJECT

 public:
  // A window of its own that frees itself when it is closed (asking first
  // whether changes are saved) and at the program's end.
  explicit TMergeEditForm(QWidget* parent = nullptr);

  // The files the window's text comes from. Its file dialogs start beside
  // them and propose names from them (MergeDialogStart).
  TMergeFiles Files;
  // The folder the file dialogs start in when Files names no file (the
  // main window's new-side folder); the current folder while it is empty
  // or not given.
  std::function<std::string()> DialogStartFolder;

  // --- The document ---

  // Told the share of the lines loaded, in per cent, now and then while a
  // text loads; returns false to stop.
  using TLoadProgress = TRichLinesEdit::TLoadProgress;
  // Replaces the content by Text: RTF when it is RTF, else plain text. The
  // text's bytes are shown in the ANSI code page, or in Latin-1 when they
  // are not valid in it, and saved back in the same one. False, with no
  // content, when Progress stops the load.
  bool LoadText(std::string_view text, const TLoadProgress& progress = {});
  // Loads a merge document given as its lines, made from the files Sources
  // describes, whose marks and line ends the saves then give the versions.
  bool LoadMergeLines(TMergeLines lines, TMergeSources sources, const TLoadProgress& progress = {});
  // Raises EFOpenError.
  void LoadFromFile(const std::string& fileName);
  // The lines with their runs and colours, in the bytes of the document's
  // code page. For a save to SavingTo, a character the code page cannot hold raises
  // EConvertError instead of becoming "?".
  TRtfLines DocumentLines(const std::string* savingTo = nullptr) const;
  // The lines as the saves read them: their bytes (the loaded ones where
  // they were loaded from), states and origins; encoded as DocumentLines.
  TWindowLines WindowLines(const std::string* savingTo = nullptr) const;
  // One state per line, from the colour of its first character.
  std::vector<TMergeLineState> LineStates() const;
  int LineCount() const;
  int CurrentLine() const;  // the line of the selection start
  const TTextCodec& Codec() const;

  // Changed since it was loaded or last saved as a workspace, and not
  // discarded.
  bool Modified() const;
  // Whether the window's text may go (the window closes or another
  // workspace replaces it): unchanged, or the user saves the changes as a
  // workspace or discards them; false when the user cancels or the save
  // does not happen. A save that fails raises.
  bool MayDropChanges();
  // The changes are given up: the window closes without asking.
  void DiscardChanges() { discarded_ = true; }

  // --- Commands ---

  void Save1Click();
  // The workspace save; false when its dialog is cancelled.
  bool SaveWorkspaceAsked();
  void Openmergedworkspace1Click();
  // Marks the selection, or the caret's whole line when nothing is
  // selected, with the colour of the button's tag (0 black, 1 blue, 2 red).
  void SpeedButton3Click(int tag);
  void SpeedButton2Click();  // next coloured block
  void SpeedButton1Click();  // prior coloured block
  void SavewithoutRed1Click();
  void SavewithoutBlue1Click();
  void SpeedButton10Click();  // merged version
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void Edit1Click();
  void Find1Click();
  // Searches forward from the end of the selection for the find dialog's
  // text; selects a match, or says that there is none.
  void FindDialog1Find();
  // The status line (where the caret is) and the edit commands.
  void UpdateStatus();

  // What the commands write once their dialogs are answered; each raises
  // EInOutError and leaves an existing file as it was when it cannot write.
  void SaveWorkspace(const std::string& fileName, bool richText);
  // The lines of state Omitted dropped (Prefix empty) or written behind
  // Prefix.
  void SaveVersion(const std::string& fileName, TMergeLineState omitted, const std::string& prefix);
  void SaveMergedVersion(const std::string& fileName);

 private:
  // --- Components ---
  // Each carries its component name as its object name (in brackets),
  // which the tests know.

  QWidget* ToolBar;                  // [Panel1]
  QToolButton* PriorBlockButton;     // [SpeedButton1] "Prior difference"
  QToolButton* NextBlockButton;      // [SpeedButton2] "Next difference"
  QToolButton* MarkUnchangedButton;  // [SpeedButton3] tag 0
  QToolButton* MarkRemovedButton;    // [SpeedButton5] tag 2
  QToolButton* MarkInsertedButton;   // [SpeedButton6] tag 1
  QToolButton* SaveNewButton;        // [SpeedButton7] "Save new version (without Red)"
  QToolButton* SaveOldButton;        // [SpeedButton8] "Save old version (without Blue)"
  QToolButton* SaveMergedButton;     // [SpeedButton10] "Save merged version ($IFDEF)"
  QToolButton* SaveWorkspaceButton;  // [SpeedButton4]
  QToolButton* OpenWorkspaceButton;  // [SpeedButton9]
  TRichLinesEdit* Editor;            // [RichEdit1]
  QStatusBar* StatusBar;             // [StatusBar1]
  QLabel* StatusPanel;               // the status bar's one panel
  QAction* OpenWorkspaceItem;        // [Openmergedworkspace1]
  QAction* SaveWorkspaceItem;        // [Save1]
  QAction* SaveNewItem;              // [SavewithoutRed1]
  QAction* SaveOldItem;              // [SavewithoutBlue1]
  QAction* SaveMergedItem;           // [SavemergedversionIFDEF1]
  QMenu* EditMenu;                   // [Edit1]
  QAction* UndoItem;                 // [Undo1]
  QAction* RedoItem;                 // [Redo1]
  QAction* CutItem;                  // [Cut1]
  QAction* CopyItem;                 // [Copy1]
  QAction* PasteItem;                // [Paste1]
  QAction* SelectAllItem;            // [SelectAll1]
  QAction* FindItem;                 // [Find1]
  TFindDialog* FindDialog;           // [FindDialog1]
  QFileDialog* WorkspaceSaveDialog;  // [SaveDialog1]
  QFileDialog* VersionSaveDialog;    // [SaveDialog2] the three versions
  QFileDialog* WorkspaceOpenDialog;  // [OpenDialog1]

  TDialogStart DialogStart(TMergeDialog dialog) const {
    return MergeDialogStart(Files, dialog, DialogStartFolder ? DialogStartFolder() : std::string());
  }
  void CreateToolBar();
  void CreateMenus();
  // Asks VersionSaveDialog for a file, then the merge setup dialog for the
  // prefix.
  void SaveVersionAsked(const std::string& question, TMergeLineState omitted);
  // Runs Save with the window's updates locked, and puts the caret back at
  // the selection start afterwards, also when Save raises.
  void SaveKeepingCaret(const std::function<void()>& save);
  void MoveCaretToLine(int line);
  // Replaces the content by Lines, shown in Codec, which came from the
  // files Sources describes.
  bool Fill(const TTextCodec& codec, std::shared_ptr<const TLineSource> lines, TMergeSources sources,
            const TLoadProgress& progress);
  // Line's characters as bytes of the code page, for a save to SavingTo
  // when given.
  std::function<std::string(const QString&)> Encoder(int line, const std::string* savingTo) const;
  // The name the workspace save offers: the last one saved, without folder
  // and extension.
  std::string workspaceProposal_;
  // The files the document came from, or the document itself when it came
  // from none.
  TMergeSources sources_;
  bool discarded_ = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The merge windows there are.
std::vector<TMergeEditForm*> OpenMergeWindows();
