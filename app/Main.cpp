// The main window: the Diff command, the declaration tree, the marking of
// the selected declaration in the panes and the Diff View. Its components
// are built in app/MainLayout.cpp.
#include "app/Main.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPainter>

#include <exception>

#include "app/AboutDlg.h"
#include "app/BrevantApplication.h"
#include "app/Command.h"
#include "app/SetupDlg.h"
#include "app/core/MainStartup.h"
#include "model/DiffReport.h"
#include "support/ExTools.h"
#include "base/Finally.h"
#include "support/Startup.h"

namespace {

const QColor kRangeBackground(230, 230, 230);
const QColor kOldColour = Qt::red;
const QColor kNewColour = Qt::blue;
constexpr int kBookmarkCount = 10;

}  // namespace

TMainForm::TMainForm(const std::vector<std::string>& params, QWidget* parent)
    : TAdvForm(parent), ImageList1(DiffImages()), ProgressDialog1(new TProgressDialog(this)) {
  setObjectName(QStringLiteral("MainForm"));
  CreateComponents();

  connect(DiffTreeView, &QTreeWidget::currentItemChanged, this, [this] { DiffTreeViewChange(); });
  connect(DiffTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu1->exec(DiffTreeView->viewport()->mapToGlobal(pos));
  });
  RAHLEditor1->OnGetLineAttr = [this](TSourceEditor&, const QString&, int index, TLineAttrs& attrs) {
    RAHLEditor1GetLineAttr(index, attrs);
  };
  RAHLEditor2->OnGetLineAttr = [this](TSourceEditor&, const QString&, int index, TLineAttrs& attrs) {
    RAHLEditor2GetLineAttr(index, attrs);
  };
  RAHLEditor3->OnGetLineAttr = [this](TSourceEditor&, const QString& line, int index, TLineAttrs& attrs) {
    RAHLEditor3GetLineAttr(line, index, attrs);
  };
  RAHLEditor1->OnPaintGutter = [this](TSourceEditor&, QPainter& canvas) { RAHLEditor1PaintGutter(canvas); };
  RAHLEditor2->OnPaintGutter = [this](TSourceEditor&, QPainter& canvas) { RAHLEditor2PaintGutter(canvas); };
  RAHLEditor3->OnPaintGutter = [this](TSourceEditor&, QPainter& canvas) { RAHLEditor3PaintGutter(canvas); };
  Splitter2->OnCanResize = [this](const QSize& newSize, const QSize& oldSize, int firstSize) {
    return Panel2CanResize(newSize, oldSize, firstSize);
  };
  ConnectFileCommands();

  // An error while starting is shown, and the window opens all the same.
  try {
    FormCreate(params);
  } catch (const std::exception& e) {
    TBrevantApplication::ShowException(QString::fromLocal8Bit(e.what()));
  }
}

TMainForm::~TMainForm() {
  FreeDiff();
}

// --- Start-up and settings ---

void TMainForm::FormCreate(const std::vector<std::string>& params) {
  Defines = DefaultDefines();
  Extensions = DefaultExtensions();
  FontName = RAHLEditor1->FontName();
  FontSize = RAHLEditor1->FontSize();
  FontCharset = RAHLEditor1->FontCharset();
  ReadSettings();
  ApplyFont();
  ApplyExtensions();

  comparison_.ClearRanges();
  DiffTreeView->clear();
  FilenameEditOld->SetFileName("");
  FilenameEditNew->SetFileName("");
  SetCaption(QStringLiteral("Brevant"));

  const TCommandLineFiles files = CommandLineFiles(params, FileExists);
  if (!files.Errors.empty()) {
    QStringList errors;
    for (const std::string& error : files.Errors) errors << QFile::decodeName(QByteArray::fromStdString(error));
    TBrevantApplication::ShowException(errors.join(u'\n'));
  }
  // The window opens with what could be loaded.
  for (const TPaneSide side : {TPaneSide::psOld, TPaneSide::psNew}) {
    const std::string& name = side == TPaneSide::psOld ? files.OldFileName : files.NewFileName;
    if (name.empty()) continue;
    TSourcePane& pane = Side(side);
    pane.FileName = name;
    pane.FileEdit->SetFileName(name);
    LoadPane(*pane.Editor, name);
  }
  if (!files.Both()) return;
  QCoreApplication::processEvents();
  // The report window does not exist yet: this Diff writes no report.
  Button1Click();
}

void TMainForm::ReadSettings() {
  if (!AppRegistry || !AppRegistry->OpenKey("", false)) return;
  Finally close([] { AppRegistry->CloseKey(); });
  // A list that was never stored keeps its defaults.
  AppRegistry->ReadStrings("Opt", Defines);
  AppRegistry->ReadStrings("Ext", Extensions);
  FontName = QString::fromStdString(AppRegistry->ReadStringDef("FontName", FontName.toStdString()));
  FontSize = AppRegistry->ReadIntegerDef("FontSize", FontSize);
  FontCharset = AppRegistry->ReadIntegerDef("FontCharset", FontCharset);
}

void TMainForm::ApplyFont() {
  // The Diff View keeps its own font.
  for (TSourceEditor* pane : {RAHLEditor1, RAHLEditor2}) pane->SetEditorFont(FontName, FontSize, FontCharset & 0xFF);
}

void TMainForm::ApplyExtensions() {
  DialogFilter = JoinExtensions(Extensions);
  const QString filter = TTextCodec::Ansi().Decode(DialogFilter);
  FilenameEditOld->SetFilter(filter);
  FilenameEditNew->SetFilter(filter);
  SaveDialog1.Filter = filter;
}

void TMainForm::LoadPane(TSourceEditor& pane, const std::string& fileName) {
  pane.Lines().LoadFromFile(fileName);
  pane.SetLeftTop(0, 0);
}

void TMainForm::Setup1Click() {
  if (!ExecuteSetupDlg(Defines, Extensions, FontName, FontSize, FontCharset)) return;
  if (Extensions.empty()) Extensions = DefaultExtensions();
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

void TMainForm::Contents1Click() { ShellOpen(ExePath + "quarnel.chm"); }

void TMainForm::HomePage1Click() { OpenURL(HomePageAddress); }

void TMainForm::About1Click() { ShowAboutBox(); }

void TMainForm::Exit1Click() { close(); }

// --- The Diff command and the tree ---

void TMainForm::Button1Click() { RunComparison(); }

void TMainForm::RunComparison() {
  comparison_.ClearRanges();
  ShowSelection();
  ProgressDialog1->SetCaption(QStringLiteral("Differencing ..."));
  ProgressDialog1->SetText(QStringLiteral("Prepare ..."));
  ProgressDialog1->Show();
  Finally done([this] {
    Busy = false;
    ProgressDialog1->Hide();
  });
  Busy = true;
  FreeDiff();

  const std::string oldText = RAHLEditor1->Lines().Text();
  const std::string newText = RAHLEditor2->Lines().Text();
  comparison_.Run(oldText, newText, &Defines, [this](TComparisonStep step) {
    switch (step) {
      case TComparisonStep::csParseOld:
        ProgressDialog1->SetText(QStringLiteral("Parse ") + FilenameEditOld->text());
        break;
      case TComparisonStep::csParseNew:
        ProgressDialog1->SetText(QStringLiteral("Parse ") + FilenameEditNew->text());
        break;
      case TComparisonStep::csFindDifferences:
        ProgressDialog1->SetText(QStringLiteral("Find differences ..."));
        break;
    }
  });
  ProgressDialog1->SetText(QStringLiteral("Loading ..."));
  FillDiffTree();
  if (ReportWindow) WriteReport();

  if (comparison_.Tree()->Items.Count() == 0) {
    ProgressDialog1->Hide();
    QMessageBox::information(this, QStringLiteral("Information"),
                             QStringLiteral("The compared files syntactically are equivalent."));
  }
}

void TMainForm::WriteReport() {
  TReportLines lines = DiffReportHeader(OldPane->FileName, NewPane->FileName);
  // What was written stays, also when the comparison fails halfway.
  Finally show([this, &lines] {
    if (OnReport) OnReport(lines);
  });
  CompareSources(*comparison_.OldSrc(), *comparison_.NewSrc(), lines);
}

void TMainForm::FreeDiff() {
  DiffTreeView->clear();
  comparison_.Clear();
}

void TMainForm::FillDiffTree() {
  DiffTreeView->setUpdatesEnabled(false);
  Finally update([this] { DiffTreeView->setUpdatesEnabled(true); });
  DiffTreeView->clear();
  AddDiffNodes(nullptr, comparison_.Tree()->Items);
}

void TMainForm::AddDiffNodes(QTreeWidgetItem* parent, const TQuarnelList& list) {
  const TTextCodec codec = TTextCodec::Ansi();
  for (int i = 0; i < list.Count(); ++i) {
    TQuarnelItem* item = list.GetItem(i);
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DiffTreeView);
    node->setText(0, codec.Decode(item->Caption));
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    node->setIcon(0, QIcon(ImageList1[static_cast<size_t>(DiffKindImage(item->Kind))]));
    if (item->Items.Count() > 0) AddDiffNodes(node, item->Items);
  }
}

TQuarnelItem* TMainForm::NodeItem(const QTreeWidgetItem* node) {
  if (node == nullptr) return nullptr;
  return reinterpret_cast<TQuarnelItem*>(node->data(0, Qt::UserRole).value<quintptr>());
}

void TMainForm::DiffTreeViewChange() {
  if (Busy) return;
  const TQuarnelItem* item = NodeItem(DiffTreeView->currentItem());
  if (item == nullptr) return;
  comparison_.Select(*item);
  BuildDiffView();
  ShowSelection();
}

void TMainForm::ShowSelection() {
  // The caret goes first, so that keeping it in view cannot move the top row.
  const int32_t oldFirst = comparison_.OldRange.First;
  if (oldFirst >= 0) {
    RAHLEditor1->SetCaret(0, oldFirst);
    RAHLEditor1->SetLeftTop(0, oldFirst);
  }
  RAHLEditor1->Invalidate();
  const int32_t newFirst = comparison_.NewRange.First;
  if (newFirst >= 0) {
    RAHLEditor2->SetCaret(0, newFirst);
    RAHLEditor2->SetLeftTop(0, newFirst);
  }
  RAHLEditor2->Invalidate();
}

void TMainForm::Expand1Click() { DiffTreeView->expandAll(); }

void TMainForm::Collapse1Click() { DiffTreeView->collapseAll(); }

void TMainForm::Makediffreport1Click() {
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

// --- Marking the panes ---

void TMainForm::PaintPaneLine(const TLineRange& range, const TTokens& lines, const QColor& changed,
                              int index, TLineAttrs& attrs) const {
  const TPaneLineMark mark = PaneLineMark(index, range, lines);
  if (mark == TPaneLineMark::plmSyntax) return;
  for (TLineAttr& cell : attrs) {
    cell.BC = kRangeBackground;
    if (mark == TPaneLineMark::plmChanged) cell.FC = changed;
  }
}

void TMainForm::RAHLEditor1GetLineAttr(int index, TLineAttrs& attrs) const {
  PaintPaneLine(comparison_.OldRange, comparison_.OldLines, kOldColour, index, attrs);
}

void TMainForm::RAHLEditor2GetLineAttr(int index, TLineAttrs& attrs) const {
  PaintPaneLine(comparison_.NewRange, comparison_.NewLines, kNewColour, index, attrs);
}

void TMainForm::PaintPaneGutter(const TSourceEditor& pane, const TLineRange& range,
                                const TTokens& lines, int glyph, QPainter& canvas) const {
  const int rowHeight = pane.RowHeight();
  const int glyphX = canvas.fontMetrics().horizontalAdvance(QStringLiteral("0")) + 2;
  for (int r = 0; r < pane.VisibleRowCount(); ++r) {
    const int line = pane.TopRow() + r;
    const int y = r * rowHeight;
    for (int b = 0; b < kBookmarkCount; ++b) {
      const TBookmark mark = pane.Bookmark(b);
      if (!mark.Valid || mark.Y != line) continue;
      QFont bold = canvas.font();
      bold.setBold(true);
      canvas.setFont(bold);
      canvas.setPen(Qt::blue);
      canvas.drawText(QRect(2, y, glyphX + 16, rowHeight), Qt::AlignLeft | Qt::AlignTop, QString::number(b));
    }
    if (ChangedLineGlyph(line, range, lines))
      canvas.drawPixmap(glyphX, y, ImageList1[static_cast<size_t>(glyph)]);
  }
}

void TMainForm::RAHLEditor1PaintGutter(QPainter& canvas) const {
  PaintPaneGutter(*RAHLEditor1, comparison_.OldRange, comparison_.OldLines, diDeleted, canvas);
}

void TMainForm::RAHLEditor2PaintGutter(QPainter& canvas) const {
  PaintPaneGutter(*RAHLEditor2, comparison_.NewRange, comparison_.NewLines, diAdded, canvas);
}

// --- The Diff View ---

void TMainForm::BuildDiffView() {
  auto lineOf = [](const TSourceEditor* pane) {
    return [pane](int32_t index) { return pane->Lines().Get(index); };
  };
  comparison_.BuildLineMaps(RAHLEditor1->Lines().Count(), lineOf(RAHLEditor1), RAHLEditor2->Lines().Count(),
                            lineOf(RAHLEditor2));
  TEditorLines& view = RAHLEditor3->Lines();
  view.BeginUpdate();
  {
    Finally endUpdate([&view] { view.EndUpdate(); });
    view.Clear();
    for (const TLineMapRec& entry : comparison_.DiffMap)
      view.Add(entry.Kind == lmFirst ? RAHLEditor1->Lines().Get(entry.Index)
                                     : RAHLEditor2->Lines().Get(entry.Index));
  }
  RAHLEditor3->SetLeftTop(0, 0);
  SpeedButton10Click();
}

void TMainForm::RAHLEditor3GetLineAttr(const QString& line, int index, TLineAttrs& attrs) const {
  if (index < 0 || index >= static_cast<int>(comparison_.DiffMap.size())) return;
  const uint8_t kind = comparison_.DiffMap[static_cast<size_t>(index)].Kind;
  if (kind == lmBoth) return;
  const QColor colour = kind == lmFirst ? kOldColour : kNewColour;
  const size_t cells = std::min<size_t>(static_cast<size_t>(line.size()) + 1, attrs.size());
  for (size_t i = 0; i < cells; ++i) attrs[i].FC = colour;
}

void TMainForm::RAHLEditor3PaintGutter(QPainter& canvas) const {
  const int rowHeight = RAHLEditor3->RowHeight();
  for (int r = 0; r < RAHLEditor3->VisibleRowCount(); ++r) {
    const int e = RAHLEditor3->TopRow() + r;
    if (e < 0 || e >= static_cast<int>(comparison_.DiffMap.size())) continue;
    const uint8_t kind = comparison_.DiffMap[static_cast<size_t>(e)].Kind;
    if (kind == lmBoth) continue;
    canvas.drawPixmap(0, r * rowHeight, ImageList1[kind == lmFirst ? diDeleted : diAdded]);
  }
}

void TMainForm::SpeedButton10Click() {
  if (comparison_.DiffMap.empty()) return;
  RAHLEditor3->SetLeftTop(0, NextDifferenceRow(comparison_.DiffMap, RAHLEditor3->TopRow(), RAHLEditor3->Lines().Count()));
}

void TMainForm::SpeedButton9Click() {
  if (comparison_.DiffMap.empty()) return;
  if (const std::optional<int32_t> row = PriorDifferenceRow(comparison_.DiffMap, RAHLEditor3->TopRow()))
    RAHLEditor3->SetLeftTop(0, *row);
}

std::optional<int> TMainForm::Panel2CanResize(const QSize& newSize, const QSize& oldSize,
                                              int oldPanelSize) const {
  if (Splitter2->orientation() == Qt::Horizontal)
    return SplitProportion(newSize.width(), oldPanelSize, oldSize.width());
  return SplitProportion(newSize.height(), oldPanelSize, oldSize.height());
}
