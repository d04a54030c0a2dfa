// The main window of Brevant: two source panes (old above or left, new below
// or right), the tree of the declarations that differ between them, the
// Diff View of the selected declaration's lines, and the Diff command that
// compares the panes. Every widget carries its component name as its object
// name. The last comparison is a TComparison (windowlogic/Comparison.h); what
// else needs no widget is in windowlogic/MainLogic.h, windowlogic/MainStartup.h
// and windowlogic/MainFileLogic.h. The other windows are reached only through
// what app/Windows.h connects.
#pragma once

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainGlyphs.h"
#include "app/MergeWindows.h"
#include "app/SourcePane.h"
#include "windowlogic/Comparison.h"
#include "windowlogic/DialogStart.h"
#include "windowlogic/DiffTool.h"
#include "windowlogic/LineDiff.h"
#include "windowlogic/MainFileLogic.h"
#include "windowlogic/MainLogic.h"
#include "windowlogic/NavigatorLogic.h"
#include "controls/AdvForm.h"
#include "controls/EditButton.h"
#include "controls/PaneSplitter.h"
#include "controls/Progress.h"
#include "controls/editor/SourceEditor.h"
#include "model/PasSrc.h"
#include "support/Classes2.h"

class TMainForm : public TAdvForm {
  Q_OBJECT

 public:
  // Params: the command line without the program's name; a new file and
  // optionally an old one, compared at once when both exist.
  explicit TMainForm(const std::vector<std::string>& params = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // --- The comparison, the tree and the pane marking ---

  // The Diff command: parses the two panes' current texts, fills the tree
  // and the report window, and says when the files are equivalent.
  void Button1Click();
  // Takes the selected node's line ranges and marks them.
  void DiffTreeViewChange();
  void Expand1Click();
  void Collapse1Click();
  void Makediffreport1Click();
  void ShowNavigator1Click();

  void RAHLEditor1GetLineAttr(int index, TLineAttrs& attrs) const;
  void RAHLEditor2GetLineAttr(int index, TLineAttrs& attrs) const;
  void RAHLEditor1PaintGutter(QPainter& canvas) const;
  void RAHLEditor2PaintGutter(QPainter& canvas) const;

  // --- The Diff View ---

  void RAHLEditor3GetLineAttr(const QString& line, int index, TLineAttrs& attrs) const;
  void RAHLEditor3PaintGutter(QPainter& canvas) const;
  void SpeedButton10Click();  // next difference
  void SpeedButton9Click();   // prior difference
  // Keeps the old pane's share of the source page; returns its new size.
  std::optional<int> Panel2CanResize(const QSize& newSize, const QSize& oldSize, int oldPanelSize) const;

  // --- Files, panes and layout (app/MainFiles.cpp) ---

  // The twin commands of the two panes share one body that takes the side.
  void Openfirst1Click() { BrowseFile(TPaneSide::psOld); }
  void Opensecondfilenew1Click() { BrowseFile(TPaneSide::psNew); }
  void Savefirstfile1Click() { SaveFileAs(TPaneSide::psOld); }
  void Savesecondfileas1Click() { SaveFileAs(TPaneSide::psNew); }
  void SpeedButton13Click() { SaveChanges(TPaneSide::psOld); }
  void SpeedButton14Click() { SaveChanges(TPaneSide::psNew); }
  void SpeedButton11Click() { ReloadFile(TPaneSide::psOld); }
  void SpeedButton12Click() { ReloadFile(TPaneSide::psNew); }
  void SpeedButton1Click() { EnableEditButtonClick(TPaneSide::psOld); }
  void SpeedButton2Click() { EnableEditButtonClick(TPaneSide::psNew); }
  void EnableEdit1Click() { EnableEditItemClick(TPaneSide::psOld); }
  void EnableEdit2Click() { EnableEditItemClick(TPaneSide::psNew); }

  // Two files: compared; one file: loaded into the pane under the cursor.
  void FormDropFiles(const std::vector<std::string>& files);
  // Side by side while AlButton is down, else stacked.
  void AlButtonClick();

  // The navigator's pair: each named file is loaded into its pane (after
  // asking about the pane's changes) and its folder becomes the side's
  // default folder; two files are compared.
  void CompareFiles(const TNavigatorPair& pair, const std::string& oldFolder, const std::string& newFolder);

  // --- Settings and commands ---

  void Setup1Click();
  void Contents1Click();
  void HomePage1Click();
  void About1Click();
  void Exit1Click();

  // --- Merging (app/MainMerge.cpp) ---

  // Merges the two panes' texts into a new merge window.
  void Editmergedtext1Click();
  // Opens a saved merge workspace in a new merge window.
  void Openmergeworkspace1Click();
  // The new pane's default folder, read when asked, for the file dialogs of
  // other windows.
  std::function<std::string()> NewFolderSource();
  // The panes' files, read when asked, which the other windows' file
  // dialogs start beside.
  std::function<TMergeFiles()> PaneFilesSource();

  // The tree node's item of the difference tree, or null.
  static TQuarnelItem* NodeItem(const QTreeWidgetItem* node);
  TLineRange OldRange() const { return comparison_.OldRange; }
  TLineRange NewRange() const { return comparison_.NewRange; }
  // The last Diff: its models, its tree, the selected node's ranges and the
  // line maps.
  TComparison& Comparison() { return comparison_; }
  const TComparison& Comparison() const { return comparison_; }

  // --- The other windows (app/Windows.h connects them) ---

  // Shown by "Show diff report..."; while it exists each Diff writes its
  // report to OnReport.
  QPointer<QWidget> ReportWindow;
  std::function<void(const TStringList& lines)> OnReport;
  // Writes the last comparison's report to OnReport, if there is one: the
  // report window, made after the start-up Diff, shows it from the start.
  void ReportLastComparison();
  // Shown by "Show Navigator"; told the folders to show when the default
  // folders are restored from the settings, at the first show.
  QPointer<QWidget> NavigatorWindow;
  std::function<void(const std::string& oldFolder, const std::string& newFolder)> OnDefaultFolders;
  // Makes the merge windows of the merge commands and is asked before the
  // window closes; without it the merge commands do nothing.
  std::unique_ptr<TMergeWindows> MergeWindows;

  // --- Fields ---

  // True while the Diff command runs and while a file is loaded into a
  // pane; tree selection changes are ignored meanwhile.
  bool Busy = false;
  // Conditional symbols of every parse, and the file dialogs' filter lines.
  TStringList Defines;
  TStringList Extensions;
  QString FontName;
  int FontSize = 10;
  int FontCharset = 1;
  // What the file dialogs take as their filter (ApplyExtensions).
  const std::string& DialogFilter() const { return dialogFilter_; }

 private:
  // --- Steps of the commands ---

  // The Diff command's work.
  void RunComparison();
  // Clears the tree, then frees the comparison's tree and models.
  void FreeDiff();
  void FillDiffTree();
  // Shows the notes on the parses of the tree's comparison, or hides them
  // when there is no tree or nothing to note.
  void ShowParseNotes();
  void AddDiffNodes(QTreeWidgetItem* parent, const TQuarnelList& list);
  // Scrolls each source pane that has a range to its first line.
  void ShowSelection();
  // Line records, line map and Diff View text of the current ranges.
  void BuildDiffView();
  // The pane of a side, and the lines of the selected declaration there.
  TSourcePane& Side(TPaneSide side);
  TLineRange& RangeOf(TPaneSide side);
  // Runs the browse dialog of the pane's file-name edit.
  void BrowseFile(TPaneSide side);
  // The edit's events around its dialog: an empty initial folder becomes
  // the side's default folder; a confirmed existing file is loaded.
  void FileEditBeforeDialog(TPaneSide side, std::string& name, bool& action);
  void FileEditAfterDialog(TPaneSide side, std::string& name, bool& action);
  // Saves the pane under a name the save dialog asks for.
  void SaveFileAs(TPaneSide side);
  // Saves a changed pane over its file, which first becomes its next
  // numbered backup ("unit1.pas.000.bak", "unit1.pas.001.bak", ...); when
  // every backup name is taken, the save goes ahead and a message says so.
  void SaveChanges(TPaneSide side);
  // Before the pane's text goes over its file: when another program changed
  // the file since the pane loaded or saved it, asks whether to overwrite
  // it, reload it (the pane's changes are lost) or cancel. True when the
  // save may go ahead.
  bool MayOverwriteFile(TPaneSide side);
  // Loads the pane's file again, after asking about unsaved changes, and
  // compares.
  void ReloadFile(TPaneSide side);
  // The same without asking.
  void ReloadSideFile(TPaneSide side);
  // Before the text of the panes of Sides is replaced: asks for each changed
  // one whether its changes are saved (as "Save changes" does) or
  // discarded; false when the user cancels. A save that fails raises.
  bool MayReplacePanes(std::initializer_list<TPaneSide> sides);
  // Before the window closes: the panes, then every merge window with
  // changes, are asked about; only when none is cancelled are the merge
  // windows closed and true returned.
  bool MayClose();
  void EnableEditButtonClick(TPaneSide side);
  void EnableEditItemClick(TPaneSide side);
  // The pane popup's "Enable Edit" is checked while the pane is editable,
  // and its edit commands are enabled while they can do something.
  void PanePopup(TPaneSide side);
  void PaneChangeStatus(TPaneSide side);
  // While the pane is editable, its status bar says when its file cannot be
  // saved, before the user types.
  void ShowPaneAccess(TPaneSide side);
  // The layout values beside the placement under the window's key.
  void FormSavePlacement(const std::string& key);
  void FormRestorePlacement(const std::string& key);
  // The stored split position waits for the window's final size: the
  // desktop may still size the window (maximize it) after it is shown. It
  // is kept against every size the window gets until the user first clicks
  // or types in it.
  std::optional<int> restoredSplitPos_;
  void EndSplitRestore();
  // The navigator shows the default folders, else the folders of the
  // panes' files, else the current folder (NavigatorFolder).
  void ShowDefaultFolders();
  // Loading a pane drops the difference tree but keeps the models until
  // the next Diff.
  void DropDiffTree();
  // Loads FileName into the side's pane (an error leaves the side as it
  // was), makes it the side's file, clears the side's range and shows the
  // text from its start.
  void LoadSideFile(TPaneSide side, const std::string& fileName);
  // The same, and the file-name edit shows the name.
  void OpenSideFile(TPaneSide side, const std::string& fileName);
  // The file dialogs' filter from Extensions.
  void ApplyExtensions();

  std::string dialogFilter_;

  // --- Components ---
  // Each carries its component name as its object name (in brackets where
  // that name differs), which the settings and the tests know.

  QWidget* ToolBar;              // [Panel1]
  QToolButton* ExpandButton;     // [SpeedButton3]
  QToolButton* CollapseButton;   // [SpeedButton4]
  QToolButton* DiffButton;       // [SpeedButton5]
  QToolButton* ReportButton;     // [SpeedButton6] "Show Diff report..."
  QToolButton* MergeButton;      // [SpeedButton7] "Edit merged text"
  QToolButton* NavigatorButton;  // [SpeedButton8]
  QToolButton* SplitModeButton;  // [AlButton] down: the panes side by side
  QSplitter* TreeSplitter;       // [Splitter1]
  QWidget* TreePanel;            // [Panel3]
  QTreeWidget* DiffTreeView;
  // Below the tree, shown only when a parse of the last Diff met syntax
  // errors: where, as the tree then lacks declarations [ParseNotes].
  QLabel* ParseNotesLabel;
  QWidget* PagesPanel;          // [Panel2]
  QTabWidget* Pages;            // [PageControl1]
  QWidget* SourcePage;          // [TabSheet1] "Source View"
  TPaneSplitter* PaneSplitter;  // [Splitter2]
  // The two source panes [PanelOld, PanelNew] with their parts: header,
  // buttons, file-name edit [FilenameEditOld, FilenameEditNew], editor
  // [RAHLEditor1, RAHLEditor2], status bar and popup.
  TSourcePane* OldPane;
  TSourcePane* NewPane;
  QWidget* DiffPage;                   // [TabSheet2] "Diff View"
  QWidget* DiffViewBar;                // [Panel6]
  QToolButton* PriorDifferenceButton;  // [SpeedButton9]
  QToolButton* NextDifferenceButton;   // [SpeedButton10]
  TSourceEditor* DiffViewEditor;       // [RAHLEditor3]
  TImageList DiffGlyphs;               // [ImageList1]
  // The dialog of the save-as commands [SaveDialog1].
  TFileDialog SaveAsDialog{TFileDialogKind::dkSave};
  // The merge workspace's [OpenDialog1]; made when first needed.
  QFileDialog* WorkspaceDialog = nullptr;

  QAction* NavigatorItem;      // [ShowNavigator1]
  QAction* OpenOldItem;        // [Openfirst1]
  QAction* OpenNewItem;        // [Opensecondfilenew1]
  QAction* OpenWorkspaceItem;  // [Openmergedworkspace1]
  QAction* SaveOldAsItem;      // [Savefirstfile1]
  QAction* SaveNewAsItem;      // [Savesecondfileas1]
  QAction* SetupItem;          // [Setup1]
  QAction* ExitItem;           // [Exit1]
  QAction* DiffItem;           // [Diff1]
  QAction* ReportItem;         // [Makediffreport1]
  QAction* MergeItem;          // [Editmergedtext1]
  QAction* ContentsItem;       // [Contents1]
  QAction* HomePageItem;       // [HomePage1]
  QAction* AboutItem;          // [About1]
  QMenu* TreePopup;            // [PopupMenu1]
  QAction* ExpandItem;         // [Expand1]
  QAction* CollapseItem;       // [Collapse1]
  TProgressDialog* Progress;   // [ProgressDialog1]

  // --- Building ---

  TComparison comparison_;

  // Builds the components (app/MainLayout.cpp).
  void CreateComponents();
  void CreateToolBar();
  void CreateMenus();
  QWidget* CreateSourcePage();
  QWidget* CreateDiffPage();
  // The popup of Pane, whose items are named "Open1" for pane number 1.
  QMenu* CreatePanePopup(const char* name, TSourcePane& pane, int number);
  // The property that names the edit command of a pane popup's item.
  static constexpr char kEditCommandProperty[] = "EditCommand";

  // Start-up: settings, then the command line's files.
  void FormCreate(const std::vector<std::string>& params);
  void ReadSettings();
  void ApplyFont();
  void LoadPane(TSourceEditor& pane, const std::string& fileName);
  void WriteReport();

  // The selected declaration's lines on Background, the changed ones in
  // Changed.
  void PaintPaneLine(const TLineRange& range, const TTokens& lines, const QColor& background,
                     const QColor& changed, int index, TLineAttrs& attrs) const;
  void PaintPaneGutter(const TSourceEditor& pane, const TLineRange& range, const TTokens& lines,
                       TDiffImage marker, QPainter& canvas) const;

  // Wires the commands of files, panes and layout to their controls.
  void ConnectFileCommands();
  // The source pane a widget belongs to, if any.
  std::optional<TPaneSide> PaneOf(const QWidget* widget) const;
  // The size of the pages.
  QSize SourcePageSize() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
