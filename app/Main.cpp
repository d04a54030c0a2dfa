// The main window: start-up and settings, the Diff command and the
// declaration tree. Its components are built in app/MainLayout.cpp, the
// marking of the selected declaration is in app/MainMarks.cpp.
#include "app/Main.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <exception>

#include "app/AboutDlg.h"
#include "app/BrevantApplication.h"
#include "app/Command.h"
#include "app/SetupDlg.h"
#include "windowlogic/MainStartup.h"
#include "model/DiffReport.h"
#include "platform/FileReading.h"
#include "support/ExTools.h"
#include "base/Finally.h"
#include "support/Startup.h"

// Builds the components first, because every connection below reaches into them; then hooks the
// editors' and splitter's callbacks to this window's handlers, and only then runs the start-up.
// This way, a file loaded at start already paints with the marks and gutters.
TMainForm::TMainForm(const std::vector<std::string>& params, QWidget* parent)
    : TAdvForm(parent), DiffGlyphs(DiffImages()), Progress(new TProgressDialog(this)) {
  setObjectName(QStringLiteral("MainForm"));
  CreateComponents();

  // The lambda takes no arguments, so the handler reads the current item itself;
  // DiffTreeViewChange ignores the signal while Busy.
  connect(DiffTreeView, &QTreeWidget::currentItemChanged, this, [this] { DiffTreeViewChange(); });
  // The menu request gives a position in the viewport's coordinates, so it is mapped to screen
  // coordinates for exec.
  connect(DiffTreeView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { TreePopup->exec(DiffTreeView->viewport()->mapToGlobal(pos)); });
  // Each editor asks per line for its attributes; the handlers colour the selected declaration's
  // lines from the comparison's ranges.
  OldPane->Editor->OnGetLineAttr = [this](TSourceEditor&, const QString&, int index, TLineAttrs& attrs) {
    RAHLEditor1GetLineAttr(index, attrs);
  };
  NewPane->Editor->OnGetLineAttr = [this](TSourceEditor&, const QString&, int index, TLineAttrs& attrs) {
    RAHLEditor2GetLineAttr(index, attrs);
  };
  DiffViewEditor->OnGetLineAttr = [this](TSourceEditor&, const QString& line, int index, TLineAttrs& attrs) {
    RAHLEditor3GetLineAttr(line, index, attrs);
  };
  // Each of the three editors paints its gutter through its own handler, which draws the
  // difference markers.
  OldPane->Editor->OnPaintGutter = [this](TSourceEditor&, QPainter& canvas) { RAHLEditor1PaintGutter(canvas); };
  NewPane->Editor->OnPaintGutter = [this](TSourceEditor&, QPainter& canvas) { RAHLEditor2PaintGutter(canvas); };
  DiffViewEditor->OnPaintGutter = [this](TSourceEditor&, QPainter& canvas) { RAHLEditor3PaintGutter(canvas); };
  // The gutters grow with their editor's font, also one zoomed by Ctrl+wheel.
  for (TSourceEditor* pane : {OldPane->Editor, NewPane->Editor})
    pane->OnFontChange = [](TSourceEditor& editor) {
      // The width comes from the width of a digit and the row height. The same rule reruns after
      // every font change, so the line numbers keep fitting.
      editor.SetGutterWidth(PaneGutter(QFontMetrics(editor.font()).horizontalAdvance(u'0'), editor.RowHeight()).Width);
    };
  DiffViewEditor->OnFontChange = [](TSourceEditor& editor) {
    editor.SetGutterWidth(DiffViewGutter(editor.RowHeight()).Width);
  };
  // The splitter asks this on every resize and takes the returned size for the old pane.
  PaneSplitter->OnCanResize = [this](const QSize& newSize, const QSize& oldSize, int firstSize) {
    return Panel2CanResize(newSize, oldSize, firstSize);
  };
  ConnectFileCommands();

  // An error while starting is shown, and the window opens all the same.
  try {
    // FormCreate can throw while reading settings or loading the command line's files. Whatever
    // was set before the throw stays.
    FormCreate(params);
  } catch (const std::exception& e) {
    TBrevantApplication::ShowException(QString::fromLocal8Bit(e.what()));
  }
}

TMainForm::~TMainForm() {
  // The tree's nodes hold raw pointers into the comparison's tree, so FreeDiff clears the widget
  // before the comparison frees its items.
  FreeDiff();
}

// --- Start-up and settings ---

void TMainForm::FormCreate(const std::vector<std::string>& params) {
  // The defaults are set before ReadSettings, so a value that was never stored keeps them; the
  // font defaults are the editor's own font.
  Defines = DefaultDefines();
  Extensions = DefaultExtensions();
  FontName = OldPane->Editor->FontName();
  FontSize = OldPane->Editor->FontSize();
  FontCharset = OldPane->Editor->FontCharset();
  // The settings are read first and applied after, so the panes and dialogs show the stored font
  // and filters.
  ReadSettings();
  ApplyFont();
  ApplyExtensions();

  // Starts with no ranges, no tree, no file names and the plain caption, whatever the command line
  // holds.
  comparison_.ClearRanges();
  DiffTreeView->clear();
  OldPane->FileEdit->SetFileName("");
  NewPane->FileEdit->SetFileName("");
  SetCaption(QStringLiteral("Brevant"));

  // Names that fail CheckRegularFile come back as errors; all of them are shown in one message,
  // one per line.
  const TCommandLineFiles files = CommandLineFiles(params, CheckRegularFile);
  if (!files.Errors.empty()) {
    QStringList errors;
    for (const std::string& error : files.Errors) errors << QFile::decodeName(QByteArray::fromStdString(error));
    TBrevantApplication::ShowException(errors.join(u'\n'));
  }
  // With no usable file there is nothing to load and no progress window to show.
  if (files.OldFileName.empty() && files.NewFileName.empty()) return;
  // Large files take a while: the progress window shows from the start,
  // through the reading of the files and the first Diff.
  Progress->SetCaption(QStringLiteral("Differencing ..."));
  // Hide runs only if Show ran, and it also runs when LoadPane throws.
  bool shown = false;
  Finally hide([this, &shown] {
    if (shown) Progress->Hide();
  });
  // The window opens with what could be loaded.
  for (const TPaneSide side : {TPaneSide::psOld, TPaneSide::psNew}) {
    const std::string& name = side == TPaneSide::psOld ? files.OldFileName : files.NewFileName;
    if (name.empty()) continue;
    TSourcePane& pane = Side(side);
    pane.FileName = name;
    pane.FileEdit->SetFileName(name);
    Progress->SetText(QStringLiteral("Read ") + pane.FileEdit->text());
    if (!shown) Progress->Show();
    shown = true;
    // An exception here leaves this loop, and the constructor's catch shows it. A pane loaded
    // earlier keeps its text.
    LoadPane(*pane.Editor, name);
  }
  if (!files.Both()) return;
  // Lets the progress window paint before the Diff blocks the event loop.
  QCoreApplication::processEvents();
  // The report window does not exist yet: this Diff writes no report.
  Button1Click();
}

void TMainForm::ReadSettings() {
  // Without a registry, or when the key cannot be opened for reading, every setting keeps its
  // default.
  if (!AppRegistry || !AppRegistry->OpenKey("", false)) return;
  // Closes the key on every way out, also when a read throws.
  Finally close([] { AppRegistry->CloseKey(); });
  // A list that was never stored keeps its defaults.
  AppRegistry->ReadStrings("Opt", Defines);
  AppRegistry->ReadStrings("Ext", Extensions);
  FontName = QString::fromStdString(AppRegistry->ReadStringDef("FontName", FontName.toStdString()));
  FontSize = AppRegistry->ReadIntegerDef("FontSize", FontSize);
  FontCharset = AppRegistry->ReadIntegerDef("FontCharset", FontCharset);
}

void TMainForm::ApplyFont() {
  // The Diff View keeps its own font; the panes' gutters grow with theirs
  // (OnFontChange).
  for (TSourceEditor* pane : {OldPane->Editor, NewPane->Editor})
    pane->SetEditorFont(FontName, FontSize, FontCharset & 0xFF);
  // The Diff View's font is not set here, so its gutter is sized from its current row height.
  DiffViewEditor->SetGutterWidth(DiffViewGutter(DiffViewEditor->RowHeight()).Width);
}

void TMainForm::ApplyExtensions() {
  // The filter is kept as bytes for DialogFilter and decoded from the ANSI code page for the
  // widgets. The same filter goes to both file edits and the save-as dialog.
  dialogFilter_ = JoinExtensions(Extensions);
  const QString filter = TTextCodec::Ansi().Decode(dialogFilter_);
  OldPane->FileEdit->SetFilter(filter);
  NewPane->FileEdit->SetFilter(filter);
  SaveAsDialog.Filter = filter;
}

void TMainForm::LoadPane(TSourceEditor& pane, const std::string& fileName) {
  // The load replaces the pane's lines; the view then goes back to the first line and column.
  pane.Lines().LoadFromFile(fileName);
  pane.SetLeftTop(0, 0);
}

void TMainForm::Setup1Click() {
  // A cancelled dialog leaves every setting and the registry unchanged.
  if (!ExecuteSetupDlg(Defines, Extensions, FontName, FontSize, FontCharset)) return;
  // An emptied list falls back to the defaults before it is stored, so the file dialogs always get
  // a filter.
  if (Extensions.empty()) Extensions = DefaultExtensions();
  // Opens the key with creation allowed. When that fails, the new values still apply for this
  // session but are not stored.
  if (AppRegistry && AppRegistry->OpenKey("", true)) {
    Finally close([] { AppRegistry->CloseKey(); });
    AppRegistry->WriteStrings("Opt", Defines);
    AppRegistry->WriteStrings("Ext", Extensions);
    AppRegistry->WriteString("FontName", FontName.toStdString());
    AppRegistry->WriteInteger("FontSize", FontSize);
    AppRegistry->WriteInteger("FontCharset", FontCharset);
  }
  ApplyExtensions();
  ApplyFont();
}

void TMainForm::Contents1Click() {
  // Reports a missing file and a failed open separately, so the user learns which of the two kept
  // the help from showing.
  const std::string help = InstalledHelpFile(ExePath);
  const QString name = QFile::decodeName(QByteArray::fromStdString(help));
  // The desktop's viewer shows it; without the file or a viewer, say why
  // nothing opens.
  if (!FileExists(help)) {
    QMessageBox::information(this, QStringLiteral("Help"),
                             QStringLiteral("The help file %1 is not installed.").arg(name));
  } else if (!ShellOpen(help)) {
    QMessageBox::information(this, QStringLiteral("Help"),
                             QStringLiteral("The help file %1 cannot be shown: xdg-open, which opens it with the "
                                            "desktop's viewer, was not found.")
                                 .arg(name));
  }
}

void TMainForm::HomePage1Click() { OpenURL(HomePageAddress); }

void TMainForm::About1Click() { ShowAboutBox(); }

void TMainForm::Exit1Click() { close(); }

// --- The Diff command and the tree ---

void TMainForm::Button1Click() { RunComparison(); }

void TMainForm::RunComparison() {
  // Clears the ranges and rescrolls the panes first, so no marks from the last selection remain
  // while the new Diff runs.
  comparison_.ClearRanges();
  ShowSelection();
  Progress->SetCaption(QStringLiteral("Differencing ..."));
  Progress->SetText(QStringLiteral("Prepare ..."));
  Progress->Show();
  // Busy is reset and the progress window hidden even when parsing throws.
  Finally done([this] {
    Busy = false;
    Progress->Hide();
  });
  // While Busy, the tree's currentItemChanged from FreeDiff and FillDiffTree is ignored, so no
  // node is selected halfway.
  Busy = true;
  FreeDiff();

  // The panes' files are parsed where they are, unless a line was edited.
  const std::shared_ptr<const TTextFileLines> oldText = OldPane->Editor->Lines().FileLines();
  const std::shared_ptr<const TTextFileLines> newText = NewPane->Editor->Lines().FileLines();
  // Run reports each step before it starts, and the callback puts the matching text into the
  // progress window.
  comparison_.Run(oldText->Bytes(), newText->Bytes(), &Defines, [this](TComparisonStep step) {
    switch (step) {
      case TComparisonStep::csParseOld:
        Progress->SetText(QStringLiteral("Parse ") + OldPane->FileEdit->text());
        break;
      case TComparisonStep::csParseNew:
        Progress->SetText(QStringLiteral("Parse ") + NewPane->FileEdit->text());
        break;
      case TComparisonStep::csFindDifferences:
        Progress->SetText(QStringLiteral("Find differences ..."));
        break;
    }
  });
  Progress->SetText(QStringLiteral("Loading ..."));
  FillDiffTree();
  ShowParseNotes();
  // Without a report window, no report is built; ReportLastComparison writes it later.
  if (ReportWindow) WriteReport();

  if (comparison_.Tree()->Items.Count() == 0) {
    // Hidden before the message box, so the progress window does not stay up behind it.
    Progress->Hide();
    QMessageBox::information(this, QStringLiteral("Information"),
                             QStringLiteral("The compared files syntactically are equivalent."));
  }
}

void TMainForm::ReportLastComparison() {
  // Only after a comparison that has both sources; otherwise there is nothing to report.
  if (comparison_.OldSrc() && comparison_.NewSrc()) WriteReport();
}

void TMainForm::WriteReport() {
  TReportLines lines;
  // What was written stays, also when the comparison fails halfway.
  Finally show([this, &lines] {
    if (OnReport) OnReport(lines);
  });
  comparison_.Report(OldPane->FileName, NewPane->FileName, lines);
}

void TMainForm::FreeDiff() {
  DiffTreeView->clear();
  comparison_.Clear();
  // With the comparison cleared, the notes become empty and the label is hidden.
  ShowParseNotes();
}

void TMainForm::ShowParseNotes() {
  QStringList notes;
  for (const std::string& note : comparison_.Notes(OldPane->FileName, NewPane->FileName))
    notes << QFile::decodeName(QByteArray::fromStdString(note));
  ParseNotesLabel->setText(notes.join(u'\n'));
  ParseNotesLabel->setVisible(!notes.isEmpty());
}

void TMainForm::FillDiffTree() {
  // Repaints are off while the tree is rebuilt and come back on even if building throws.
  DiffTreeView->setUpdatesEnabled(false);
  Finally update([this] { DiffTreeView->setUpdatesEnabled(true); });
  DiffTreeView->clear();
  AddDiffNodes(nullptr, comparison_.Tree()->Items);
}

void TMainForm::AddDiffNodes(QTreeWidgetItem* parent, const TQuarnelList& list) {
  const TTextCodec codec = TTextCodec::Ansi();
  // Depth first: each node is followed at once by its children, in the list's order.
  for (int i = 0; i < list.Count(); ++i) {
    TQuarnelItem* item = list.GetItem(i);
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DiffTreeView);
    node->setText(0, codec.Decode(item->Caption));
    // The item's address is stored in the node; NodeItem reads it back, and it stays valid only
    // until the next FreeDiff.
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    node->setIcon(0, QIcon(DiffGlyphs[static_cast<size_t>(DiffKindImage(item->Kind))]));
    if (item->Items.Count() > 0) AddDiffNodes(node, item->Items);
  }
}

TQuarnelItem* TMainForm::NodeItem(const QTreeWidgetItem* node) {
  // No current node, as after clear, gives null.
  if (node == nullptr) return nullptr;
  return reinterpret_cast<TQuarnelItem*>(node->data(0, Qt::UserRole).value<quintptr>());
}

void TMainForm::DiffTreeViewChange() {
  // Ignored while a Diff or a load runs, and when no node is current.
  if (Busy) return;
  const TQuarnelItem* item = NodeItem(DiffTreeView->currentItem());
  if (item == nullptr) return;
  // Select sets the ranges from the node; the Diff View and the pane scrolling then read those
  // ranges.
  comparison_.Select(*item);
  BuildDiffView();
  ShowSelection();
}

void TMainForm::ShowSelection() {
  // The caret goes first, so that keeping it in view cannot move the top row.
  const int32_t oldFirst = comparison_.OldRange.First;
  // A negative First means the side has no range, and the pane stays where it is. It is still
  // invalidated, so the old marks are repainted away.
  if (oldFirst >= 0) {
    OldPane->Editor->SetCaret(0, oldFirst);
    OldPane->Editor->SetLeftTop(0, oldFirst);
  }
  OldPane->Editor->Invalidate();
  const int32_t newFirst = comparison_.NewRange.First;
  if (newFirst >= 0) {
    NewPane->Editor->SetCaret(0, newFirst);
    NewPane->Editor->SetLeftTop(0, newFirst);
  }
  NewPane->Editor->Invalidate();
}

void TMainForm::Expand1Click() { DiffTreeView->expandAll(); }

void TMainForm::Collapse1Click() { DiffTreeView->collapseAll(); }

void TMainForm::Makediffreport1Click() {
  // The QPointer turns null once the window is deleted, so the command then does nothing.
  if (ReportWindow == nullptr) return;
  ReportWindow->show();
  ReportWindow->raise();
  ReportWindow->activateWindow();
}

void TMainForm::ShowNavigator1Click() {
  if (NavigatorWindow == nullptr) return;
  NavigatorWindow->show();
  NavigatorWindow->raise();
  NavigatorWindow->activateWindow();
}

std::optional<int> TMainForm::Panel2CanResize(const QSize& newSize, const QSize& oldSize,
                                              int oldPanelSize) const {
  // While a stored split position waits, it is applied against the page's width or height along
  // the split. This happens on every resize until EndSplitRestore.
  if (restoredSplitPos_) {
    const QSize page = SourcePageSize();
    return RestoredSplitPos(*restoredSplitPos_,
                            PaneSplitter->orientation() == Qt::Horizontal ? page.width() : page.height());
  }
  // Otherwise the old pane's share is kept along the splitter's direction.
  if (PaneSplitter->orientation() == Qt::Horizontal)
    return SplitProportion(newSize.width(), oldPanelSize, oldSize.width());
  return SplitProportion(newSize.height(), oldPanelSize, oldSize.height());
}
