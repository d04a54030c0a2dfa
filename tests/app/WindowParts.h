// A window's parts found by their component names (their object names), for
// tests that work a window through its widgets as a user would; the windows
// keep their widgets to themselves. A part that is missing, or not of the
// type asked for, fails the test.
#pragma once

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QObject>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <stdexcept>
#include <string>

#include "app/MergeEdit.h"
#include "app/SourcePane.h"
#include "controls/EditButton.h"
#include "controls/ExtEdit.h"
#include "controls/FileListBox.h"
#include "controls/FolderControls.h"
#include "controls/PageControl.h"
#include "controls/PaneSplitter.h"
#include "controls/Progress.h"
#include "controls/editor/SourceEditor.h"

// Looks a part up by object name and type, so a test either gets a typed pointer or stops at once;
// a returned pointer is never null, since a missing or mistyped part throws.
template <typename T>
T* Part(const QObject& window, const char* name) {
  // findChild searches every descendant, not only direct children, and returns the first object
  // with that name whatever its type; the cast then checks the type, so if an object of another
  // type with the same name is found first, the lookup throws even when a match of the right type
  // exists deeper down.
  auto* part = dynamic_cast<T*>(window.findChild<QObject*>(QLatin1String(name)));
  // Throwing std::logic_error instead of returning null makes the test fail at the lookup, with
  // the part's name in the message, rather than later on a null pointer.
  if (part == nullptr) throw std::logic_error(std::string("the window has no part ") + name + " of that type");
  return part;
}

// A window's icon buttons (its tool buttons named "SpeedButton..." and
// "AlButton"): how many there are, and those whose name for assistive
// technology is not their caption (the tool tip), each as "object: name".
struct TIconButtonNames {
  // Counts every matching button, whether well named or not, so a test can tell a window without
  // icon buttons from one whose buttons all pass.
  int Count = 0;
  // One entry per failing button, in the order findChildren returns them.
  QStringList Misnamed;
};
inline TIconButtonNames IconButtonNames(const QWidget& window) {
  TIconButtonNames names;
  // findChildren is recursive, so buttons nested in panels and toolbars are checked too.
  for (QToolButton* button : window.findChildren<QToolButton*>()) {
    // The prefix test lets "SpeedButton1" and "SpeedButton12" both count, while "AlButton" must
    // match exactly; every other tool button is skipped.
    if (!button->objectName().startsWith("SpeedButton") && button->objectName() != "AlButton") continue;
    ++names.Count;
    // The interface can be null; the name is then empty, which never equals a non-empty tool tip,
    // so the button is listed.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    // A button without a tool tip is listed whatever its accessible name, since there is no
    // caption to compare; for example, no tool tip and the name "Open" give the entry
    // "SpeedButton5: Open".
    if (button->toolTip().isEmpty() || name != button->toolTip()) names.Misnamed << button->objectName() + ": " + name;
  }
  return names;
}

// --- The main window's parts ---

inline TSourcePane* OldPane(const QObject& w) { return Part<TSourcePane>(w, "PanelOld"); }
inline TSourcePane* NewPane(const QObject& w) { return Part<TSourcePane>(w, "PanelNew"); }
inline TSourceEditor* OldEditor(const QObject& w) { return Part<TSourceEditor>(w, "RAHLEditor1"); }
inline TSourceEditor* NewEditor(const QObject& w) { return Part<TSourceEditor>(w, "RAHLEditor2"); }
inline TSourceEditor* DiffViewEditor(const QObject& w) { return Part<TSourceEditor>(w, "RAHLEditor3"); }
inline TFilenameEditDlg* FilenameEditOld(const QObject& w) { return Part<TFilenameEditDlg>(w, "FilenameEditOld"); }
inline TFilenameEditDlg* FilenameEditNew(const QObject& w) { return Part<TFilenameEditDlg>(w, "FilenameEditNew"); }
inline QLabel* ParseNotes(const QObject& w) { return Part<QLabel>(w, "ParseNotes"); }
inline QStatusBar* OldStatusBar(const QObject& w) { return Part<QStatusBar>(w, "StatusBar1"); }
inline QStatusBar* NewStatusBar(const QObject& w) { return Part<QStatusBar>(w, "StatusBar2"); }
// The merge window reuses names such as SpeedButton1 to SpeedButton10 for other tool buttons, so
// these helpers find the intended button only when given the main window; given the merge window
// they return its same-named buttons without failing.
inline QToolButton* OldEnableEditButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton1"); }
inline QToolButton* NewEnableEditButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton2"); }
inline QToolButton* OldReloadButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton11"); }
inline QToolButton* NewReloadButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton12"); }
inline QToolButton* OldSaveButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton13"); }
inline QToolButton* NewSaveButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton14"); }
inline QMenu* OldPanePopup(const QObject& w) { return Part<QMenu>(w, "PopupMenu2"); }
// Asking for QWidget only checks that the part is a widget, so any panel or container class
// passes.
inline QWidget* ToolBar(const QObject& w) { return Part<QWidget>(w, "Panel1"); }
inline QToolButton* ExpandButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton3"); }
inline QToolButton* DiffButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton5"); }
inline QToolButton* MergeButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton7"); }
inline QToolButton* SplitModeButton(const QObject& w) { return Part<QToolButton>(w, "AlButton"); }
inline QToolButton* PriorDifferenceButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton9"); }
inline QToolButton* NextDifferenceButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton10"); }
inline QTreeWidget* DiffTreeView(const QObject& w) { return Part<QTreeWidget>(w, "DiffTreeView"); }
inline QSplitter* TreeSplitter(const QObject& w) { return Part<QSplitter>(w, "Splitter1"); }
inline QWidget* TreePanel(const QObject& w) { return Part<QWidget>(w, "Panel3"); }
inline QWidget* PagesPanel(const QObject& w) { return Part<QWidget>(w, "Panel2"); }
inline QTabWidget* Pages(const QObject& w) { return Part<QTabWidget>(w, "PageControl1"); }
inline QWidget* SourcePage(const QObject& w) { return Part<QWidget>(w, "TabSheet1"); }
inline QWidget* DiffPage(const QObject& w) { return Part<QWidget>(w, "TabSheet2"); }
inline TPaneSplitter* PaneSplitter(const QObject& w) { return Part<TPaneSplitter>(w, "Splitter2"); }
// The progress dialog is found among the window's descendants, so it must be parented to the
// window; the result can be handed to ProgressRecorder.
inline TProgressDialog* Progress(const QObject& w) { return Part<TProgressDialog>(w, "ProgressDialog1"); }
// Menu actions are found the same way as widgets, by object name among the window's descendants.
inline QAction* OpenOldItem(const QObject& w) { return Part<QAction>(w, "Openfirst1"); }
inline QAction* OpenNewItem(const QObject& w) { return Part<QAction>(w, "Opensecondfilenew1"); }
inline QAction* OpenWorkspaceItem(const QObject& w) { return Part<QAction>(w, "Openmergedworkspace1"); }
inline QAction* SaveOldAsItem(const QObject& w) { return Part<QAction>(w, "Savefirstfile1"); }
inline QAction* SaveNewAsItem(const QObject& w) { return Part<QAction>(w, "Savesecondfileas1"); }
inline QAction* SetupItem(const QObject& w) { return Part<QAction>(w, "Setup1"); }
inline QAction* ExitItem(const QObject& w) { return Part<QAction>(w, "Exit1"); }
inline QAction* DiffItem(const QObject& w) { return Part<QAction>(w, "Diff1"); }
inline QAction* ReportItem(const QObject& w) { return Part<QAction>(w, "Makediffreport1"); }
inline QAction* MergeItem(const QObject& w) { return Part<QAction>(w, "Editmergedtext1"); }
inline QAction* CollapseItem(const QObject& w) { return Part<QAction>(w, "Collapse1"); }

// --- The merge window's parts ---

inline TRichLinesEdit* MergeEditor(const QObject& w) { return Part<TRichLinesEdit>(w, "RichEdit1"); }
inline QLabel* StatusPanel(const QObject& w) { return Part<QLabel>(w, "StatusPanel"); }
// Here SpeedButton3, 5 and 7 are mark unchanged, mark removed and save new, while in the main
// window the same names are expand, diff and merge; the window passed decides which button is
// returned.
inline QToolButton* PriorBlockButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton1"); }
inline QToolButton* NextBlockButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton2"); }
inline QToolButton* MarkUnchangedButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton3"); }
inline QToolButton* MarkRemovedButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton5"); }
inline QToolButton* MarkInsertedButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton6"); }
inline QToolButton* SaveNewButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton7"); }
inline QToolButton* SaveOldButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton8"); }
// The numbers do not follow the helpers' order: save merged is SpeedButton10, save workspace
// SpeedButton4.
inline QToolButton* SaveMergedButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton10"); }
inline QToolButton* SaveWorkspaceButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton4"); }
inline QToolButton* OpenWorkspaceButton(const QObject& w) { return Part<QToolButton>(w, "SpeedButton9"); }
inline QAction* SaveWorkspaceItem(const QObject& w) { return Part<QAction>(w, "Save1"); }
inline QAction* SaveNewItem(const QObject& w) { return Part<QAction>(w, "SavewithoutRed1"); }
inline QAction* SaveOldItem(const QObject& w) { return Part<QAction>(w, "SavewithoutBlue1"); }
inline QMenu* EditMenu(const QObject& w) { return Part<QMenu>(w, "Edit1"); }
inline QAction* CutItem(const QObject& w) { return Part<QAction>(w, "Cut1"); }
inline QAction* CopyItem(const QObject& w) { return Part<QAction>(w, "Copy1"); }
inline QAction* PasteItem(const QObject& w) { return Part<QAction>(w, "Paste1"); }
inline QAction* FindItem(const QObject& w) { return Part<QAction>(w, "Find1"); }
// The find dialog is reached only if it is a named descendant of the merge window, not a separate
// top-level window; the same holds for the save dialog below.
inline TFindDialog* FindDialog(const QObject& w) { return Part<TFindDialog>(w, "FindDialog1"); }
inline QFileDialog* VersionSaveDialog(const QObject& w) { return Part<QFileDialog>(w, "SaveDialog2"); }

// --- The navigator's parts ---

inline TDirectoryListBox* DirectoryListBox1(const QObject& w) {
  return Part<TDirectoryListBox>(w, "DirectoryListBox1");
}
inline TDirectoryListBox* DirectoryListBox2(const QObject& w) {
  return Part<TDirectoryListBox>(w, "DirectoryListBox2");
}
inline TDrawFileListBox* FileListBox1(const QObject& w) { return Part<TDrawFileListBox>(w, "FileListBox1"); }
inline TDrawFileListBox* FileListBox2(const QObject& w) { return Part<TDrawFileListBox>(w, "FileListBox2"); }
inline TFilterComboBox* FilterComboBox1(const QObject& w) { return Part<TFilterComboBox>(w, "FilterComboBox1"); }
inline TFilterComboBox* FilterComboBox2(const QObject& w) { return Part<TFilterComboBox>(w, "FilterComboBox2"); }
inline TDriveComboBox* DriveComboBox2(const QObject& w) { return Part<TDriveComboBox>(w, "DriveComboBox2"); }
// Splitter1 is also the main window's tree splitter, and both helpers ask for QSplitter, so
// passing the wrong window yields the other splitter rather than a failure.
inline QSplitter* FolderSplitter(const QObject& w) { return Part<QSplitter>(w, "Splitter1"); }
inline QWidget* FolderPanel(const QObject& w) { return Part<QWidget>(w, "Panel5"); }

// --- The dialogs' parts ---

inline QPushButton* OkButton(const QObject& w) { return Part<QPushButton>(w, "BitBtn1"); }
// These names recur across the dialogs, so each helper works on whichever dialog is passed and
// fails only when that dialog lacks the part.
inline QPushButton* CancelButton(const QObject& w) { return Part<QPushButton>(w, "BitBtn2"); }
// Asks for TPageControl, while Pages above asks the same name as a QTabWidget, so the two helpers
// can differ in which windows they accept.
inline TPageControl* PageControl1(const QObject& w) { return Part<TPageControl>(w, "PageControl1"); }
inline QPlainTextEdit* Memo1(const QObject& w) { return Part<QPlainTextEdit>(w, "Memo1"); }
inline QPlainTextEdit* Memo2(const QObject& w) { return Part<QPlainTextEdit>(w, "Memo2"); }
inline QPlainTextEdit* Memo3(const QObject& w) { return Part<QPlainTextEdit>(w, "Memo3"); }
inline TFontComboBox* FontComboBox1(const QObject& w) { return Part<TFontComboBox>(w, "FontComboBox1"); }
// The up-down control is looked up as a QSpinBox, so tests set and read its value through the
// QSpinBox interface.
inline QSpinBox* UpDown1(const QObject& w) { return Part<QSpinBox>(w, "UpDown1"); }
inline QComboBox* CSetCombo(const QObject& w) { return Part<QComboBox>(w, "CSetCombo"); }
// Returns the first descendant named Label1, so in a dialog with more than one object of that name
// it need not be the question label.
inline QLabel* QuestionLabel(const QObject& w) { return Part<QLabel>(w, "Label1"); }
// Only name and type are checked, so a dialog whose RadioButton1 and RadioButton2 stood for other
// choices would still pass the lookup.
inline QRadioButton* RemoveButton(const QObject& w) { return Part<QRadioButton>(w, "RadioButton1"); }
inline QRadioButton* CommentButton(const QObject& w) { return Part<QRadioButton>(w, "RadioButton2"); }
// Any QLineEdit subclass named Edit1 passes the cast as well.
inline QLineEdit* CommentEdit(const QObject& w) { return Part<QLineEdit>(w, "Edit1"); }
