// The main window's files and panes: browsing, loading, reloading, saving
// with numbered backups, dropped files, editing, the status bars, the split
// mode and the layout values kept beside the window's placement.
#include "app/Main.h"

#include <QLabel>

#include "app/DiffNavigator.h"
#include "controls/xGraph.h"
#include "support/ExTools.h"
#include "support/Finally.h"
#include "support/Startup.h"

namespace {

// The popup item of a pane: "Open1" for the old pane, "Open2" for the new.
QAction* PopupItem(QMenu& popup, TPaneSide side, const char* item) {
  const QString name = QLatin1String(item) + (side == TPaneSide::psOld ? QLatin1String("1") : QLatin1String("2"));
  return popup.findChild<QAction*>(name);
}

}  // namespace

void TMainForm::ConnectFileCommands() {
  SetAcceptFiles(true);
  OnDropFiles = [this](QWidget&, const std::vector<std::string>& files, QPoint) { FormDropFiles(files); };
  OnSavePlacement = [this](QWidget&, const std::string& key) { FormSavePlacement(key); };
  OnRestorePlacement = [this](QWidget&, const std::string& key) { FormRestorePlacement(key); };

  SaveDialog1.Title = QStringLiteral("Save as...");
  SaveDialog1.DefaultExt = "pas";
  SaveDialog1.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;

  connect(Openfirst1, &QAction::triggered, this, [this] { Openfirst1Click(); });
  connect(Opensecondfilenew1, &QAction::triggered, this, [this] { Opensecondfilenew1Click(); });
  connect(Savefirstfile1, &QAction::triggered, this, [this] { Savefirstfile1Click(); });
  connect(Savesecondfileas1, &QAction::triggered, this, [this] { Savesecondfileas1Click(); });
  connect(AlButton, &QToolButton::clicked, this, [this] { AlButtonClick(); });

  for (const TPaneSide side : {TPaneSide::psOld, TPaneSide::psNew}) {
    TPaneRefs s = Side(side);
    // The edits change only through their dialogs and the program.
    s.FileEdit.setReadOnly(true);
    s.FileEdit.OnBeforeDialog = [this, side](TFileDirEdit&, std::string& name, bool& action) {
      FileEditBeforeDialog(side, name, action);
    };
    s.FileEdit.OnAfterDialog = [this, side](TFileDirEdit&, std::string& name, bool& action) {
      FileEditAfterDialog(side, name, action);
    };
    s.Pane.OnChangeStatus = [this, side](TSourceEditor&) { PaneChangeStatus(side); };
    connect(&s.Popup, &QMenu::aboutToShow, this, [this, side] { PanePopup(side); });
    connect(PopupItem(s.Popup, side, "Open"), &QAction::triggered, this, [this, side] { BrowseFile(side); });
    connect(PopupItem(s.Popup, side, "Reload"), &QAction::triggered, this, [this, side] { ReloadFile(side); });
    connect(PopupItem(s.Popup, side, "Save"), &QAction::triggered, this, [this, side] { SaveChanges(side); });
    connect(PopupItem(s.Popup, side, "Undo"), &QAction::triggered, this, [this, side] { Side(side).Pane.undo(); });
    connect(PopupItem(s.Popup, side, "Redo"), &QAction::triggered, this, [this, side] { Side(side).Pane.redo(); });
    connect(PopupItem(s.Popup, side, "EnableEdit"), &QAction::triggered, this,
            [this, side] { EnableEditItemClick(side); });
    connect(&s.EnableEdit, &QToolButton::clicked, this, [this, side] { EnableEditButtonClick(side); });
  }
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
  connect(SpeedButton14, &QToolButton::clicked, this, [this] { SpeedButton14Click(); });
}

TMainForm::TPaneRefs TMainForm::Side(TPaneSide side) {
  if (side == TPaneSide::psOld)
    return {*RAHLEditor1, *FilenameEditOld, OldFileName, OldFirst, OldLast, DefPathOld, *SpeedButton1, *PopupMenu2,
            *StatusBar1};
  return {*RAHLEditor2, *FilenameEditNew, NewFileName, NewFirst, NewLast, DefPathNew, *SpeedButton2, *PopupMenu3,
          *StatusBar2};
}

// --- Loading ---

void TMainForm::DropDiffTree() {
  DiffTreeView->clear();
  DiffResult.reset();
}

void TMainForm::LoadSideFile(TPaneSide side, const std::string& fileName) {
  TPaneRefs s = Side(side);
  s.Pane.Lines().LoadFromFile(fileName);
  s.FileName = fileName;
  s.First = s.Last = -1;
  s.Pane.SetLeftTop(0, 0);
  s.Pane.Invalidate();
}

void TMainForm::OpenSideFile(TPaneSide side, const std::string& fileName) {
  LoadSideFile(side, fileName);
  Side(side).FileEdit.SetFileName(fileName);
}

void TMainForm::BrowseFile(TPaneSide side) { Side(side).FileEdit.Browse(); }

void TMainForm::FileEditBeforeDialog(TPaneSide side, std::string&, bool&) {
  TPaneRefs s = Side(side);
  if (s.FileEdit.InitialDir().empty()) s.FileEdit.SetInitialDir(s.DefPath);
}

void TMainForm::FileEditAfterDialog(TPaneSide side, std::string& name, bool& action) {
  if (!action) return;
  if (FileExists(name)) {
    Busy = true;
    Finally done([this] { Busy = false; });
    DropDiffTree();
    LoadSideFile(side, name);
  }
  // The folder the dialog started in: the default follows one browse behind.
  TPaneRefs s = Side(side);
  s.DefPath = s.FileEdit.InitialDir();
}

void TMainForm::ReloadFile(TPaneSide side) {
  TPaneRefs s = Side(side);
  s.Pane.Lines().LoadFromFile(s.FileName);
  Button1Click();
}

void TMainForm::FormDropFiles(const std::vector<std::string>& files) {
  // The control under the cursor first, before the files are looked at.
  const std::optional<TPaneSide> pane = files.size() == 1 ? PaneOf(ControlAtCursor()) : std::nullopt;
  switch (DropAction(files, pane, FileExists)) {
    case TDropAction::daNothing:
      return;
    case TDropAction::daPair:
      DropDiffTree();
      OpenSideFile(TPaneSide::psOld, files[0]);
      OpenSideFile(TPaneSide::psNew, files[1]);
      Button1Click();
      return;
    case TDropAction::daOldPane:
    case TDropAction::daNewPane:
      DropDiffTree();
      OpenSideFile(*pane, files[0]);
      return;
  }
}

std::optional<TPaneSide> TMainForm::PaneOf(const QWidget* widget) const {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (widget == RAHLEditor1) return TPaneSide::psOld;
    if (widget == RAHLEditor2) return TPaneSide::psNew;
  }
  return std::nullopt;
}

// --- Saving ---

void TMainForm::SaveFileAs(TPaneSide side) {
  TPaneRefs s = Side(side);
  const std::string current = s.FileEdit.FileName();
  SaveDialog1.FileName = ExtractFileName(current);
  SaveDialog1.SetInitialDir(ExtractFilePath(current));
  if (!SaveDialog1.Execute(this)) return;
  const std::string name = SaveDialog1.FileName;
  // The side takes the new name only once the file holds the pane's text.
  s.Pane.Lines().SaveToFile(name);
  s.FileName = name;
  s.FileEdit.SetFileName(name);
  s.Pane.SetModified(false);
}

void TMainForm::SaveChanges(TPaneSide side) {
  TPaneRefs s = Side(side);
  if (!s.Pane.Modified()) return;
  SaveWithBackup(s.FileName, [&s](const std::string& name) { s.Pane.Lines().SaveToFile(name); });
  s.Pane.SetModified(false);
}

// --- Editing and status ---

void TMainForm::EnableEditButtonClick(TPaneSide side) {
  TPaneRefs s = Side(side);
  s.Pane.SetReadOnly(!s.EnableEdit.isChecked());
}

void TMainForm::EnableEditItemClick(TPaneSide side) {
  TPaneRefs s = Side(side);
  s.Pane.SetReadOnly(!s.Pane.ReadOnly());
  s.EnableEdit.setChecked(!s.Pane.ReadOnly());
}

void TMainForm::PanePopup(TPaneSide side) {
  TPaneRefs s = Side(side);
  PopupItem(s.Popup, side, "EnableEdit")->setChecked(!s.Pane.ReadOnly());
}

void TMainForm::PaneChangeStatus(TPaneSide side) {
  TPaneRefs s = Side(side);
  const TPaneStatus status = PaneStatus(s.Pane.CaretY(), s.Pane.CaretX(), s.Pane.Modified());
  const QList<QLabel*> panels = s.StatusBar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  if (panels.size() < 2) return;
  panels[0]->setText(QString::fromStdString(status.Position));
  panels[1]->setText(QString::fromStdString(status.Modified));
}

// --- Layout ---

void TMainForm::AlButtonClick() {
  const bool sideBySide = AlButton->isChecked();
  Splitter2->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
  Splitter2->SetFirstSize(sideBySide ? Panel2->width() / 2 : Panel2->height() / 2);
}

QSize TMainForm::SourcePageSize() const {
  // Only the page shown is laid out; every page gets its size.
  return PageControl1->currentWidget()->size();
}

void TMainForm::FormSavePlacement(const std::string& key) {
  if (!AppRegistry || !AppRegistry->OpenAppKey(key, true)) return;
  Finally close([] { AppRegistry->CloseKey(); });
  AppRegistry->WriteInteger("TreeWidth", Panel3->width());
  AppRegistry->WriteBool("Align", AlButton->isChecked());
  AppRegistry->WriteInteger("SplitPos", Splitter2->FirstSize());
  AppRegistry->WriteString("DefPathNew", DefPathNew);
  AppRegistry->WriteString("DefPathOld", DefPathOld);
}

void TMainForm::FormRestorePlacement(const std::string& key) {
  if (!AppRegistry || !AppRegistry->OpenAppKey(key, false)) return;
  Finally close([] { AppRegistry->CloseKey(); });
  SetFirstPaneSize(*Splitter1, AppRegistry->ReadIntegerDef("TreeWidth", Panel3->width()));

  AlButton->setChecked(AppRegistry->ReadBoolDef("Align", false));
  AlButtonClick();
  const QSize page = SourcePageSize();
  const int pageSize = AlButton->isChecked() ? page.width() : page.height();
  Splitter2->SetFirstSize(RestoredSplitPos(AppRegistry->ReadIntegerDef("SplitPos", Splitter2->FirstSize()), pageSize));

  DefPathNew = RestoredDefaultFolder(AppRegistry->ReadStringDef("DefPathNew", ""), ExePath, DirectoryExists);
  DefPathOld = RestoredDefaultFolder(AppRegistry->ReadStringDef("DefPathOld", ""), ExePath, DirectoryExists);
  if (NavigatorForm) {
    NavigatorForm->DirectoryListBox1->SetDirectory(DefPathOld);
    NavigatorForm->DirectoryListBox2->SetDirectory(DefPathNew);
  }
}
