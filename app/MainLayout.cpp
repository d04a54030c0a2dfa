// The main window's components: the tool bar, the declaration tree, the
// source page with its two panes, the Diff View page, the menus and popups.
// Building them is kept apart from what the window does with them.
#include "app/Main.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>

#include "app/Command.h"
#include "app/SourcePane.h"
#include "controls/EditCommands.h"

namespace {

// A panel whose children are laid out in a row or a column with a border.
template <typename Layout>
QWidget* Panel(const char* name, QWidget* parent, int border, Layout*& layout) {
  // The layout is handed back through the reference so that callers can add children. A null
  // parent is allowed when a tab widget adopts the panel later.
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  layout = new Layout(panel);
  layout->setContentsMargins(border, border, border, border);
  layout->setSpacing(0);
  return panel;
}

QAction* Action(QObject* owner, const char* name, const QString& text) {
  // The owner becomes the action's parent, so the action lives as long as the owner.
  auto* action = new QAction(text, owner);
  action->setObjectName(QLatin1String(name));
  return action;
}

// The declaration tree. Taking the focus does not make the first node
// current: a node becomes current only when the user picks one, so the Diff
// View keeps the previous selection's text after a Diff.
class TDiffTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    // The view asks for the next node when it gets the focus without one.
    if (action == MoveNext && !currentIndex().isValid()) return {};
    // Returning an invalid index leaves no node current; every other cursor move is passed to the
    // base class.
    return QTreeWidget::moveCursor(action, modifiers);
  }
};

}  // namespace

// The order matters: the pages must exist before CreateMenus, which builds the pane popups from
// OldPane and NewPane. Progress is configured here but already exists.
void TMainForm::CreateComponents() {
  resize(732, 484);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateToolBar();
  column->addWidget(ToolBar);

  TreeSplitter = new QSplitter(Qt::Horizontal, central);
  TreeSplitter->setObjectName(QStringLiteral("Splitter1"));
  TreeSplitter->setHandleWidth(3);
  TreeSplitter->setChildrenCollapsible(false);
  QVBoxLayout* treeLayout = nullptr;
  TreePanel = Panel("Panel3", TreeSplitter, 3, treeLayout);
  DiffTreeView = new TDiffTree(TreePanel);
  DiffTreeView->setObjectName(QStringLiteral("DiffTreeView"));
  DiffTreeView->setHeaderHidden(true);
  // Long captions scroll sideways rather than being cut short.
  DiffTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  DiffTreeView->header()->setStretchLastSection(false);
  DiffTreeView->setIndentation(19);
  DiffTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DiffTreeView->setIconSize(QSize(16, 16));
  DiffTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  treeLayout->addWidget(DiffTreeView);
  ParseNotesLabel = new QLabel(TreePanel);
  ParseNotesLabel->setObjectName(QStringLiteral("ParseNotes"));
  ParseNotesLabel->setWordWrap(true);
  ParseNotesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ParseNotesLabel->hide();
  treeLayout->addWidget(ParseNotesLabel);
  QVBoxLayout* pageLayout = nullptr;
  PagesPanel = Panel("Panel2", TreeSplitter, 0, pageLayout);
  Pages = new QTabWidget(PagesPanel);
  Pages->setObjectName(QStringLiteral("PageControl1"));
  pageLayout->addWidget(Pages);
  Pages->addTab(CreateSourcePage(), QStringLiteral("Source View"));
  Pages->addTab(CreateDiffPage(), QStringLiteral("Diff View"));
  // The window opens on the Diff View page, not on the source page.
  Pages->setCurrentWidget(DiffPage);
  // The tree keeps its width; the pages take what the window gains.
  TreeSplitter->setStretchFactor(0, 0);
  TreeSplitter->setStretchFactor(1, 1);
  // 165 + 567 equals the window's width of 732 set above.
  TreeSplitter->setSizes({165, 567});
  column->addWidget(TreeSplitter, 1);
  setCentralWidget(central);

  CreateMenus();
  Progress->setObjectName(QStringLiteral("ProgressDialog1"));
  Progress->SetCaption(QStringLiteral("Make Diff"));
  Progress->SetButtonCaption(QStringLiteral("Abort"));
  Progress->SetMeterVisible(false);
  Progress->SetButtonEnabled(false);
}

void TMainForm::CreateToolBar() {
  QHBoxLayout* row = nullptr;
  ToolBar = Panel("Panel1", this, 2, row);
  ToolBar->setFixedHeight(26);
  ExpandButton = ToolButton(ToolBar, "SpeedButton3", QStringLiteral("Expand"), TToolGlyph::Expand);
  CollapseButton = ToolButton(ToolBar, "SpeedButton4", QStringLiteral("Collapse"), TToolGlyph::Collapse);
  DiffButton = ToolButton(ToolBar, "SpeedButton5", QStringLiteral("Diff"), TToolGlyph::Diff);
  ReportButton = ToolButton(ToolBar, "SpeedButton6", QStringLiteral("Show Diff report..."), TToolGlyph::Report);
  MergeButton = ToolButton(ToolBar, "SpeedButton7", QStringLiteral("Edit merged text"), TToolGlyph::Merge);
  NavigatorButton = ToolButton(ToolBar, "SpeedButton8", QStringLiteral("Navigator"), TToolGlyph::Navigator);
  SplitModeButton = ToolButton(ToolBar, "AlButton", QStringLiteral("Split mode"), TToolGlyph::Split);
  // AlButtonClick and the saved Align value both read this check state.
  SplitModeButton->setCheckable(true);
  // The stretch keeps the buttons packed at the left as the bar widens.
  row->addStretch();

  connect(ExpandButton, &QToolButton::clicked, this, Command([this] { Expand1Click(); }));
  connect(CollapseButton, &QToolButton::clicked, this, Command([this] { Collapse1Click(); }));
  connect(DiffButton, &QToolButton::clicked, this, Command([this] { Button1Click(); }));
  connect(ReportButton, &QToolButton::clicked, this, Command([this] { Makediffreport1Click(); }));
  connect(MergeButton, &QToolButton::clicked, this, Command([this] { Editmergedtext1Click(); }));
  connect(NavigatorButton, &QToolButton::clicked, this, Command([this] { ShowNavigator1Click(); }));
}

QWidget* TMainForm::CreateSourcePage() {
  QVBoxLayout* column = nullptr;
  // The panel has no parent until addTab in CreateComponents adopts it.
  SourcePage = Panel("TabSheet1", nullptr, 0, column);
  PaneSplitter = new TPaneSplitter(Qt::Vertical, SourcePage);
  PaneSplitter->setObjectName(QStringLiteral("Splitter2"));
  PaneSplitter->setHandleWidth(4);
  PaneSplitter->setChildrenCollapsible(false);

  // Each pane's object names are passed in a fixed order; the new pane gets the same kind of names
  // with the other numbers.
  OldPane = new TSourcePane({"PanelOld", "Panel4", "Label1", "SpeedButton1", "SpeedButton11", "SpeedButton13",
                             "FilenameEditOld", "RAHLEditor1", "StatusBar1"},
                            QStringLiteral("Old File"));

  NewPane = new TSourcePane({"PanelNew", "Panel7", "Label2", "SpeedButton2", "SpeedButton12", "SpeedButton14",
                             "FilenameEditNew", "RAHLEditor2", "StatusBar2"},
                            QStringLiteral("New File"));

  PaneSplitter->addWidget(OldPane);
  PaneSplitter->addWidget(NewPane);
  // The two panes start equal, and AlButtonClick or a restored placement can resize them later.
  PaneSplitter->setSizes({225, 225});
  column->addWidget(PaneSplitter);
  return SourcePage;
}

QWidget* TMainForm::CreateDiffPage() {
  QVBoxLayout* column = nullptr;
  DiffPage = Panel("TabSheet2", nullptr, 0, column);
  QHBoxLayout* row = nullptr;
  DiffViewBar = Panel("Panel6", DiffPage, 2, row);
  DiffViewBar->setFixedHeight(26);
  PriorDifferenceButton =
      ToolButton(DiffViewBar, "SpeedButton9", QStringLiteral("Prior difference"), TToolGlyph::PriorDifference);
  NextDifferenceButton =
      ToolButton(DiffViewBar, "SpeedButton10", QStringLiteral("Next difference"), TToolGlyph::NextDifference);
  row->addStretch();
  column->addWidget(DiffViewBar);
  // The Diff View editor gets the full stretch, so the bar above it stays at its fixed height.
  DiffViewEditor = TSourcePane::NewEditor("RAHLEditor3", DiffPage, kDiffViewGutterWidth);
  DiffViewEditor->setAccessibleName(QStringLiteral("Diff View"));
  column->addWidget(DiffViewEditor, 1);
  connect(PriorDifferenceButton, &QToolButton::clicked, this, Command([this] { SpeedButton9Click(); }));
  connect(NextDifferenceButton, &QToolButton::clicked, this, Command([this] { SpeedButton10Click(); }));
  return DiffPage;
}

QMenu* TMainForm::CreatePanePopup(const char* name, TSourcePane& pane, int number) {
  auto* popup = new QMenu(this);
  popup->setObjectName(QLatin1String(name));
  // The suffix 1 or 2 is what PopupItem appends to find these items again.
  const QString n = QString::number(number);
  auto add = [&](const char* item, const QString& text) {
    QAction* action = popup->addAction(text);
    action->setObjectName(QLatin1String(item) + n);
    return action;
  };
  for (const auto& [item, text] : {std::pair{"Open", "&Open"}, {"Reload", "&Reload"}, {"Save", "&Save"}})
    add(item, QString::fromLatin1(text));
  // Ctrl+S saves the pane the focus is in; the popup only shows the key.
  QAction* save = popup->actions().back();
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // Added to the pane with this context, each pane's Ctrl+S fires only while the focus is inside
  // that pane, so the two panes do not clash.
  save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  pane.addAction(save);

  // The edit commands show their keys, which the editor takes itself. The
  // ones beside the window's own Undo and Redo are enabled while they can do
  // something (PanePopup).
  using C = TEditCommand;
  // Undo and Redo get no handler here; ConnectFileCommands connects them to the pane's editor.
  add("Undo", QStringLiteral("&Undo"))->setShortcuts(EditCommandKeys(C::ecUndo));
  add("Redo", QStringLiteral("R&edo"))->setShortcuts(EditCommandKeys(C::ecRedo));
  popup->addSeparator();
  for (const auto& [item, command] : {std::pair{"Cut", C::ecCut}, {"Copy", C::ecCopy}, {"Paste", C::ecPaste},
                                      {"Delete", C::ecDelete}, {"SelectAll", C::ecSelectAll}}) {
    // Select All is set apart from the clipboard commands by its own separator.
    if (command == C::ecSelectAll) popup->addSeparator();
    QAction* action = NewEditAction(popup, command, QLatin1String(item) + n);
    // The command is stored as an int so PanePopup can recover it and enable the item.
    action->setProperty(kEditCommandProperty, static_cast<int>(command));
    popup->addAction(action);
    connect(action, &QAction::triggered, this,
            Command([editor = pane.Editor, command] { RunEditCommand(*editor, command); }));
  }
  popup->addSeparator();
  // Its check state is set each time the popup shows, from the editor's read-only state.
  add("EnableEdit", QStringLiteral("Enable Edit"))->setCheckable(true);
  return popup;
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // Each action is owned by the window and added to the given menu, so the same helper serves the
  // menus and the tree popup.
  auto add = [this](QMenu* menu, const char* name, const QString& text) {
    QAction* action = Action(this, name, text);
    menu->addAction(action);
    return action;
  };

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  NavigatorItem = add(file, "ShowNavigator1", QStringLiteral("Show &Navigator"));
  file->addSeparator();
  OpenOldItem = add(file, "Openfirst1", QStringLiteral("Open first file (old)"));
  OpenNewItem = add(file, "Opensecondfilenew1", QStringLiteral("Open second file (new)"));
  OpenWorkspaceItem = add(file, "Openmergedworkspace1", QStringLiteral("&Open merged workspace"));
  file->addSeparator();
  SaveOldAsItem = add(file, "Savefirstfile1", QStringLiteral("Save first file as..."));
  SaveNewAsItem = add(file, "Savesecondfileas1", QStringLiteral("Save second file as..."));
  file->addSeparator();
  SetupItem = add(file, "Setup1", QStringLiteral("Setup"));
  file->addSeparator();
  ExitItem = add(file, "Exit1", QStringLiteral("E&xit"));

  QMenu* diff = bar->addMenu(QStringLiteral("&Diff"));
  diff->setObjectName(QStringLiteral("Diff2"));
  DiffItem = add(diff, "Diff1", QStringLiteral("&Diff"));
  ReportItem = add(diff, "Makediffreport1", QStringLiteral("Show diff &report..."));
  diff->addSeparator();
  MergeItem = add(diff, "Editmergedtext1", QStringLiteral("Edit &merged text..."));

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  ContentsItem = add(help, "Contents1", QStringLiteral("Contents"));
  HomePageItem = add(help, "HomePage1", QStringLiteral("Home Page"));
  help->addSeparator();
  AboutItem = add(help, "About1", QStringLiteral("&About"));

  TreePopup = new QMenu(this);
  TreePopup->setObjectName(QStringLiteral("PopupMenu1"));
  ExpandItem = add(TreePopup, "Expand1", QStringLiteral("Expand"));
  CollapseItem = add(TreePopup, "Collapse1", QStringLiteral("Collapse"));
  OldPane->Popup = CreatePanePopup("PopupMenu2", *OldPane, 1);
  NewPane->Popup = CreatePanePopup("PopupMenu3", *NewPane, 2);
  for (TSourcePane* pane : {OldPane, NewPane})
    connect(pane->Editor, &QWidget::customContextMenuRequested, this,
            [pane](const QPoint& pos) { pane->Popup->exec(pane->Editor->viewport()->mapToGlobal(pos)); });

  connect(NavigatorItem, &QAction::triggered, this, Command([this] { ShowNavigator1Click(); }));
  connect(SetupItem, &QAction::triggered, this, Command([this] { Setup1Click(); }));
  connect(ExitItem, &QAction::triggered, this, Command([this] { Exit1Click(); }));
  connect(DiffItem, &QAction::triggered, this, Command([this] { Button1Click(); }));
  connect(ReportItem, &QAction::triggered, this, Command([this] { Makediffreport1Click(); }));
  connect(MergeItem, &QAction::triggered, this, Command([this] { Editmergedtext1Click(); }));
  connect(OpenWorkspaceItem, &QAction::triggered, this, Command([this] { Openmergeworkspace1Click(); }));
  connect(ContentsItem, &QAction::triggered, this, Command([this] { Contents1Click(); }));
  connect(HomePageItem, &QAction::triggered, this, Command([this] { HomePage1Click(); }));
  connect(AboutItem, &QAction::triggered, this, Command([this] { About1Click(); }));
  connect(ExpandItem, &QAction::triggered, this, Command([this] { Expand1Click(); }));
  connect(CollapseItem, &QAction::triggered, this, Command([this] { Collapse1Click(); }));
}
