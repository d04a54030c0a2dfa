// The folder navigator: an old folder on the left and a new one on the
// right, each with a drive selector, a folder list, a file list and a filter
// selector. Every file carries a glyph saying whether the other folder has a
// file of its name and whether the two are identical; a click selects the
// namesake, a double click hands both files to whoever compares them (the
// main window). Created at start after the main window and the report
// window, shown from the main window, hidden when closed. The glyphs are
// worked out only while the window is shown, on a thread of their own, so
// that no file beside the compared ones delays the program. What needs no
// widget is in windowlogic/NavigatorLogic.h.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSplitter>
#include <QToolButton>

#include <functional>
#include <string>

#include "windowlogic/NavigatorLogic.h"
#include "controls/AdvForm.h"
#include "controls/FileListBox.h"
#include "controls/FolderControls.h"

class TNavigatorForm : public TAdvForm {
  Q_OBJECT

 public:
  explicit TNavigatorForm(QWidget* parent = nullptr);

  // Recomputes the glyphs of both lists, in the background while the
  // window is shown, else once it is; runs after either list read its names.
  void FileListBox1ReadFileNames();
  // Some glyph is not known yet: the window was not shown since the lists
  // were read, or their files are still being compared.
  bool GlyphsPending() const;
  // Selects the clicked file's namesake in the other list.
  void FileListBox1Click();
  void FileListBox2Click();
  // The click, then the comparison of the selected pair.
  void FileListBox1DblClick();
  void FileListBox2DblClick();
  // Hands the selected files that exist, with their folders, to
  // OnCompareFiles, which loads them and compares them when there are two.
  void CompareSelected();
  // Shows OldFolder on the left and NewFolder on the right.
  void SetFolders(const std::string& oldFolder, const std::string& newFolder);
  // The navigator stays above its owner window and goes with it.
  void SetOwnerWindow(QWidget& owner);

  using TCompareFilesEvent =
      std::function<void(const TNavigatorPair& pair, const std::string& oldFolder, const std::string& newFolder)>;
  TCompareFilesEvent OnCompareFiles;
  // Gives the left columns their share of the width; the right-hand bar
  // controls follow the right column.
  void AdvFormResize();

  // The glyph a file's standing shows; MinusGlyph [Image2] is not used.
  const QPixmap& GlyphOf(TNamesake standing) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // --- Components ---
  // Each carries its component name as its object name (in brackets where
  // that name differs), which the tests know.

  QWidget* TopBar;                      // [Panel1]
  QLabel* OldFilesLabel;                // [Label1] "Old files"
  QLabel* NewFilesLabel;                // [Label2] "New files"
  QToolButton* RefreshButton;           // [SpeedButton3] "Refresh contents"
  QToolButton* LeftFolderButton;        // [SpeedButton2] "Set left folder eq right"
  QToolButton* RightFolderButton;       // [SpeedButton1] "Set right folder eq left"
  TDriveComboBox* OldDriveBox;          // [DriveComboBox1]
  TDriveComboBox* NewDriveBox;          // [DriveComboBox2]
  QSplitter* FolderSplitter;            // [Splitter1] between the folder and the file panel
  QWidget* FolderPanel;                 // [Panel5]
  TDirectoryListBox* OldFolderList;     // [DirectoryListBox1]
  TDirectoryListBox* NewFolderList;     // [DirectoryListBox2]
  QWidget* FilePanel;                   // [Panel3]
  TDrawFileListBox* OldFileList;        // [FileListBox1]
  TDrawFileListBox* NewFileList;        // [FileListBox2]
  QWidget* BottomBar;                   // [Panel2]
  TFilterComboBox* OldFilterBox;        // [FilterComboBox1]
  TFilterComboBox* NewFilterBox;        // [FilterComboBox2]
  QPixmap NoNamesakeGlyph;              // [Image1] a cyan plus
  QPixmap MinusGlyph;                   // [Image2] a red minus bar
  QPixmap DiffersGlyph;                 // [Image3] a cyan plus above a red minus bar
  QPixmap IdenticalGlyph;               // [Image4] a plain white document
  QPixmap PendingGlyph;                 // nothing drawn: the standing is not known yet

  void CreateBars();
  void CreateColumns();
  // Every item shows that its standing is not known yet.
  void ForgetGlyphs();
  // Starts comparing the files the lists show.
  void CompareNamesakes();
  // Shows the standings found since the last call.
  void ShowStandings();
  void FormSavePlacement(const std::string& key);
  void FormRestorePlacement(const std::string& key);

  // The lists were read while the window was hidden (or it was hidden
  // before their comparison ended): it runs when the window is shown.
  bool glyphsStale_ = true;
  // Last: its thread stops before the lists it reports to go.
  TNamesakeScanner scanner_;
};
