// The real main window and navigator, headless: loading through the browse
// dialog, saving with numbered backups and under another name, reloading,
// dropped files, editing and the status bars, the split mode and the layout
// values it keeps, and the navigator comparing two folders and opening a
// pair in the main window.
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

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
#include "tests/controls/TypeFileName.h"
#include "tests/app/ShownFolder.h"
#include "tests/app/SaveQuestions.h"
#include "tests/app/WindowParts.h"
#include "tests/ReadingSeams.h"
#include "tests/Watchdog.h"
#include "tests/support/StartedLibrary.h"
#include "tests/Unprivileged.h"
#include "tests/controls/EditorText.h"

namespace {

// Bytes this process has read from files and pipes so far, on all of its
// threads.
uint64_t BytesRead() {
  // The rchar line of /proc/self/io counts bytes passed through read calls, whether or not they
  // came from the disk. substr(6) skips "rchar:", and stoull skips the space after it.
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);)
    if (line.rfind("rchar:", 0) == 0) return std::stoull(line.substr(6));
  // Without the line the test fails here and returns 0, so a caller's difference of two counts is
  // meaningless but does not throw.
  ADD_FAILURE() << "no count of bytes read in /proc/self/io";
  return 0;
}

// The two versions of one unit: the new one changes MaxShapes from 100 to 200 and adds Total.
// Tests below expect one top-level item in the Diff tree for this pair.
const char kOldUnit[] = "unit Shapes;\ninterface\nconst\n  MaxShapes = 100;\nimplementation\nend.\n";
const char kNewUnit[] = "unit Shapes;\ninterface\nconst\n  MaxShapes = 200;\n  Total = 1;\nimplementation\nend.\n";

// Each test starts with both units on disk. Errors that reach the application's message box are
// collected in errors_, and questions about unsaved changes are answered through saves_.
class MainFilesTest : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    WriteFileText(OldPath(), kOldUnit);
    WriteFileText(NewPath(), kNewUnit);
    // Errors are collected here instead of shown, so tests can compare their exact texts; many
    // tests end by expecting none.
    TBrevantApplication::SetExceptionBox([this](const QString& text) { errors_ << text; });
    // A fresh SaveQuestions per test starts with no questions asked and no answers queued.
    saves_.emplace();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of setup: the question and error hooks go first, then the
    // windows, navigator and report before the main window Start made first.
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
    // params are the command-line arguments. Calling Start again replaces the windows held by the
    // fixture.
    form_ = std::make_unique<TMainForm>(params);
    report_ = std::make_unique<TDiffRptForm>();
    navigator_ = std::make_unique<TNavigatorForm>();
    ConnectWindows(*form_, *report_, *navigator_);
    return *form_;
  }
  // The new unit comes first on the command line, and the tests expect it in the new pane and the
  // old unit in the old pane.
  TMainForm& StartWithBothUnits() { return Start({NewPath(), OldPath()}); }
  // Edits the new pane and saves it with "Save changes"; the text of the
  // message box the save shows.
  QString EditAndSaveTheNewPane(TMainForm& form) {
    // Editing is switched on before typing. The ModalAnswer exists before the click, so it is
    // ready for the box the save opens.
    NewEnableEditButton(form)->click();
    Edit(*NewEditor(form), "{ edited }");
    QString shown;
    // The handler runs while the box is open. It keeps the box's text and closes the box with
    // accept.
    ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
      shown = box.text();
      box.accept();
    });
    NewSaveButton(form)->click();
    EXPECT_TRUE(answer.Answered()) << "no message box";
    return shown;
  }
  // One case of a table: a start on the units as first written, with no
  // backup of the new one.
  TMainForm& StartCase() {
    // Tables run several cases in one test, so each case writes new.pas back as first written and
    // removes its first backup before the windows start.
    WriteFileText(NewPath(), kNewUnit);
    std::filesystem::remove(NewPath() + ".000.bak");
    return StartWithBothUnits();
  }
  TMainForm& StartShown() {
    TMainForm& form = Start();
    // A fixed size and one round of events lay the window out before a test measures it or drops
    // files onto it.
    form.resize(800, 600);
    form.show();
    QCoreApplication::processEvents();
    return form;
  }

  // Types Name into the dialog's name field, as the user would.
  static void Type(QFileDialog& dialog, const QString& name) { ASSERT_TRUE(TypeFileName(dialog, name)); }
  static std::string Folder(const QFileDialog& dialog) { return ShownFolder(dialog); }
  // Runs Command, which opens a file dialog, and chooses Name in Folder.
  static void Choose(const std::function<void()>& command, const std::string& folder, const QString& name,
                     std::string* startFolder = nullptr) {
    // The folder the dialog opened in is noted before the dialog is moved to Folder, so callers
    // can check which start folder the window chose.
    ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
      if (startFolder) *startFolder = Folder(dialog);
      dialog.setDirectory(QString::fromStdString(folder));
      Type(dialog, name);
      // accept is public on QDialog, and the call is virtual, so the file dialog's own accept
      // still runs with the typed name.
      static_cast<QDialog&>(dialog).accept();
    });
    command();
    // Fails the test if the command never opened a file dialog.
    EXPECT_TRUE(answer.Answered());
  }

  // The user types Text at the start of the pane.
  static void Edit(TSourceEditor& pane, const QString& text) { pane.EditText({0, 0}, {0, 0}, text); }

  static QStringList StatusTexts(const QStatusBar& bar) {
    QStringList texts;
    // Only direct QLabel children count. The tests read index 0 as the position, 1 as the modified
    // text and 2 as the access text.
    for (const QLabel* panel : bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) texts << panel->text();
    return texts;
  }

  // Files dropped on the main window with the mouse cursor over Target.
  void Drop(const std::vector<std::string>& files, QWidget* target) {
    // Both the global cursor and the event position point at the centre of Target, so either one
    // names the same widget to the window.
    QCursor::setPos(target->mapToGlobal(target->rect().center()));
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
    data.setUrls(urls);
    // The events go to the main window, so the position is mapped into its coordinates.
    const QPoint pos = target->mapTo(form_.get(), target->rect().center());
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &enter);
    // The window must accept the drag enter for these URLs; if it refuses, the helper stops before
    // the drop is sent.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form_.get(), &drop);
  }

  // The fixture owns the windows so that tests can destroy and recreate them between cases;
  // TearDown frees whatever is left.
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TDiffRptForm> report_;
  std::unique_ptr<TNavigatorForm> navigator_;
  // Texts of the errors routed to the exception box set in SetUp.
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
  // With the name edit empty the dialog has no file folder to start from, so it starts in DefPath,
  // set here to a.
  FilenameEditOld(form)->SetFileName("");
  OldPane(form)->DefPath = a;

  std::string started;
  // The first browse starts in a and chooses second.pas in b. DefPath then becomes the folder the
  // dialog started in, not the one chosen, so it trails one browse behind.
  Choose([&] { OpenOldItem(form)->trigger(); }, b, "second.pas", &started);
  EXPECT_EQ(started, a) << "an empty initial folder became the default folder";
  EXPECT_EQ(OldPane(form)->FileName, b + "/second.pas");
  EXPECT_EQ(FilenameEditOld(form)->FileName(), b + "/second.pas");
  EXPECT_EQ(OldEditor(form)->Lines().Get(4), "  Total = 1;");
  // Loading one pane clears the Diff tree and drops the comparison tree but keeps the source
  // models, and the window is not left busy.
  EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 0);
  EXPECT_EQ(form.Comparison().Tree(), nullptr) << "no Diff runs";
  EXPECT_NE(form.Comparison().OldSrc(), nullptr) << "the models stay until the next Diff";
  EXPECT_FALSE(form.Busy);
  EXPECT_EQ(OldPane(form)->DefPath, a) << "the folder the dialog started in";

  // The popup's Open item starts in b, the folder of the file just loaded, and DefPath moves on to
  // b.
  Choose([&] { OldPanePopup(form)->findChild<QAction*>("Open1")->trigger(); }, a, "first.pas", &started);
  EXPECT_EQ(started, b);
  EXPECT_EQ(OldPane(form)->FileName, a + "/first.pas");
  EXPECT_EQ(OldPane(form)->DefPath, b);

  EXPECT_TRUE(errors_.isEmpty());

  // A name typed into the dialog that does not exist is "not found": the
  // pane and the edit keep their file.
  Choose([&] { OpenNewItem(form)->trigger(); }, a, "missing.pas");
  // A missing name reaches the error box as "File ... not found". The new pane keeps its name, its
  // name edit and its text.
  EXPECT_EQ(errors_.join(u'\n').toStdString(), "File " + a + "/missing.pas not found");
  EXPECT_EQ(NewPane(form)->FileName, NewPath());
  EXPECT_EQ(FilenameEditNew(form)->FileName(), NewPath());
  EXPECT_EQ(NewEditor(form)->Lines().Get(3), "  MaxShapes = 200;");
  // Even this failed browse leaves DefPath at the folder its dialog started in, the folder of
  // new.pas.
  EXPECT_EQ(NewPane(form)->DefPath, folder_.Path());
}

TEST_F(MainFilesTest, SaveChangesKeepsEachVersionUnderTheNextFreeNumber) {
  TMainForm& form = StartWithBothUnits();
  // With no edits, Save writes nothing and makes no backup.
  OldSaveButton(form)->click();
  EXPECT_FALSE(std::filesystem::exists(OldPath() + ".000.bak")) << "an unchanged pane saves nothing";

  OldEnableEditButton(form)->click();  // Enable Edit
  Edit(*OldEditor(form), "{ one }");
  ASSERT_TRUE(OldEditor(form)->Modified());
  // The first real save backs up the file as it was under 000, writes the edit in front of the old
  // text, and clears Modified and the modified panel.
  OldSaveButton(form)->click();
  EXPECT_EQ(ReadFileText(OldPath() + ".000.bak"), kOldUnit);
  EXPECT_EQ(ReadFileText(OldPath()), std::string("{ one }") + kOldUnit);
  EXPECT_FALSE(OldEditor(form)->Modified());
  EXPECT_EQ(StatusTexts(*OldStatusBar(form)).value(1), "");

  Edit(*OldEditor(form), "{ two }");
  // The popup's Save does what the button does. Its backup, under 001, holds the text of the first
  // save.
  OldPanePopup(form)->findChild<QAction*>("Save1")->trigger();
  EXPECT_EQ(ReadFileText(OldPath() + ".001.bak"), std::string("{ one }") + kOldUnit);

  // With 000 removed, the next save backs up into 000 again, never reaches 002, and leaves the
  // other pane's file alone.
  std::filesystem::remove(OldPath() + ".000.bak");
  Edit(*OldEditor(form), "{ three }");
  OldSaveButton(form)->click();
  EXPECT_EQ(ReadFileText(OldPath() + ".000.bak"), std::string("{ two }{ one }") + kOldUnit) << "the gap is filled";
  EXPECT_FALSE(std::filesystem::exists(OldPath() + ".002.bak"));
  EXPECT_EQ(ReadFileText(NewPath()), kNewUnit) << "the other pane's file is untouched";
}

TEST_F(MainFilesTest, AFailedSaveIsShownAndKeepsThePaneChanged) {
  TMainForm& form = StartWithBothUnits();
  form.show();
  NewEnableEditButton(form)->click();
  Edit(*NewEditor(form), "{ edited }");
  // A file name inside a missing folder makes the file both gone, so the user is asked whether to
  // make it again, and impossible to create.
  NewPane(form)->FileName = folder_ / "gone/new.pas";
  // The file is gone with its folder: asked whether to make it again, the
  // user says yes. Through the real button: the error stops at the
  // command's edge and reaches the application object's message box.
  saves_->Answers = {TSaveAnswer::saSave};
  NewSaveButton(form)->click();
  // After one question, answered Save, the failed write reaches errors_ once and names the path.
  // The pane stays Modified and the real new.pas is untouched.
  EXPECT_EQ(saves_->Asked.size(), 1);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QString::fromStdString(folder_ / "gone/new.pas"))) << errors_[0].toStdString();
  EXPECT_TRUE(NewEditor(form)->Modified());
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
      {"Exit", [](TMainForm& form) { ExitItem(form)->trigger(); },
       [](const TMainForm& form) { return !form.isVisible(); }},
      {"Reload", [](TMainForm& form) { NewReloadButton(form)->click(); },
       [](const TMainForm& form) { return !NewEditor(form)->Modified(); }},
      {"browsing",
       [this](TMainForm& form) { Choose([&] { OpenNewItem(form)->trigger(); }, folder_.Path(), "old.pas"); },
       [this](const TMainForm& form) { return NewPane(form)->FileName == OldPath(); }},
      {"a dropped file", [this](TMainForm& form) { Drop({OldPath()}, NewEditor(form)->viewport()); },
       [this](const TMainForm& form) { return NewPane(form)->FileName == OldPath(); }},
      {"a dropped pair",
       [this](TMainForm& form) {
         // Of the two dropped files the second goes to the new pane, so the new pane ends on
         // old.pas when the drop goes ahead.
         Drop({NewPath(), OldPath()}, DiffTreeView(form));
       },
       [this](const TMainForm& form) { return NewPane(form)->FileName == OldPath(); }},
  };
  for (const auto& command : commands) {
    for (const TSaveAnswer answer : {TSaveAnswer::saSave, TSaveAnswer::saDiscard, TSaveAnswer::saCancel}) {
      SCOPED_TRACE(std::string(command.name) + " answered " + std::to_string(static_cast<int>(answer)));
      // StartCase restores new.pas and removes its backup, so the file and backup checks below see
      // only this case's effects.
      TMainForm& form = StartCase();
      form.resize(800, 600);
      form.show();
      // The source page is made current and events processed, so the panes are laid out before a
      // drop aims at them.
      Pages(form)->setCurrentWidget(SourcePage(form));
      QCoreApplication::processEvents();
      Edit(*NewEditor(form), "{ edited }");
      // Questions from earlier cases are cleared, so the count below belongs to this run alone.
      saves_->Asked.clear();
      saves_->Answers = {answer};

      command.run(form);
      ASSERT_EQ(saves_->Asked.size(), 1);
      EXPECT_TRUE(saves_->Asked[0].contains("new pane")) << saves_->Asked[0].toStdString();
      EXPECT_TRUE(saves_->Asked[0].contains(QString::fromStdString(NewPath()))) << saves_->Asked[0].toStdString();
      // Save writes the edit and makes a 000 backup of the file as first written. Discard and
      // Cancel leave both as they were.
      EXPECT_EQ(ReadFileText(NewPath()), answer == TSaveAnswer::saSave ? edited : kNewUnit);
      EXPECT_EQ(std::filesystem::exists(NewPath() + ".000.bak"), answer == TSaveAnswer::saSave);
      // Only Cancel stops the command. After it the pane keeps its edited text, its name and its
      // name edit.
      EXPECT_EQ(command.done(form), answer != TSaveAnswer::saCancel);
      if (answer == TSaveAnswer::saCancel) {
        EXPECT_TRUE(NewEditor(form)->Modified());
        EXPECT_EQ(NewEditor(form)->Lines().Get(0), "{ edited }unit Shapes;");
        EXPECT_EQ(NewPane(form)->FileName, NewPath());
        EXPECT_EQ(FilenameEditNew(form)->FileName(), NewPath());
      }
      EXPECT_TRUE(errors_.isEmpty());
    }
  }
}

TEST_F(MainFilesTest, OnlyChangedPanesAreAskedAboutAndACancelStopsTheQuestions) {
  TMainForm& form = StartWithBothUnits();
  form.show();
  // With nothing edited, closing asks nothing and hides the window.
  form.close();
  EXPECT_TRUE(saves_->Asked.isEmpty()) << "nothing changed, nothing asked";
  EXPECT_FALSE(form.isVisible());

  form.show();
  Edit(*OldEditor(form), "{ a }");
  Edit(*NewEditor(form), "{ b }");
  // Answers are used in order: Discard for the old pane, Cancel for the new one. The cancel stops
  // the close, the window stays visible and the old pane's discard does not take effect.
  saves_->Answers = {TSaveAnswer::saDiscard, TSaveAnswer::saCancel};
  form.close();
  ASSERT_EQ(saves_->Asked.size(), 2);
  EXPECT_TRUE(saves_->Asked[0].contains("old pane"));
  EXPECT_TRUE(saves_->Asked[1].contains("new pane"));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(OldEditor(form)->Modified()) << "the discard was taken back with the cancel";

  // A save that fails shows its error and keeps the window open (the file
  // is gone with its folder, which is asked about as well).
  saves_->Asked.clear();
  saves_->Answers = {TSaveAnswer::saSave, TSaveAnswer::saSave};
  // The two Save answers cover the old pane's question and the question about its file in a
  // missing folder. The failed write then reaches errors_ once, and the window stays open with the
  // pane still Modified.
  OldPane(form)->FileName = folder_ / "gone/old.pas";
  form.close();
  EXPECT_EQ(saves_->Asked.size(), 2);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(OldEditor(form)->Modified());
}

// The question itself: a message box with Save, Discard and Cancel.
TEST_F(MainFilesTest, TheQuestionIsAMessageBoxWithSaveDiscardAndCancel) {
  // With the question hook removed, the real message box appears.
  TBrevantApplication::SetSaveQuestion(nullptr);
  TMainForm& form = StartWithBothUnits();
  Edit(*NewEditor(form), "{ edited }");
  // Cancel comes first so the edit survives, and the Discard round still has a changed pane to ask
  // about. Cancel keeps Modified, and Discard reloads and clears it.
  for (const auto button : {QMessageBox::Cancel, QMessageBox::Discard}) {
    ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
      EXPECT_TRUE(box.text().contains(QString::fromStdString(NewPath())));
      EXPECT_NE(box.button(QMessageBox::Save), nullptr);
      box.button(button)->click();
    });
    NewReloadButton(form)->click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(NewEditor(form)->Modified(), button == QMessageBox::Cancel);
  }
}

// A file another program changed after the pane loaded it is overwritten
// only when the user says so: Overwrite saves the pane (by "Save changes"
// with the outside version as its backup), Reload takes the file into the
// pane, Cancel leaves both. Save as over the pane's own file asks the same.
TEST_F(MainFilesTest, AFileChangedOnDiskIsOverwrittenOnlyWhenTheUserSaysSo) {
  // The file as first written plus one trailing line, as another program would leave it after the
  // pane loaded the file.
  const std::string outside = kNewUnit + std::string("{ outside }\n");
  const std::string edited = std::string("{ edited }") + kNewUnit;
  const struct {
    const char* name;
    bool saveAs;
  } commands[] = {{"Save changes", false}, {"Save as over the pane's own file", true}};
  for (const auto& command : commands) {
    for (const TSaveAnswer answer : {TSaveAnswer::saSave, TSaveAnswer::saDiscard, TSaveAnswer::saCancel}) {
      SCOPED_TRACE(std::string(command.name) + " answered " + std::to_string(static_cast<int>(answer)));
      TMainForm& form = StartCase();
      NewEnableEditButton(form)->click();
      Edit(*NewEditor(form), "{ edited }");
      // Writing the file after the edit makes the save see an outside change.
      WriteFileText(NewPath(), outside);
      saves_->Asked.clear();
      saves_->Answers = {answer};

      if (command.saveAs) {
        // Save as onto the pane's own name first meets the file dialog's replace question,
        // answered Yes, and then the pane's question about the changed file.
        ModalAnswer<QMessageBox> replace([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        Choose([&] { SaveNewAsItem(form)->trigger(); }, folder_.Path(), "new.pas");
        EXPECT_TRUE(replace.Answered()) << "the dialog asked whether to replace the file";
      } else {
        NewSaveButton(form)->click();
      }
      ASSERT_EQ(saves_->Asked.size(), 1);
      EXPECT_TRUE(saves_->Asked[0].contains(QString::fromStdString(NewPath()))) << saves_->Asked[0].toStdString();
      EXPECT_TRUE(saves_->Asked[0].contains("new pane")) << saves_->Asked[0].toStdString();
      // Overwrite (saSave) writes the edit. Reload (saDiscard) and Cancel leave the outside
      // version on disk.
      EXPECT_EQ(ReadFileText(NewPath()), answer == TSaveAnswer::saSave ? edited : outside);
      // Only "Save changes" backs up the outside version under 000; Save as makes no backup.
      const bool backup = answer == TSaveAnswer::saSave && !command.saveAs;
      EXPECT_EQ(std::filesystem::exists(NewPath() + ".000.bak"), backup);
      if (backup) {
        EXPECT_EQ(ReadFileText(NewPath() + ".000.bak"), outside);
      }
      EXPECT_EQ(NewEditor(form)->Modified(), answer == TSaveAnswer::saCancel);
      const TEditorLines& lines = NewEditor(form)->Lines();
      // Reload takes the outside text into the pane, so the first line loses the edit and the last
      // line is the added one. Otherwise the pane keeps its edited text ending in "end.".
      EXPECT_EQ(lines.Get(0), answer == TSaveAnswer::saDiscard ? "unit Shapes;" : "{ edited }unit Shapes;");
      EXPECT_EQ(lines.Get(lines.Count() - 1), answer == TSaveAnswer::saDiscard ? "{ outside }" : "end.");
      EXPECT_TRUE(errors_.isEmpty());

      // What the pane saved or reloaded is what the file holds: no question.
      saves_->Asked.clear();
      saves_->Answers.clear();
      Edit(*NewEditor(form), "{ again }");
      NewSaveButton(form)->click();
      // After Overwrite or Reload the pane and the file agree, so a second save asks nothing.
      // After Cancel the file still differs and the question comes again.
      EXPECT_EQ(saves_->Asked.size(), answer == TSaveAnswer::saCancel ? 1 : 0);
    }
  }
}

// A file deleted behind an edited pane is an outside change too: Save
// makes it again only when the user says so, with Enter cancelling.
TEST_F(MainFilesTest, AFileDeletedOnDiskIsMadeAgainOnlyWhenTheUserSaysSo) {
  const std::string edited = std::string("{ edited }") + kNewUnit;
  for (const TSaveAnswer answer : {TSaveAnswer::saSave, TSaveAnswer::saCancel}) {
    SCOPED_TRACE(answer == TSaveAnswer::saSave ? "saved" : "cancelled");
    TMainForm& form = StartCase();
    NewEnableEditButton(form)->click();
    Edit(*NewEditor(form), "{ edited }");
    // Deleting the file after the edit makes the save meet a missing file.
    std::filesystem::remove(NewPath());
    saves_->Asked.clear();
    saves_->Answers = {answer};
    NewSaveButton(form)->click();
    ASSERT_EQ(saves_->Asked.size(), 1);
    EXPECT_EQ(saves_->Asked[0].toStdString(),
              NewPath() + " was deleted on disk after the new pane loaded or saved it. Save the pane's text to it, "
                          "which makes the file again, or cancel?");
    // Save makes the file again with the edited text and clears Modified. Cancel leaves no file
    // and keeps the edit.
    EXPECT_EQ(std::filesystem::exists(NewPath()), answer == TSaveAnswer::saSave);
    if (answer == TSaveAnswer::saSave) { EXPECT_EQ(ReadFileText(NewPath()), edited); }
    // A missing file has nothing to back up, whatever the answer.
    EXPECT_FALSE(std::filesystem::exists(NewPath() + ".000.bak")) << "no file, no backup";
    EXPECT_EQ(NewEditor(form)->Modified(), answer == TSaveAnswer::saCancel);
    EXPECT_TRUE(errors_.isEmpty());
  }
  // With saves_ reset, the real question box appears. It must offer Save and Cancel with Cancel as
  // its default, so Enter cancels and no file is made.
  saves_.reset();
  TMainForm& form = StartCase();
  Edit(*NewEditor(form), "{ edited }");
  std::filesystem::remove(NewPath());
  ModalAnswer<QMessageBox> box([](QMessageBox& question) {
    QStringList buttons;
    // Mnemonic ampersands are removed and the texts sorted, so the check does not depend on button
    // order or accelerator marks.
    for (const QAbstractButton* button : question.buttons()) buttons << button->text().remove(u'&');
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Save"}));
    ASSERT_NE(question.defaultButton(), nullptr);
    EXPECT_EQ(question.defaultButton(), question.button(QMessageBox::Cancel));
    question.defaultButton()->click();
  });
  NewSaveButton(form)->click();
  EXPECT_TRUE(box.Answered());
  EXPECT_FALSE(std::filesystem::exists(NewPath()));
  // saves_ is made again, as the fixture had it before the reset.
  saves_.emplace();
}

// git difftool names /dev/null for the missing side of an added or deleted
// file: each pane loads it as an empty file, from the command line and the
// browse dialog, and a save to it is refused with the reason.
TEST_F(MainFilesTest, TheNullDeviceIsAnEmptyFileThatIsNeverWritten) {
  for (const bool added : {true, false}) {
    SCOPED_TRACE(added ? "an added file" : "a deleted file");
    // The arguments are the new file, then the old. /dev/null stands on the old side for an added
    // file and on the new side for a deleted one.
    TMainForm& form = added ? Start({NewPath(), "/dev/null"}) : Start({"/dev/null", OldPath()});
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
    TSourcePane* empty = added ? OldPane(form) : NewPane(form);
    EXPECT_EQ(empty->FileName, "/dev/null");
    EXPECT_EQ(LinesText(empty->Editor->Lines()), "");
    // The pair is still compared against the empty side, and the parse notes stay empty.
    ASSERT_NE(form.Comparison().Tree(), nullptr) << "the pair is compared";
    EXPECT_GT(DiffTreeView(form)->topLevelItemCount(), 0);
    EXPECT_EQ(ParseNotes(form)->text(), "") << "an empty side has nothing to note";
    empty->EnableEdit->click();
    Edit(*empty->Editor, "{ typed }");
    empty->Save->click();
    // The save is refused because /dev/null is not a regular file. The error names it, and the
    // pane stays Modified.
    EXPECT_EQ(errors_.join(u'\n').toStdString(), "Cannot create file /dev/null: Not a regular file");
    EXPECT_TRUE(empty->Editor->Modified());
    errors_.clear();
    // The flag is cleared before the next start, so this window holds no unsaved change.
    empty->Editor->SetModified(false);
  }
  TMainForm& form = StartWithBothUnits();
  // Through the dialog, null in /dev loads as an empty pane, while zero in /dev is refused as not
  // a regular file.
  Choose([&] { OpenOldItem(form)->trigger(); }, "/dev", "null");
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(OldPane(form)->FileName, "/dev/null");
  EXPECT_EQ(LinesText(OldEditor(form)->Lines()), "");
  Choose([&] { OpenOldItem(form)->trigger(); }, "/dev", "zero");
  EXPECT_EQ(errors_.join(u'\n').toStdString(), "/dev/zero is not a regular file");
}

// The question itself: a message box with Overwrite, Reload and Cancel, in
// which Enter cancels.
TEST_F(MainFilesTest, TheQuestionAboutAChangedFileIsAMessageBoxThatCancelsByDefault) {
  TBrevantApplication::SetSaveQuestion(nullptr);
  TMainForm& form = StartWithBothUnits();
  Edit(*NewEditor(form), "{ edited }");
  // The file changes on disk after the edit. Clicking the box's default button, which must be
  // Cancel, keeps both the edited pane and the outside file.
  WriteFileText(NewPath(), "unit Changed;\n");
  ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
    EXPECT_TRUE(box.text().contains(QString::fromStdString(NewPath())));
    QStringList buttons;
    for (const QAbstractButton* button : box.buttons()) buttons << button->text().remove(u'&');
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Overwrite", "Reload"}));
    ASSERT_NE(box.defaultButton(), nullptr);
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Cancel));
    box.defaultButton()->click();
  });
  NewSaveButton(form)->click();
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(NewEditor(form)->Modified());
  EXPECT_EQ(ReadFileText(NewPath()), "unit Changed;\n");
}

// A name too long for its backup names is saved all the same, and the
// message box says why no backup was made.
TEST_F(MainFilesTest, ASaveOfANameTooLongForItsBackupsSaysNoBackupWasMade) {
  // The name is 250 plus 4 bytes, 254, one under the 255-byte limit Linux puts on a single file
  // name. ".000.bak" would add 8, making 262, so no backup name can exist.
  const std::string longName = folder_ / (std::string(250, 'n') + ".pas");
  WriteFileText(longName, kNewUnit);
  TMainForm& form = Start({longName, OldPath()});
  const QString shown = EditAndSaveTheNewPane(form);
  // NoBackupMessage with true is the text for a name too long for backups. The save still writes
  // the edit and clears Modified.
  EXPECT_EQ(shown.toStdString(), NoBackupMessage(longName, true));
  EXPECT_EQ(ReadFileText(longName), std::string("{ edited }") + kNewUnit);
  EXPECT_FALSE(NewEditor(form)->Modified());
  EXPECT_TRUE(errors_.isEmpty());
}

// With every backup name taken the save still happens, and a message box
// says that no backup was made.
TEST_F(MainFilesTest, ASaveWithEveryBackupNameTakenSaysNoBackupWasMade) {
  TMainForm& form = StartWithBothUnits();
  // Every candidate backup name is filled with "kept", so none is free; the check after the save
  // shows that none was overwritten.
  for (const std::string& name : BackupFileNames(NewPath())) WriteFileText(name, "kept");
  const QString shown = EditAndSaveTheNewPane(form);
  EXPECT_EQ(shown.toStdString(), NoBackupMessage(NewPath()));
  EXPECT_EQ(ReadFileText(NewPath()), std::string("{ edited }") + kNewUnit);
  EXPECT_FALSE(NewEditor(form)->Modified());
  for (const std::string& name : BackupFileNames(NewPath())) ASSERT_EQ(ReadFileText(name), "kept") << name;
  EXPECT_TRUE(errors_.isEmpty());
}

// A pane whose file cannot be saved says so as soon as editing is on, and a
// save says why.
TEST_F(MainFilesTest, AFileThatCannotBeSavedShowsAsReadOnlyAndTheSaveSaysWhy) {
  TMainForm& form = StartWithBothUnits();
  const auto access = [&form] {
    // Panel 2 of the old status bar shows the access text, and its tool tip the reason; both empty
    // shows as " ()".
    const QLabel* panel = OldStatusBar(form)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).value(2);
    return panel ? panel->text() + " (" + panel->toolTip() + ")" : QStringLiteral("no panel");
  };
  EXPECT_EQ(access(), " ()") << "nothing while editing is off";
  OldEnableEditButton(form)->click();
  EXPECT_EQ(access(), " ()") << "a file that can be saved";
  OldEnableEditButton(form)->click();

  // As root too: a folder has taken the file's place.
  std::filesystem::remove(OldPath());
  // A folder in the file's place stops the write even with root's rights, so this part holds for
  // any user.
  std::filesystem::create_directory(OldPath());
  // Switching editing on through the popup checks the file at once and shows "Read-only" with the
  // reason.
  OldPanePopup(form)->findChild<QAction*>("EnableEdit1")->trigger();
  EXPECT_EQ(access(), "Read-only (Is a directory)");
  Edit(*OldEditor(form), "{ edited }");
  OldSaveButton(form)->click();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0].toStdString(), "Cannot create file " + OldPath() + ": Is a directory");
  EXPECT_TRUE(OldEditor(form)->Modified());
  // A second trigger switches editing off, which empties the panel.
  OldPanePopup(form)->findChild<QAction*>("EnableEdit1")->trigger();
  EXPECT_EQ(access(), " ()") << "editing is off again";
  std::filesystem::remove(OldPath());

  // A file the user may not write, as an ordinary user.
  WriteFileText(OldPath(), kOldUnit);
  // Mode 0444 takes write permission from everyone. Root could still write, so the check runs
  // unprivileged below.
  ASSERT_EQ(::chmod(OldPath().c_str(), 0444), 0);
  // The pane still holds the edit from the folder part; Discard lets the reload read the new file
  // and clears Modified.
  saves_->Answers = {TSaveAnswer::saDiscard};
  OldReloadButton(form)->click();
  ASSERT_FALSE(OldEditor(form)->Modified());
  errors_.clear();
  // Inside the block the test runs without root's rights, where the read-only mode takes effect
  // both in the panel and in the save's error.
  RunUnprivileged(folder_.Path(), [&] {
    OldEnableEditButton(form)->click();
    EXPECT_EQ(access(), "Read-only (The file is read-only)");
    Edit(*OldEditor(form), "{ edited }");
    OldSaveButton(form)->click();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0].toStdString(), "Cannot create file " + OldPath() + ": The file is read-only");
    EXPECT_EQ(ReadFileText(OldPath()), kOldUnit);
  });
}

TEST_F(MainFilesTest, SaveAsWritesThePaneUnderTheChosenName) {
  TMainForm& form = StartWithBothUnits();
  NewEnableEditButton(form)->click();
  Edit(*NewEditor(form), "{ edited }");
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save as...");
    EXPECT_EQ(Folder(dialog), folder_.Path());
    // The dialog starts in the folder of the pane's file, with that file's name filled in and the
    // Delphi filter first.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "new.pas");
    EXPECT_EQ(dialog.nameFilters().front(), "Delphi source (*.pas *.dpr)");
    // Typing "copy" with no extension is expected to give copy.pas.
    Type(dialog, "copy");  // the default extension is added
    static_cast<QDialog&>(dialog).accept();
  });
  SaveNewAsItem(form)->trigger();
  ASSERT_TRUE(answer.Answered());
  const std::string copy = folder_ / "copy.pas";
  EXPECT_EQ(ReadFileText(copy), std::string("{ edited }") + kNewUnit);
  EXPECT_EQ(ReadFileText(NewPath()), kNewUnit);
  // Save as moves the pane to the new name and clears Modified. The old file stays as first
  // written, and the new name gets no backup.
  EXPECT_EQ(NewPane(form)->FileName, copy);
  EXPECT_EQ(FilenameEditNew(form)->FileName(), copy);
  EXPECT_FALSE(NewEditor(form)->Modified()) << "the pane's text is saved";
  EXPECT_FALSE(std::filesystem::exists(copy + ".000.bak")) << "no backup";
}

TEST_F(MainFilesTest, ReloadReadsTheFileAgainAndCompares) {
  TMainForm& form = StartWithBothUnits();
  ASSERT_EQ(DiffTreeView(form)->topLevelItemCount(), 1);
  // The old unit loses its const section, so after reload both constants of the new unit show as
  // added under the one group.
  WriteFileText(OldPath(), "unit Shapes;\ninterface\nimplementation\nend.\n");
  OldReloadButton(form)->click();
  EXPECT_EQ(OldEditor(form)->Lines().Count(), 4);
  ASSERT_EQ(DiffTreeView(form)->topLevelItemCount(), 1);
  const QTreeWidgetItem* constants = DiffTreeView(form)->topLevelItem(0);
  ASSERT_EQ(constants->childCount(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(TMainForm::NodeItem(constants->child(i))->Kind, TDiffKind::dkAdded) << "both constants are new now";

  // Called directly rather than through the button, SpeedButton11Click lets EFOpenError out for a
  // vanished file, and the old pane keeps the 4 lines it had.
  OldPane(form)->FileName = folder_ / "vanished.pas";
  EXPECT_THROW(form.SpeedButton11Click(), EFOpenError);
  EXPECT_EQ(OldEditor(form)->Lines().Count(), 4);
}

TEST_F(MainFilesTest, DroppedFilesGoIntoThePanes) {
  TMainForm& form = StartShown();
  Pages(form)->setCurrentWidget(SourcePage(form));
  QCoreApplication::processEvents();

  // Three files dropped on the Diff tree: the first two load as a pair and are compared, and the
  // third is ignored.
  Drop({OldPath(), NewPath(), folder_ / "third.pas"}, DiffTreeView(form));
  EXPECT_EQ(OldPane(form)->FileName, OldPath());
  EXPECT_EQ(NewPane(form)->FileName, NewPath());
  EXPECT_EQ(FilenameEditNew(form)->FileName(), NewPath());
  ASSERT_NE(form.Comparison().Tree(), nullptr) << "two files are compared";
  EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 1);

  // A made-up range is set so the check below shows that loading one pane resets NewRange to {-1,
  // -1}.
  form.Comparison().NewRange = {2, 2};
  // One file on the new pane's viewport loads into that pane only, clears the comparison and
  // empties the Diff tree.
  Drop({OldPath()}, NewEditor(form)->viewport());
  EXPECT_EQ(NewPane(form)->FileName, OldPath());
  EXPECT_EQ(FilenameEditNew(form)->FileName(), OldPath());
  EXPECT_EQ(NewEditor(form)->Lines().Get(3), "  MaxShapes = 100;");
  EXPECT_EQ(form.NewRange(), (TLineRange{-1, -1}));
  EXPECT_EQ(form.Comparison().Tree(), nullptr) << "no Diff runs";
  EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 0);

  // A single file dropped on the Diff tree or the tool bar changes neither pane.
  for (QWidget* elsewhere : {static_cast<QWidget*>(DiffTreeView(form)), static_cast<QWidget*>(ToolBar(form))}) {
    Drop({NewPath()}, elsewhere);
    EXPECT_EQ(NewPane(form)->FileName, OldPath()) << elsewhere->objectName().toStdString();
    EXPECT_EQ(OldPane(form)->FileName, OldPath()) << elsewhere->objectName().toStdString();
  }
  // A missing single file, or a pair with a missing member, dropped on the old editor changes
  // nothing and reports no error.
  Drop({folder_ / "missing.pas"}, OldEditor(form));
  Drop({OldPath(), folder_ / "missing.pas"}, OldEditor(form));
  EXPECT_EQ(OldPane(form)->FileName, OldPath());
  EXPECT_EQ(NewPane(form)->FileName, OldPath());
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainFilesTest, FilesThatCannotBeLoadedAreNamedAndLeaveThePanesAsTheyWere) {
  // A named pipe is never waited for, a folder says so, and a file that
  // changes at every read is named; the old pane keeps its unsaved change,
  // its name and the comparison each time.
  TMainForm& form = StartShown();
  Pages(form)->setCurrentWidget(SourcePage(form));
  QCoreApplication::processEvents();
  Drop({OldPath(), NewPath()}, DiffTreeView(form));
  ASSERT_NE(form.Comparison().Tree(), nullptr);
  const QString mine = QStringLiteral("{ mine }");
  Edit(*OldEditor(form), mine);
  const std::string fifo = folder_ / "fifo.pas";
  const std::string folder = folder_ / "folder.pas";
  // Opening a named pipe to read would wait for a writer, so each case must turn it away as not a
  // regular file. The watchdog below ends a run that hangs.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(folder);
  // Each read the seam sees appends one more space to the file, so no two reads of it agree.
  int changes = 0;
  const struct {
    const char* name;
    std::function<void()> command;
    std::string message;
  } cases[] = {
      {"browsing to a named pipe", [&] { Choose([&] { OpenOldItem(form)->trigger(); }, folder_.Path(), "fifo.pas"); },
       fifo + " is not a regular file"},
      {"dropping a named pipe on the pane", [&] { Drop({fifo}, OldEditor(form)->viewport()); },
       fifo + " is not a regular file"},
      {"dropping a folder and a unit", [&] { Drop({folder, NewPath()}, DiffTreeView(form)); },
       "Cannot open file " + folder + ": " + std::strerror(EISDIR)},
      {"reloading a file that changes at every read",
       [&] {
         saves_->Answers = {TSaveAnswer::saDiscard};
         ChangesBetweenReads seam([&](int) { WriteFileText(OldPath(), kOldUnit + std::string(++changes, ' ')); });
         OldReloadButton(form)->click();
       },
       "File " + OldPath() + " changed while it was read"},
  };
  // Guards the whole loop in case a load blocks on the pipe.
  const Watchdog watchdog("loading a named pipe from the main window");
  for (const auto& c : cases) {
    errors_.clear();
    c.command();
    EXPECT_EQ(errors_.join(u'\n').toStdString(), c.message) << c.name;
    // After each failure the old pane still starts with "{ mine }", stays Modified and keeps both
    // file names and the comparison tree.
    EXPECT_TRUE(LinesText(OldEditor(form)->Lines()).starts_with(mine.toStdString() + "unit Shapes;")) << c.name;
    EXPECT_TRUE(OldEditor(form)->Modified()) << c.name;
    EXPECT_EQ(OldPane(form)->FileName, OldPath()) << c.name;
    EXPECT_EQ(FilenameEditOld(form)->FileName(), OldPath()) << c.name;
    EXPECT_EQ(NewPane(form)->FileName, NewPath()) << c.name;
    EXPECT_NE(form.Comparison().Tree(), nullptr) << c.name;
  }
  // Only the reload case asks about the unsaved edit; its Discard answer still leaves the pane
  // changed, because the read fails.
  EXPECT_EQ(saves_->Asked.size(), 1) << "only the reload asks, before it reads";
}

TEST_F(MainFilesTest, EnableEditUndoRedoAndTheStatusBar) {
  TMainForm& form = StartWithBothUnits();
  // The pane starts read-only.
  EXPECT_TRUE(OldEditor(form)->ReadOnly());
  OldEnableEditButton(form)->click();
  EXPECT_FALSE(OldEditor(form)->ReadOnly());
  QAction* item = OldPanePopup(form)->findChild<QAction*>("EnableEdit1");
  // The popup sets its items' checks when it is about to show, so the signal is emitted by hand
  // before each look.
  emit OldPanePopup(form)->aboutToShow();
  EXPECT_TRUE(item->isChecked());

  item->trigger();
  EXPECT_TRUE(OldEditor(form)->ReadOnly());
  EXPECT_FALSE(OldEnableEditButton(form)->isChecked()) << "the button follows the popup";
  emit OldPanePopup(form)->aboutToShow();
  EXPECT_FALSE(item->isChecked());
  // The handler called directly has the same effect as the item and switches only the old pane.
  form.EnableEdit1Click();
  EXPECT_FALSE(OldEditor(form)->ReadOnly());
  EXPECT_TRUE(OldEnableEditButton(form)->isChecked());
  EXPECT_TRUE(NewEditor(form)->ReadOnly()) << "the other pane stays read-only";

  OldEditor(form)->SetCaret(4, 3);
  EXPECT_EQ(StatusTexts(*OldStatusBar(form)), (QStringList{"4 : 5", "", ""}));
  Edit(*OldEditor(form), "X");
  EXPECT_EQ(StatusTexts(*OldStatusBar(form)).value(1), "Modified");
  EXPECT_EQ(StatusTexts(*NewStatusBar(form)).value(1), "");

  // Undo takes the X away and clears the modified text, and Redo puts it back.
  OldPanePopup(form)->findChild<QAction*>("Undo1")->trigger();
  EXPECT_EQ(OldEditor(form)->Lines().Get(0), "unit Shapes;");
  EXPECT_EQ(StatusTexts(*OldStatusBar(form)).value(1), "");
  OldPanePopup(form)->findChild<QAction*>("Redo1")->trigger();
  EXPECT_EQ(OldEditor(form)->Lines().Get(0), "Xunit Shapes;");
}

// The status bar's column counts the characters the user sees: an emoji
// of two UTF-16 units, a wide character and a letter with its accent are
// one each.
TEST_F(MainFilesTest, TheStatusBarCountsEachCharacterOnce) {
  TMainForm& form = StartWithBothUnits();
  // Five UTF-16 units: the emoji takes two, and the wide character, the e and the combining accent
  // take one each. The caret at unit 5 is after all three seen characters, so the column reads 4.
  OldEditor(form)->EditText({0, 0}, {0, 0}, QString::fromUtf16(u"😀漢e\u0301"));
  OldEditor(form)->SetCaret(5, 0);
  EXPECT_EQ(StatusTexts(*OldStatusBar(form)).value(0), "1 : 4");
}

// A screen reader reads both panes and the Diff View through their
// accessible text, and edits a pane through it; the save writes the edit.
TEST_F(MainFilesTest, AssistiveTechnologyReadsTheEditorsAndEditsAPane) {
  TMainForm& form = StartWithBothUnits();
  auto accessible = [](QWidget* editor) { return QAccessible::queryAccessibleInterface(editor); };
  auto textOf = [&](QWidget* editor) {
    QAccessibleTextInterface* text = accessible(editor)->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
  };
  // The accessible text ends without the unit's final newline, so the expected text is the unit
  // less its last character.
  const QString oldText = QString::fromLatin1(kOldUnit).chopped(1);
  EXPECT_EQ(textOf(OldEditor(form)), oldText);
  EXPECT_EQ(textOf(NewEditor(form)), QString::fromLatin1(kNewUnit).chopped(1));
  EXPECT_EQ(accessible(OldEditor(form))->text(QAccessible::Name), "Old File");
  EXPECT_EQ(accessible(NewEditor(form))->text(QAccessible::Name), "New File");
  EXPECT_TRUE(accessible(OldEditor(form))->state().readOnly) << "until Enable Edit";

  // The Diff View of the changed constant: its two lines.
  QTreeWidgetItem* changed = nullptr;
  // Walks every item of the tree, at any depth, to find the changed constant.
  for (QTreeWidgetItemIterator it(DiffTreeView(form)); *it; ++it)
    if ((*it)->text(0).contains("MaxShapes")) changed = *it;
  ASSERT_NE(changed, nullptr);
  DiffTreeView(form)->setCurrentItem(changed);
  EXPECT_EQ(accessible(DiffViewEditor(form))->text(QAccessible::Name), "Diff View");
  // The Diff View's text is the old and the new line joined by one newline, and it offers no
  // editable interface.
  EXPECT_EQ(textOf(DiffViewEditor(form)), "  MaxShapes = 100;\n  MaxShapes = 200;");
  EXPECT_EQ(accessible(DiffViewEditor(form))->editableTextInterface(), nullptr);

  NewEnableEditButton(form)->click();
  QAccessibleEditableTextInterface* editable = accessible(NewEditor(form))->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  const QString newText = QString::fromLatin1(kNewUnit);
  // Offsets come from the unit as first written. "300" has the same length as "200", so the offset
  // of "implementation" is still right for the insert that follows.
  editable->replaceText(newText.indexOf("200"), newText.indexOf("200") + 3, QStringLiteral("300"));
  editable->insertText(newText.indexOf("implementation"), QStringLiteral("{ more }\n"));
  NewSaveButton(form)->click();
  EXPECT_EQ(ReadFileText(NewPath()),
            "unit Shapes;\ninterface\nconst\n  MaxShapes = 300;\n  Total = 1;\n{ more }\nimplementation\nend.\n");
  // The save keeps the file as first written under 000.
  EXPECT_EQ(ReadFileText(NewPath() + ".000.bak"), kNewUnit);
}

// The panes' popups carry the edit commands beside their own items, with
// the keys desktop programs give them; each is enabled while it can do
// something and does it. Ctrl+S saves the pane the focus is in, and only it.
TEST_F(MainFilesTest, PanePopupsCarryTheEditCommandsAndCtrlSSavesTheFocusedPane) {
  TMainForm& form = StartWithBothUnits();
  // The old pane's popup and PopupMenu3 carry the same items, named with the suffixes 1 and 2.
  for (const auto& [popup, n] : {std::pair{OldPanePopup(form), "1"}, {Part<QMenu>(form, "PopupMenu3"), "2"}}) {
    QStringList items;
    for (const QAction* item : popup->actions())
      items << (item->isSeparator() ? QStringLiteral("-")
                                    : item->objectName() + " " + item->text() + " " + item->shortcut().toString());
    // Each item appears as "name caption shortcut", and each separator as "-". Items without a
    // shortcut end in a space.
    EXPECT_EQ(items.join(" | ").toStdString(),
              QStringLiteral("Open%1 &Open  | Reload%1 &Reload  | Save%1 &Save Ctrl+S | Undo%1 &Undo Ctrl+Z | "
                             "Redo%1 R&edo Ctrl+Y | - | Cut%1 Cu&t Ctrl+X | Copy%1 &Copy Ctrl+C | "
                             "Paste%1 &Paste Ctrl+V | Delete%1 Delete Del | - | SelectAll%1 Select All Ctrl+A | - | "
                             "EnableEdit%1 Enable Edit ")
                  .arg(QLatin1String(n))
                  .toStdString());
    const QAction* redo = popup->findChild<QAction*>(QStringLiteral("Redo") + n);
    ASSERT_NE(redo, nullptr);
    // Redo also answers Ctrl+Shift+Z besides its main Ctrl+Y.
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));
  }
  for (const char* name : {"Cut1", "Copy1", "Paste1", "Delete1", "SelectAll1"})
    ASSERT_NE(OldPanePopup(form)->findChild<QAction*>(name), nullptr) << name;

  QMenu& popup = *OldPanePopup(form);
  TSourceEditor& pane = *OldEditor(form);
  auto item = [&](const char* name) { return popup.findChild<QAction*>(QLatin1String(name) + "1"); };
  // Returns the enabled state of Cut, Copy, Paste, Delete and Select All as a string of 1s and 0s,
  // read after the popup's refresh.
  auto enabled = [&] {
    emit popup.aboutToShow();
    QString states;
    for (const char* name : {"Cut", "Copy", "Paste", "Delete", "SelectAll"})
      states += item(name)->isEnabled() ? "1" : "0";
    return states.toStdString();
  };
  // The clipboard holds text, so Paste can be enabled once editing is on.
  QApplication::clipboard()->setText("clip");
  // Read-only with nothing selected, only Select All is enabled; a selection adds Copy, and
  // editing with a selection enables all five.
  EXPECT_EQ(enabled(), "00001") << "read-only, nothing selected";
  pane.SetSelection({0, 0}, {0, 4});  // "unit"
  EXPECT_EQ(enabled(), "01001") << "read-only with a selection";
  OldEnableEditButton(form)->click();
  EXPECT_EQ(enabled(), "11111");
  item("Cut")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "unit");
  EXPECT_EQ(pane.Lines().Get(0), " Shapes;");
  // After Cut nothing is selected, so only Paste and Select All are enabled.
  EXPECT_EQ(enabled(), "00101");
  item("Paste")->trigger();
  EXPECT_EQ(pane.Lines().Get(0), "unit Shapes;");
  item("SelectAll")->trigger();
  // Select All selects the whole unit except its final newline.
  EXPECT_EQ(pane.SelectedText().toStdString(), std::string(kOldUnit).substr(0, strlen(kOldUnit) - 1));
  pane.SetSelection({0, 4}, {0, 11});  // " Shapes"
  EXPECT_EQ(enabled(), "11111");
  item("Delete")->trigger();
  EXPECT_EQ(pane.Lines().Get(0), "unit;");

  Pages(form)->setCurrentWidget(SourcePage(form));
  form.show();
  // The window must be shown and active and the editor focused before the Ctrl+S key press reaches
  // the pane.
  QApplication::setActiveWindow(&form);
  pane.setFocus();
  QTest::keyClick(&pane, Qt::Key_S, Qt::ControlModifier);
  // Ctrl+S saved the old pane with a 000 backup and cleared Modified.
  EXPECT_EQ(ReadFileText(OldPath()), "unit;\ninterface\nconst\n  MaxShapes = 100;\nimplementation\nend.\n");
  EXPECT_EQ(ReadFileText(OldPath() + ".000.bak"), kOldUnit);
  EXPECT_FALSE(pane.Modified());
  // The other pane, changed too, keeps its changes until the focus is there.
  NewEnableEditButton(form)->click();
  Edit(*NewEditor(form), "{ new }");
  // Ctrl+S with the focus on the old pane leaves the changed new pane unsaved. Only once the focus
  // is there does it save the new pane.
  QTest::keyClick(&pane, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFileText(NewPath()), kNewUnit);
  NewEditor(form)->setFocus();
  QTest::keyClick(NewEditor(form), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFileText(NewPath()), std::string("{ new }") + kNewUnit);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(MainFilesTest, TheNavigatorsIconButtonsAreNamedByTheirCaptions) {
  Start();
  const TIconButtonNames names = IconButtonNames(*navigator_);
  // The navigator has three icon buttons, and none is misnamed.
  EXPECT_EQ(names.Count, 3);
  EXPECT_TRUE(names.Misnamed.isEmpty()) << names.Misnamed.join(", ").toStdString();
}

TEST_F(MainFilesTest, TheStatusPanelShowsASixDigitPositionWhole) {
  TMainForm& form = StartShown();
  Pages(form)->setCurrentWidget(SourcePage(form));
  std::string text;
  for (int i = 0; i < 150000; ++i) text += "x\n";
  ShowText(OldEditor(form)->Lines(), text);
  OldEditor(form)->SetCaret(0, 147716);
  QCoreApplication::processEvents();
  const QLabel* panel = OldStatusBar(form)->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).value(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), "147717 : 1");
  // The panel must be wide enough for this text and for "999999 : 9999".
  for (const QString& position : {panel->text(), QStringLiteral("999999 : 9999")})
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(position)) << position.toStdString();
}

TEST_F(MainFilesTest, SplitModePutsThePanesSideBySideAndBack) {
  TMainForm& form = StartShown();
  EXPECT_EQ(PaneSplitter(form)->orientation(), Qt::Vertical) << "stacked at first";
  SplitModeButton(form)->click();
  EXPECT_EQ(PaneSplitter(form)->orientation(), Qt::Horizontal);
  // The source page is hidden behind the Diff View: the size waits for it.
  EXPECT_EQ(PaneSplitter(form)->FirstSize(), PagesPanel(form)->width() / 2);
  Pages(form)->setCurrentWidget(SourcePage(form));
  QCoreApplication::processEvents();
  // Once shown, the old pane takes that half. Back in stacked mode it takes half the height.
  EXPECT_EQ(OldPane(form)->width(), PagesPanel(form)->width() / 2);
  SplitModeButton(form)->click();
  EXPECT_EQ(PaneSplitter(form)->orientation(), Qt::Vertical);
  EXPECT_EQ(OldPane(form)->height(), PagesPanel(form)->height() / 2);
}

TEST_F(MainFilesTest, FirstRunKeepsTheDesignAndStoresTheLayoutOnClosing) {
  TMainForm& form = StartShown();
  const std::string navigatorFolder = DirectoryListBox1(*navigator_)->Directory();
  // On a first run nothing is stored, so no default folders are kept and the panes stay stacked.
  EXPECT_EQ(OldPane(form)->DefPath, "");
  EXPECT_EQ(NewPane(form)->DefPath, "");
  EXPECT_FALSE(SplitModeButton(form)->isChecked());
  EXPECT_EQ(DirectoryListBox1(*navigator_)->Directory(), navigatorFolder);

  OldPane(form)->DefPath = folder_ / "old";
  NewPane(form)->DefPath = folder_.Path();
  const int tree = TreePanel(form)->width();
  const int split = PaneSplitter(form)->FirstSize();
  form.close();
  // Closing stores the layout under TMainForm: Align 0 for stacked, the splitter's first size, the
  // tree width and both default folders. Finally closes the key on every way out.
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
    // fits tells whether the stored position comes back as it is or half the page is used.
    bool fits;  // else half of the page
  } cases[] = {{"a position that fits", 300, true}, {"more than three quarters of the page", 5000, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", true));
    AppRegistry->WriteInteger("TreeWidth", 200);
    AppRegistry->WriteBool("Align", true);
    AppRegistry->WriteInteger("SplitPos", c.splitPos);
    AppRegistry->WriteString("DefPathOld", folder_.Path());
    // The new pane's stored folder does not exist.
    AppRegistry->WriteString("DefPathNew", folder_ / "no-such-folder");
    AppRegistry->CloseKey();

    TMainForm& form = StartShown();
    EXPECT_EQ(TreePanel(form)->width(), 200) << c.name;
    EXPECT_TRUE(SplitModeButton(form)->isChecked()) << c.name;
    EXPECT_EQ(PaneSplitter(form)->orientation(), Qt::Horizontal) << c.name;
    // The width is taken from the page shown at start, before the source page is made current.
    const int page = Pages(form)->currentWidget()->width();
    Pages(form)->setCurrentWidget(SourcePage(form));
    QCoreApplication::processEvents();
    // 300 is within three quarters of the page and is kept; 5000 is not, so the pane gets half the
    // page.
    EXPECT_EQ(OldPane(form)->width(), c.fits ? c.splitPos : page / 2) << c.name;
    EXPECT_EQ(OldPane(form)->DefPath, folder_.Path()) << c.name;
    EXPECT_EQ(NewPane(form)->DefPath, "") << c.name << ": a folder that is gone, never the program's folder";
    // The navigator's left list starts in the old pane's stored folder; the right one, whose
    // folder is gone, starts in the current folder.
    EXPECT_EQ(DirectoryListBox1(*navigator_)->Directory(), folder_.Path()) << c.name;
    EXPECT_EQ(DirectoryListBox2(*navigator_)->Directory(), std::filesystem::current_path().string()) << c.name;
    // The windows are destroyed so that the next case starts again from the settings.
    navigator_.reset();
    report_.reset();
    form_.reset();
  }
}

// The desktop may size the window after it is shown (a maximized window
// starts at its normal size): the stored split is kept against the size
// the window ends up with, until the user acts; from then on the panes keep
// their share.
TEST_F(MainFilesTest, TheStoredSplitIsRestoredAgainstTheWindowsFinalSize) {
  ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", true));
  // Align false means stacked panes, so the split of 400 is a height.
  AppRegistry->WriteBool("Align", false);
  AppRegistry->WriteInteger("SplitPos", 400);
  AppRegistry->CloseKey();
  TMainForm& form = StartShown();
  Pages(form)->setCurrentWidget(SourcePage(form));
  QCoreApplication::processEvents();
  const int small = SourcePage(form)->height();
  // Three quarters of the small page is less than 400, so at first the stored split does not fit
  // and the pane gets half.
  ASSERT_LT(small * 3 / 4, 400) << "the window starts too small for the split";
  EXPECT_EQ(OldPane(form)->height(), small / 2);

  // Once the window grows, 400 fits and comes back; shrinking to 1000 still keeps it, since the
  // user has not acted yet.
  form.resize(1000, 1100);  // the desktop maximizes it
  QCoreApplication::processEvents();
  EXPECT_EQ(OldPane(form)->height(), 400);
  form.resize(1000, 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(OldPane(form)->height(), 400);

  // The click counts as the user acting. From then on a resize scales the pane by the splitter's
  // change: 400 times the new height divided by the old, in integer division.
  QTest::mouseClick(DiffTreeView(form)->viewport(), Qt::LeftButton);
  const int before = PaneSplitter(form)->height();
  form.resize(1000, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(OldPane(form)->height(), 400 * PaneSplitter(form)->height() / before) << "the share is kept";
}

// Nothing kept yet: the navigator starts beside the files being compared,
// and the report's save dialog beside the new one.
TEST_F(MainFilesTest, WithoutKeptFoldersTheNavigatorAndTheReportStartBesideTheComparedFiles) {
  const std::string oldFolder = folder_ / "old";
  const std::string newFolder = folder_ / "new";
  std::filesystem::create_directory(oldFolder);
  std::filesystem::create_directory(newFolder);
  WriteFileText(oldFolder + "/u.pas", kOldUnit);
  WriteFileText(newFolder + "/u.pas", kNewUnit);
  TMainForm& form = Start({newFolder + "/u.pas", oldFolder + "/u.pas"});
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(OldPane(form)->DefPath, "") << "nothing is kept until the user browses";
  // With nothing kept, the navigator's lists start in the folders of the old and the new file.
  EXPECT_EQ(DirectoryListBox1(*navigator_)->Directory(), oldFolder);
  EXPECT_EQ(DirectoryListBox2(*navigator_)->Directory(), newFolder);

  // Even with a DefPath set on the new pane, the report's save dialog starts beside the new file
  // and proposes DiffReport.txt there.
  NewPane(form)->DefPath = folder_.Path();
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(Folder(dialog), newFolder);
    EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(), newFolder + "/DiffReport.txt");
    dialog.reject();
  });
  Part<QAction>(*report_, "Save1")->trigger();
  EXPECT_TRUE(answer.Answered());
}

// The hidden navigator shows the folder of the compared files and compares
// none of the files beside them: a large one there costs the start nothing.
TEST_F(MainFilesTest, TheStartBesideALargeFileReadsOnlyTheComparedFiles) {
  // Below the 2 GiB of a whole read, which the start once did twice here.
  const std::string large = folder_ / "large.pas";
  WriteFileText(large, "");
  // resize_file makes the empty file 1 GiB (1 << 30 bytes) without the test writing that many
  // bytes.
  std::filesystem::resize_file(large, uintmax_t{1} << 30);
  const uint64_t before = BytesRead();
  TMainForm& form = StartWithBothUnits();
  form.show();
  QCoreApplication::processEvents();
  ASSERT_NE(form.Comparison().Tree(), nullptr);
  EXPECT_EQ(DirectoryListBox1(*navigator_)->Directory(), folder_.Path());
  EXPECT_EQ(DirectoryListBox2(*navigator_)->Directory(), folder_.Path());
  // Glyphs still pending shows that the hidden navigator has not compared the files in the folder.
  EXPECT_TRUE(navigator_->GlyphsPending());
  // Fewer than 64 MiB read during the start, well under 1 GiB, means the large file was never read
  // whole.
  EXPECT_LT(BytesRead() - before, uint64_t{64} << 20);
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
    // The stored placement carries extreme values as well.
    AppRegistry->WriteString("Placement", "0,1,0,0,0,0,0,-2147483648,100,2147483647");
    AppRegistry->WriteInteger("TreeWidth", c.value);
    AppRegistry->WriteInteger("SplitPos", c.value);
    AppRegistry->CloseKey();
    ASSERT_TRUE(AppRegistry->OpenKey("TNavigatorForm", true));
    AppRegistry->WriteInteger("PanelHeight", c.value);
    AppRegistry->CloseKey();

    TMainForm& form = StartShown();
    Pages(form)->setCurrentWidget(SourcePage(form));
    navigator_->show();
    QCoreApplication::processEvents();
    // Every widget's width and height must end between 0 and kMaxScreenCoordinate, whichever
    // extreme was stored.
    for (const QWidget* widget :
         {static_cast<QWidget*>(&form), static_cast<QWidget*>(TreePanel(form)), static_cast<QWidget*>(OldPane(form)),
          static_cast<QWidget*>(FolderPanel(*navigator_))}) {
      EXPECT_GE(widget->width(), 0) << c.name;
      EXPECT_LE(widget->width(), kMaxScreenCoordinate) << c.name;
      EXPECT_GE(widget->height(), 0) << c.name;
      EXPECT_LE(widget->height(), kMaxScreenCoordinate) << c.name;
    }
    // The windows are destroyed so that the next case reads the settings again.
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
    // The relative command line still leads the dialog to start in the absolute folder of the old
    // file.
    Choose([&] { OpenOldItem(form)->trigger(); }, crlf, "unit.~pa", &started);
    EXPECT_EQ(started, crlf);
    form.close();
    ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", false));
    // Closing stores the old pane's default folder as an absolute path.
    EXPECT_EQ(AppRegistry->ReadStringDef("DefPathOld", "?"), crlf);
    // A relative value is written for the new pane, to be read against the current folder on the
    // next start.
    AppRegistry->WriteString("DefPathNew", "./crlf/");  // as an older start stored it
    AppRegistry->CloseKey();
    navigator_.reset();
    report_.reset();
    form_.reset();
  }
  TMainForm& form = StartShown();
  // Both default folders come back as the absolute crlf. The navigator's right list shows that
  // folder, and its rows carry the absolute path.
  EXPECT_EQ(OldPane(form)->DefPath, crlf);
  EXPECT_EQ(NewPane(form)->DefPath, crlf);
  EXPECT_EQ(DirectoryListBox2(*navigator_)->Directory(), crlf);
  EXPECT_EQ(DirectoryListBox2(*navigator_)->Items().back().Path.rfind(crlf, 0), 0u) << "rows of the absolute folder";
  EXPECT_TRUE(errors_.isEmpty());
}

// --- The navigator ---

class NavigatorTest : public MainFilesTest {
 protected:
  // Each entry writes a file into left, right or both. A null side means the file is absent there,
  // so files with no namesake are covered.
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

  // The navigator on Left and Right, shown, with every glyph found when
  // Wait says so.
  TNavigatorForm& Open(const std::string& left, const std::string& right, bool wait = true) {
    // The folders are set before the navigator is shown, since a hidden navigator compares
    // nothing.
    Start();
    DirectoryListBox1(*navigator_)->SetDirectory(left);
    DirectoryListBox2(*navigator_)->SetDirectory(right);
    navigator_->show();
    QCoreApplication::processEvents();
    if (wait) WaitForGlyphs();
    return *navigator_;
  }
  // The files are compared in the background.
  void WaitForGlyphs() const {
    const Watchdog watchdog("waiting for the navigator's glyphs");
    while (navigator_->GlyphsPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Both files of big.pas, large and alike: the last pair to be compared.
  void WriteBig() const {
    for (const std::string& side : {Left(), Right()}) {
      WriteFileText(side + "/big.pas", "");
      // Both files are extended from empty to 64 MiB (64 << 20 bytes), so their contents are
      // identical.
      std::filesystem::resize_file(side + "/big.pas", uintmax_t{64} << 20);
    }
  }

  // Each item of a list as "name glyph", the glyph as "+" (no namesake),
  // "+-" (differs) or "=" (identical).
  std::vector<std::string> Glyphs(const TDrawFileListBox& list) const {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) {
      const QPixmap* glyph = list.Glyph(i);
      // Glyphs are compared by address with the navigator's own pixmaps; any other pixmap, or
      // none, shows as "?".
      const char* mark = glyph == &navigator_->GlyphOf(TNamesake::nsNone)        ? "+"
                         : glyph == &navigator_->GlyphOf(TNamesake::nsDiffers)   ? "+-"
                         : glyph == &navigator_->GlyphOf(TNamesake::nsIdentical) ? "="
                                                                                 : "?";  // not known yet
      items.push_back(list.Item(i) + " " + mark);
    }
    return items;
  }

  static int Row(const TDrawFileListBox& list, const std::string& name) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Item(i) == name) return i;
    // A missing item fails the test, and -1 gives an invalid index.
    ADD_FAILURE() << "no item " << name;
    return -1;
  }
  // A click on the item Name, as the user makes it.
  static void Click(TDrawFileListBox& list, const std::string& name) {
    // Clicks land at the centre of the item's row in the viewport.
    const QRect rect = list.visualRect(list.model()->index(Row(list, name), 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
  static void DoubleClick(TDrawFileListBox& list, const std::string& name) {
    const QRect rect = list.visualRect(list.model()->index(Row(list, name), 0));
    // A widget gets the second press of a double click as the double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // A click gives the first press and release. The release at the end finishes the second press,
    // which mouseDClick began.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
};

TEST_F(NavigatorTest, EveryFileShowsHowItStandsAgainstItsNamesake) {
  TNavigatorForm& navigator = Open(Left(), Right());
  EXPECT_EQ(Glyphs(*FileListBox1(navigator)),
            (std::vector<std::string>{"changed.pas +-", "empty.pas =", "left.pas +", "longer.pas +-", "same.pas ="}));
  EXPECT_EQ(Glyphs(*FileListBox2(navigator)),
            (std::vector<std::string>{"changed.pas +-", "empty.pas =", "longer.pas +-", "right.dpr +", "same.pas ="}));

  // "All files" re-reads the left list only; the glyphs of both lists are
  // recomputed.
  WriteFileText(Right() + "/left.pas", kOldUnit);
  WriteFileText(Left() + "/right.dpr", kNewUnit);
  // Filter index 2 lists "*.*", which brings in backup.~pa. The files written just before now have
  // namesakes on both sides and show "=" in both lists.
  FilterComboBox1(navigator)->setCurrentIndex(2);
  EXPECT_EQ(FileListBox1(navigator)->Mask(), "*.*");
  WaitForGlyphs();
  EXPECT_EQ(Glyphs(*FileListBox1(navigator)),
            (std::vector<std::string>{"backup.~pa +", "changed.pas +-", "empty.pas =", "left.pas =", "longer.pas +-",
                                      "right.dpr =", "same.pas ="}));
  EXPECT_EQ(Glyphs(*FileListBox2(navigator)),
            (std::vector<std::string>{"changed.pas +-", "empty.pas =", "longer.pas +-", "right.dpr =", "same.pas ="}));
}

// Hidden, the navigator compares no file; shown, it finds its glyphs in
// the background, and it stops when it is closed.
TEST_F(NavigatorTest, TheGlyphsAreFoundWhileTheNavigatorIsShown) {
  const std::vector<std::string> unknown{"changed.pas ?", "empty.pas ?", "left.pas ?", "longer.pas ?", "same.pas ?"};
  const std::vector<std::string> known{"changed.pas +-", "empty.pas =", "left.pas +", "longer.pas +-", "same.pas ="};
  Start();
  // With an empty action, the seam here only counts the files' reads.
  const ChangesBetweenReads reads([](int) {});
  DirectoryListBox1(*navigator_)->SetDirectory(Left());
  DirectoryListBox2(*navigator_)->SetDirectory(Right());
  QCoreApplication::processEvents();
  EXPECT_TRUE(navigator_->GlyphsPending());
  EXPECT_EQ(Glyphs(*FileListBox1(*navigator_)), unknown);
  // While the navigator is hidden no glyph is known and no file is read.
  EXPECT_EQ(reads.Reads(), 0);

  navigator_->show();
  WaitForGlyphs();
  EXPECT_EQ(Glyphs(*FileListBox1(*navigator_)), known);
  EXPECT_GT(reads.Reads(), 0);

  // Closed while it compares: the rest waits until it is shown again.
  WriteBig();
  // With held, the refresh's comparison stops at a read until Release, so the window can be closed
  // in the middle.
  HeldReads held;
  Part<QToolButton>(*navigator_, "SpeedButton3")->click();  // refresh
  {
    const Watchdog watchdog("waiting for the navigator to read");
    held.WaitUntilHeld();
  }
  // Closed during the held read: after release the glyphs are still pending and changed.pas stays
  // unknown, until the navigator is shown again and big.pas shows first as identical.
  navigator_->close();
  held.Release();
  EXPECT_TRUE(navigator_->GlyphsPending());
  QCoreApplication::processEvents();
  EXPECT_EQ(Glyphs(*FileListBox1(*navigator_))[1], "changed.pas ?");
  navigator_->show();
  WaitForGlyphs();
  std::vector<std::string> withBig = known;
  withBig.insert(withBig.begin(), "big.pas =");
  EXPECT_EQ(Glyphs(*FileListBox1(*navigator_)), withBig);
}

// Another folder while the files are compared: the comparison under way
// stops at its next block, and only the new folders' glyphs show.
TEST_F(NavigatorTest, NewFoldersStopTheComparisonUnderWay) {
  WriteBig();
  HeldReads held;
  TNavigatorForm& navigator = Open(Left(), Right(), false);
  {
    const Watchdog watchdog("waiting for the navigator to read");
    held.WaitUntilHeld();
  }
  // The folders change while the big pair is held, so only the new folders' glyphs appear, all
  // identical.
  Part<QToolButton>(navigator, "SpeedButton1")->click();  // the right folder becomes the left one
  held.Release();
  WaitForGlyphs();
  for (TDrawFileListBox* list : {FileListBox1(navigator), FileListBox2(navigator)})
    for (const std::string& item : Glyphs(*list)) EXPECT_TRUE(item.ends_with(" =")) << item;
  // At most two reads passed the hold, so the comparison under way stopped before the big pair was
  // read.
  EXPECT_LE(held.Reads(), 2) << "the big pair is never read";

  // Gone while it compares: the thread ends with the window.
  DirectoryListBox2(navigator)->SetDirectory(Right());
  // Setting a folder starts comparing again; destroying the navigator while it is pending must end
  // its thread.
  EXPECT_TRUE(navigator.GlyphsPending());
  navigator_.reset();
}

TEST_F(NavigatorTest, AClickSelectsTheNamesakeOnTheOtherSide) {
  TNavigatorForm& navigator = Open(Left(), Right());
  Click(*FileListBox1(navigator), "changed.pas");
  EXPECT_EQ(FileListBox2(navigator)->FileName(), Right() + "/changed.pas");
  Click(*FileListBox1(navigator), "left.pas");
  // A file with no namesake clears the other list's selection.
  EXPECT_EQ(FileListBox2(navigator)->FileName(), "") << "no namesake: no selection";
  Click(*FileListBox2(navigator), "same.pas");
  EXPECT_EQ(FileListBox1(navigator)->FileName(), Left() + "/same.pas");

  Part<QToolButton>(navigator, "SpeedButton2")->click();  // the left folder becomes the right one
  EXPECT_EQ(DirectoryListBox1(navigator)->Directory(), Right());
  EXPECT_EQ(FileListBox1(navigator)->Directory(), Right());
  WaitForGlyphs();
  for (const std::string& item : Glyphs(*FileListBox1(navigator))) EXPECT_TRUE(item.ends_with(" =")) << item;
  Click(*FileListBox1(navigator), "same.pas");
  Click(*FileListBox2(navigator), "longer.pas");
  // With the same folder on both sides, a click selects no namesake, and the left list keeps
  // same.pas.
  EXPECT_EQ(FileListBox1(navigator)->FileName(), Right() + "/same.pas") << "the same folder: no namesake selection";
}

TEST_F(NavigatorTest, ADoubleClickOpensThePairInTheMainWindow) {
  TNavigatorForm& navigator = Open(Left(), Right());
  DoubleClick(*FileListBox1(navigator), "changed.pas");
  TMainForm& form = *form_;
  EXPECT_EQ(OldPane(form)->FileName, Left() + "/changed.pas");
  EXPECT_EQ(NewPane(form)->FileName, Right() + "/changed.pas");
  EXPECT_EQ(FilenameEditOld(form)->FileName(), Left() + "/changed.pas");
  EXPECT_EQ(FilenameEditNew(form)->FileName(), Right() + "/changed.pas");
  // A double click sets both panes' default folders to the two folders of the pair.
  EXPECT_EQ(OldPane(form)->DefPath, Left());
  EXPECT_EQ(NewPane(form)->DefPath, Right());
  EXPECT_EQ(NewEditor(form)->Lines().Get(3), "  MaxShapes = 300;");
  ASSERT_NE(form.Comparison().Tree(), nullptr) << "the pair is compared";
  EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 1);
  EXPECT_FALSE(form.Busy);

  // Only one side exists: that pane is loaded, the tree is cleared, no Diff.
  DoubleClick(*FileListBox1(navigator), "left.pas");
  EXPECT_EQ(OldPane(form)->FileName, Left() + "/left.pas");
  EXPECT_EQ(NewPane(form)->FileName, Right() + "/changed.pas");
  EXPECT_EQ(form.Comparison().Tree(), nullptr);
  EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 0);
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
  // Src and src are two folders, while file namesakes ignore case: Unit1.pas matches UNIT1.PAS and
  // is identical, and same.pas differs.
  EXPECT_EQ(Glyphs(*FileListBox1(navigator)), (std::vector<std::string>{"same.pas +-", "Unit1.pas ="}));
  EXPECT_EQ(Glyphs(*FileListBox2(navigator)), (std::vector<std::string>{"same.pas +-", "UNIT1.PAS ="}));

  Click(*FileListBox1(navigator), "same.pas");
  EXPECT_EQ(FileListBox2(navigator)->FileName(), lower + "/same.pas");
  Click(*FileListBox2(navigator), "UNIT1.PAS");
  EXPECT_EQ(FileListBox1(navigator)->FileName(), upper + "/Unit1.pas");
  DoubleClick(*FileListBox1(navigator), "same.pas");
  EXPECT_EQ(OldPane(*form_)->FileName, upper + "/same.pas");
  EXPECT_EQ(NewPane(*form_)->FileName, lower + "/same.pas");
  EXPECT_NE(form_->Comparison().Tree(), nullptr) << "the pair is compared";
}

TEST_F(NavigatorTest, ADoubleClickOverAChangedPaneAsksFirst) {
  TNavigatorForm& navigator = Open(Left(), Right());
  DoubleClick(*FileListBox1(navigator), "changed.pas");
  TMainForm& form = *form_;
  Edit(*OldEditor(form), "{ edited }");
  // Cancel leaves both panes on changed.pas and the edit in place.
  saves_->Answers = {TSaveAnswer::saCancel};
  DoubleClick(*FileListBox1(navigator), "longer.pas");
  ASSERT_EQ(saves_->Asked.size(), 1);
  EXPECT_TRUE(saves_->Asked[0].contains("old pane"));
  EXPECT_EQ(OldPane(form)->FileName, Left() + "/changed.pas") << "cancelled: nothing loaded";
  EXPECT_EQ(NewPane(form)->FileName, Right() + "/changed.pas");
  EXPECT_TRUE(OldEditor(form)->Modified());

  // Discard loads the new pair, and changed.pas on disk keeps its first text.
  saves_->Answers = {TSaveAnswer::saDiscard};
  DoubleClick(*FileListBox1(navigator), "longer.pas");
  EXPECT_EQ(saves_->Asked.size(), 2);
  EXPECT_EQ(OldPane(form)->FileName, Left() + "/longer.pas");
  EXPECT_EQ(NewPane(form)->FileName, Right() + "/longer.pas");
  EXPECT_EQ(ReadFileText(Left() + "/changed.pas"), kOldUnit);
}

TEST_F(NavigatorTest, ColumnsShareTheWidthAndThePanelHeightIsKept) {
  TNavigatorForm& navigator = Open(Left(), Right());
  navigator.resize(navigator.minimumWidth(), 320);
  QCoreApplication::processEvents();
  // Both columns get NavigatorColumnWidth. The right list takes what is left after 11 pixels and
  // the left column, and its controls line up on its left edge, with Label2 40 pixels in.
  const int column = NavigatorColumnWidth(navigator.width());
  EXPECT_EQ(DirectoryListBox1(navigator)->width(), column);
  EXPECT_EQ(FileListBox1(navigator)->width(), column);
  EXPECT_EQ(DirectoryListBox2(navigator)->width(), navigator.width() - 11 - column);
  EXPECT_EQ(DriveComboBox2(navigator)->x(), DirectoryListBox2(navigator)->x());
  EXPECT_EQ(FilterComboBox2(navigator)->x(), DirectoryListBox2(navigator)->x());
  EXPECT_EQ(Part<QToolButton>(navigator, "SpeedButton1")->x(), DirectoryListBox2(navigator)->x());
  EXPECT_EQ(Part<QLabel>(navigator, "Label2")->x(), DirectoryListBox2(navigator)->x() + 40);

  // The folder panel's 90 is stored as PanelHeight when the navigator closes, and a new navigator
  // shows the panel at that height.
  FolderSplitter(navigator)->setSizes({90, 200});
  navigator.close();
  EXPECT_FALSE(navigator.isVisible()) << "closing hides it";
  navigator_.reset();
  ASSERT_TRUE(AppRegistry->OpenKey("TNavigatorForm", false));
  EXPECT_EQ(AppRegistry->ReadIntegerDef("PanelHeight", -1), 90);
  AppRegistry->CloseKey();

  navigator_ = std::make_unique<TNavigatorForm>();
  navigator_->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(FolderPanel(*navigator_)->height(), 90);
}

}  // namespace
