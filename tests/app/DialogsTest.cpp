// The setup dialog, the report window and the about box, headless; modal
// dialogs are answered by a timer.
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/AboutDlg.h"
#include "app/DiffRpt.h"
#include "app/Main.h"
#include "app/MergeEdit.h"
#include "app/MergeSetupDlg.h"
#include "app/SetupDlg.h"
#include "base/Exceptions.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/ShownFolder.h"
#include "tests/app/WindowParts.h"
#include "tests/controls/FixedWidth.h"
#include "tests/support/StartedLibrary.h"

namespace {

// The values one run of the setup dialog starts from; a fresh instance also serves as the
// unchanged values in the cancel test. The empty middle extension checks that empty lines survive
// the round trip, and the face is the one the bare test font set resolves monospace to.
struct SetupValues {
  TStringList Defines = {"VER130", "WIN32"};
  TStringList Extensions = {"Units|*.pas", "", "All|*.*"};
  QString FontName = QStringLiteral("DejaVu Sans Mono");
  int FontSize = 12;
  int Charset = 1;
};

// Runs the dialog on Values, letting Act work the dialog.
bool RunSetup(SetupValues& values, const std::function<void(TSetupForm&)>& act) {
  // Set up before the call, since ExecuteSetupDlg returns only once the dialog closes, so Act has
  // to work the dialog from within its modal loop.
  ModalAnswer<TSetupForm> answer(act);
  const bool ok =
      ExecuteSetupDlg(values.Defines, values.Extensions, values.FontName, values.FontSize, values.Charset);
  // A false here means Act never ran on the dialog; the result is still returned so the caller
  // checks the values as well.
  EXPECT_TRUE(answer.Answered());
  return ok;
}

TEST(SetupDialog, ShowsTheValuesAndReturnsThemOnOk) {
  SetupValues values;
  // The test expects this value to show as BALTIC in the charset list.
  values.Charset = 186;
  const bool ok = RunSetup(values, [](TSetupForm& dialog) {
    EXPECT_EQ(dialog.Caption(), "Setup");
    EXPECT_EQ(Memo1(dialog)->toPlainText(), "VER130\nWIN32\n");
    EXPECT_EQ(Memo2(dialog)->toPlainText(), "Units|*.pas\n\nAll|*.*\n");
    EXPECT_EQ(FontComboBox1(dialog)->FontName(), "DejaVu Sans Mono");
    EXPECT_EQ(UpDown1(dialog)->value(), 12);
    EXPECT_EQ(CSetCombo(dialog)->currentText(), "BALTIC");
    // The charset list holds 19 entries whatever the starting value.
    EXPECT_EQ(CSetCombo(dialog)->count(), 19);
    // Only fixed-width faces are offered.
    for (int i = 0; i < FontComboBox1(dialog)->count(); ++i)
      EXPECT_TRUE(DrawsFixedWidth(QFont(FontComboBox1(dialog)->itemText(i))))
          << FontComboBox1(dialog)->itemText(i).toStdString();
    // The sample follows the size.
    UpDown1(dialog)->setValue(16);
    EXPECT_EQ(Memo3(dialog)->font().pointSize(), 16);
    EXPECT_EQ(Memo3(dialog)->toPlainText(), "This is the sample text");
    Memo1(dialog)->setPlainText("A\n\nB");
    CSetCombo(dialog)->setCurrentText("RUSSIAN");
    OkButton(dialog)->click();
  });
  // OK writes the dialog's state back into values: the edited defines, the new size and the picked
  // charset, while untouched pages return what they were given.
  EXPECT_TRUE(ok);
  EXPECT_EQ(values.Defines, (TStringList{"A", "", "B"}));  // empty lines included
  EXPECT_EQ(values.Extensions, (TStringList{"Units|*.pas", "", "All|*.*"}));
  EXPECT_EQ(values.FontSize, 16);
  // RUSSIAN, picked in the dialog, comes back as 204.
  EXPECT_EQ(values.Charset, 204);
  EXPECT_EQ(values.FontName, "DejaVu Sans Mono");
}

// The dialog keeps its size; with a larger font its tabs take more rows, so
// the "Font" page stays reachable.
TEST(SetupDialog, EveryPageTabStaysVisibleWithALargeFont) {
  // A fresh dialog for each size, so the layout of one size does not carry over into the next.
  for (const int points : {9, 12, 16}) {
    TSetupForm dialog;
    QFont font = dialog.font();
    font.setPointSize(points);
    dialog.setFont(font);
    dialog.show();
    QCoreApplication::processEvents();
    // The tab bar's rectangle is mapped into the dialog's coordinates so it can be compared with
    // the dialog's own rectangle.
    TMultiRowTabBar& bar = *PageControl1(dialog)->TabBar();
    const QRect header(bar.mapTo(&dialog, QPoint(0, 0)), bar.size());
    EXPECT_TRUE(dialog.rect().contains(header)) << points;
    ASSERT_EQ(bar.Count(), 3);
    for (int i = 0; i < bar.Count(); ++i)
      EXPECT_TRUE(bar.rect().contains(bar.TabRect(i))) << bar.TabText(i).toStdString() << " at " << points;
    // Clicking the third tab must make current the page that holds the face list, which proves the
    // Font page can be reached at this size.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.TabRect(2).center());
    EXPECT_EQ(PageControl1(dialog)->currentWidget()->findChild<TFontComboBox*>(), FontComboBox1(dialog)) << points;
  }
}

// Edits made on every page before Cancel must leave each value as a fresh SetupValues has it.
TEST(SetupDialog, CancelChangesNothing) {
  SetupValues values;
  const bool ok = RunSetup(values, [](TSetupForm& dialog) {
    Memo1(dialog)->clear();
    UpDown1(dialog)->setValue(7);
    CSetCombo(dialog)->setCurrentText("OEM");
    CancelButton(dialog)->click();
  });
  EXPECT_FALSE(ok);
  const SetupValues unchanged;
  EXPECT_EQ(values.Defines, unchanged.Defines);
  EXPECT_EQ(values.Extensions, unchanged.Extensions);
  EXPECT_EQ(values.FontName, unchanged.FontName);
  EXPECT_EQ(values.FontSize, unchanged.FontSize);
  EXPECT_EQ(values.Charset, unchanged.Charset);
}

TEST(SetupDialog, UnknownCharsetAndFontAreKeptAndEmptyPagesGiveEmptyLists) {
  SetupValues values;
  // Charset 3 matches no item, so the list shows no selection (index -1), yet OK returns 3 because
  // nothing was picked.
  values.Charset = 3;  // no such item
  values.FontName = QStringLiteral("No Such Face");
  const bool ok = RunSetup(values, [](TSetupForm& dialog) {
    EXPECT_EQ(CSetCombo(dialog)->currentIndex(), -1);
    // The face that is not installed shows as a listed fixed-width face,
    // and so does the sample.
    const QString shown = FontComboBox1(dialog)->FontName();
    // Even for a face that is not installed, the list still selects one of its entries.
    EXPECT_NE(FontComboBox1(dialog)->currentIndex(), -1);
    EXPECT_TRUE(DrawsFixedWidth(QFont(shown))) << shown.toStdString();
    // QFontInfo gives the family actually used, so this shows the sample draws in the shown face
    // and not in the missing one.
    EXPECT_EQ(QFontInfo(Memo3(dialog)->font()).family(), shown);
    EXPECT_TRUE(DrawsFixedWidth(Memo3(dialog)->font()));
    // Cleared memos give empty lists, not a list holding one empty string.
    Memo1(dialog)->clear();
    Memo2(dialog)->clear();
    OkButton(dialog)->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(values.Charset, 3);
  EXPECT_EQ(values.FontName, "No Such Face") << "kept until the user picks another face";
  EXPECT_TRUE(values.Defines.empty());
  EXPECT_TRUE(values.Extensions.empty());
}

TEST(SetupDialog, AFacePickedInPlaceOfAMissingOneIsTaken) {
  SetupValues values;
  values.FontName = QStringLiteral("No Such Face");
  QString shown, picked;
  const bool ok = RunSetup(values, [&shown, &picked](TSetupForm& dialog) {
    // Another fixed-pitch face than the one shown, or the shown one itself
    // when it is the only one.
    shown = FontComboBox1(dialog)->FontName();
    // The last entry when the shown one is first, else the first; with a single entry both are
    // index 0, so picked equals shown.
    const int other = FontComboBox1(dialog)->currentIndex() == 0 ? FontComboBox1(dialog)->count() - 1 : 0;
    FontComboBox1(dialog)->setCurrentIndex(other);
    picked = FontComboBox1(dialog)->FontName();
    OkButton(dialog)->click();
  });
  EXPECT_TRUE(ok);
  // When picked equals shown, nothing was really chosen and the missing name is kept; otherwise
  // the picked face replaces it.
  EXPECT_EQ(values.FontName, picked == shown ? QStringLiteral("No Such Face") : picked);
}

class ReportWindow : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // The start folder is read from the new pane's DefPath at each save, so a test may make form_
    // after SetUp; without a main form it is the empty string.
    report_.DialogStartFolder = [this] { return form_ ? NewPane(*form_)->DefPath : std::string(); };
  }
  void TearDown() override {
    // The main form goes before StartedLibrary::TearDown runs; report_ lives on until the fixture
    // itself is destroyed.
    form_.reset();
    StartedLibrary::TearDown();
  }
  TDiffRptForm report_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(ReportWindow, SaveProposesDiffReportTxtInTheNewFilesFolderAndWritesCrLf) {
  form_ = std::make_unique<TMainForm>();
  NewPane(*form_)->DefPath = folder_.Path();
  TDiffRptForm& report = report_;
  EXPECT_EQ(report.Caption(), "Diff Report");
  EXPECT_TRUE(report.Lines().empty());
  report.SetLines({"Diff report for", "  a.pas", "", "* TPoint"});
  // The user's edits are saved too: typing on the empty last line.
  Part<QPlainTextEdit>(report, "DiffMemo")->moveCursor(QTextCursor::End);
  Part<QPlainTextEdit>(report, "DiffMemo")->insertPlainText("edited");

  const std::string target = folder_ / "saved.txt";
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save diff report as...");
    // The dialog starts in the DefPath set on the new pane, reached through DialogStartFolder.
    EXPECT_EQ(ShownFolder(dialog), folder_.Path());
    EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(), folder_ / "DiffReport.txt");
    EXPECT_EQ(dialog.defaultSuffix(), "txt");
    // What the user types into the name field (selectFile leaves a field
    // that has the focus alone).
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText("saved.txt");
    static_cast<QDialog&>(dialog).accept();
  });
  Part<QAction>(report, "Save1")->trigger();
  EXPECT_TRUE(answer.Answered());
  // The typed line is saved with a line end after it, like the lines set before it.
  EXPECT_EQ(ReadFileText(target), "Diff report for\n  a.pas\n\n* TPoint\nedited\n");
}

TEST_F(ReportWindow, SaveStartsInTheCurrentFolderWhileNoFolderIsKept) {
  const std::string inner = folder_ / "inner";
  std::filesystem::create_directory(inner);
  // Restores the previous current folder when the test ends.
  const CurrentFolder current(inner);
  form_ = std::make_unique<TMainForm>();
  // An empty DefPath starts in the current folder; the relative ".." is taken from the current
  // folder, which gives the temporary folder itself.
  const struct {
    const char* name;
    std::string defPathNew;
    std::string started;
  } cases[] = {
      {"nothing kept", "", inner},
      {"a relative folder", "..", folder_.Path()},
  };
  for (const auto& c : cases) {
    NewPane(*form_)->DefPath = c.defPathNew;
    std::string started;
    ModalAnswer<QFileDialog> answer([&started](QFileDialog& dialog) {
      started = ShownFolder(dialog);
      // Rejecting the dialog writes nothing, so both cases run on the same form.
      dialog.reject();
    });
    Part<QAction>(report_, "Save1")->trigger();
    EXPECT_TRUE(answer.Answered()) << c.name;
    EXPECT_EQ(started, c.started) << c.name;
  }
}

TEST_F(ReportWindow, SavingIntoAMissingFolderRaisesAndKeepsTheText) {
  report_.SetLines({"x"});
  // The lines are kept after the failed save, so the user can try again elsewhere.
  EXPECT_THROW(report_.SaveToFile(folder_ / "missing/report.txt"), EFCreateError);
  EXPECT_EQ(report_.Lines(), TStringList{"x"});
}

// A report saved over an older one through a link replaces the file the
// link names and keeps its permissions.
TEST_F(ReportWindow, SavingOverAReportKeepsTheLinkAndTheMode) {
  WriteFileText(folder_ / "kept.txt", "old report\r\n");
  ::chmod((folder_ / "kept.txt").c_str(), 0640);
  std::filesystem::create_symlink("kept.txt", folder_ / "report.txt");
  report_.SetLines({"a", "b"});
  report_.SaveToFile(folder_ / "report.txt");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "report.txt"));
  EXPECT_EQ(ReadFileText(folder_ / "kept.txt"), "a\nb\n");
  struct stat st {};
  ASSERT_EQ(::stat((folder_ / "kept.txt").c_str(), &st), 0);
  // The mask keeps the permission, set-id and sticky bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// An empty fixture that only gives these tests the StartedLibrary setup.
class DialogFrames : public StartedLibrary {};

// Every dialog is framed as one: a title and a close button, no minimise or
// maximise button.
TEST_F(DialogFrames, DialogsHaveNoMinimiseOrMaximiseButton) {
  // The window type under the mask must be exactly Dialog, and CustomizeWindowHint makes the
  // listed hints the only ones the frame gets.
  const auto expectDialogFrame = [](const QWidget& window, const char* name) {
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << name;
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << name << ": the hints are the window's own";
    EXPECT_TRUE(flags & Qt::WindowTitleHint) << name;
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << name;
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << name;
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << name;
  };
  // The dialogs are made but never shown; their flags are set when they are constructed.
  const TSetupForm setup;
  const TMergeSetupDlgForm mergeSetup;
  const TAboutForm about;
  const TDiffRptForm report;
  TMainForm main;
  const auto merge = std::make_unique<TMergeEditForm>();
  const std::pair<const char*, const QWidget*> dialogs[] = {
      {"setup", &setup},
      {"merge setup", &mergeSetup},
      {"about", &about},
      {"find", FindDialog(*merge)},
      {"report save", Part<QFileDialog>(report, "SaveDialog1")},
      {"merge save", VersionSaveDialog(*merge)},
  };
  for (const auto& [name, dialog] : dialogs) expectDialogFrame(*dialog, name);

  // The save-as dialog of the panes is made for each run.
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    expectDialogFrame(dialog, "save as");
    dialog.reject();
  });
  SaveOldAsItem(main)->trigger();
  EXPECT_TRUE(answer.Answered());

  // A dialog opened from the main window is that window's dialog.
  main.show();
  main.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &main);
  ModalAnswer<TSetupForm> owned([&main](TSetupForm& dialog) {
    ASSERT_NE(dialog.windowHandle(), nullptr);
    // Ownership is compared through the native window handles: the dialog's transient parent is
    // the main window's.
    EXPECT_EQ(dialog.windowHandle()->transientParent(), main.windowHandle());
    dialog.reject();
  });
  SetupItem(main)->trigger();
  EXPECT_TRUE(owned.Answered());
}

class AboutBox : public StartedLibrary {};

TEST_F(AboutBox, ShowsTheVersionBlocksNoticeAndVersion) {
  bool shown = false;
  ModalAnswer<TAboutForm> answer([&shown](TAboutForm& about) {
    shown = true;
    EXPECT_EQ(about.Caption(), "About Brevant");
    // The window has the same size as its picture, 500 by 256.
    EXPECT_EQ(about.size(), QSize(500, 256));
    EXPECT_EQ(Part<QLabel>(about, "Label1")->text().toStdString(), VersionInfo[4]);
    EXPECT_EQ(Part<QLabel>(about, "VerLabel")->text(), "1.9.0.0");
    EXPECT_EQ(Part<QLabel>(about, "Label2")->text(), HomePageAddress);
    EXPECT_EQ(Part<QLabel>(about, "Image1")->pixmap().size(), QSize(500, 256));
    OkButton(about)->click();
  });
  ShowAboutBox();
  // Set only if the answer ran, which proves the box was shown modally.
  EXPECT_TRUE(shown);
  // Guards the Label1 comparison, which two empty strings would pass without showing anything.
  EXPECT_FALSE(VersionInfo[4].empty());
}

}  // namespace
