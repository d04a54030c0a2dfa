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

namespace {

constexpr int kDiffViewGutterWidth = 18;

// A panel whose children are laid out in a row or a column with a border.
template <typename Layout>
QWidget* Panel(const char* name, QWidget* parent, int border, Layout*& layout) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  layout = new Layout(panel);
  layout->setContentsMargins(border, border, border, border);
  layout->setSpacing(0);
  return panel;
}

QAction* Action(QObject* owner, const char* name, const QString& text) {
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
    return QTreeWidget::moveCursor(action, modifiers);
  }
};

}  // namespace

void TMainForm::CreateComponents() {
  resize(732, 484);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateToolBar();
  column->addWidget(Panel1);

  Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(3);
  Splitter1->setChildrenCollapsible(false);
  QVBoxLayout* treeLayout = nullptr;
  Panel3 = Panel("Panel3", Splitter1, 3, treeLayout);
  DiffTreeView = new TDiffTree(Panel3);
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
  QVBoxLayout* pageLayout = nullptr;
  Panel2 = Panel("Panel2", Splitter1, 0, pageLayout);
  PageControl1 = new QTabWidget(Panel2);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  pageLayout->addWidget(PageControl1);
  PageControl1->addTab(CreateSourcePage(), QStringLiteral("Source View"));
  PageControl1->addTab(CreateDiffPage(), QStringLiteral("Diff View"));
  PageControl1->setCurrentWidget(TabSheet2);
  // The tree keeps its width; the pages take what the window gains.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({165, 567});
  column->addWidget(Splitter1, 1);
  setCentralWidget(central);

  CreateMenus();
  ProgressDialog1->setObjectName(QStringLiteral("ProgressDialog1"));
  ProgressDialog1->SetCaption(QStringLiteral("Make Diff"));
  ProgressDialog1->SetButtonCaption(QStringLiteral("Abort"));
  ProgressDialog1->SetMeterVisible(false);
  ProgressDialog1->SetButtonEnabled(false);
}

void TMainForm::CreateToolBar() {
  QHBoxLayout* row = nullptr;
  Panel1 = Panel("Panel1", this, 2, row);
  Panel1->setFixedHeight(26);
  SpeedButton3 = ToolButton(Panel1, "SpeedButton3", QStringLiteral("Expand"), TToolGlyph::Expand);
  SpeedButton4 = ToolButton(Panel1, "SpeedButton4", QStringLiteral("Collapse"), TToolGlyph::Collapse);
  SpeedButton5 = ToolButton(Panel1, "SpeedButton5", QStringLiteral("Diff"), TToolGlyph::Diff);
  SpeedButton6 = ToolButton(Panel1, "SpeedButton6", QStringLiteral("Show Diff report..."), TToolGlyph::Report);
  SpeedButton7 = ToolButton(Panel1, "SpeedButton7", QStringLiteral("Edit merged text"), TToolGlyph::Merge);
  SpeedButton8 = ToolButton(Panel1, "SpeedButton8", QStringLiteral("Navigator"), TToolGlyph::Navigator);
  AlButton = ToolButton(Panel1, "AlButton", QStringLiteral("Split mode"), TToolGlyph::Split);
  AlButton->setCheckable(true);
  row->addStretch();

  connect(SpeedButton3, &QToolButton::clicked, this, Command([this] { Expand1Click(); }));
  connect(SpeedButton4, &QToolButton::clicked, this, Command([this] { Collapse1Click(); }));
  connect(SpeedButton5, &QToolButton::clicked, this, Command([this] { Button1Click(); }));
  connect(SpeedButton6, &QToolButton::clicked, this, Command([this] { Makediffreport1Click(); }));
  connect(SpeedButton7, &QToolButton::clicked, this, Command([this] { Editmergedtext1Click(); }));
  connect(SpeedButton8, &QToolButton::clicked, this, Command([this] { ShowNavigator1Click(); }));
}

QWidget* TMainForm::CreateSourcePage() {
  QVBoxLayout* column = nullptr;
  TabSheet1 = Panel("TabSheet1", nullptr, 0, column);
  Splitter2 = new TPaneSplitter(Qt::Vertical, TabSheet1);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setHandleWidth(4);
  Splitter2->setChildrenCollapsible(false);

  OldPane = new TSourcePane({"PanelOld", "Panel4", "Label1", "SpeedButton1", "SpeedButton11", "SpeedButton13",
                             "FilenameEditOld", "RAHLEditor1", "StatusBar1"},
                            QStringLiteral("Old File"));
  PanelOld = OldPane;
  Panel4 = OldPane->Header;
  Label1 = OldPane->Label;
  SpeedButton1 = OldPane->EnableEdit;
  SpeedButton11 = OldPane->Reload;
  SpeedButton13 = OldPane->Save;
  FilenameEditOld = OldPane->FileEdit;
  RAHLEditor1 = OldPane->Editor;
  StatusBar1 = OldPane->StatusBar;

  NewPane = new TSourcePane({"PanelNew", "Panel7", "Label2", "SpeedButton2", "SpeedButton12", "SpeedButton14",
                             "FilenameEditNew", "RAHLEditor2", "StatusBar2"},
                            QStringLiteral("New File"));
  PanelNew = NewPane;
  Panel7 = NewPane->Header;
  Label2 = NewPane->Label;
  SpeedButton2 = NewPane->EnableEdit;
  SpeedButton12 = NewPane->Reload;
  SpeedButton14 = NewPane->Save;
  FilenameEditNew = NewPane->FileEdit;
  RAHLEditor2 = NewPane->Editor;
  StatusBar2 = NewPane->StatusBar;

  Splitter2->addWidget(PanelOld);
  Splitter2->addWidget(PanelNew);
  Splitter2->setSizes({225, 225});
  column->addWidget(Splitter2);
  return TabSheet1;
}

QWidget* TMainForm::CreateDiffPage() {
  QVBoxLayout* column = nullptr;
  TabSheet2 = Panel("TabSheet2", nullptr, 0, column);
  QHBoxLayout* row = nullptr;
  Panel6 = Panel("Panel6", TabSheet2, 2, row);
  Panel6->setFixedHeight(26);
  SpeedButton9 = ToolButton(Panel6, "SpeedButton9", QStringLiteral("Prior difference"),
                            TToolGlyph::PriorDifference);
  SpeedButton10 = ToolButton(Panel6, "SpeedButton10", QStringLiteral("Next difference"),
                             TToolGlyph::NextDifference);
  row->addStretch();
  column->addWidget(Panel6);
  RAHLEditor3 = TSourcePane::NewEditor("RAHLEditor3", TabSheet2, kDiffViewGutterWidth);
  column->addWidget(RAHLEditor3, 1);
  connect(SpeedButton9, &QToolButton::clicked, this, Command([this] { SpeedButton9Click(); }));
  connect(SpeedButton10, &QToolButton::clicked, this, Command([this] { SpeedButton10Click(); }));
  return TabSheet2;
}

QMenu* TMainForm::CreatePanePopup(const char* name, int pane) {
  auto* popup = new QMenu(this);
  popup->setObjectName(QLatin1String(name));
  const QString n = QString::number(pane);
  for (const auto& [item, text] : {std::pair{"Open", "&Open"}, {"Reload", "&Reload"}, {"Save", "&Save"},
                                   {"Undo", "&Undo"}, {"Redo", "R&edo"}, {"EnableEdit", "Enable Edit"}}) {
    QAction* action = popup->addAction(QString::fromLatin1(text));
    action->setObjectName(QLatin1String(item) + n);
  }
  popup->actions().back()->setCheckable(true);
  return popup;
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  auto add = [this](QMenu* menu, const char* name, const QString& text) {
    QAction* action = Action(this, name, text);
    menu->addAction(action);
    return action;
  };

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  ShowNavigator1 = add(file, "ShowNavigator1", QStringLiteral("Show &Navigator"));
  file->addSeparator();
  Openfirst1 = add(file, "Openfirst1", QStringLiteral("Open first file (old)"));
  Opensecondfilenew1 = add(file, "Opensecondfilenew1", QStringLiteral("Open second file (new)"));
  Openmergedworkspace1 =
      add(file, "Openmergedworkspace1", QStringLiteral("&Open merged workspace"));
  file->addSeparator();
  Savefirstfile1 = add(file, "Savefirstfile1", QStringLiteral("Save first file as..."));
  Savesecondfileas1 = add(file, "Savesecondfileas1", QStringLiteral("Save second file as..."));
  file->addSeparator();
  Setup1 = add(file, "Setup1", QStringLiteral("Setup"));
  file->addSeparator();
  Exit1 = add(file, "Exit1", QStringLiteral("E&xit"));

  QMenu* diff = bar->addMenu(QStringLiteral("&Diff"));
  diff->setObjectName(QStringLiteral("Diff2"));
  Diff1 = add(diff, "Diff1", QStringLiteral("&Diff"));
  Makediffreport1 = add(diff, "Makediffreport1", QStringLiteral("Show diff &report..."));
  diff->addSeparator();
  Editmergedtext1 = add(diff, "Editmergedtext1", QStringLiteral("Edit &merged text..."));

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  Contents1 = add(help, "Contents1", QStringLiteral("Contents"));
  HomePage1 = add(help, "HomePage1", QStringLiteral("Home Page"));
  help->addSeparator();
  About1 = add(help, "About1", QStringLiteral("&About"));

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Expand1 = add(PopupMenu1, "Expand1", QStringLiteral("Expand"));
  Collapse1 = add(PopupMenu1, "Collapse1", QStringLiteral("Collapse"));
  OldPane->Popup = PopupMenu2 = CreatePanePopup("PopupMenu2", 1);
  NewPane->Popup = PopupMenu3 = CreatePanePopup("PopupMenu3", 2);
  connect(RAHLEditor1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu2->exec(RAHLEditor1->viewport()->mapToGlobal(pos));
  });
  connect(RAHLEditor2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu3->exec(RAHLEditor2->viewport()->mapToGlobal(pos));
  });

  connect(ShowNavigator1, &QAction::triggered, this, Command([this] { ShowNavigator1Click(); }));
  connect(Setup1, &QAction::triggered, this, Command([this] { Setup1Click(); }));
  connect(Exit1, &QAction::triggered, this, Command([this] { Exit1Click(); }));
  connect(Diff1, &QAction::triggered, this, Command([this] { Button1Click(); }));
  connect(Makediffreport1, &QAction::triggered, this, Command([this] { Makediffreport1Click(); }));
  connect(Editmergedtext1, &QAction::triggered, this, Command([this] { Editmergedtext1Click(); }));
  connect(Openmergedworkspace1, &QAction::triggered, this, Command([this] { Openmergeworkspace1Click(); }));
  connect(Contents1, &QAction::triggered, this, Command([this] { Contents1Click(); }));
  connect(HomePage1, &QAction::triggered, this, Command([this] { HomePage1Click(); }));
  connect(About1, &QAction::triggered, this, Command([this] { About1Click(); }));
  connect(Expand1, &QAction::triggered, this, Command([this] { Expand1Click(); }));
  connect(Collapse1, &QAction::triggered, this, Command([this] { Collapse1Click(); }));
}
