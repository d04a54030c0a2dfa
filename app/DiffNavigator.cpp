// The navigator window: its bars and columns, the comparison glyphs (found
// in the background while it is shown), the namesake selection and the
// loading of a pair into the main window.
#include "app/DiffNavigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "app/Command.h"
#include "controls/PaneSplitter.h"
#include "controls/Placement.h"
#include "support/Classes2.h"
#include "base/Finally.h"

namespace {

constexpr int kBorder = 4;     // inside each of the two middle panels
constexpr int kGap = 3;        // between the left and the right column
constexpr int kColumnWidth = 129;
// The folder panel's starting height in the splitter; the file panel gets what is left of the
// window's initial height after both bars.
constexpr int kFolderPanelHeight = 121;
// The mask each file list starts with. kFilter holds label|pattern pairs separated by bars, which
// the filter boxes offer and apply to their lists.
const char kFileMask[] = "*.pas;*.dpr";
const char kFilter[] =
    "Delphi files (*.pas;*.dpr)|*.pas;*.dpr|Delphi all files (*.pas;*.dpr;*.~pa;*.~dp)|*.pas;*.dpr;*.~pa;*.~dp|"
    "All files (*.*)|*.*";
// The glyphs' background, which the file list leaves transparent (it takes
// the colour of the bottom-left pixel).
const QColor kTransparent(255, 0, 255);
const QColor kCyan(0, 255, 255);
const QColor kRed(255, 0, 0);

// The four pictures Glyph can draw, one per value.
enum class TGlyphPart { Plus, Minus, PlusAboveMinus, Document };

// Every glyph starts filled with kTransparent, which the file list shows as see-through. Each is
// 16 by 16 except the document, which is 15 rows high. The combined glyph draws a smaller plus in
// the upper half so the minus fits at rows 11 and 12.
QPixmap Glyph(TGlyphPart part) {
  const int height = part == TGlyphPart::Document ? 15 : 16;
  QPixmap glyph(16, height);
  glyph.fill(kTransparent);
  QPainter canvas(&glyph);
  switch (part) {
    case TGlyphPart::Plus:
      canvas.fillRect(3, 7, 10, 2, kCyan);
      canvas.fillRect(7, 3, 2, 10, kCyan);
      break;
    case TGlyphPart::Minus:
      canvas.fillRect(3, 7, 10, 2, kRed);
      break;
    case TGlyphPart::PlusAboveMinus:
      canvas.fillRect(4, 4, 8, 2, kCyan);
      canvas.fillRect(7, 1, 2, 8, kCyan);
      canvas.fillRect(3, 11, 10, 2, kRed);
      break;
    case TGlyphPart::Document:
      canvas.setPen(Qt::black);
      canvas.setBrush(Qt::white);
      // With a one-pixel pen the outline covers x 3 to 12 and y 1 to 13, inside the 16 by 15
      // pixmap.
      canvas.drawRect(3, 1, 9, 12);
      canvas.setPen(QColor(128, 128, 128));
      for (const int y : {4, 6, 8, 10}) canvas.drawLine(5, y, 10, y);
      break;
  }
  return glyph;
}

// A flat 17 x 16 button with its hint and a standard glyph, at X, Y.
QToolButton* SmallButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                         int x) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(hint);
  // An icon has no words: assistive technology reads the caption.
  button->setAccessibleName(hint);
  button->setAutoRaise(true);
  button->setIconSize(QSize(12, 12));
  button->setIcon(parent->style()->standardIcon(icon));
  // Only X varies; every small button sits on the bar's top row.
  button->setGeometry(x, 0, 17, 16);
  return button;
}

// A panel holding a left and a right column with the borders and the gap.
QWidget* ColumnPanel(const char* name, QWidget* left, QWidget* right) {
  // The panel has no parent until the splitter takes it. The left column has the fixed width
  // kColumnWidth and the right column stretch 1, so any extra width goes to the right column until
  // AdvFormResize changes the left width.
  auto* panel = new QWidget;
  panel->setObjectName(QLatin1String(name));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  row->setSpacing(kGap);
  left->setFixedWidth(kColumnWidth);
  row->addWidget(left);
  row->addWidget(right, 1);
  return panel;
}

// Names the widget and returns the same pointer, so a widget is created and named in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

// The scanner's callback does no work itself: it queues ShowStandings onto this window's thread,
// so the lists are only changed from there.
TNavigatorForm::TNavigatorForm(QWidget* parent)
    : TAdvForm(parent),
      NoNamesakeGlyph(Glyph(TGlyphPart::Plus)),
      MinusGlyph(Glyph(TGlyphPart::Minus)),
      DiffersGlyph(Glyph(TGlyphPart::PlusAboveMinus)),
      IdenticalGlyph(Glyph(TGlyphPart::Document)),
      PendingGlyph(16, 16),
      scanner_([this] { QMetaObject::invokeMethod(this, [this] { ShowStandings(); }, Qt::QueuedConnection); }) {
  // The empty transparent glyph marks rows whose standing is not known yet.
  PendingGlyph.fill(kTransparent);
  setObjectName(QStringLiteral("NavigatorForm"));
  SetCaption(QStringLiteral("Navigator"));
  resize(304, 399);
  setMinimumSize(278, 300);
  // Closing hides the window; only the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bars and columns must exist before the layout adds them and before the lists are wired
  // below.
  CreateBars();
  CreateColumns();
  column->addWidget(TopBar);
  column->addWidget(FolderSplitter, 1);
  column->addWidget(BottomBar);
  setCentralWidget(central);

  for (TDrawFileListBox* list : {OldFileList, NewFileList}) {
    list->SetItemHeight(16);
    list->SetMask(kFileMask);
    list->SetFileType(ftReadOnly | ftArchive | ftNormal);
    list->SetShowGlyphs(true);
    // A reading of either list restarts the comparison of both lists, since a change on one side
    // changes the other side's standings.
    list->OnReadFileNames = [this](TFileListBox&) { FileListBox1ReadFileNames(); };
  }
  // Clicks go through Command, so an error raised while selecting stops at that edge and is shown.
  OldFileList->OnClick = Command<TFileListBox&>([this](TFileListBox&) { FileListBox1Click(); });
  NewFileList->OnClick = Command<TFileListBox&>([this](TFileListBox&) { FileListBox2Click(); });
  OldFileList->OnDblClick = Command<TFileListBox&>([this](TFileListBox&) { FileListBox1DblClick(); });
  NewFileList->OnDblClick = Command<TFileListBox&>([this](TFileListBox&) { FileListBox2DblClick(); });
  // Chains each side's drive box to its folder list, and each folder list to its file list.
  OldDriveBox->SetDirList(OldFolderList);
  NewDriveBox->SetDirList(NewFolderList);
  OldFolderList->SetFileList(OldFileList);
  NewFolderList->SetFileList(NewFileList);
  for (TFilterComboBox* filter : {OldFilterBox, NewFilterBox}) filter->SetFilter(kFilter);
  OldFilterBox->SetFileList(OldFileList);
  NewFilterBox->SetFileList(NewFileList);
  // Called once by hand: while the window is still hidden this only marks the glyphs stale, so the
  // first show starts the comparison.
  FileListBox1ReadFileNames();

  // The right-arrow button copies the left folder to the right; the left-arrow button copies it
  // the other way.
  connect(RightFolderButton, &QToolButton::clicked, this,
          Command([this] { NewFolderList->SetDirectory(OldFolderList->Directory()); }));
  connect(LeftFolderButton, &QToolButton::clicked, this,
          Command([this] { OldFolderList->SetDirectory(NewFolderList->Directory()); }));
  connect(RefreshButton, &QToolButton::clicked, this, Command([this] {
    OldFileList->Update();
    NewFileList->Update();
  }));
  // The placement also stores the folder panel's height under the form's key.
  OnSavePlacement = [this](QWidget&, const std::string& key) { FormSavePlacement(key); };
  OnRestorePlacement = [this](QWidget&, const std::string& key) { FormRestorePlacement(key); };
  // Lays out the columns once for the initial width; resizeEvent repeats it on every resize.
  AdvFormResize();
}

// The bars use fixed positions rather than layouts; AdvFormResize moves their right-hand controls
// when the column width changes.
void TNavigatorForm::CreateBars() {
  TopBar = Named(new QWidget, "Panel1");
  TopBar->setFixedHeight(35);
  OldFilesLabel = Named(new QLabel(QStringLiteral("Old files"), TopBar), "Label1");
  OldFilesLabel->move(48, 2);
  NewFilesLabel = Named(new QLabel(QStringLiteral("New files"), TopBar), "Label2");
  NewFilesLabel->move(176, 2);
  RefreshButton = SmallButton(TopBar, "SpeedButton3", QStringLiteral("Refresh contents"), QStyle::SP_BrowserReload, 5);
  LeftFolderButton =
      SmallButton(TopBar, "SpeedButton2", QStringLiteral("Set left folder eq right"), QStyle::SP_ArrowLeft, 115);
  RightFolderButton =
      SmallButton(TopBar, "SpeedButton1", QStringLiteral("Set right folder eq left"), QStyle::SP_ArrowRight, 136);
  OldDriveBox = Named(new TDriveComboBox(TopBar), "DriveComboBox1");
  OldDriveBox->setGeometry(4, 16, kColumnWidth, 19);
  NewDriveBox = Named(new TDriveComboBox(TopBar), "DriveComboBox2");
  NewDriveBox->setGeometry(136, 16, kColumnWidth, 19);

  BottomBar = Named(new QWidget, "Panel2");
  BottomBar->setFixedHeight(25);
  OldFilterBox = Named(new TFilterComboBox(BottomBar), "FilterComboBox1");
  OldFilterBox->setGeometry(4, 2, kColumnWidth, 21);
  NewFilterBox = Named(new TFilterComboBox(BottomBar), "FilterComboBox2");
  NewFilterBox->setGeometry(136, 2, kColumnWidth, 21);
}

void TNavigatorForm::CreateColumns() {
  OldFolderList = Named(new TDirectoryListBox, "DirectoryListBox1");
  NewFolderList = Named(new TDirectoryListBox, "DirectoryListBox2");
  OldFileList = Named(new TDrawFileListBox, "FileListBox1");
  NewFileList = Named(new TDrawFileListBox, "FileListBox2");
  FolderPanel = ColumnPanel("Panel5", OldFolderList, NewFolderList);
  FilePanel = ColumnPanel("Panel3", OldFileList, NewFileList);
  FolderSplitter = Named(new QSplitter(Qt::Vertical), "Splitter1");
  FolderSplitter->setHandleWidth(4);
  FolderSplitter->setChildrenCollapsible(false);
  FolderSplitter->addWidget(FolderPanel);
  FolderSplitter->addWidget(FilePanel);
  // The folder panel keeps its height; the file panel takes what the window
  // gains.
  FolderSplitter->setStretchFactor(0, 0);
  FolderSplitter->setStretchFactor(1, 1);
  // 399 is the initial window height: 399 - 35 - 25 - 121 = 218 pixels go to the file panel.
  FolderSplitter->setSizes({kFolderPanelHeight, 399 - 35 - 25 - kFolderPanelHeight});
}

void TNavigatorForm::SetFolders(const std::string& oldFolder, const std::string& newFolder) {
  OldFolderList->SetDirectory(oldFolder);
  NewFolderList->SetDirectory(newFolder);
}

// winId gives both widgets native windows, so windowHandle is not null even before either window
// has been shown.
void TNavigatorForm::SetOwnerWindow(QWidget& owner) {
  owner.winId();
  winId();
  if (QWindow* window = windowHandle()) window->setTransientParent(owner.windowHandle());
}

// --- Glyphs and selection ---

const QPixmap& TNavigatorForm::GlyphOf(TNamesake standing) const {
  // nsIdentical falls out of the switch to the document glyph.
  switch (standing) {
    case TNamesake::nsNone: return NoNamesakeGlyph;
    case TNamesake::nsDiffers: return DiffersGlyph;
    case TNamesake::nsIdentical: break;
  }
  return IdenticalGlyph;
}

namespace {

// Copies the rows in order, so index i of the result is row i of the list; the scanner's row
// numbers rely on this.
std::vector<std::string> Names(const TFileListBox& list) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Item(i));
  return names;
}

}  // namespace

void TNavigatorForm::FileListBox1ReadFileNames() {
  // The lists read their names while the window is being built.
  if (OldFileList == nullptr || NewFileList == nullptr) return;
  // When the window is shown, the comparison starts at once in the background.
  if (isVisible()) {
    CompareNamesakes();
    return;
  }
  // A hidden window reads no file: the program starts beside folders of
  // any size at the cost of the two files it compares.
  scanner_.Stop();
  // Stale makes showEvent start the comparison; until then every row shows the empty glyph.
  glyphsStale_ = true;
  ForgetGlyphs();
}

// Points every row at PendingGlyph, so no row keeps a glyph from an earlier comparison.
void TNavigatorForm::ForgetGlyphs() {
  for (TDrawFileListBox* list : {OldFileList, NewFileList})
    for (int i = 0; i < list->Count(); ++i) list->SetGlyph(i, &PendingGlyph);
}

// Clears the stale mark, then gives the scanner each side's folder and a snapshot of its names. A
// new Start replaces any earlier comparison, so only the latest one reports.
void TNavigatorForm::CompareNamesakes() {
  glyphsStale_ = false;
  ForgetGlyphs();
  scanner_.Start({OldFileList->Directory(), Names(*OldFileList), NewFileList->Directory(), Names(*NewFileList)});
}

void TNavigatorForm::ShowStandings() {
  // Only the latest comparison's standings come, for the rows the lists
  // showed when it started, which they still show: every reading of a list
  // starts another.
  for (const TItemStanding& found : scanner_.Take().Standings) {
    TDrawFileListBox& list = found.Side == TListSide::lsOld ? *OldFileList : *NewFileList;
    // Rows at or past the list's current count are skipped, so a list that shrank since the
    // snapshot is never indexed out of range.
    if (found.Row < static_cast<size_t>(list.Count()))
      list.SetGlyph(static_cast<int>(found.Row), &GlyphOf(found.Standing));
  }
}

// True from a reading made while hidden until the comparison is started, and for as long as the
// scanner is still running.
bool TNavigatorForm::GlyphsPending() const { return glyphsStale_ || scanner_.Busy(); }

void TNavigatorForm::showEvent(QShowEvent* event) {
  TAdvForm::showEvent(event);
  // A window whose lists were read while it was hidden, or that was closed mid-comparison,
  // compares once it is shown again.
  if (glyphsStale_) CompareNamesakes();
}

void TNavigatorForm::hideEvent(QHideEvent* event) {
  TAdvForm::hideEvent(event);
  // Minimised, the window goes on comparing; closed, it stops.
  if (event->spontaneous() || !scanner_.Busy()) return;
  // A closed window stops its comparison and marks it stale, so showing it again restarts from a
  // fresh snapshot. A window closed after its comparison ended keeps its glyphs.
  scanner_.Stop();
  glyphsStale_ = true;
}

// When NamesakeSelection finds no namesake in the new folder, the right list's selection stays as
// it was.
void TNavigatorForm::FileListBox1Click() {
  const std::optional<std::string> other =
      NamesakeSelection(OldFileList->FileName(), OldFolderList->Directory(), NewFolderList->Directory());
  if (other) NewFileList->SetFileName(*other);
}

void TNavigatorForm::FileListBox2Click() {
  const std::optional<std::string> other =
      NamesakeSelection(NewFileList->FileName(), NewFolderList->Directory(), OldFolderList->Directory());
  if (other) OldFileList->SetFileName(*other);
}

void TNavigatorForm::FileListBox1DblClick() {
  FileListBox1Click();
  CompareSelected();
}

void TNavigatorForm::FileListBox2DblClick() {
  FileListBox2Click();
  CompareSelected();
}

// Nothing happens without a handler or when no file is selected. With a single file the handler
// still receives the pair.
void TNavigatorForm::CompareSelected() {
  if (!OnCompareFiles) return;
  const TNavigatorPair pair = SelectedPair(OldFileList->FileName(), NewFileList->FileName());
  if (!pair.Any()) return;
  OnCompareFiles(pair, OldFolderList->Directory(), NewFolderList->Directory());
}

// --- Layout ---

void TNavigatorForm::resizeEvent(QResizeEvent* event) {
  TAdvForm::resizeEvent(event);
  AdvFormResize();
}

void TNavigatorForm::AdvFormResize() {
  // NavigatorColumnWidth turns the window width into the left column's width, and both left lists
  // take it.
  const int width = NavigatorColumnWidth(this->width());
  OldFolderList->setFixedWidth(width);
  OldFileList->setFixedWidth(width);
  // The right column starts after the border, the left column and the gap. With the starting width
  // of 129 that is 4 + 129 + 3 = 136, the x that CreateBars gives the right-hand controls.
  const int right = kBorder + width + kGap;
  NewDriveBox->move(right, NewDriveBox->y());
  NewFilterBox->move(right, NewFilterBox->y());
  RightFolderButton->move(right, RightFolderButton->y());
  // The label stays 40 pixels right of the column's edge, as at its starting x, 176 = 136 + 40.
  NewFilesLabel->move(right + 40, NewFilesLabel->y());
}

// Nothing is saved without a registry or when the key cannot be opened. Finally closes the key
// however WriteInteger returns.
void TNavigatorForm::FormSavePlacement(const std::string& key) {
  if (!AppRegistry || !AppRegistry->OpenAppKey(key, true)) return;
  Finally close([] { AppRegistry->CloseKey(); });
  AppRegistry->WriteInteger("PanelHeight", FolderPanel->height());
}

void TNavigatorForm::FormRestorePlacement(const std::string& key) {
  if (!AppRegistry || !AppRegistry->OpenAppKey(key, false)) return;
  Finally close([] { AppRegistry->CloseKey(); });
  // A missing value falls back to the current height, and ClampScreenSize limits the value before
  // it becomes the splitter's first pane size.
  SetFirstPaneSize(*FolderSplitter, ClampScreenSize(AppRegistry->ReadIntegerDef("PanelHeight", FolderPanel->height())));
}
