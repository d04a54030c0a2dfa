// The main window's files and panes: browsing, loading, reloading, saving
// with numbered backups, dropped files, editing, the status bars, the split
// mode and the layout values kept beside the window's placement.
#include "app/Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>

#include "app/BrevantApplication.h"
#include "app/Command.h"
#include "app/MergeWindows.h"
#include "controls/EditCommands.h"
#include "controls/Placement.h"
#include "controls/xGraph.h"
#include "platform/FileReading.h"
#include "platform/ReplaceFile.h"
#include "support/ExTools.h"
#include "base/Exceptions.h"
#include "base/Finally.h"
#include "support/Startup.h"

namespace {

// The popup item of a pane: "Open1" for the old pane, "Open2" for the new.
QAction* PopupItem(QMenu& popup, TPaneSide side, const char* item) {
  const QString name = QLatin1String(item) + (side == TPaneSide::psOld ? QLatin1String("1") : QLatin1String("2"));
  return popup.findChild<QAction*>(name);
}

QString PaneName(TPaneSide side) { return side == TPaneSide::psOld ? QStringLiteral("old") : QStringLiteral("new"); }

}  // namespace

// Every control wired here is built in CreateComponents, so that must run first. Each handler goes
// through Command, and the drop handler goes through RunCommand. The drop handler refers to the
// dropped names by reference, so they are valid only while the call lasts.
void TMainForm::ConnectFileCommands() {
  SetAcceptFiles(true);
  OnDropFiles = [this](QWidget&, const std::vector<std::string>& files, QPoint) {
    RunCommand([&] { FormDropFiles(files); });
  };
  OnSavePlacement = [this](QWidget&, const std::string& key) { FormSavePlacement(key); };
  OnRestorePlacement = [this](QWidget&, const std::string& key) { FormRestorePlacement(key); };

  // One dialog serves both panes. SaveFileAs fills in its name and folder on each use, so only
  // these settings carry over from one save to the next.
  SaveAsDialog.Title = QStringLiteral("Save as...");
  SaveAsDialog.DefaultExt = "pas";
  SaveAsDialog.Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing;

  connect(OpenOldItem, &QAction::triggered, this, Command([this] { Openfirst1Click(); }));
  connect(OpenNewItem, &QAction::triggered, this, Command([this] { Opensecondfilenew1Click(); }));
  connect(SaveOldAsItem, &QAction::triggered, this, Command([this] { Savefirstfile1Click(); }));
  connect(SaveNewAsItem, &QAction::triggered, this, Command([this] { Savesecondfileas1Click(); }));
  connect(SplitModeButton, &QToolButton::clicked, this, Command([this] { AlButtonClick(); }));

  // Each lambda captures the side by value, so every callback of a pane reaches the methods for
  // that pane.
  for (const TPaneSide side : {TPaneSide::psOld, TPaneSide::psNew}) {
    TSourcePane& s = Side(side);
    // The edits change only through their dialogs and the program.
    s.FileEdit->setReadOnly(true);
    s.FileEdit->OnBeforeDialog = [this, side](TFileDirEdit&, std::string& name, bool& action) {
      FileEditBeforeDialog(side, name, action);
    };
    s.FileEdit->OnAfterDialog = [this, side](TFileDirEdit&, std::string& name, bool& action) {
      // The edit's browse button is a command: a load that fails ends here.
      if (!RunCommand([&] { FileEditAfterDialog(side, name, action); })) action = false;
    };
    // Each time the editor reports a change of caret or modified state, the pane's status bar is
    // refreshed.
    s.Editor->OnChangeStatus = [this, side](TSourceEditor&) { PaneChangeStatus(side); };
    // The check mark and the enabled edit commands are set just before the popup shows, so they
    // match the editor's state at that moment.
    connect(s.Popup, &QMenu::aboutToShow, this, [this, side] { PanePopup(side); });
    // PopupItem finds these actions by the object names that CreatePanePopup gives them, e.g.
    // "Open1" for the old pane.
    connect(PopupItem(*s.Popup, side, "Open"), &QAction::triggered, this, Command([this, side] { BrowseFile(side); }));
    connect(PopupItem(*s.Popup, side, "Reload"), &QAction::triggered, this, Command([this, side] { ReloadFile(side); }));
    connect(PopupItem(*s.Popup, side, "Save"), &QAction::triggered, this, Command([this, side] { SaveChanges(side); }));
    connect(PopupItem(*s.Popup, side, "Undo"), &QAction::triggered, this,
            Command([this, side] { Side(side).Editor->Undo(); }));
    connect(PopupItem(*s.Popup, side, "Redo"), &QAction::triggered, this,
            Command([this, side] { Side(side).Editor->Redo(); }));
    connect(PopupItem(*s.Popup, side, "EnableEdit"), &QAction::triggered, this,
            Command([this, side] { EnableEditItemClick(side); }));
    connect(s.EnableEdit, &QToolButton::clicked, this, Command([this, side] { EnableEditButtonClick(side); }));
  }
  connect(OldPane->Reload, &QToolButton::clicked, this, Command([this] { SpeedButton11Click(); }));
  connect(NewPane->Reload, &QToolButton::clicked, this, Command([this] { SpeedButton12Click(); }));
  connect(OldPane->Save, &QToolButton::clicked, this, Command([this] { SpeedButton13Click(); }));
  connect(NewPane->Save, &QToolButton::clicked, this, Command([this] { SpeedButton14Click(); }));
}

// OldPane and NewPane are created in CreateSourcePage and are dereferenced here without a check.
TSourcePane& TMainForm::Side(TPaneSide side) { return side == TPaneSide::psOld ? *OldPane : *NewPane; }

// This returns a reference into comparison_, so a caller can reset the range in place, as
// LoadSideFile does.
TLineRange& TMainForm::RangeOf(TPaneSide side) {
  return side == TPaneSide::psOld ? comparison_.OldRange : comparison_.NewRange;
}

// --- Loading ---

void TMainForm::DropDiffTree() {
  // The tree widget and the comparison's tree are cleared together, so no node is left pointing
  // into text that is about to be replaced.
  DiffTreeView->clear();
  comparison_.DropTree();
  ShowParseNotes();
}

void TMainForm::CompareFiles(const TNavigatorPair& pair, const std::string& oldFolder,
                             const std::string& newFolder) {
  // Both sides are asked about unsaved changes before anything changes. A cancel on the new side
  // returns before either file is loaded, although a save the user already made for the old side
  // stays made.
  if (!pair.Old.empty() && !MayReplacePanes({TPaneSide::psOld})) return;
  if (!pair.New.empty() && !MayReplacePanes({TPaneSide::psNew})) return;
  Busy = true;
  // Busy is reset on every way out, including an exception from OpenSideFile.
  Finally done([this] { Busy = false; });
  DropDiffTree();
  if (!pair.Old.empty()) {
    OpenSideFile(TPaneSide::psOld, pair.Old);
    OldPane->DefPath = oldFolder;
  }
  if (!pair.New.empty()) {
    OpenSideFile(TPaneSide::psNew, pair.New);
    NewPane->DefPath = newFolder;
  }
  // The comparison runs only when the pair names both files; a single file is just loaded.
  if (pair.Both()) Button1Click();
}

void TMainForm::LoadSideFile(TPaneSide side, const std::string& fileName) {
  TSourcePane& s = Side(side);
  // If LoadFromFile throws, the lines below do not run, so FileName, the range and the status keep
  // their previous values.
  s.Editor->Lines().LoadFromFile(fileName);
  s.FileName = fileName;
  // The old line range belonged to the previous text, so it is emptied rather than kept.
  RangeOf(side) = TLineRange{};
  s.Editor->SetLeftTop(0, 0);
  s.Editor->Invalidate();
  ShowPaneAccess(side);
}

void TMainForm::OpenSideFile(TPaneSide side, const std::string& fileName) {
  LoadSideFile(side, fileName);
  // LoadSideFile alone is used after a browse, where the edit already shows the chosen name.
  Side(side).FileEdit->SetFileName(fileName);
}

void TMainForm::BrowseFile(TPaneSide side) { Side(side).FileEdit->Browse(); }

void TMainForm::FileEditBeforeDialog(TPaneSide side, std::string&, bool&) {
  TSourcePane& s = Side(side);
  // DefPath is used only when the edit has no initial folder yet, so a folder the edit already has
  // is kept.
  if (s.FileEdit->InitialDir().empty()) s.FileEdit->SetInitialDir(s.DefPath);
}

void TMainForm::FileEditAfterDialog(TPaneSide side, std::string& name, bool& action) {
  // action is false when the user cancelled the dialog, and then the pane is left as it is.
  if (!action) return;
  // The folder the dialog started in: the default follows one browse behind.
  TSourcePane& s = Side(side);
  s.DefPath = s.FileEdit->InitialDir();
  // A name typed into the dialog that does not exist, a folder or a named
  // pipe is named in a message before the pane is asked about; the pane
  // and the edit keep the pane's file.
  if (!NameExists(name)) throw EFOpenError("File " + name + " not found");
  RequireRegularFile(name);
  if (!MayReplacePanes({side})) {
    action = false;  // the edit keeps showing the pane's file
    return;
  }
  Busy = true;
  Finally done([this] { Busy = false; });
  DropDiffTree();
  LoadSideFile(side, name);
}

void TMainForm::ReloadFile(TPaneSide side) {
  // ReloadSideFile itself never asks; this is the entry point that guards unsaved changes first.
  if (MayReplacePanes({side})) ReloadSideFile(side);
}

void TMainForm::ReloadSideFile(TPaneSide side) {
  TSourcePane& s = Side(side);
  // The text is reread from the pane's own file name; the range and the scroll position are not
  // reset, and Button1Click runs again afterwards.
  s.Editor->Lines().LoadFromFile(s.FileName);
  ShowPaneAccess(side);
  Button1Click();
}

void TMainForm::FormDropFiles(const std::vector<std::string>& files) {
  // The control under the cursor first, before the files are looked at.
  const std::optional<TPaneSide> pane = files.size() == 1 ? PaneOf(ControlAtCursor()) : std::nullopt;
  const TDropAction action = DropAction(files, pane, NameExists);
  // A dropped folder or named pipe is named in a message before any pane
  // changes.
  const size_t loaded = action == TDropAction::daPair ? 2 : action == TDropAction::daNothing ? 0 : 1;
  for (size_t i = 0; i < loaded; ++i) RequireRegularFile(files[i]);
  switch (action) {
    case TDropAction::daNothing:
      return;
    case TDropAction::daPair:
      if (!MayReplacePanes({TPaneSide::psOld, TPaneSide::psNew})) return;
      DropDiffTree();
      OpenSideFile(TPaneSide::psOld, files[0]);
      OpenSideFile(TPaneSide::psNew, files[1]);
      Button1Click();
      return;
    case TDropAction::daOldPane:
    case TDropAction::daNewPane:
      // This dereferences pane, so it relies on DropAction returning a pane action only when pane
      // holds a side.
      if (!MayReplacePanes({*pane})) return;
      DropDiffTree();
      OpenSideFile(*pane, files[0]);
      return;
  }
}

std::optional<TPaneSide> TMainForm::PaneOf(const QWidget* widget) const {
  // The walk goes up through the parents, so a drop onto a child of an editor, such as its
  // viewport, still counts as that pane. A null widget gives no pane.
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (widget == OldPane->Editor) return TPaneSide::psOld;
    if (widget == NewPane->Editor) return TPaneSide::psNew;
  }
  return std::nullopt;
}

// --- Saving ---

void TMainForm::SaveFileAs(TPaneSide side) {
  TSourcePane& s = Side(side);
  // The dialog starts from the name in the edit and its folder, not from a fixed default.
  const std::string current = s.FileEdit->FileName();
  SaveAsDialog.FileName = ExtractFileName(current);
  SaveAsDialog.SetInitialDir(ExtractFilePath(current));
  if (!SaveAsDialog.Execute(this)) return;
  const std::string name = SaveAsDialog.FileName;
  // The dialog asked whether to replace the file, not knowing that another
  // program may have changed it: over the pane's own file that is asked as
  // "Save changes" asks it.
  if (SameFile(name, s.FileName) && !MayOverwriteFile(side)) return;
  // The side takes the new name only once the file holds the pane's text.
  s.Editor->Lines().SaveToFile(name);
  s.FileName = name;
  s.FileEdit->SetFileName(name);
  // Only a completed save clears the modified flag, which MayReplacePanes checks to learn whether
  // the save happened.
  s.Editor->SetModified(false);
  ShowPaneAccess(side);
}

void TMainForm::SaveChanges(TPaneSide side) {
  TSourcePane& s = Side(side);
  // An unmodified pane saves nothing and makes no backup.
  if (!s.Editor->Modified() || !MayOverwriteFile(side)) return;
  const TBackupSave saved =
      SaveWithBackup(s.FileName, [&s](const std::string& name) { s.Editor->Lines().SaveToFile(name); });
  s.Editor->SetModified(false);
  // A box once the save is done, not a status text: the user relies on the
  // backups and would otherwise learn that none was made only when needing
  // one.
  if (saved.NamesTaken)
    QMessageBox::warning(this, QApplication::applicationDisplayName(),
                         QString::fromStdString(NoBackupMessage(s.FileName, saved.NamesTooLong)));
}

bool TMainForm::MayOverwriteFile(TPaneSide side) {
  TSourcePane& s = Side(side);
  // A save that cannot happen asks nothing: it says why it cannot.
  if (!CanReplaceFile(s.FileName)) return true;
  const TSaveCheck check = SaveCheck(DiskChangeSince(s.FileName, s.Editor->Lines().FileStamp()));
  // scNone means the disk file matches what the pane last loaded or saved, so the save goes ahead
  // without asking.
  if (check == TSaveCheck::scNone) return true;
  if (check == TSaveCheck::scDeleted) {
    const QString text = QStringLiteral(
                             "%1 was deleted on disk after the %2 pane loaded or saved it. Save the pane's text "
                             "to it, which makes the file again, or cancel?")
                             .arg(QString::fromStdString(s.FileName), PaneName(side));
    return TBrevantApplication::AskSaveDeleted(this, text) == TSaveAnswer::saSave;
  }
  const QString text = QStringLiteral(
                           "%1 was changed on disk after the %2 pane loaded or saved it. Overwrite it with the "
                           "pane's text, reload it (the changes in the pane are lost), or cancel?")
                           .arg(QString::fromStdString(s.FileName), PaneName(side));
  switch (TBrevantApplication::AskOverwriteChanged(this, text)) {
    case TSaveAnswer::saSave:
      return true;
    case TSaveAnswer::saDiscard:
      // Discard rereads the disk file into the pane and returns false, so the save that asked is
      // skipped.
      ReloadSideFile(side);
      return false;
    case TSaveAnswer::saCancel:
      return false;
  }
  // This is reached only for an answer outside the three handled ones, and it treats that as a
  // cancel.
  return false;
}

// --- Changes about to be lost ---

bool TMainForm::MayReplacePanes(std::initializer_list<TPaneSide> sides) {
  // Sides are asked in the order given. A cancel on a later side leaves any earlier side already
  // saved or discarded.
  for (const TPaneSide side : sides) {
    TSourcePane& s = Side(side);
    if (!s.Editor->Modified()) continue;
    const QString pane = PaneName(side);
    const QString file = s.FileName.empty() ? QStringLiteral("a file without a name")
                                            : QString::fromStdString(s.FileName);
    const QString text =
        QStringLiteral("The %1 pane holds changes to %2 that are not saved. Save them?").arg(pane, file);
    switch (TBrevantApplication::AskSaveChanges(this, text)) {
      case TSaveAnswer::saSave:
        // Without a file name the save asks for one; cancelling it cancels.
        if (s.FileName.empty()) SaveFileAs(side);
        else SaveChanges(side);
        // A save that was cancelled or refused leaves the pane modified, and that stops the whole
        // replace.
        if (s.Editor->Modified()) return false;
        break;
      case TSaveAnswer::saDiscard:
        break;
      case TSaveAnswer::saCancel:
        return false;
    }
  }
  return true;
}

bool TMainForm::MayClose() {
  if (!MayReplacePanes({TPaneSide::psOld, TPaneSide::psNew})) return false;
  // MergeWindows may be null, in which case only the panes are asked.
  return !MergeWindows || MergeWindows->MayCloseAll();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A false answer ignores the event, so the window stays open and the base handler never sees it.
  if (!RunQuestion([this] { return MayClose(); })) return event->ignore();
  TAdvForm::closeEvent(event);
}

// --- Editing and status ---

void TMainForm::EnableEditButtonClick(TPaneSide side) {
  TSourcePane& s = Side(side);
  // The editor's read-only state follows the button's check state, and the access panel, which
  // depends on it, is redrawn.
  s.Editor->SetReadOnly(!s.EnableEdit->isChecked());
  ShowPaneAccess(side);
}

void TMainForm::EnableEditItemClick(TPaneSide side) {
  TSourcePane& s = Side(side);
  s.Editor->SetReadOnly(!s.Editor->ReadOnly());
  // The menu item flips the editor's state and then sets the button to match, keeping the two in
  // step.
  s.EnableEdit->setChecked(!s.Editor->ReadOnly());
  ShowPaneAccess(side);
}

void TMainForm::PanePopup(TPaneSide side) {
  TSourcePane& s = Side(side);
  PopupItem(*s.Popup, side, "EnableEdit")->setChecked(!s.Editor->ReadOnly());
  // Only Cut, Copy, Paste, Delete and Select All carry kEditCommandProperty, so Open, Reload,
  // Save, Undo, Redo and Enable Edit keep their enabled state.
  for (QAction* item : s.Popup->actions()) {
    const QVariant command = item->property(kEditCommandProperty);
    if (command.isValid())
      item->setEnabled(EditCommandEnabled(*s.Editor, static_cast<TEditCommand>(command.toInt())));
  }
}

void TMainForm::PaneChangeStatus(TPaneSide side) {
  TSourcePane& s = Side(side);
  const TPaneStatus status = PaneStatus(s.Editor->CaretY(), s.Editor->CaretColumn(), s.Editor->Modified());
  // The first two direct QLabel children are taken as the position and modified panels in that
  // order; with fewer than two labels nothing is shown.
  const QList<QLabel*> panels = s.StatusBar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  if (panels.size() < 2) return;
  panels[0]->setText(QString::fromStdString(status.Position));
  panels[1]->setText(QString::fromStdString(status.Modified));
}

void TMainForm::ShowPaneAccess(TPaneSide side) {
  TSourcePane& s = Side(side);
  // The refusal is looked up only for an editable pane with a file name. Otherwise it is empty,
  // and both the panel and its tooltip go blank.
  const std::string refusal = s.Editor->ReadOnly() || s.FileName.empty() ? std::string() : ReplaceRefusal(s.FileName);
  s.AccessPanel->setText(refusal.empty() ? QString() : QStringLiteral("Read-only"));
  s.AccessPanel->setToolTip(QString::fromLocal8Bit(refusal));
}

// --- Layout ---

void TMainForm::AlButtonClick() {
  const bool sideBySide = SplitModeButton->isChecked();
  // Checked means side by side. For example, a PagesPanel 600 wide gives the first pane 300, while
  // vertical mode halves the panel's height instead.
  PaneSplitter->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
  PaneSplitter->SetFirstSize(sideBySide ? PagesPanel->width() / 2 : PagesPanel->height() / 2);
}

QSize TMainForm::SourcePageSize() const {
  // Only the page shown is laid out; every page gets its size.
  return Pages->currentWidget()->size();
}

void TMainForm::FormSavePlacement(const std::string& key) {
  // With no registry, or a key that cannot be opened, nothing is written.
  if (!AppRegistry || !AppRegistry->OpenAppKey(key, true)) return;
  // The key is closed on every way out, including a failed write.
  Finally close([] { AppRegistry->CloseKey(); });
  AppRegistry->WriteInteger("TreeWidth", TreePanel->width());
  AppRegistry->WriteBool("Align", SplitModeButton->isChecked());
  AppRegistry->WriteInteger("SplitPos", PaneSplitter->FirstSize());
  AppRegistry->WriteString("DefPathNew", StoredDefaultFolder(NewPane->DefPath));
  AppRegistry->WriteString("DefPathOld", StoredDefaultFolder(OldPane->DefPath));
}

void TMainForm::FormRestorePlacement(const std::string& key) {
  // Even when nothing is stored, the default folders are still reported through OnDefaultFolders.
  if (!AppRegistry || !AppRegistry->OpenAppKey(key, false)) return ShowDefaultFolders();
  Finally close([] { AppRegistry->CloseKey(); });
  // Stored sizes are clamped to the screen's range before any arithmetic.
  SetFirstPaneSize(*TreeSplitter, ClampScreenSize(AppRegistry->ReadIntegerDef("TreeWidth", TreePanel->width())));

  // The split mode is applied before SplitPos is read, because the page size it is fitted to is
  // the width when side by side and the height otherwise.
  SplitModeButton->setChecked(AppRegistry->ReadBoolDef("Align", false));
  AlButtonClick();
  const QSize page = SourcePageSize();
  const int pageSize = SplitModeButton->isChecked() ? page.width() : page.height();
  // When SplitPos is missing, its default is the current first size, so the restore keeps that
  // size.
  const int splitPos = ClampScreenSize(AppRegistry->ReadIntegerDef("SplitPos", PaneSplitter->FirstSize()));
  PaneSplitter->SetFirstSize(RestoredSplitPos(splitPos, pageSize));
  // Keeping the stored position and watching the whole application's input lets the restored split
  // hold until the user first clicks or types in this window.
  restoredSplitPos_ = splitPos;
  qApp->installEventFilter(this);

  // RestoredDefaultFolder is given DirectoryExists, so it can test whether a stored folder is
  // still there.
  NewPane->DefPath = RestoredDefaultFolder(AppRegistry->ReadStringDef("DefPathNew", ""), DirectoryExists);
  OldPane->DefPath = RestoredDefaultFolder(AppRegistry->ReadStringDef("DefPathOld", ""), DirectoryExists);
  ShowDefaultFolders();
}

void TMainForm::EndSplitRestore() {
  restoredSplitPos_.reset();
  // The filter is installed on the application, so it is removed here, and restoredSplitPos_ is
  // cleared with it.
  qApp->removeEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Once the user acts, the split is the user's: sizes keep its share.
  if (restoredSplitPos_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Presses in other windows, such as merge windows or dialogs, do not end the restore.
    if (widget && widget->window() == this) EndSplitRestore();
  }
  // Every event is passed on to the base filter; none is consumed here.
  return TAdvForm::eventFilter(watched, event);
}

void TMainForm::ShowDefaultFolders() {
  // OnDefaultFolders is optional; when it is set, each side is reported from its default folder
  // and file name.
  if (OnDefaultFolders)
    OnDefaultFolders(NavigatorFolder(OldPane->DefPath, OldPane->FileName),
                     NavigatorFolder(NewPane->DefPath, NewPane->FileName));
}
