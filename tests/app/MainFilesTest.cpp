// The real main window and navigator, headless: loading through the browse
// dialog, saving with numbered backups and under another name, reloading,
// dropped files, editing and the status bars, the split mode and the layout
// values it keeps, and the navigator comparing two folders and opening a
// pair in the main window.
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/BrevantApplication.h"
#include "app/DiffNavigator.h"
#include "app/DiffRpt.h"
#include "app/Main.h"
#include "app/Windows.h"
#include "controls/Placement.h"
#include "support/ExTools.h"
#include "base/Finally.h"
#include "support/Startup.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/ShownFolder.h"
#include "tests/app/SaveQuestions.h"
#include "tests/support/StartedLibrary.h"

namespace {

const char kOldUnit[] = "unit Shapes;\ninterface\nconst\n  MaxShapes = 100;\nimplementation\nend.\n";
const char kNewUnit[] = "unit Shapes;\ninterface\nconst\n  MaxShapes = 200;\n  Total = 1;\nimplementation\nend.\n";

class MainFilesTest : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    WriteFileText(OldPath(), kOldUnit);
    WriteFileText(NewPath(), kNewUnit);
    TBrevantApplication::SetExceptionBox([this](const QString& text) { errors_ << text; });
    saves_.emplace();
  }
  void TearDown() override {
    saves_.reset();
    TBrevantApplication::SetExceptionBox(nullptr);
    navigator_.reset();
    report_.reset();
    form_.reset();
    StartedLibrary::TearDown();
  }

  std::string OldPath() const { return folder_ / "old.pas"; }
  std::string NewPath() const { return folder_ / "new.pas"; }

  // The program's start: the main window, the report window, the navigator.
  TMainForm& Start(const std::vector<std::string>& params = {}) {
    form_ = std::make_unique<TMainForm>(params);
    report_ = std::make_unique<TDiffRptForm>();
    navigator_ = std::make_unique<TNavigatorForm>();
    ConnectWindows(*form_, *report_, *navigator_);
    return *form_;
  }
  TMainForm& StartWithBothUnits() { return Start({NewPath(), OldPath()}); }
  TMainForm& StartShown() {
    TMainForm& form = Start();
    form.resize(800, 600);
    form.show();
    QCoreApplication::processEvents();
    return form;
  }

  // Types Name into the dialog's name field, as the user would.
  static void Type(QFileDialog& dialog, const QString& name) {
    if (auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
      list->selectionModel()->clear();
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
  }
  static std::string Folder(const QFileDialog& dialog) { return ShownFolder(dialog); }
  // Runs Command, which opens a file dialog, and chooses Name in Folder.
  static void Choose(const std::function<void()>& command, const std::string& folder, const QString& name,
                     std::string* startFolder = nullptr) {
    ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
      if (startFolder) *startFolder = Folder(dialog);
      dialog.setDirectory(QString::fromStdString(folder));
      Type(dialog, name);
      static_cast<QDialog&>(dialog).accept();
    });
    command();
    EXPECT_TRUE(answer.Answered());
  }

  // The user types Text at the start of the pane.
  static void Edit(TSourceEditor& pane, const QString& text) {
    QTextCursor cursor(pane.document());
    cursor.insertText(text);
  }

  static QStringList StatusTexts(const QStatusBar& bar) {
    QStringList texts;
    for (const QLabel* panel : bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) texts << panel->text();
    return texts;
  }

  // Files dropped on the main window with the mouse cursor over Target.
  void Drop(const std::vector<std::string>& files, QWidget* target) {
    QCursor::setPos(target->mapToGlobal(target->rect().center()));
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
    data.setUrls(urls);
    const QPoint pos = target->mapTo(form_.get(), target->rect().center());
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &drop);
  }

  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TDiffRptForm> report_;
  std::unique_ptr<TNavigatorForm> navigator_;
  QStringList errors_;
  // The questions about unsaved changes, and their answers.
  std::optional<SaveQuestions> saves_;
};

TEST_F(MainFilesTest, BrowsingLoadsTheFileAndTheDefaultFolderFollowsOneBrowseBehind) {
  const std::string a = folder_ / "a";
  const std::string b = folder_ / "b";
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  WriteFileText(a + "/first.pas", kOldUnit);
  WriteFileText(b + "/second.pas", kNewUnit);
  TMainForm& form = StartWithBothUnits();
  ASSERT_NE(form.Comparison().Tree(), nullptr);
  form.FilenameEditOld->SetFileName("");
  form.OldPane->DefPath = a;

  std::string started;
  Choose([&] { form.Openfirst1->trigger(); }, b, "second.pas", &started);
  EXPECT_EQ(started, a) << "an empty initial folder became the default folder";
  EXPECT_EQ(form.OldPane->FileName, b + "/second.pas");
  EXPECT_EQ(form.FilenameEditOld->FileName(), b + "/second.pas");
  EXPECT_EQ(form.RAHLEditor1->Lines().Get(4), "  Total = 1;");
  EXPECT_EQ(form.DiffTreeView->topLevelItemCount(), 0);
  EXPECT_EQ(form.Comparison().Tree(), nullptr) << "no Diff runs";
  EXPECT_NE(form.Comparison().OldSrc(), nullptr) << "the models stay until the next Diff";
  EXPECT_FALSE(form.Busy);
  EXPECT_EQ(form.OldPane->DefPath, a) << "the folder the dialog started in";

  Choose([&] { form.PopupMenu2->findChild<QAction*>("Open1")->trigger(); }, a, "first.pas", &started);
  EXPECT_EQ(started, b);
  EXPECT_EQ(form.OldPane->FileName, a + "/first.pas");
  EXPECT_EQ(form.OldPane->DefPath, b);

  // A confirmed name that does not exist loads nothing.
  Choose([&] { form.Opensecondfilenew1->trigger(); }, a, "missing.pas");
  EXPECT_EQ(form.NewPane->FileName, NewPath());
  EXPECT_EQ(form.NewPane->DefPath, folder_.Path());
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainFilesTest, SaveChangesKeepsEachVersionUnderTheNextFreeNumber) {
  TMainForm& form = StartWithBothUnits();
  form.SpeedButton13->click();
  EXPECT_FALSE(std::filesystem::exists(OldPath() + ".000.bak")) << "an unchanged pane saves nothing";

  form.SpeedButton1->click();  // Enable Edit
  Edit(*form.RAHLEditor1, "{ one }");
  ASSERT_TRUE(form.RAHLEditor1->Modified());
  form.SpeedButton13->click();
  EXPECT_EQ(ReadFileText(OldPath() + ".000.bak"), kOldUnit);
  EXPECT_EQ(ReadFileText(OldPath()), std::string("{ one }") + kOldUnit);
  EXPECT_FALSE(form.RAHLEditor1->Modified());
  EXPECT_EQ(StatusTexts(*form.StatusBar1).value(1), "");

  Edit(*form.RAHLEditor1, "{ two }");
  form.PopupMenu2->findChild<QAction*>("Save1")->trigger();
  EXPECT_EQ(ReadFileText(OldPath() + ".001.bak"), std::string("{ one }") + kOldUnit);

  std::filesystem::remove(OldPath() + ".000.bak");
  Edit(*form.RAHLEditor1, "{ three }");
  form.SpeedButton13->click();
  EXPECT_EQ(ReadFileText(OldPath() + ".000.bak"), std::string("{ two }{ one }") + kOldUnit) << "the gap is filled";
  EXPECT_FALSE(std::filesystem::exists(OldPath() + ".002.bak"));
  EXPECT_EQ(ReadFileText(NewPath()), kNewUnit) << "the other pane's file is untouched";
}

TEST_F(MainFilesTest, AFailedSaveIsShownAndKeepsThePaneChanged) {
  TMainForm& form = StartWithBothUnits();
  form.show();
  form.SpeedButton2->click();
  Edit(*form.RAHLEditor2, "{ edited }");
  form.NewPane->FileName = folder_ / "gone/new.pas";
  // Through the real button: the error stops at the command's edge and
  // reaches the application object's message box from there.
  form.SpeedButton14->click();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QString::fromStdString(folder_ / "gone/new.pas"))) << errors_[0].toStdString();
  EXPECT_TRUE(form.RAHLEditor2->Modified());
  EXPECT_EQ(ReadFileText(NewPath()), kNewUnit);
}

// Every command that would replace a changed pane's text asks first: Save
// keeps the changes in the file (with its backup), Discard drops them,
// Cancel leaves everything as it was.
TEST_F(MainFilesTest, CommandsThatWouldLoseAChangedPaneAskFirst) {
  const std::string edited = std::string("{ edited }") + kNewUnit;
  const struct {
    const char* name;
    std::function<void(TMainForm&)> run;
    // The pane's text was given up (or the window closed).
    std::function<bool(const TMainForm&)> done;
  } commands[] = {
      {"closing the window", [](TMainForm& form) { form.close(); },
       [](const TMainForm& form) { return !form.isVisible(); }},
      {"Exit", [](TMainForm& form) { form.Exit1->trigger(); },
       [](const TMainForm& form) { return !form.isVisible(); }},
      {"Reload", [](TMainForm& form) { form.SpeedButton12->click(); },
       [](const TMainForm& form) { return !form.RAHLEditor2->Modified(); }},
      {"browsing", [this](TMainForm& form) {
         Choose([&] { form.Opensecondfilenew1->trigger(); }, folder_.Path(), "old.pas");
       },
       [this](const TMainForm& form) { return form.NewPane->FileName == OldPath(); }},
      {"a dropped file", [this](TMainForm& form) { Drop({OldPath()}, form.RAHLEditor2->viewport()); },
       [this](const TMainForm& form) { return form.NewPane->FileName == OldPath(); }},
      {"a dropped pair", [this](TMainForm& form) {
         Drop({NewPath(), OldPath()}, form.DiffTreeView);
       },
       [this](const TMainForm& form) { return form.NewPane->FileName == OldPath(); }},
  };
  for (const auto& command : commands) {
    for (const TSaveAnswer answer : {TSaveAnswer::saSave, TSaveAnswer::saDiscard, TSaveAnswer::saCancel}) {
      SCOPED_TRACE(std::string(command.name) + " answered " + std::to_string(static_cast<int>(answer)));
      WriteFileText(NewPath(), kNewUnit);
      std::filesystem::remove(NewPath() + ".000.bak");
      TMainForm& form = StartWithBothUnits();
      form.resize(800, 600);
      form.show();
      form.PageControl1->setCurrentWidget(form.TabSheet1);
      QCoreApplication::processEvents();
      Edit(*form.RAHLEditor2, "{ edited }");
      saves_->Asked.clear();
      saves_->Answers = {answer};

      command.run(form);
      ASSERT_EQ(saves_->Asked.size(), 1);
      EXPECT_TRUE(saves_->Asked[0].contains("new pane")) << saves_->Asked[0].toStdString();
      EXPECT_TRUE(saves_->Asked[0].contains(QString::fromStdString(NewPath()))) << saves_->Asked[0].toStdString();
      EXPECT_EQ(ReadFileText(NewPath()), answer == TSaveAnswer::saSave ? edited : kNewUnit);
      EXPECT_EQ(std::filesystem::exists(NewPath() + ".000.bak"), answer == TSaveAnswer::saSave);
      EXPECT_EQ(command.done(form), answer != TSaveAnswer::saCancel);
      if (answer == TSaveAnswer::saCancel) {
        EXPECT_TRUE(form.RAHLEditor2->Modified());
        EXPECT_EQ(form.RAHLEditor2->Lines().Get(0), "{ edited }unit Shapes;");
        EXPECT_EQ(form.NewPane->FileName, NewPath());
        EXPECT_EQ(form.FilenameEditNew->FileName(), NewPath());
      }
      EXPECT_TRUE(errors_.isEmpty());
    }
  }
}

TEST_F(MainFilesTest, OnlyChangedPanesAreAskedAboutAndACancelStopsTheQuestions) {
  TMainForm& form = StartWithBothUnits();
  form.show();
  form.close();
  EXPECT_TRUE(saves_->Asked.isEmpty()) << "nothing changed, nothing asked";
  EXPECT_FALSE(form.isVisible());

  form.show();
  Edit(*form.RAHLEditor1, "{ a }");
  Edit(*form.RAHLEditor2, "{ b }");
  saves_->Answers = {TSaveAnswer::saDiscard, TSaveAnswer::saCancel};
  form.close();
  ASSERT_EQ(saves_->Asked.size(), 2);
  EXPECT_TRUE(saves_->Asked[0].contains("old pane"));
  EXPECT_TRUE(saves_->Asked[1].contains("new pane"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.RAHLEditor1->Modified()) << "the discard was taken back with the cancel";

  // A save that fails shows its error and keeps the window open.
  saves_->Asked.clear();
  saves_->Answers = {TSaveAnswer::saSave};
  form.OldPane->FileName = folder_ / "gone/old.pas";
  form.close();
  EXPECT_EQ(saves_->Asked.size(), 1);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.RAHLEditor1->Modified());
}

// The question itself: a message box with Save, Discard and Cancel.
TEST_F(MainFilesTest, TheQuestionIsAMessageBoxWithSaveDiscardAndCancel) {
  TBrevantApplication::SetSaveQuestion(nullptr);
  TMainForm& form = StartWithBothUnits();
  Edit(*form.RAHLEditor2, "{ edited }");
  for (const auto button : {QMessageBox::Cancel, QMessageBox::Discard}) {
    ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
      EXPECT_TRUE(box.text().contains(QString::fromStdString(NewPath())));
      EXPECT_NE(box.button(QMessageBox::Save), nullptr);
      box.button(button)->click();
    });
    form.SpeedButton12->click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(form.RAHLEditor2->Modified(), button == QMessageBox::Cancel);
  }
}

TEST_F(MainFilesTest, SaveAsWritesThePaneUnderTheChosenName) {
  TMainForm& form = StartWithBothUnits();
  form.SpeedButton2->click();
  Edit(*form.RAHLEditor2, "{ edited }");
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save as...");
    EXPECT_EQ(Folder(dialog), folder_.Path());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "new.pas");
    EXPECT_EQ(dialog.nameFilters().front(), "Delphi source (*.pas *.dpr)");
    Type(dialog, "copy");  // the default extension is added
    static_cast<QDialog&>(dialog).accept();
  });
  form.Savesecondfileas1->trigger();
  ASSERT_TRUE(answer.Answered());
  const std::string copy = folder_ / "copy.pas";
  EXPECT_EQ(ReadFileText(copy), std::string("{ edited }") + kNewUnit);
  EXPECT_EQ(ReadFileText(NewPath()), kNewUnit);
  EXPECT_EQ(form.NewPane->FileName, copy);
  EXPECT_EQ(form.FilenameEditNew->FileName(), copy);
  EXPECT_FALSE(form.RAHLEditor2->Modified()) << "the pane's text is saved";
  EXPECT_FALSE(std::filesystem::exists(copy + ".000.bak")) << "no backup";
}

TEST_F(MainFilesTest, ReloadReadsTheFileAgainAndCompares) {
  TMainForm& form = StartWithBothUnits();
  ASSERT_EQ(form.DiffTreeView->topLevelItemCount(), 1);
  WriteFileText(OldPath(), "unit Shapes;\ninterface\nimplementation\nend.\n");
  form.SpeedButton11->click();
  EXPECT_EQ(form.RAHLEditor1->Lines().Count(), 4);
  ASSERT_EQ(form.DiffTreeView->topLevelItemCount(), 1);
  const QTreeWidgetItem* constants = form.DiffTreeView->topLevelItem(0);
  ASSERT_EQ(constants->childCount(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(TMainForm::NodeItem(constants->child(i))->Kind, TDiffKind::dkAdded) << "both constants are new now";

  form.OldPane->FileName = folder_ / "vanished.pas";
  EXPECT_THROW(form.SpeedButton11Click(), EFOpenError);
  EXPECT_EQ(form.RAHLEditor1->Lines().Count(), 4);
}

TEST_F(MainFilesTest, DroppedFilesGoIntoThePanes) {
  TMainForm& form = StartShown();
  form.PageControl1->setCurrentWidget(form.TabSheet1);
  QCoreApplication::processEvents();

  Drop({OldPath(), NewPath(), folder_ / "third.pas"}, form.DiffTreeView);
  EXPECT_EQ(form.OldPane->FileName, OldPath());
  EXPECT_EQ(form.NewPane->FileName, NewPath());
  EXPECT_EQ(form.FilenameEditNew->FileName(), NewPath());
  ASSERT_NE(form.Comparison().Tree(), nullptr) << "two files are compared";
  EXPECT_EQ(form.DiffTreeView->topLevelItemCount(), 1);

  form.Comparison().NewRange = {2, 2};
  Drop({OldPath()}, form.RAHLEditor2->viewport());
  EXPECT_EQ(form.NewPane->FileName, OldPath());
  EXPECT_EQ(form.FilenameEditNew->FileName(), OldPath());
  EXPECT_EQ(form.RAHLEditor2->Lines().Get(3), "  MaxShapes = 100;");
  EXPECT_EQ(form.NewRange(), (TLineRange{-1, -1}));
  EXPECT_EQ(form.Comparison().Tree(), nullptr) << "no Diff runs";
  EXPECT_EQ(form.DiffTreeView->topLevelItemCount(), 0);

  for (QWidget* elsewhere : {static_cast<QWidget*>(form.DiffTreeView), static_cast<QWidget*>(form.Panel1)}) {
    Drop({NewPath()}, elsewhere);
    EXPECT_EQ(form.NewPane->FileName, OldPath()) << elsewhere->objectName().toStdString();
    EXPECT_EQ(form.OldPane->FileName, OldPath()) << elsewhere->objectName().toStdString();
  }
  Drop({folder_ / "missing.pas"}, form.RAHLEditor1);
  Drop({OldPath(), folder_ / "missing.pas"}, form.RAHLEditor1);
  EXPECT_EQ(form.OldPane->FileName, OldPath());
  EXPECT_EQ(form.NewPane->FileName, OldPath());
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainFilesTest, EnableEditUndoRedoAndTheStatusBar) {
  TMainForm& form = StartWithBothUnits();
  EXPECT_TRUE(form.RAHLEditor1->ReadOnly());
  form.SpeedButton1->click();
  EXPECT_FALSE(form.RAHLEditor1->ReadOnly());
  QAction* item = form.PopupMenu2->findChild<QAction*>("EnableEdit1");
  emit form.PopupMenu2->aboutToShow();
  EXPECT_TRUE(item->isChecked());

  item->trigger();
  EXPECT_TRUE(form.RAHLEditor1->ReadOnly());
  EXPECT_FALSE(form.SpeedButton1->isChecked()) << "the button follows the popup";
  emit form.PopupMenu2->aboutToShow();
  EXPECT_FALSE(item->isChecked());
  form.EnableEdit1Click();
  EXPECT_FALSE(form.RAHLEditor1->ReadOnly());
  EXPECT_TRUE(form.SpeedButton1->isChecked());
  EXPECT_TRUE(form.RAHLEditor2->ReadOnly()) << "the other pane stays read-only";

  form.RAHLEditor1->SetCaret(4, 3);
  EXPECT_EQ(StatusTexts(*form.StatusBar1), (QStringList{"4 : 5", ""}));
  Edit(*form.RAHLEditor1, "X");
  EXPECT_EQ(StatusTexts(*form.StatusBar1).value(1), "Modified");
  EXPECT_EQ(StatusTexts(*form.StatusBar2).value(1), "");

  form.PopupMenu2->findChild<QAction*>("Undo1")->trigger();
  EXPECT_EQ(form.RAHLEditor1->Lines().Get(0), "unit Shapes;");
  EXPECT_EQ(StatusTexts(*form.StatusBar1).value(1), "");
  form.PopupMenu2->findChild<QAction*>("Redo1")->trigger();
  EXPECT_EQ(form.RAHLEditor1->Lines().Get(0), "Xunit Shapes;");
}

TEST_F(MainFilesTest, TheStatusPanelShowsASixDigitPositionWhole) {
  TMainForm& form = StartShown();
  form.PageControl1->setCurrentWidget(form.TabSheet1);
  std::string text;
  for (int i = 0; i < 150000; ++i) text += "x\n";
  form.RAHLEditor1->Lines().SetText(text);
  form.RAHLEditor1->SetCaret(0, 147716);
  QCoreApplication::processEvents();
  const QLabel* panel = form.StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).value(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), "147717 : 1");
  for (const QString& position : {panel->text(), QStringLiteral("999999 : 9999")})
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(position)) << position.toStdString();
}

TEST_F(MainFilesTest, SplitModePutsThePanesSideBySideAndBack) {
  TMainForm& form = StartShown();
  EXPECT_EQ(form.Splitter2->orientation(), Qt::Vertical) << "stacked at first";
  form.AlButton->click();
  EXPECT_EQ(form.Splitter2->orientation(), Qt::Horizontal);
  // The source page is hidden behind the Diff View: the size waits for it.
  EXPECT_EQ(form.Splitter2->FirstSize(), form.Panel2->width() / 2);
  form.PageControl1->setCurrentWidget(form.TabSheet1);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.PanelOld->width(), form.Panel2->width() / 2);
  form.AlButton->click();
  EXPECT_EQ(form.Splitter2->orientation(), Qt::Vertical);
  EXPECT_EQ(form.PanelOld->height(), form.Panel2->height() / 2);
}

TEST_F(MainFilesTest, FirstRunKeepsTheDesignAndStoresTheLayoutOnClosing) {
  TMainForm& form = StartShown();
  const std::string navigatorFolder = navigator_->DirectoryListBox1->Directory();
  EXPECT_EQ(form.OldPane->DefPath, "");
  EXPECT_EQ(form.NewPane->DefPath, "");
  EXPECT_FALSE(form.AlButton->isChecked());
  EXPECT_EQ(navigator_->DirectoryListBox1->Directory(), navigatorFolder);

  form.OldPane->DefPath = folder_ / "old";
  form.NewPane->DefPath = folder_.Path();
  const int tree = form.Panel3->width();
  const int split = form.Splitter2->FirstSize();
  form.close();
  ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", false));
  Finally close([] { AppRegistry->CloseKey(); });
  EXPECT_EQ(AppRegistry->ReadIntegerDef("TreeWidth", -1), tree);
  EXPECT_EQ(AppRegistry->ReadIntegerDef("Align", -1), 0);
  EXPECT_EQ(AppRegistry->ReadIntegerDef("SplitPos", -1), split);
  EXPECT_EQ(AppRegistry->ReadStringDef("DefPathOld", "?"), folder_ / "old");
  EXPECT_EQ(AppRegistry->ReadStringDef("DefPathNew", "?"), folder_.Path());
}

TEST_F(MainFilesTest, StoredLayoutValuesComeBackWhenTheWindowIsFirstShown) {
  const struct {
    const char* name;
    int splitPos;
    bool fits;  // else half of the page
  } cases[] = {{"a position that fits", 300, true}, {"more than three quarters of the page", 5000, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", true));
    AppRegistry->WriteInteger("TreeWidth", 200);
    AppRegistry->WriteBool("Align", true);
    AppRegistry->WriteInteger("SplitPos", c.splitPos);
    AppRegistry->WriteString("DefPathOld", folder_.Path());
    AppRegistry->WriteString("DefPathNew", folder_ / "no-such-folder");
    AppRegistry->CloseKey();

    TMainForm& form = StartShown();
    EXPECT_EQ(form.Panel3->width(), 200) << c.name;
    EXPECT_TRUE(form.AlButton->isChecked()) << c.name;
    EXPECT_EQ(form.Splitter2->orientation(), Qt::Horizontal) << c.name;
    const int page = form.PageControl1->currentWidget()->width();
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.PanelOld->width(), c.fits ? c.splitPos : page / 2) << c.name;
    EXPECT_EQ(form.OldPane->DefPath, folder_.Path()) << c.name;
    EXPECT_EQ(form.NewPane->DefPath, ExePath) << c.name << ": a folder that is gone";
    EXPECT_EQ(navigator_->DirectoryListBox1->Directory(), folder_.Path()) << c.name;
    EXPECT_EQ(navigator_->DirectoryListBox2->Directory(), RemoveBackslash(ExePath)) << c.name;
    navigator_.reset();
    report_.reset();
    form_.reset();
  }
}

TEST_F(MainFilesTest, StoredLayoutExtremesAreClamped) {
  // A damaged or hand-made settings file: the sanitizer build stops at any
  // signed overflow on the way to the window.
  const struct {
    const char* name;
    int32_t value;
  } cases[] = {{"smallest integer", -2147483647 - 1}, {"largest integer", 2147483647}, {"negative", -1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", true));
    AppRegistry->WriteString("Placement", "0,1,0,0,0,0,0,-2147483648,100,2147483647");
    AppRegistry->WriteInteger("TreeWidth", c.value);
    AppRegistry->WriteInteger("SplitPos", c.value);
    AppRegistry->CloseKey();
    ASSERT_TRUE(AppRegistry->OpenKey("TNavigatorForm", true));
    AppRegistry->WriteInteger("PanelHeight", c.value);
    AppRegistry->CloseKey();

    TMainForm& form = StartShown();
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    navigator_->show();
    QCoreApplication::processEvents();
    for (const QWidget* widget : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.Panel3),
                                  static_cast<QWidget*>(form.PanelOld), static_cast<QWidget*>(navigator_->Panel5)}) {
      EXPECT_GE(widget->width(), 0) << c.name;
      EXPECT_LE(widget->width(), kMaxScreenCoordinate) << c.name;
      EXPECT_GE(widget->height(), 0) << c.name;
      EXPECT_LE(widget->height(), kMaxScreenCoordinate) << c.name;
    }
    navigator_.reset();
    report_.reset();
    form_.reset();
  }
}

TEST_F(MainFilesTest, FoldersAreStoredAbsoluteAndARelativeOneIsReadFromTheCurrentFolder) {
  const std::string crlf = folder_ / "crlf";
  std::filesystem::create_directory(crlf);
  WriteFileText(crlf + "/unit.pp", kNewUnit);
  WriteFileText(crlf + "/unit.~pa", kOldUnit);
  const CurrentFolder current(folder_.Path());
  {
    // A relative command line; the browse dialog starts in the old file's
    // folder, which becomes the default folder.
    TMainForm& form = Start({"crlf/unit.pp"});
    ASSERT_NE(form.Comparison().Tree(), nullptr);
    form.show();
    std::string started;
    Choose([&] { form.Openfirst1->trigger(); }, crlf, "unit.~pa", &started);
    EXPECT_EQ(started, crlf);
    form.close();
    ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", false));
    EXPECT_EQ(AppRegistry->ReadStringDef("DefPathOld", "?"), crlf);
    AppRegistry->WriteString("DefPathNew", "./crlf/");  // as an older start stored it
    AppRegistry->CloseKey();
    navigator_.reset();
    report_.reset();
    form_.reset();
  }
  TMainForm& form = StartShown();
  EXPECT_EQ(form.OldPane->DefPath, crlf);
  EXPECT_EQ(form.NewPane->DefPath, crlf);
  EXPECT_EQ(navigator_->DirectoryListBox2->Directory(), crlf);
  EXPECT_EQ(navigator_->DirectoryListBox2->Items().back().Path.rfind(crlf, 0), 0u) << "rows of the absolute folder";
  EXPECT_TRUE(errors_.isEmpty());
}

// --- The navigator ---

class NavigatorTest : public MainFilesTest {
 protected:
  void SetUp() override {
    MainFilesTest::SetUp();
    std::filesystem::create_directory(Left());
    std::filesystem::create_directory(Right());
    const struct {
      const char* name;
      const char* left;   // nullptr: no such file
      const char* right;
    } files[] = {
        {"same.pas", kOldUnit, kOldUnit},
        {"changed.pas", kOldUnit, "unit Shapes;\ninterface\nconst\n  MaxShapes = 300;\nimplementation\nend.\n"},
        {"longer.pas", kOldUnit, kNewUnit},
        {"empty.pas", "", ""},
        {"left.pas", kOldUnit, nullptr},
        {"right.dpr", nullptr, kNewUnit},
        {"backup.~pa", kOldUnit, nullptr},
    };
    for (const auto& f : files) {
      if (f.left) WriteFileText(Left() + "/" + f.name, f.left);
      if (f.right) WriteFileText(Right() + "/" + f.name, f.right);
    }
  }

  std::string Left() const { return folder_ / "left"; }
  std::string Right() const { return folder_ / "right"; }

  TNavigatorForm& Open(const std::string& left, const std::string& right) {
    Start();
    navigator_->DirectoryListBox1->SetDirectory(left);
    navigator_->DirectoryListBox2->SetDirectory(right);
    navigator_->show();
    QCoreApplication::processEvents();
    return *navigator_;
  }

  // Each item of a list as "name glyph", the glyph as "+" (no namesake),
  // "+-" (differs) or "=" (identical).
  std::vector<std::string> Glyphs(const TDrawFileListBox& list) const {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) {
      const QPixmap* glyph = list.Glyph(i);
      const char* mark = glyph == &navigator_->Image1   ? "+"
                         : glyph == &navigator_->Image3 ? "+-"
                         : glyph == &navigator_->Image4 ? "="
                                                        : "?";
      items.push_back(list.Item(i) + " " + mark);
    }
    return items;
  }

  static int Row(const TDrawFileListBox& list, const std::string& name) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Item(i) == name) return i;
    ADD_FAILURE() << "no item " << name;
    return -1;
  }
  // A click on the item Name, as the user makes it.
  static void Click(TDrawFileListBox& list, const std::string& name) {
    const QRect rect = list.visualRect(list.model()->index(Row(list, name), 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
  static void DoubleClick(TDrawFileListBox& list, const std::string& name) {
    const QRect rect = list.visualRect(list.model()->index(Row(list, name), 0));
    // A widget gets the second press of a double click as the double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
};

TEST_F(NavigatorTest, EveryFileShowsHowItStandsAgainstItsNamesake) {
  TNavigatorForm& navigator = Open(Left(), Right());
  EXPECT_EQ(Glyphs(*navigator.FileListBox1), (std::vector<std::string>{"changed.pas +-", "empty.pas =",
                                                                       "left.pas +", "longer.pas +-", "same.pas ="}));
  EXPECT_EQ(Glyphs(*navigator.FileListBox2), (std::vector<std::string>{"changed.pas +-", "empty.pas =",
                                                                       "longer.pas +-", "right.dpr +", "same.pas ="}));

  // "All files" re-reads the left list only; the glyphs of both lists are
  // recomputed.
  WriteFileText(Right() + "/left.pas", kOldUnit);
  WriteFileText(Left() + "/right.dpr", kNewUnit);
  navigator.FilterComboBox1->setCurrentIndex(2);
  EXPECT_EQ(navigator.FileListBox1->Mask(), "*.*");
  EXPECT_EQ(Glyphs(*navigator.FileListBox1),
            (std::vector<std::string>{"backup.~pa +", "changed.pas +-", "empty.pas =", "left.pas =", "longer.pas +-",
                                      "right.dpr =", "same.pas ="}));
  EXPECT_EQ(Glyphs(*navigator.FileListBox2), (std::vector<std::string>{"changed.pas +-", "empty.pas =",
                                                                       "longer.pas +-", "right.dpr =", "same.pas ="}));
}

TEST_F(NavigatorTest, AClickSelectsTheNamesakeOnTheOtherSide) {
  TNavigatorForm& navigator = Open(Left(), Right());
  Click(*navigator.FileListBox1, "changed.pas");
  EXPECT_EQ(navigator.FileListBox2->FileName(), Right() + "/changed.pas");
  Click(*navigator.FileListBox1, "left.pas");
  EXPECT_EQ(navigator.FileListBox2->FileName(), "") << "no namesake: no selection";
  Click(*navigator.FileListBox2, "same.pas");
  EXPECT_EQ(navigator.FileListBox1->FileName(), Left() + "/same.pas");

  navigator.SpeedButton2->click();  // the left folder becomes the right one
  EXPECT_EQ(navigator.DirectoryListBox1->Directory(), Right());
  EXPECT_EQ(navigator.FileListBox1->Directory(), Right());
  for (const std::string& item : Glyphs(*navigator.FileListBox1)) EXPECT_TRUE(item.ends_with(" =")) << item;
  Click(*navigator.FileListBox1, "same.pas");
  Click(*navigator.FileListBox2, "longer.pas");
  EXPECT_EQ(navigator.FileListBox1->FileName(), Right() + "/same.pas") << "the same folder: no namesake selection";
}

TEST_F(NavigatorTest, ADoubleClickOpensThePairInTheMainWindow) {
  TNavigatorForm& navigator = Open(Left(), Right());
  DoubleClick(*navigator.FileListBox1, "changed.pas");
  TMainForm& form = *form_;
  EXPECT_EQ(form.OldPane->FileName, Left() + "/changed.pas");
  EXPECT_EQ(form.NewPane->FileName, Right() + "/changed.pas");
  EXPECT_EQ(form.FilenameEditOld->FileName(), Left() + "/changed.pas");
  EXPECT_EQ(form.FilenameEditNew->FileName(), Right() + "/changed.pas");
  EXPECT_EQ(form.OldPane->DefPath, Left());
  EXPECT_EQ(form.NewPane->DefPath, Right());
  EXPECT_EQ(form.RAHLEditor2->Lines().Get(3), "  MaxShapes = 300;");
  ASSERT_NE(form.Comparison().Tree(), nullptr) << "the pair is compared";
  EXPECT_EQ(form.DiffTreeView->topLevelItemCount(), 1);
  EXPECT_FALSE(form.Busy);

  // Only one side exists: that pane is loaded, the tree is cleared, no Diff.
  DoubleClick(*navigator.FileListBox1, "left.pas");
  EXPECT_EQ(form.OldPane->FileName, Left() + "/left.pas");
  EXPECT_EQ(form.NewPane->FileName, Right() + "/changed.pas");
  EXPECT_EQ(form.Comparison().Tree(), nullptr);
  EXPECT_EQ(form.DiffTreeView->topLevelItemCount(), 0);
  EXPECT_FALSE(form.Busy);
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(NavigatorTest, FoldersDifferingInLetterCaseAreTwoAndFileNamesakesIgnoreCase) {
  const std::string upper = folder_ / "Src";
  const std::string lower = folder_ / "src";
  std::filesystem::create_directory(upper);
  std::filesystem::create_directory(lower);
  WriteFileText(upper + "/same.pas", kOldUnit);
  WriteFileText(lower + "/same.pas", kNewUnit);
  WriteFileText(upper + "/Unit1.pas", kOldUnit);
  WriteFileText(lower + "/UNIT1.PAS", kOldUnit);
  TNavigatorForm& navigator = Open(upper, lower);
  EXPECT_EQ(Glyphs(*navigator.FileListBox1), (std::vector<std::string>{"same.pas +-", "Unit1.pas ="}));
  EXPECT_EQ(Glyphs(*navigator.FileListBox2), (std::vector<std::string>{"same.pas +-", "UNIT1.PAS ="}));

  Click(*navigator.FileListBox1, "same.pas");
  EXPECT_EQ(navigator.FileListBox2->FileName(), lower + "/same.pas");
  Click(*navigator.FileListBox2, "UNIT1.PAS");
  EXPECT_EQ(navigator.FileListBox1->FileName(), upper + "/Unit1.pas");
  DoubleClick(*navigator.FileListBox1, "same.pas");
  EXPECT_EQ(form_->OldPane->FileName, upper + "/same.pas");
  EXPECT_EQ(form_->NewPane->FileName, lower + "/same.pas");
  EXPECT_NE(form_->Comparison().Tree(), nullptr) << "the pair is compared";
}

TEST_F(NavigatorTest, ADoubleClickOverAChangedPaneAsksFirst) {
  TNavigatorForm& navigator = Open(Left(), Right());
  DoubleClick(*navigator.FileListBox1, "changed.pas");
  TMainForm& form = *form_;
  Edit(*form.RAHLEditor1, "{ edited }");
  saves_->Answers = {TSaveAnswer::saCancel};
  DoubleClick(*navigator.FileListBox1, "longer.pas");
  ASSERT_EQ(saves_->Asked.size(), 1);
  EXPECT_TRUE(saves_->Asked[0].contains("old pane"));
  EXPECT_EQ(form.OldPane->FileName, Left() + "/changed.pas") << "cancelled: nothing loaded";
  EXPECT_EQ(form.NewPane->FileName, Right() + "/changed.pas");
  EXPECT_TRUE(form.RAHLEditor1->Modified());

  saves_->Answers = {TSaveAnswer::saDiscard};
  DoubleClick(*navigator.FileListBox1, "longer.pas");
  EXPECT_EQ(saves_->Asked.size(), 2);
  EXPECT_EQ(form.OldPane->FileName, Left() + "/longer.pas");
  EXPECT_EQ(form.NewPane->FileName, Right() + "/longer.pas");
  EXPECT_EQ(ReadFileText(Left() + "/changed.pas"), kOldUnit);
}

TEST_F(NavigatorTest, ColumnsShareTheWidthAndThePanelHeightIsKept) {
  TNavigatorForm& navigator = Open(Left(), Right());
  navigator.resize(navigator.minimumWidth(), 320);
  QCoreApplication::processEvents();
  const int column = NavigatorColumnWidth(navigator.width());
  EXPECT_EQ(navigator.DirectoryListBox1->width(), column);
  EXPECT_EQ(navigator.FileListBox1->width(), column);
  EXPECT_EQ(navigator.DirectoryListBox2->width(), navigator.width() - 11 - column);
  EXPECT_EQ(navigator.DriveComboBox2->x(), navigator.DirectoryListBox2->x());
  EXPECT_EQ(navigator.FilterComboBox2->x(), navigator.DirectoryListBox2->x());
  EXPECT_EQ(navigator.SpeedButton1->x(), navigator.DirectoryListBox2->x());
  EXPECT_EQ(navigator.Label2->x(), navigator.DirectoryListBox2->x() + 40);

  navigator.Splitter1->setSizes({90, 200});
  navigator.close();
  EXPECT_FALSE(navigator.isVisible()) << "closing hides it";
  navigator_.reset();
  ASSERT_TRUE(AppRegistry->OpenKey("TNavigatorForm", false));
  EXPECT_EQ(AppRegistry->ReadIntegerDef("PanelHeight", -1), 90);
  AppRegistry->CloseKey();

  navigator_ = std::make_unique<TNavigatorForm>();
  navigator_->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(navigator_->Panel5->height(), 90);
}

}  // namespace
