// The real merge window, headless: the main window's merge command, the
// states and colours of the lines, marking, moving between the blocks, the
// three saved versions and the workspace (complete file contents), reopening
// a workspace, the merge setup dialog, finding and the status line.
#include "app/MergeEdit.h"

#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <functional>

#include "app/BrevantApplication.h"
#include "app/Main.h"
#include "app/MergeSetupDlg.h"
#include "app/MergeWindows.h"
#include "app/Windows.h"
#include "windowlogic/MergeDocument.h"
#include "base/Exceptions.h"
#include "base/Finally.h"
#include "support/Startup.h"
#include "controls/EditCommands.h"
#include "tests/CodePageGuard.h"
#include "tests/DarkPalette.h"
#include "tests/ReadingSeams.h"
#include "tests/Watchdog.h"
#include "tests/app/ModalAnswer.h"
#include "tests/controls/TypeFileName.h"
#include "tests/app/ProgressRecorder.h"
#include "tests/app/SaveQuestions.h"
#include "tests/app/ShownFolder.h"
#include "tests/app/WindowParts.h"
#include "tests/windowlogic/MergeDocumentReference.h"
#include "tests/support/StartedLibrary.h"
#include "tests/windowlogic/MergeLinesForTests.h"
#include "tests/controls/EditorText.h"

// Lets gtest print a QString in a failed expectation as quoted text through toStdString, so a
// mismatch shows readable strings instead of the object's bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The old pane's text: five lines, the third of which the new text replaces.
const char kOldText[] = "unit A;\ninterface\nprocedure Old;\nimplementation\nend.\n";
// The new pane's text: the third line differs from the old one and an empty line follows it, so
// the merge has one red line and two blue ones.
const char kNewText[] = "unit A;\ninterface\nprocedure New;\n\nimplementation\nend.\n";
// The merge of the two: each line with its state (b both, r old, u new,
// o any other colour).
const std::vector<std::string> kMerged{"b:unit A;",        "b:interface", "r:procedure Old;", "u:procedure New;",
                                       "u:",               "b:implementation", "b:end."};
// The setup dialog's question when the new version is saved: it asks what becomes of the red
// lines. The text is also the settings key under which the answer is stored, as StoredComment
// reads it.
const char kOldQuestion[] = "Old lines (marked as Red) must be";
// The question when the old version is saved, about the blue lines; like the other question, it
// names its own settings key.
const char kNewQuestion[] = "New lines (marked as Blue) must be";

// Counts merge windows by scanning the top-level widgets, so a window is found whether the main
// window's command or the test itself made it.
std::vector<TMergeEditForm*> MergeWindows() {
  // Collected in the order topLevelWidgets gives; callers compare this vector with an earlier one,
  // so NewWindow searches it and does not rely on the order.
  std::vector<TMergeEditForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TMergeEditForm*>(widget)) windows.push_back(form);
  return windows;
}

// The window's lines as "state:text".
std::vector<std::string> Shown(const TMergeEditForm& form) {
  // One state per editor line is assumed: the line index runs alongside the states, so line N's
  // text is paired with the N-th state.
  const std::vector<TMergeLineState> states = form.LineStates();
  std::vector<std::string> lines;
  int line = 0;
  for (const TMergeLineState state : states) {
    // Any state other than the three named ones becomes 'o', for example the lines of a plain-text
    // workspace, which carry no colours.
    const char letter = state == TMergeLineState::mlsBoth  ? 'b'
                        : state == TMergeLineState::mlsOld ? 'r'
                        : state == TMergeLineState::mlsNew ? 'u'
                                                           : 'o';
    lines.push_back(std::string(1, letter) + ":" + MergeEditor(form)->LineText(line++).toStdString());
  }
  return lines;
}

// The merge document of two texts, as the merge command builds it.
std::string DocumentOf(const TTextLines& oldLines, const TTextLines& newLines) {
  // The token map is an output the tests do not use; a failed build is recorded by EXPECT_TRUE but
  // the text is still returned, so the test goes on and fails on its own comparison.
  TDiffTokens map;
  TTextLines document;
  EXPECT_TRUE(reference::BuildMergeDocument(oldLines, newLines, map, document));
  return reference::MergeDocumentText(document);
}

// The same lines as kOldText and kNewText without their line ends, so a window loaded with this
// document shows exactly kMerged.
std::string MergedDocument() {
  return DocumentOf({"unit A;", "interface", "procedure Old;", "implementation", "end."},
                    {"unit A;", "interface", "procedure New;", "", "implementation", "end."});
}

// Types Name into the next file dialog and confirms it, and confirms
// replacing the file when Replace is set; an empty Name cancels it. Title
// receives the dialog's title, Proposed its file name.
class FileDialogAnswer {
 public:
  // Type, when given, is the file type chosen (with the keyboard, as a user
  // would) before the name is typed.
  explicit FileDialogAnswer(const std::string& name, bool replace = false, const QString& type = {})
      : answer_([this, name, type](QFileDialog& dialog) {
          // Title, folder and proposed name are read before anything is typed, so Proposed is the
          // dialog's own suggestion and not the name the test types.
          Title = dialog.windowTitle();
          Folder = ShownFolder(dialog);
          // Found by its object name; when there is no such edit, Proposed stays empty instead of
          // failing.
          auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          Proposed = edit ? edit->text() : QString();
          // A type that cannot be chosen, or a name that cannot be typed, rejects the dialog, so
          // the test sees no save instead of a save with the wrong type.
          if (!type.isEmpty() && !ChooseType(dialog, type)) return dialog.reject();
          if (name.empty() || !TypeFileName(dialog, QString::fromStdString(name))) return dialog.reject();
          static_cast<QDialog&>(dialog).accept();
        }) {
    // The overwrite question is answered only when Replace is set; without it no answer is
    // prepared for that message box.
    if (replace)
      replace_.emplace([this](QMessageBox& box) {
        // Records that the overwrite question was shown, so a test can check it was asked only for
        // an existing file.
        Replaced = true;
        box.button(QMessageBox::Yes)->click();
      });
  }
  // True once the file dialog was shown and handled; a test asserts this so that a dialog that
  // never appeared is caught.
  bool Answered() const { return answer_.Answered(); }
  QString Title;
  QString Proposed;
  std::string Folder;
  bool Replaced = false;

 private:
  // Moves the file-type combo one key press at a time, as a user would. Example: from index 0 to
  // index 2 takes two Down presses, and from 3 to 1 takes two Up presses.
  static bool ChooseType(QFileDialog& dialog, const QString& type) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // findText needs an exact match of the whole entry, such as "Delphi source (*.pas)"; a missing
    // combo or entry gives -1 and the choice fails.
    const int wanted = types ? types->findText(type) : -1;
    if (wanted < 0) return false;
    // The combo gets the focus first so that the key presses reach it.
    types->setFocus();
    while (types->currentIndex() != wanted)
      QTest::keyClick(types, types->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    return true;
  }

  // Answers the file dialog with the lambda built in the constructor.
  ModalAnswer<QFileDialog> answer_;
  // Empty unless Replace was given; when set, it answers the message box that asks about replacing
  // a file.
  std::optional<ModalAnswer<QMessageBox>> replace_;
};

// Answers the merge setup dialog: Remove, or Comment // with a text.
class SetupAnswer {
 public:
  // A comment, even an empty one, picks the Comment button with that text; no comment picks
  // Remove. Ok false presses Cancel instead of OK.
  explicit SetupAnswer(std::optional<QString> comment, bool ok = true)
      : answer_([this, comment, ok](TMergeSetupDlgForm& dialog) {
          // The question, the checked button and the edit's text are read before they are changed,
          // so a test sees what the dialog remembered from the last answer.
          Question = QuestionLabel(dialog)->text();
          WasComment = CommentButton(dialog)->isChecked();
          WasText = CommentEdit(dialog)->text();
          if (comment) {
            CommentButton(dialog)->setChecked(true);
            CommentEdit(dialog)->setText(*comment);
          } else {
            RemoveButton(dialog)->setChecked(true);
          }
          (ok ? OkButton(dialog) : CancelButton(dialog))->click();
        }) {}
  bool Answered() const { return answer_.Answered(); }
  // The dialog's question text as shown; it tells which version's save opened the dialog.
  QString Question;
  // Whether Comment was already checked when the dialog opened.
  bool WasComment = false;
  // The comment text the dialog opened with.
  QString WasText;

 private:
  ModalAnswer<TMergeSetupDlgForm> answer_;
};

// Each test gets a fresh main window whose file dialogs start in the test's own folder.
class MergeWindowTest : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // The main window is made before any merge command, because MergePanes and Window reach its
    // panes and progress dialog.
    main_ = std::make_unique<TMainForm>();
    // Connects the main window to the merge windows, so its merge and open-workspace commands make
    // TMergeEditForm windows that MergeWindows can find.
    ConnectMergeWindows(*main_);
    // File dialogs start from the new pane's DefPath; pointing it at the test folder keeps saves
    // out of other folders, and several tests check that the dialog starts there.
    NewPane(*main_)->DefPath = folder_.Path();
  }
  void TearDown() override {
    // Deletes every merge window still open, including those made by Window(), before the main
    // window goes, because a window from Window() asks main_ for its start folder.
    for (TMergeEditForm* window : MergeWindows()) delete window;
    main_.reset();
    StartedLibrary::TearDown();
  }

  // The merge command over two pane texts; the window it opened.
  TMergeEditForm* MergePanes(const std::string& oldText, const std::string& newText) {
    // Both texts go into the panes before the click, because the merge command reads the panes.
    ShowText(OldEditor(*main_)->Lines(), oldText);
    ShowText(NewEditor(*main_)->Lines(), newText);
    // The windows open before the click, so the window the command opens can be told apart from
    // earlier ones.
    const std::vector<TMergeEditForm*> before = MergeWindows();
    MergeButton(*main_)->click();
    // Null when the command opened no window, for example when both texts are empty.
    return NewWindow(before);
  }

  // The one merge window that is not among Before, or null.
  static TMergeEditForm* NewWindow(const std::vector<TMergeEditForm*>& before) {
    // An earlier window is skipped; a second new one is reported as a failure, but the last one
    // found is still returned.
    TMergeEditForm* found = nullptr;
    for (TMergeEditForm* window : MergeWindows()) {
      if (std::find(before.begin(), before.end(), window) != before.end()) continue;
      EXPECT_EQ(found, nullptr) << "more than one new window";
      found = window;
    }
    return found;
  }

  // A merge window of its own, holding the merge of the two texts above.
  TMergeEditForm& Window() {
    // The window is owned by no one: the test deletes it, or TearDown does.
    auto* form = new TMergeEditForm();
    // The folder is read from the pane at each call, so changing DefPath later changes where the
    // next dialog starts.
    form->DialogStartFolder = [this] { return NewPane(*main_)->DefPath; };
    // Loads the RTF merge document, which gives the kMerged lines and their colours.
    form->LoadText(MergedDocument());
    return *form;
  }

  // Takes the line first, as the tests write positions; the editor's SetCaret takes the column
  // first.
  static void PutCaret(TMergeEditForm& form, int line, int column) {
    MergeEditor(form)->SetCaret(column, line);
  }

  // The key is opened without being made (false), so a question never answered gives "(no key)",
  // and a key without a Comment value gives "(no value)".
  std::string StoredComment(const std::string& question) {
    if (!AppRegistry->OpenKey(question, false)) return "(no key)";
    const std::string value = AppRegistry->ReadStringDef("Comment", "(no value)");
    AppRegistry->CloseKey();
    return value;
  }

  std::unique_ptr<TMainForm> main_;
};

TEST_F(MergeWindowTest, MergeCommandOpensAWindowWithEveryLineInItsColour) {
  ShowText(OldEditor(*main_)->Lines(), kOldText);
  ShowText(NewEditor(*main_)->Lines(), kNewText);
  // The recorder is kept in an optional so that it can be destroyed before the progress dialog is
  // checked.
  std::optional<ProgressRecorder> progress;
  progress.emplace(*Progress(*main_));
  MergeItem(*main_)->trigger();
  // The texts are copied before the recorder is destroyed.
  const QStringList texts = progress->Texts;
  progress.reset();
  // Each step of the merge shows "Merging ..." with the step's own text.
  EXPECT_EQ(texts, (QStringList{"Merging ... / Prepare for merge ...", "Merging ... / Find merge map ...",
                                "Merging ... / Add sintax highlighting ...", "Merging ... / Make merge result ...",
                                "Merging ... / Merge done. Loading ..."}));
  EXPECT_FALSE(Progress(*main_)->IsOpen());

  ASSERT_EQ(MergeWindows().size(), 1u);
  TMergeEditForm& form = *MergeWindows().front();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Caption(), "Edit merged text");
  EXPECT_EQ(form.GetPlacementKey(), "TMergeEditForm");
  EXPECT_EQ(Shown(form), kMerged);
  // The comparison keeps one map entry per merged line: seven here.
  EXPECT_EQ(main_->Comparison().MergeMap.size(), kMerged.size());
  // The states are the exact colours of the first characters; reserved
  // words are bold.
  const TTextDocument& lines = MergeEditor(form)->Lines();
  const TRtfFormat first = lines.Format(lines.Line(2).Formats.front());
  EXPECT_EQ(first.Color, 0xFF0000u);
  EXPECT_TRUE(first.Bold);  // "procedure"
  // The empty blue line has no runs, so its colour is kept in the line's Mark format alone.
  EXPECT_TRUE(lines.Line(4).Formats.empty());
  EXPECT_EQ(lines.Format(lines.Line(4).Mark).Color, 0x0000FFu);
  EXPECT_EQ(lines.Format(lines.Line(0).Formats.front()).Color, 0x000000u);
  // Loading is not a step the user can undo.
  EXPECT_FALSE(MergeEditor(form)->CanUndo());

  // Every merge opens a window of its own.
  ASSERT_NE(MergePanes(kOldText, kNewText), nullptr);
  EXPECT_EQ(MergeWindows().size(), 2u);
}

// The merge command gives the window the document's lines; they load as
// the document's RTF text does: the same runs, colours, code page and the
// separators of lines inside a line.
TEST_F(MergeWindowTest, MergeLinesLoadAsTheirRtfText) {
  // Each case pairs old and new lines with the code page they are read in.
  const struct {
    const char* name;
    const char* codePage;
    TTextLines oldLines, newLines;
  } cases[] = {
      {"colours and styles", "UTF-8", {"unit A;", "procedure Old;", "{ x }", "end."},
       {"unit A;", "procedure New;", "", "end."}},
      {"bytes not valid in the code page", "UTF-8", {"s := '\xC3\xA9';"}, {"s := '\xE9';", "x"}},
      {"a line separator inside a line", "UTF-8", {"a\xE2\x80\xA8" "b", "c"}, {"c"}},
      {"bytes of another code page", "CP1252", {"s := '\xE9';"}, {"x}y\\z{", "(* a", "b *)"}},
  };
  for (const auto& c : cases) {
    // The guard sets the code page for this case only, and puts the earlier one back when the
    // iteration ends.
    const CodePageGuard guard(c.codePage);
    TDiffTokens map;
    TMergeLines lines;
    // Builds the merge's lines directly, as the merge command does before it gives them to the
    // window.
    ASSERT_TRUE(BuildMergeLines(TLineViews(c.oldLines.begin(), c.oldLines.end()),
                                TLineViews(c.newLines.begin(), c.newLines.end()), map, lines));
    const std::unique_ptr<TMergeEditForm> fromLines = std::make_unique<TMergeEditForm>();
    const std::unique_ptr<TMergeEditForm> fromRtf = std::make_unique<TMergeEditForm>();
    // One window loads the lines with empty sources, the other the RTF text made from the same
    // texts; both must end up the same.
    ASSERT_TRUE(fromLines->LoadMergeLines(lines, TMergeSources()));
    ASSERT_TRUE(fromRtf->LoadText(DocumentOf(c.oldLines, c.newLines)));
    // The document lines, the shown states and texts, and the code page must all agree.
    EXPECT_EQ(fromLines->DocumentLines(), fromRtf->DocumentLines()) << c.name;
    EXPECT_EQ(Shown(*fromLines), Shown(*fromRtf)) << c.name;
    EXPECT_EQ(fromLines->Codec().CodePage(), fromRtf->Codec().CodePage()) << c.name;
    // Loading the merge's lines leaves the window unchanged.
    EXPECT_FALSE(fromLines->Modified()) << c.name;
  }
}

// A long document loads in steps, each reported; a stop leaves nothing.
TEST_F(MergeWindowTest, ALoadReportsItsProgressAndCanBeStopped) {
  std::string text;
  // 40000 lines ended with CR LF, enough for the load to report in several steps.
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
  TMergeEditForm& form = Window();
  std::vector<int> percents;
  // The callback is given a percent and returns whether to go on; here it always goes on.
  EXPECT_TRUE(form.LoadText(text, [&](int percent) {
    percents.push_back(percent);
    return true;
  }));
  // The load reports 0, 40, 81 and 100 percent.
  EXPECT_EQ(percents, (std::vector<int>{0, 40, 81, 100}));
  EXPECT_EQ(form.LineCount(), 40000);
  EXPECT_EQ(MergeEditor(form)->LineText(39999), "line 39999");
  // A complete load is not a change.
  EXPECT_FALSE(form.Modified());

  percents.clear();
  EXPECT_FALSE(form.LoadText(text, [&](int percent) {
    percents.push_back(percent);
    // Returns true on the first call (one percent recorded) and false on the second, so the load
    // stops after reporting 40.
    return percents.size() < 2;
  }));
  EXPECT_EQ(percents, (std::vector<int>{0, 40}));
  // A stopped load leaves one empty line, not part of the text.
  EXPECT_EQ(form.LineCount(), 1);
  EXPECT_EQ(MergeEditor(form)->LineText(0), "");
  // The window came from Window(), so it is deleted here.
  delete &form;
}

// While the merge command loads its document, the progress window has a
// meter and an Abort button; Abort closes the window being loaded.
TEST_F(MergeWindowTest, AbortStopsTheMergeWindowsLoad) {
  ShowText(OldEditor(*main_)->Lines(), kOldText);
  ShowText(NewEditor(*main_)->Lines(), kNewText);
  TProgressDialog& progress = *Progress(*main_);
  // First the load runs through, then Abort stops it.
  for (const bool abort : {false, true}) {
    bool meterShown = false;
    // The timer stands in for the user: with interval 0 it fires each time the event loop runs
    // while the merge command waits inside the click.
    QTimer user;
    user.callOnTimeout([&] {
      // Waits until the progress window shows both the enabled button and the meter, that is,
      // until the load has begun.
      if (!progress.IsOpen() || !progress.ButtonEnabled() || !progress.MeterVisible()) return;
      meterShown = progress.Form()->W95Meter1->isVisible();
      if (abort) progress.Form()->AbortBtn->click();
    });
    user.start(0);
    const std::vector<TMergeEditForm*> before = MergeWindows();
    MergeButton(*main_)->click();
    // A window stopped by Abort goes away by deferred delete; the posted deletes are run so that
    // it is gone before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(meterShown) << abort;
    // A new window exists only when the load was not aborted.
    EXPECT_EQ(NewWindow(before) != nullptr, !abort);
    EXPECT_FALSE(progress.IsOpen());
    // The meter is visible only while a window loads, so it is hidden again afterwards.
    EXPECT_FALSE(progress.MeterVisible()) << "the meter is only for the load";
    EXPECT_FALSE(progress.ButtonEnabled());
  }
}

// The comparison runs aside, and the same button stops it: no merge window
// comes, and the main window is as it was.
TEST_F(MergeWindowTest, AbortStopsTheComparison) {
  ShowText(OldEditor(*main_)->Lines(), kOldText);
  ShowText(NewEditor(*main_)->Lines(), kNewText);
  TProgressDialog& progress = *Progress(*main_);
  std::optional<ProgressRecorder> recorder;
  recorder.emplace(progress);
  bool buttonWithoutMeter = false;
  QTimer user;
  // Acts only while the label shows the comparison step, so the click lands during "Find merge map
  // ...", before any load.
  user.callOnTimeout([&] {
    if (!progress.IsOpen() || progress.Form()->Label1->text() != "Find merge map ...") return;
    // During the comparison the Abort button is visible but the meter is not.
    buttonWithoutMeter = progress.Form()->AbortBtn->isVisible() && !progress.Form()->W95Meter1->isVisible();
    progress.Form()->AbortBtn->click();
  });
  user.start(0);
  const std::vector<TMergeEditForm*> before = MergeWindows();
  MergeButton(*main_)->click();
  // Stopped so that the timer cannot click Abort during the next merge below.
  user.stop();
  const QStringList texts = recorder->Texts;
  recorder.reset();
  EXPECT_TRUE(buttonWithoutMeter);
  // The recorded steps end at the comparison: no highlighting and no load follow.
  EXPECT_EQ(texts, (QStringList{"Merging ... / Prepare for merge ...", "Merging ... / Find merge map ..."}));
  EXPECT_EQ(NewWindow(before), nullptr);
  // The aborted comparison leaves no merge map.
  EXPECT_TRUE(main_->Comparison().MergeMap.empty());
  EXPECT_FALSE(progress.IsOpen());
  EXPECT_FALSE(progress.MeterVisible());
  EXPECT_FALSE(progress.ButtonEnabled());

  // The next merge is whole.
  EXPECT_NE(MergePanes(kOldText, kNewText), nullptr);
}

TEST_F(MergeWindowTest, OnePaneOrNoneGivesOneColourOrNoWindow) {
  // Two empty panes give no window and no progress window.
  EXPECT_EQ(MergePanes("", ""), nullptr);
  EXPECT_FALSE(Progress(*main_)->IsOpen());
  EXPECT_TRUE(main_->Comparison().MergeMap.empty());

  // Only an old text: every line is red.
  TMergeEditForm* form = MergePanes("a\nb\n", "");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Shown(*form), (std::vector<std::string>{"r:a", "r:b"}));
  // Only a new text: every line is blue, including the empty one.
  form = MergePanes("", "a\n\nb\n");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Shown(*form), (std::vector<std::string>{"u:a", "u:", "u:b"}));
  // Texts whose first lines differ: each first line on a line of its own.
  form = MergePanes("x\nsame\n", "y\nsame\n");
  ASSERT_NE(form, nullptr);
  // The differing first lines become a red and then a blue line, and the common line follows in
  // black.
  EXPECT_EQ(Shown(*form), (std::vector<std::string>{"r:x", "u:y", "b:same"}));
}

TEST_F(MergeWindowTest, VersionsAreSavedWithTheSetupAnswer) {
  TMergeEditForm& form = Window();
  PutCaret(form, 3, 2);
  const std::string target = folder_ / "unit.pas";

  struct Case {
    const char* name;
    QToolButton* button;
    std::optional<QString> comment;
    const char* question;
    std::string content;
  };
  // Saving the new version asks about the red lines, and the old version about the blue ones.
  // Remove drops them; Comment writes "//" plus the given text in front of each one. The empty
  // blue line becomes "// NEW " alone.
  const Case cases[] = {
      {"new version, removed", SaveNewButton(form), std::nullopt, kOldQuestion,
       "unit A;\r\ninterface\r\nprocedure New;\r\n\r\nimplementation\r\nend.\r\n"},
      {"new version, empty comment", SaveNewButton(form), QString(), kOldQuestion,
       "unit A;\r\ninterface\r\n//procedure Old;\r\nprocedure New;\r\n\r\nimplementation\r\nend.\r\n"},
      {"old version, comment with text", SaveOldButton(form), QStringLiteral(" NEW "), kNewQuestion,
       "unit A;\r\ninterface\r\nprocedure Old;\r\n// NEW procedure New;\r\n// NEW \r\nimplementation\r\nend.\r\n"},
      {"old version, removed", SaveOldButton(form), std::nullopt, kNewQuestion,
       "unit A;\r\ninterface\r\nprocedure Old;\r\nimplementation\r\nend.\r\n"},
  };
  // No file exists before the first save, so only the later saves see an overwrite question.
  bool exists = false;
  for (const Case& c : cases) {
    // Replace is set only when unit.pas already exists; that answer covers the overwrite question.
    FileDialogAnswer file("unit.pas", exists);
    SetupAnswer setup(c.comment);
    c.button->click();
    EXPECT_TRUE(file.Answered()) << c.name;
    EXPECT_EQ(file.Replaced, exists) << c.name;  // asked before an existing file is replaced
    exists = true;
    EXPECT_EQ(file.Title, "Save merged text as...") << c.name;
    EXPECT_EQ(file.Folder, folder_.Path()) << c.name;
    EXPECT_TRUE(setup.Answered()) << c.name;
    EXPECT_EQ(setup.Question, c.question) << c.name;
    EXPECT_EQ(ReadFileText(target), c.content) << c.name;
    // The caret is back where it was, with nothing selected.
    EXPECT_EQ(MergeEditor(form)->SelectionStart(), (TTextPos{3, 2})) << c.name;
    EXPECT_FALSE(MergeEditor(form)->HasSelection()) << c.name;
    EXPECT_TRUE(MergeEditor(form)->updatesEnabled()) << c.name;
  }
  EXPECT_EQ(Shown(form), kMerged);  // saving changes nothing in the window

  // Cancelling either dialog writes nothing.
  WriteFileText(target, "kept");
  {
    // An empty name cancels the file dialog.
    FileDialogAnswer file("");
    SaveNewItem(form)->trigger();
    EXPECT_TRUE(file.Answered());
  }
  {
    // The file dialog is accepted and the overwrite confirmed, but the setup dialog is cancelled,
    // and that too writes nothing.
    FileDialogAnswer file("unit.pas", true);
    SetupAnswer setup(std::nullopt, false);
    SaveOldItem(form)->trigger();
    EXPECT_TRUE(setup.Answered());
  }
  EXPECT_EQ(ReadFileText(target), "kept");
}

TEST_F(MergeWindowTest, MergedVersionWrapsTheBlocksInDirectives) {
  TMergeEditForm& form = Window();
  FileDialogAnswer file("merged.pas");
  SaveMergedButton(form)->click();
  ASSERT_TRUE(file.Answered());
  // The header line built below takes this value and VersionInfo[4].
  EXPECT_EQ(VersionInfo[7], "1.9.0.0");
  // A header defines NEW_VER; each red block goes under IFNDEF and its blue block under ELSE, so
  // removing the define gives back the old source. Lines end in CR LF.
  EXPECT_EQ(ReadFileText(folder_ / "merged.pas"),
            "// Brevant 1.9.0.0 " + VersionInfo[4] + "\r\n" +
                "// FOR REVERSE SOURCE TO PREVIOUS VERSION REMOVE NEXT LINE\r\n"
                "{$DEFINE NEW_VER}\r\n"
                "\r\n"
                "unit A;\r\n"
                "interface\r\n"
                "{$IFNDEF NEW_VER}\r\n"
                "procedure Old;\r\n"
                "{$ELSE}\r\n"
                "procedure New;\r\n"
                "\r\n"
                "{$ENDIF}\r\n"
                "implementation\r\n"
                "end.\r\n");
}

TEST_F(MergeWindowTest, WorkspaceIsSavedAsRichOrPlainTextAndOpensAgain) {
  TMergeEditForm& form = Window();
  // A plain workspace is each line of the window with CR LF and no colours.
  const std::string plain =
      "unit A;\r\ninterface\r\nprocedure Old;\r\nprocedure New;\r\n\r\nimplementation\r\nend.\r\n";
  // The chosen file type supplies the extension of a name typed without
  // one, and the extension decides the format.
  const struct {
    const char* type;  // none: the type the dialog shows
    const char* typed;
    const char* saved;
    bool rich;
  } saves[] = {
      {nullptr, "work", "work.rtf", true},  // Rich Text comes first
      {"Delphi source (*.pas)", "work", "work.pas", false},
      {"All files (*)", "work2", "work2.pas", false},
      {"Rich Text (*.rtf)", "work3", "work3.rtf", true},
      {"Rich Text (*.rtf)", "work4.pas", "work4.pas", false},
  };
  for (const auto& save : saves) {
    // A null type leaves the type the dialog opened with.
    FileDialogAnswer file(save.typed, false, save.type ? QString::fromLatin1(save.type) : QString());
    SaveWorkspaceButton(form)->click();
    ASSERT_TRUE(file.Answered()) << save.typed;
    EXPECT_EQ(file.Title, "Save merge workspace as...");
    const std::string content = ReadFileText(folder_ / save.saved);
    EXPECT_EQ(IsRtf(content), save.rich) << save.saved;
    if (!save.rich) {
      EXPECT_EQ(content, plain) << save.saved;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "work")) << "a name is never saved without its extension";
  {
    // A typed ".RTF" in capitals still saves Rich Text, although the Delphi type is chosen.
    FileDialogAnswer file("work.RTF", false, QStringLiteral("Delphi source (*.pas)"));
    SaveWorkspaceItem(form)->trigger();
    ASSERT_TRUE(file.Answered());
    // The dialog proposes the last name saved, without its folder and extension.
    EXPECT_EQ(file.Proposed, "work4");  // the last name, without folder and extension
  }
  const std::string rtf = ReadFileText(folder_ / "work.RTF");
  ASSERT_TRUE(IsRtf(rtf));
  // The RTF file holds the window's document lines exactly.
  EXPECT_EQ(ReadRtf(rtf).Lines, form.DocumentLines());

  // Reopened in the window itself, and from the main window.
  TMergeEditForm& other = Window();
  {
    FileDialogAnswer file("work.RTF");
    OpenWorkspaceButton(other)->click();
    ASSERT_TRUE(file.Answered());
    EXPECT_EQ(file.Title, "Open merge workspace");
  }
  // The RTF workspace gives back the colours and the same document lines.
  EXPECT_EQ(Shown(other), kMerged);
  EXPECT_EQ(other.DocumentLines(), form.DocumentLines());
  {
    // The plain workspace has no colours, so every line reads as "o".
    FileDialogAnswer file("work.pas");
    OpenWorkspaceItem(other)->trigger();
    ASSERT_TRUE(file.Answered());
  }
  EXPECT_EQ(Shown(other), (std::vector<std::string>{"o:unit A;", "o:interface", "o:procedure Old;",
                                                     "o:procedure New;", "o:", "o:implementation", "o:end."}));

  // The windows open before the main window's command, to find the one it opens.
  const std::vector<TMergeEditForm*> before = MergeWindows();
  {
    FileDialogAnswer file("work.RTF");
    OpenWorkspaceItem(*main_)->trigger();
    ASSERT_TRUE(file.Answered());
    EXPECT_EQ(file.Title, "Open merge workspace");
    // The main window's dialog starts in the pane's DefPath, which is the test folder.
    EXPECT_EQ(file.Folder, folder_.Path());
  }
  TMergeEditForm* opened = NewWindow(before);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_EQ(Shown(*opened), kMerged);
  {
    // A cancelled open from the main window makes no window, so only the first one was added.
    FileDialogAnswer cancel("");
    OpenWorkspaceItem(*main_)->trigger();
    ASSERT_TRUE(cancel.Answered());
  }
  EXPECT_EQ(MergeWindows().size(), before.size() + 1);
}

TEST_F(MergeWindowTest, MarkingChangesEveryLineTheSelectionTouches) {
  // From "bbruubb": line 4 is the empty blue line.
  const struct {
    const char* name;
    // A toLine of -1 marks the caret's line alone; otherwise the selection runs from the caret to
    // toLine, toColumn.
    int fromLine, fromColumn, toLine, toColumn;  // toLine -1: no selection
    // 0 marks lines as unchanged (black), 1 as inserted (blue) and 2 as removed (red).
    int tag;
    // The state letter of each of the seven lines after marking, to compare with "bbruubb".
    const char* states;
  } cases[] = {
      {"caret line", 0, 3, -1, 0, 2, "rbruubb"},
      {"empty line", 4, 0, -1, 0, 0, "bbrubbb"},
      {"line before an empty one", 3, 5, -1, 0, 2, "bbrrubb"},
      {"last line to the end of the text", 6, 2, -1, 0, 1, "bbruubu"},
      {"selection from inside a line", 1, 2, 2, 3, 1, "buuuubb"},
      {"selection up to the start of an empty line", 3, 0, 4, 0, 0, "bbrbubb"},
      {"selection from the start of an empty line", 4, 0, 5, 0, 2, "bbrurbb"},
  };
  for (const auto& c : cases) {
    TMergeEditForm& form = Window();
    PutCaret(form, c.fromLine, c.fromColumn);
    const TTextPos start = MergeEditor(form)->SelectionStart();
    // The selection is made from the caret's own position, so the start read above is its anchor.
    if (c.toLine >= 0) MergeEditor(form)->SetSelection(start, {c.toLine, c.toColumn});
    (c.tag == 0 ? MarkUnchangedButton(form) : c.tag == 1 ? MarkInsertedButton(form) : MarkRemovedButton(form))->click();
    std::string states;
    // Keeps only the state letter of each line.
    for (const std::string& line : Shown(form)) states += line[0];
    EXPECT_EQ(states, c.states) << c.name;
    // Marking puts the caret back at the selection's start and clears the selection.
    EXPECT_EQ(MergeEditor(form)->SelectionStart(), start) << c.name;
    EXPECT_FALSE(MergeEditor(form)->HasSelection()) << c.name;
    // What was marked is saved with its new colour.
    EXPECT_EQ(LineStates(form.DocumentLines()), form.LineStates()) << c.name;
    // Each case takes a window of its own, deleted here.
    delete &form;
  }
}

// What the window shows is what it saves: a marked line is coloured from
// its first character (the indentation too) to its end, and the three
// versions take it whole, however the selection began or ended.
TEST_F(MergeWindowTest, MarkedLinesAreSavedAsTheyShow) {
  // The same text in both panes merges to black lines only, so each colour comes from the marking
  // alone.
  const std::string text = "unit A;\nconst\n  C = 3;\n  D = 4;\nend.\n";
  const struct {
    const char* name;
    TTextPos anchor, caret;
    int tag;
    // Versions are expected with LF endings, because the panes' texts use LF and the versions keep
    // those ends.
    std::string newVersion, oldVersion, merged;
  } cases[] = {
      {"from the indent to the end of the line", {2, 2}, {2, 8}, 2, "unit A;\nconst\n  D = 4;\nend.\n", text,
       "unit A;\nconst\n{$IFNDEF NEW_VER}\n  C = 3;\n{$ENDIF}\n  D = 4;\nend.\n"},
      {"inside a line", {2, 4}, {2, 6}, 2, "unit A;\nconst\n  D = 4;\nend.\n", text,
       "unit A;\nconst\n{$IFNDEF NEW_VER}\n  C = 3;\n{$ENDIF}\n  D = 4;\nend.\n"},
      {"across lines, made backwards", {3, 3}, {2, 5}, 1, text, "unit A;\nconst\nend.\n",
       "unit A;\nconst\n{$IFDEF NEW_VER}\n  C = 3;\n  D = 4;\n{$ENDIF}\nend.\n"},
      {"the caret alone", {3, 4}, {3, 4}, 2, "unit A;\nconst\n  C = 3;\nend.\n", text,
       "unit A;\nconst\n  C = 3;\n{$IFNDEF NEW_VER}\n  D = 4;\n{$ENDIF}\nend.\n"},
  };
  // The header the merged version puts before the text; its first line comes from MergedHeader.
  const std::string header = MergedHeader(VersionInfo[7], VersionInfo[4])[0] +
                             "\n// FOR REVERSE SOURCE TO PREVIOUS VERSION REMOVE NEXT LINE\n{$DEFINE NEW_VER}\n\n";
  for (const auto& c : cases) {
    TMergeEditForm* form = MergePanes(text, text);
    ASSERT_NE(form, nullptr);
    MergeEditor(*form)->SetSelection(c.anchor, c.caret);
    (c.tag == 1 ? MarkInsertedButton(*form) : MarkRemovedButton(*form))->click();
    // The colour every run and the line's mark must have after marking.
    const uint32_t colour = c.tag == 1 ? kStateBlue : kStateRed;
    const TRtfLines lines = form->DocumentLines();
    // The lines from the smaller to the larger of anchor and caret line, so a backwards selection
    // is checked too.
    for (int l = std::min(c.anchor.Line, c.caret.Line); l <= std::max(c.anchor.Line, c.caret.Line); ++l) {
      for (const TRtfRun& run : lines[static_cast<size_t>(l)].Runs)
        EXPECT_EQ(run.Format.Color, colour) << c.name << ": line " << l << " \"" << run.Text << "\"";
      EXPECT_EQ(lines[static_cast<size_t>(l)].Mark.Color, colour) << c.name << ": line " << l;
    }
    // Removing red lines with no prefix gives the new version; removing blue lines gives the old
    // one.
    form->SaveVersion(folder_ / "new.pas", TMergeLineState::mlsOld, "");
    form->SaveVersion(folder_ / "old.pas", TMergeLineState::mlsNew, "");
    form->SaveMergedVersion(folder_ / "merged.pas");
    EXPECT_EQ(ReadFileText(folder_ / "new.pas"), c.newVersion) << c.name;
    EXPECT_EQ(ReadFileText(folder_ / "old.pas"), c.oldVersion) << c.name;
    EXPECT_EQ(ReadFileText(folder_ / "merged.pas"), header + c.merged) << c.name;
    // Marking is one step of the undo, of formats alone: the lines are the
    // merge's still, and undoing gives back every colour.
    for (int l = 0; l < form->LineCount(); ++l)
      EXPECT_EQ(MergeEditor(*form)->Lines().Origin(l).Kind, TLineOrigin::TKind::Loaded) << c.name << ": line " << l;
    // One Undo gives back all black lines and an unchanged window.
    MergeEditor(*form)->Undo();
    EXPECT_FALSE(form->Modified()) << c.name;
    for (const TMergeLineState state : form->LineStates()) EXPECT_EQ(state, TMergeLineState::mlsBoth) << c.name;
    delete form;
  }
}

TEST_F(MergeWindowTest, NextAndPriorWalkTheColouredBlocks) {
  TMergeEditForm& form = Window();
  PutCaret(form, 0, 4);
  const struct {
    QToolButton* button;
    int line;
  } steps[] = {
      {NextBlockButton(form), 2}, {NextBlockButton(form), 6}, {PriorBlockButton(form), 2}, {PriorBlockButton(form), 0}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].button->click();
    EXPECT_EQ(form.CurrentLine(), steps[i].line) << "step " << i;
    EXPECT_EQ(MergeEditor(form)->CaretX(), 0) << "step " << i;
    EXPECT_FALSE(MergeEditor(form)->HasSelection()) << "step " << i;
  }
}

TEST_F(MergeWindowTest, SetupDialogRemembersTheAnswerPerQuestion) {
  // The prefix must change only when the dialog is confirmed.
  std::string prefix = "unchanged";
  {
    SetupAnswer first(QStringLiteral("x"));
    // Answered Comment with "x"; the dialog returns true and the prefix becomes "//x".
    EXPECT_TRUE(ExecuteMergeSetupDlg(kOldQuestion, prefix));
    EXPECT_EQ(first.Question, kOldQuestion);
    // A question never answered opens with Remove checked.
    EXPECT_FALSE(first.WasComment);  // "Remove" the first time
  }
  EXPECT_EQ(prefix, "//x");
  EXPECT_EQ(StoredComment(kOldQuestion), "//x");
  {
    // The second time the dialog opens with the stored answer: Comment checked and "x" in its
    // edit.
    SetupAnswer cancelled(std::nullopt, false);
    EXPECT_FALSE(ExecuteMergeSetupDlg(kOldQuestion, prefix));
    EXPECT_TRUE(cancelled.WasComment);
    EXPECT_EQ(cancelled.WasText, "x");
  }
  // A cancel returns false and changes neither the prefix nor the stored answer.
  EXPECT_EQ(prefix, "//x");
  EXPECT_EQ(StoredComment(kOldQuestion), "//x");
  // Each question has its own key; the other question has none yet.
  EXPECT_EQ(StoredComment(kNewQuestion), "(no key)");
  {
    SetupAnswer other(std::nullopt);
    // Remove gives an empty prefix, and the empty string is stored for this question.
    EXPECT_TRUE(ExecuteMergeSetupDlg(kNewQuestion, prefix));
    EXPECT_FALSE(other.WasComment);
  }
  EXPECT_EQ(prefix, "");
  EXPECT_EQ(StoredComment(kNewQuestion), "");

  // The dialog's caption, placement options and size when it is made.
  TMergeSetupDlgForm dialog;
  EXPECT_EQ(dialog.Caption(), "Merge Setup");
  EXPECT_EQ(dialog.PlacementOptions(), 0);
  EXPECT_EQ(dialog.size(), QSize(285, 123));
}

TEST_F(MergeWindowTest, FindSelectsTheNextMatchOrSaysThereIsNone) {
  TMergeEditForm& form = Window();
  FindItem(form)->trigger();
  // The find dialog is shown without being modal, so the merge window stays usable.
  EXPECT_TRUE(FindDialog(form)->isVisible());
  EXPECT_FALSE(FindDialog(form)->isModal());
  const struct {
    const char* text;
    bool matchCase;
    bool wholeWord;
    int fromLine;
    std::optional<int> foundLine;  // none: not found
    int column;
  } cases[] = {
      {"unit", false, false, 0, 0, 0},  // at the very start of the text
      {"UNIT", true, false, 0, std::nullopt, 0},
      {"PROCEDURE", false, false, 0, 2, 0},
      {"proc", false, true, 0, std::nullopt, 0},
      {"New", false, false, 2, 3, 10},
      {"unit", false, false, 1, std::nullopt, 0},  // forward only
  };
  for (const auto& c : cases) {
    PutCaret(form, c.fromLine, 0);
    Part<QLineEdit>(form, "FindEdit")->setText(QString::fromLatin1(c.text));
    Part<QCheckBox>(form, "MatchCaseBox")->setChecked(c.matchCase);
    Part<QCheckBox>(form, "WholeWordBox")->setChecked(c.wholeWord);
    QString message;
    // Answers the "not found" message only if it appears; a found match must show none.
    ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
      message = box.windowTitle() + ": " + box.text();
      EXPECT_EQ(box.icon(), QMessageBox::Information);
      EXPECT_EQ(box.parentWidget(), FindDialog(form));
      box.accept();
    });
    Part<QPushButton>(form, "FindButton")->click();
    if (c.foundLine) {
      const TRichLinesEdit& editor = *MergeEditor(form);
      // The selection is the match, compared without case because the search may ignore it.
      EXPECT_EQ(editor.SelectedText().toLower(), QString::fromLatin1(c.text).toLower()) << c.text;
      EXPECT_EQ(editor.SelectionStart(), (TTextPos{*c.foundLine, c.column})) << c.text;
      EXPECT_FALSE(answer.Answered()) << c.text;
      // The caret stands at the match's end.
      EXPECT_EQ(StatusPanel(form)->text().toStdString(),
                MergeStatusText(*c.foundLine + 1, c.column + static_cast<int>(strlen(c.text)) + 1));
    } else {
      EXPECT_TRUE(answer.Answered()) << c.text;
      // The message is titled "Message" and names the text searched for.
      EXPECT_EQ(message, QStringLiteral("Message: Text <%1> not found").arg(QString::fromLatin1(c.text)));
    }
  }
}

// "Fi&nd what:" names the edit: the ampersand marks Alt+N, which goes to
// the edit, and is not shown.
TEST_F(MergeWindowTest, FindLabelGivesItsMnemonicToTheEdit) {
  TMergeEditForm& form = Window();
  FindItem(form)->trigger();
  TFindDialog& find = *FindDialog(form);
  // The find dialog is made active, so that the Alt key goes to its labels.
  QApplication::setActiveWindow(&find);
  QLabel* label = nullptr;
  // The label is found by its text, ampersand included.
  for (QLabel* candidate : find.findChildren<QLabel*>())
    if (candidate->text() == "Fi&nd what:") label = candidate;
  ASSERT_NE(label, nullptr);
  auto* edit = Part<QLineEdit>(find, "FindEdit");
  EXPECT_EQ(label->buddy(), edit);
  // The focus starts on the button, so reaching the edit shows the mnemonic worked.
  Part<QPushButton>(find, "FindButton")->setFocus();
  QTest::keyClick(&find, Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(MergeWindowTest, StatusLineAndEditCommandsFollowTheSelection) {
  TMergeEditForm& form = Window();
  PutCaret(form, 2, 4);
  EXPECT_EQ(StatusPanel(form)->text(), "Line:   3   Col:   5");
  EXPECT_FALSE(CutItem(form)->isEnabled());
  EXPECT_FALSE(CopyItem(form)->isEnabled());
  // Selects from column 4 to the end of "procedure Old;".
  MergeEditor(form)->SetSelection({2, 4}, {2, static_cast<int>(MergeEditor(form)->LineText(2).size())});
  EXPECT_TRUE(CutItem(form)->isEnabled());
  CopyItem(form)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "edure Old;");
  QApplication::clipboard()->clear();
  // Paste's state is set when the Edit menu is about to show, so the signal is sent after each
  // clipboard change.
  emit EditMenu(form)->aboutToShow();
  EXPECT_FALSE(PasteItem(form)->isEnabled());
  QApplication::clipboard()->setText("x");
  emit EditMenu(form)->aboutToShow();
  EXPECT_TRUE(PasteItem(form)->isEnabled());
  EXPECT_EQ(CutItem(form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
  EXPECT_EQ(SaveWorkspaceItem(form)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
}

// The status line shows where the caret is, also at the moving end of a
// selection, forwards or backwards.
TEST_F(MergeWindowTest, StatusLineShowsWhereTheCaretIs) {
  TMergeEditForm& form = Window();
  MergeEditor(form)->SetSelection({2, 4}, {2, 9});
  EXPECT_EQ(StatusPanel(form)->text(), "Line:   3   Col:  10");
  MergeEditor(form)->SetSelection({3, 2}, {1, 1});
  EXPECT_EQ(StatusPanel(form)->text(), "Line:   2   Col:   2");
  MergeEditor(form)->setFocus();
  QTest::keyClick(MergeEditor(form), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(StatusPanel(form)->text(), "Line:   3   Col:   2");
}

// The column counts the characters the user sees: an emoji of two UTF-16
// units, a wide character and a letter with its accent are one each.
TEST_F(MergeWindowTest, StatusLineCountsEachCharacterOnce) {
  TMergeEditForm& form = Window();
  // The emoji takes two UTF-16 units, the wide character one, and the e with its combining accent
  // two: five units in all.
  MergeEditor(form)->EditText({1, 0}, {1, 0}, QString::fromUtf16(u"😀漢e\u0301"));
  // The caret at unit 5 is after three characters, so the column shows 3 + 1 = 4.
  MergeEditor(form)->SetCaret(5, 1);
  EXPECT_EQ(StatusPanel(form)->text(), "Line:   2   Col:   4");
}

// A screen reader reads the merged text through its accessible text and
// edits it; the versions saved then have the edit.
TEST_F(MergeWindowTest, AssistiveTechnologyReadsAndEditsTheMergedText) {
  TMergeEditForm& form = Window();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(MergeEditor(form));
  ASSERT_NE(accessible, nullptr);
  // The editor is exposed as editable text, named after the window's caption.
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Edit merged text");
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  // The accessible text joins the lines with "\n" and has no end after the last line.
  const QString whole = QStringLiteral("unit A;\ninterface\nprocedure Old;\nprocedure New;\n\nimplementation\nend.");
  EXPECT_EQ(text->text(0, text->characterCount()), whole);
  int start = 0, end = 0;
  // LineBoundary gives the whole line that holds the offset, with its line end.
  EXPECT_EQ(text->textAtOffset(whole.indexOf("New"), QAccessible::LineBoundary, &start, &end), "procedure New;\n");

  // "procedure New;" becomes "procedure Newer;", a blue line still.
  QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // "er" goes in just after "New", within the blue line.
  editable->insertText(whole.indexOf("New;") + 3, QStringLiteral("er"));
  const std::string target = folder_ / "unit.pas";
  FileDialogAnswer file("unit.pas");
  // Remove drops the red line; the edited blue line is saved with its new text.
  SetupAnswer setup(std::nullopt);
  SaveNewButton(form)->click();
  EXPECT_EQ(ReadFileText(target), "unit A;\r\ninterface\r\nprocedure Newer;\r\n\r\nimplementation\r\nend.\r\n");
}

// The Edit menu carries Undo, Redo and Select All beside its own items;
// Redo answers Ctrl+Y and Ctrl+Shift+Z.
TEST_F(MergeWindowTest, EditMenuUndoesRedoesAndSelectsAll) {
  TMergeEditForm& form = Window();
  QStringList items;
  // Lists each action as object name and shortcut, with "-" for a separator.
  for (const QAction* item : EditMenu(form)->actions())
    items << (item->isSeparator() ? QStringLiteral("-") : item->objectName() + " " + item->shortcut().toString());
  EXPECT_EQ(items.join(" | ").toStdString(),
            "Undo1 Ctrl+Z | Redo1 Ctrl+Y | - | Cut1 Ctrl+X | Copy1 Ctrl+C | Paste1 Ctrl+V | SelectAll1 Ctrl+A | - | "
            "Find1 Ctrl+F");
  QAction* undo = Part<QAction>(form, "Undo1");
  QAction* redo = Part<QAction>(form, "Redo1");
  // Redo has every key of the editor's redo command, not only the one shown in the menu.
  EXPECT_EQ(redo->shortcuts(), EditCommandKeys(TEditCommand::ecRedo));
  emit EditMenu(form)->aboutToShow();
  // A freshly loaded window has nothing to undo or redo.
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  const QString first = MergeEditor(form)->LineText(0);
  // Shown and active, so the typed keys reach the editor.
  form.show();
  QApplication::setActiveWindow(&form);
  MergeEditor(form)->setFocus();
  PutCaret(form, 0, 0);
  QTest::keyClicks(MergeEditor(form), "xy");
  emit EditMenu(form)->aboutToShow();
  EXPECT_TRUE(undo->isEnabled());
  // Undo takes away both typed characters in one step.
  undo->trigger();
  EXPECT_EQ(MergeEditor(form)->LineText(0), first);
  // Each redo key gives back "xy", and Ctrl+Z takes it away again before the next key.
  for (const QKeySequence& key : redo->shortcuts()) {
    QTest::keySequence(&form, key);
    EXPECT_EQ(MergeEditor(form)->LineText(0), "xy" + first) << key.toString().toStdString();
    QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(MergeEditor(form)->LineText(0), first) << key.toString().toStdString();
  }
  Part<QAction>(form, "SelectAll1")->trigger();
  EXPECT_EQ(MergeEditor(form)->SelectionStart(), (TTextPos{0, 0}));
  // Select All runs from the first position to the last line.
  EXPECT_EQ(MergeEditor(form)->SelectionEnd().Line, MergeEditor(form)->LineCount() - 1);
}

// Ctrl+F after the dialog was cancelled: the text box has the focus again,
// so the next text can be typed at once.
TEST_F(MergeWindowTest, FindReopenedAfterCancelHasTheFocusInItsTextBox) {
  TMergeEditForm& form = Window();
  form.show();
  QApplication::setActiveWindow(&form);
  // Ctrl+F opens the find dialog with the focus in its text box.
  QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
  TFindDialog& find = *FindDialog(form);
  ASSERT_TRUE(find.isVisible());
  auto* edit = Part<QLineEdit>(find, "FindEdit");
  EXPECT_EQ(find.focusWidget(), edit);
  edit->setText("procedure");
  // The focus is moved to Cancel first, so the test shows that reopening gives it back to the
  // edit.
  Part<QPushButton>(find, "CancelButton")->setFocus();
  Part<QPushButton>(find, "CancelButton")->click();
  EXPECT_FALSE(find.isVisible());
  QApplication::setActiveWindow(&form);
  QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(find.isVisible());
  EXPECT_EQ(find.focusWidget(), edit);
  // The last text is selected, so typing replaces it.
  EXPECT_EQ(edit->selectedText(), "procedure") << "typing replaces the last text";
}

// A match or a block out of view comes to the middle of the view, not to
// its bottom edge.
TEST_F(MergeWindowTest, FindAndNextDifferenceShowTheLineInTheMiddleOfTheView) {
  std::string common;
  for (int i = 0; i < 300; ++i) common += "  X" + std::to_string(i) + " := 0;\n";
  TMergeEditForm& form = *MergePanes(common + "end.\n", common + "  Needle := 1;\nend.\n");
  form.show();
  TRichLinesEdit& editor = *MergeEditor(form);
  const int rows = editor.viewport()->height() / editor.RowHeight();
  ASSERT_GT(rows, 4);
  const int middle = (rows - 1) / 2;

  PutCaret(form, 0, 0);
  // The block is out of view, so it comes to the middle: the top row becomes 300 minus middle.
  NextBlockButton(form)->click();
  ASSERT_EQ(form.CurrentLine(), 300);
  EXPECT_EQ(editor.TopRow(), 300 - middle);

  PutCaret(form, 0, 0);
  // Scrolls back to the top, so the match below is again out of view.
  editor.SetLeftTop(0, 0);
  FindItem(form)->trigger();
  Part<QLineEdit>(form, "FindEdit")->setText("X250 ");
  Part<QPushButton>(form, "FindButton")->click();
  ASSERT_EQ(editor.SelectionStart().Line, 250);
  EXPECT_EQ(editor.TopRow(), 250 - middle);
  // A match in view leaves the view where it is.
  Part<QLineEdit>(form, "FindEdit")->setText("X251 ");
  Part<QPushButton>(form, "FindButton")->click();
  ASSERT_EQ(editor.SelectionStart().Line, 251);
  EXPECT_EQ(editor.TopRow(), 250 - middle);
}

TEST_F(MergeWindowTest, IconButtonsAreNamedByTheirCaptions) {
  TMergeEditForm& form = Window();
  const TIconButtonNames names = IconButtonNames(form);
  // The window has ten icon buttons, and each is named after its caption.
  EXPECT_EQ(names.Count, 10);
  EXPECT_TRUE(names.Misnamed.isEmpty()) << names.Misnamed.join(", ").toStdString();
}

// On a dark desktop the merge text is not black on dark grey: its
// background and its three colours are the dark scheme's.
TEST_F(MergeWindowTest, ADarkDesktopShowsTheLinesInTheDarkScheme) {
  // The dark palette is used by the application while this object lives.
  TApplicationPalette dark(AdwaitaDarkPalette());
  TMergeEditForm& form = Window();
  form.show();
  const QImage image = MergeEditor(form)->viewport()->grab().toImage();
  // The bottom right corner holds no text, so it shows the scheme's background.
  EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), TColourScheme::Dark().Background);
  int black = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) black += image.pixelColor(x, y) == QColor(Qt::black);
  EXPECT_EQ(black, 0);
}

TEST_F(MergeWindowTest, ClosingFreesTheWindowAndKeepsItsPlacement) {
  QPointer<TMergeEditForm> form(&Window());
  // The size of a new window before any placement is stored.
  EXPECT_EQ(form->size(), QSize(542, 375));
  form->show();
  form->resize(600, 400);
  form->close();
  // Closing deletes the window by deferred delete; the posted deletes are run so the guarded
  // pointer becomes null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  // The placement is stored under the window's placement key.
  ASSERT_TRUE(AppRegistry->OpenAppKey("TMergeEditForm", false));
  EXPECT_FALSE(AppRegistry->ReadStringDef("Placement", "").empty());
  AppRegistry->CloseKey();
}

TEST_F(MergeWindowTest, ClosingAChangedWindowAsksFirst) {
  const struct {
    const char* name;
    TSaveAnswer answer;
    // The name typed when the question is answered with Save; empty cancels the save dialog.
    std::string workspace;  // the name typed into the save dialog; empty: cancelled
    bool closed;
  } cases[] = {
      {"save", TSaveAnswer::saSave, "kept.rtf", true},
      {"save, dialog cancelled", TSaveAnswer::saSave, "", false},
      {"discard", TSaveAnswer::saDiscard, "", true},
      {"cancel", TSaveAnswer::saCancel, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first, so its presence shows that this case saved.
    std::filesystem::remove(folder_ / "kept.rtf");
    QPointer<TMergeEditForm> form(&Window());
    form->show();
    {
      // No answer is prepared; an unchanged window must close without asking.
      SaveQuestions none;
      form->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(none.Asked.isEmpty()) << "an unchanged window closes without a question";
      EXPECT_TRUE(form.isNull());
    }
    form = &Window();
    form->show();
    // A typed edit makes the window changed, so closing asks.
    MergeEditor(*form)->EditText({0, 0}, {0, 0}, "{ mine }");
    SaveQuestions questions({c.answer});
    std::optional<FileDialogAnswer> dialog;
    // The save dialog appears only when the question is answered with Save.
    if (c.answer == TSaveAnswer::saSave) dialog.emplace(c.workspace);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(form.isNull(), c.closed);
    // kept.rtf exists only when a name was typed and saved.
    EXPECT_EQ(std::filesystem::exists(folder_ / "kept.rtf"), !c.workspace.empty());
    // A window that stayed open keeps its changes and is deleted by the test.
    if (!form.isNull()) {
      EXPECT_TRUE(form->Modified());
      EXPECT_TRUE(form->isVisible());
      delete form;
    }
  }
}

TEST_F(MergeWindowTest, OpeningAWorkspaceOverChangesAsksFirst) {
  TMergeEditForm& other = Window();
  // Saves a workspace to open over the changed window below.
  other.SaveWorkspace(folder_ / "other.rtf", true);
  TMergeEditForm& form = Window();
  MergeEditor(form)->EditText({0, 0}, {0, 0}, "{ mine }");
  // Cancel keeps the edit and the open is dropped; Discard opens the workspace over it.
  for (const TSaveAnswer answer : {TSaveAnswer::saCancel, TSaveAnswer::saDiscard}) {
    SaveQuestions questions({answer});
    FileDialogAnswer dialog("other.rtf");
    OpenWorkspaceButton(form)->click();
    EXPECT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(MergeEditor(form)->LineText(0).startsWith("{ mine }"), answer == TSaveAnswer::saCancel);
  }
  // After Discard the window holds the freshly opened workspace.
  EXPECT_FALSE(form.Modified()) << "the opened workspace is unchanged";
}

TEST_F(MergeWindowTest, ClosingTheMainWindowAsksForEachChangedMergeWindow) {
  TMergeEditForm* first = MergePanes(kOldText, kNewText);
  TMergeEditForm* second = MergePanes(kOldText, kNewText);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  QPointer<TMergeEditForm> unchanged(first);
  QPointer<TMergeEditForm> changed(second);
  MergeEditor(*changed)->EditText({0, 0}, {0, 0}, "{ mine }");
  main_->show();
  {
    // Cancelling the one question stops the exit: every window stays and the changed one keeps its
    // changes.
    SaveQuestions questions({TSaveAnswer::saCancel});
    ExitItem(*main_)->trigger();
    ASSERT_EQ(questions.Asked.size(), 1) << "only the changed window is asked about";
    // The question names a merge window.
    EXPECT_TRUE(questions.Asked[0].contains("merge window"));
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(changed->isVisible());
    EXPECT_TRUE(unchanged->isVisible());
    EXPECT_TRUE(changed->Modified());
  }
  {
    SaveQuestions questions({TSaveAnswer::saDiscard});
    // Discard lets the main window close, and both merge windows are deleted with it.
    main_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The question the cancelled exit asked is not asked twice.
    EXPECT_EQ(questions.Asked.size(), 1) << "the window asks only once";
    EXPECT_FALSE(main_->isVisible());
    EXPECT_TRUE(changed.isNull());
    EXPECT_TRUE(unchanged.isNull());
  }
}

// Stands in for the merge windows the main window is given: records what
// it is asked and answers the question before closing with MayClose.
class RecordedMergeWindows : public TMergeWindows {
 public:
  // Keeps each document as RTF lines and calls shown at once, so the main window goes on as though
  // a window had appeared.
  void OpenDocument(TMergeLines document, TMergeSources, const std::function<void()>& shown,
                    const TLoadProgress&) override {
    TRtfLines& lines = Documents.emplace_back();
    // Turns each line of the merge's lines into an RTF line with MergeLine.
    for (size_t e = 0; e < document.Count(); ++e) lines.push_back(MergeLine(document, e));
    shown();
  }
  // Only records the workspace's name.
  void OpenWorkspace(const std::string& fileName) override { Workspaces.push_back(fileName); }
  // Counts each question and answers with MayClose.
  bool MayCloseAll() override {
    ++Asked;
    return MayClose;
  }

  std::vector<TRtfLines> Documents;
  std::vector<std::string> Workspaces;
  int Asked = 0;
  bool MayClose = false;
};

TEST_F(MergeWindowTest, MergeCommandsAndClosingGoThroughTheMergeWindowsGiven) {
  auto owned = std::make_unique<RecordedMergeWindows>();
  RecordedMergeWindows& windows = *owned;
  // The main window now owns the recorder; the reference is kept to read what it records.
  main_->MergeWindows = std::move(owned);
  ShowText(OldEditor(*main_)->Lines(), kOldText);
  ShowText(NewEditor(*main_)->Lines(), kNewText);
  {
    ProgressRecorder progress(*Progress(*main_));
    MergeButton(*main_)->click();
    // The last progress text comes after shown() was called.
    EXPECT_EQ(progress.Texts.back(), "Merging ... / Merge done. Loading ...") << "after the window is shown";
  }
  ASSERT_EQ(windows.Documents.size(), 1u);
  // The document given is the same as the RTF merge document, line by line.
  EXPECT_EQ(windows.Documents[0], ReadRtf(MergedDocument()).Lines);
  EXPECT_FALSE(Progress(*main_)->IsOpen());
  WriteFileText(folder_ / "work.rtf", MergedDocument());
  {
    FileDialogAnswer file("work.rtf");
    OpenWorkspaceItem(*main_)->trigger();
    ASSERT_TRUE(file.Answered());
  }
  // The main window passes the chosen file name on without opening it.
  EXPECT_EQ(windows.Workspaces, std::vector<std::string>{folder_ / "work.rtf"});
  EXPECT_TRUE(MergeWindows().empty()) << "the main window makes no window itself";

  main_->show();
  main_->close();
  // Closing the main window asks the merge windows once.
  EXPECT_EQ(windows.Asked, 1);
  EXPECT_TRUE(main_->isVisible()) << "a merge window that may not close keeps the main window open";
  windows.MayClose = true;
  // With MayClose true, the second close goes through.
  main_->close();
  EXPECT_EQ(windows.Asked, 2);
  EXPECT_FALSE(main_->isVisible());
}

TEST_F(MergeWindowTest, FailuresLeaveFilesAndWindowAsTheyWere) {
  TMergeEditForm& form = Window();
  PutCaret(form, 1, 1);
  // A save into a folder that does not exist throws EInOutError, and the window keeps its caret
  // line and turns painting on again.
  EXPECT_THROW(form.SaveMergedVersion(folder_ / "missing/merged.pas"), EInOutError);
  EXPECT_TRUE(MergeEditor(form)->updatesEnabled());
  EXPECT_EQ(form.CurrentLine(), 1);
  // A missing workspace throws EFOpenError and leaves the text as it was.
  EXPECT_THROW(form.LoadFromFile(folder_ / "missing.rtf"), EFOpenError);
  EXPECT_EQ(Shown(form), kMerged);
}

TEST_F(MergeWindowTest, AWorkspaceThatCannotBeReadIsNamedAndTheWindowKeepsItsText) {
  QStringList shown;
  // Messages that would go to an exception box are collected; Finally puts the default box back
  // when the test ends.
  TBrevantApplication::SetExceptionBox([&shown](const QString& text) { shown << text; });
  Finally noBox([] { TBrevantApplication::SetExceptionBox(nullptr); });
  TMergeEditForm& form = Window();
  MergeEditor(form)->EditText({0, 0}, {0, 0}, "{ mine }");
  // The window keeps its text while its first line still starts with the edit and it is still
  // changed.
  const auto keptItsText = [&form] { return MergeEditor(form)->LineText(0).startsWith("{ mine }") && form.Modified(); };
  const std::string fifo = folder_ / "fifo.rtf";
  // A named pipe: opening it to read waits for a writer, so a reader that opened it would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Stops a hang, naming the case, if the pipe is opened to read.
  const Watchdog watchdog("a named pipe chosen as merge workspace");
  // A named pipe chosen in the merge window and in the main window: named
  // before any question, and no window is made for it.
  const std::vector<TMergeEditForm*> before = MergeWindows();
  // The window's own command and the main window's command are both tried.
  for (QAction* open : {OpenWorkspaceItem(form), OpenWorkspaceItem(*main_)}) {
    SaveQuestions questions;
    FileDialogAnswer file("fifo.rtf");
    open->trigger();
    ASSERT_TRUE(file.Answered());
    // The pipe is refused before the question about the window's changes.
    EXPECT_TRUE(questions.Asked.isEmpty());
  }
  // Each of the two tries shows the same message.
  EXPECT_EQ(shown, QStringList(2, QString::fromStdString(fifo + " is not a regular file")));
  EXPECT_EQ(MergeWindows(), before);
  EXPECT_TRUE(keptItsText());

  // Opened by name: a folder, and a file that changes at every read.
  const std::string folder = folder_ / "folder.rtf";
  const std::string changing = folder_ / "changing.rtf";
  std::filesystem::create_directory(folder);
  WriteFileText(changing, MergedDocument());
  int changes = 0;
  // Before each read the file is rewritten one space longer, so two reads never see the same
  // content.
  ChangesBetweenReads seam([&](int) {
    WriteFileText(changing, MergedDocument() + std::string(++changes, ' '));
  });
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {folder, "Cannot open file " + folder + ": " + std::strerror(EISDIR)},
      {changing, "File " + changing + " changed while it was read"},
  };
  // Both the window's LoadFromFile and the main window's merge windows throw the same stream
  // error.
  for (const auto& c : cases) {
    for (const auto& open : std::vector<std::function<void()>>{
             [&] { form.LoadFromFile(c.name); }, [&] { main_->MergeWindows->OpenWorkspace(c.name); }}) {
      try {
        open();
        ADD_FAILURE() << "opened " << c.name;
      } catch (const EStreamError& e) {
        // A folder gives the system's message for EISDIR; the changing file gives its own message.
        EXPECT_EQ(e.what(), c.message);
      }
    }
  }
  EXPECT_EQ(MergeWindows(), before);
  // Neither failure made a window or touched the changed window's text.
  EXPECT_TRUE(keptItsText());
}

// Lines that the line keys take as equal but whose bytes differ are two
// lines of the document, so each version saves its own bytes.
TEST_F(MergeWindowTest, LinesThatDifferOnlyInCaseOrBlanksAreSavedExactly) {
  const struct {
    const char* name;
    const char* oldText;
    const char* newText;
  } cases[] = {
      {"letter case", "unit A;\nBegin\n  X := 1;\nend.\n", "unit A;\nbegin\n  x := 1;\nend.\n"},
      {"indentation and tabs", "a;\n  b;\nc;\n", "a;\n\tb;\nc;\n"},
      {"blanks between tokens and at the end", "x:=1;\ny ;\n", "x := 1;\ny ;  \n"},
      {"letter case inside a string", "s := 'Abc';\n", "s := 'abc';\n"},
      {"every line", "A\nB\n", "a\nb\n"},
  };
  for (const auto& c : cases) {
    TMergeEditForm* form = MergePanes(c.oldText, c.newText);
    ASSERT_NE(form, nullptr) << c.name;
    // The new version, with the red lines removed.
    form->SaveVersion(folder_ / "new.pas", TMergeLineState::mlsOld, "");
    form->SaveVersion(folder_ / "old.pas", TMergeLineState::mlsNew, "");
    EXPECT_EQ(ReadFileText(folder_ / "new.pas"), c.newText) << c.name;
    EXPECT_EQ(ReadFileText(folder_ / "old.pas"), c.oldText) << c.name;
  }
  // Only byte-identical lines are black; the old line comes before the new.
  TMergeEditForm* form = MergePanes("x\nBegin\ny\n", "x\nbegin\ny\n");
  ASSERT_NE(form, nullptr);
  // "Begin" and "begin" are not black: the old line is red and comes before the blue new one.
  EXPECT_EQ(Shown(*form), (std::vector<std::string>{"b:x", "r:Begin", "u:begin", "b:y"}));
}

// Each version has the bytes of the file its pane loaded: the UTF-8
// byte-order mark at byte 0 (the merged version the new file's), each
// line's own end, and no end after the last line where the file had none.
TEST_F(MergeWindowTest, VersionsKeepTheirFilesMarkAndLineEnds) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string oldText;
    std::string newText;
    // The line end the merged version's header takes from the new text.
    const char* mergedEnd;  // of the merged version's header lines
  } cases[] = {
      {"CR LF, a mark in the new file", "unit A;\r\nconst X = '\xC3\xA9';\r\nend.\r\n",
       bom + "unit A;\r\nconst X = '\xC3\xA8';\r\nend.\r\n", "\r\n"},
      {"LF without a last end, a mark in the old file", bom + "unit A;\nold;\nend.", "unit A;\nnew;\nend.", "\n"},
      {"CR, a mark in both", bom + "old;\rend.\r", bom + "new;\rend.\r", "\r"},
      {"mixed", "a\r\nold\nend.\r\n", "a\r\nnew\nb\r\nend.\r\n", "\r\n"},
  };
  for (const auto& c : cases) {
    // The old file has the ".~pa" extension and the new one ".pas".
    WriteFileText(folder_ / "a.~pa", c.oldText);
    WriteFileText(folder_ / "a.pas", c.newText);
    // The panes load the files, so they keep each file's mark and line ends.
    OldEditor(*main_)->Lines().LoadFromFile(folder_ / "a.~pa");
    NewEditor(*main_)->Lines().LoadFromFile(folder_ / "a.pas");
    const std::vector<TMergeEditForm*> before = MergeWindows();
    MergeButton(*main_)->click();
    TMergeEditForm* form = NewWindow(before);
    ASSERT_NE(form, nullptr) << c.name;
    form->SaveVersion(folder_ / "new.pas", TMergeLineState::mlsOld, "");
    form->SaveVersion(folder_ / "old.pas", TMergeLineState::mlsNew, "");
    form->SaveMergedVersion(folder_ / "merged.pas");
    EXPECT_EQ(ReadFileText(folder_ / "new.pas"), c.newText) << c.name;
    EXPECT_EQ(ReadFileText(folder_ / "old.pas"), c.oldText) << c.name;
    const std::string merged = ReadFileText(folder_ / "merged.pas");
    // Three bytes when the new file has the mark, else none.
    const size_t mark = c.newText.starts_with(bom) ? 3 : 0;
    // "// Brevant" is ten characters; the merged version starts with the new file's mark, if any,
    // and then the header.
    EXPECT_EQ(merged.substr(0, mark + 10), c.newText.substr(0, mark) + "// Brevant") << c.name;
    // No second mark follows, not even one the old file had.
    EXPECT_EQ(merged.find(bom, mark), std::string::npos) << c.name;
    // The define line and the empty line after it end in the new file's line end.
    EXPECT_NE(merged.find(std::string("{$DEFINE NEW_VER}") + c.mergedEnd + c.mergedEnd), std::string::npos)
        << c.name;
    // The merged version ends with a line end only when the new file does.
    EXPECT_EQ(merged.back() == '\n' || merged.back() == '\r', c.newText.back() == '\n' || c.newText.back() == '\r')
        << c.name;
  }
}

// The setup dialog's answer goes to the settings, but a version is saved
// even when they cannot be written; the user is told. The settings are
// broken in ways that stop root as well.
TEST_F(MergeWindowTest, AVersionIsSavedWhenTheSetupAnswerCannotBeStored) {
  QStringList shown;
  TBrevantApplication::SetExceptionBox([&shown](const QString& text) { shown << text; });
  Finally noBox([] { TBrevantApplication::SetExceptionBox(nullptr); });
  // The lock file next to the settings file.
  const std::string lock = RegistryFileName() + ".lock";
  const struct {
    const char* name;
    std::function<void()> breakSettings;
  } cases[] = {
      {"the answer's key cannot be made",
       [this] {
         // A file where the settings' folder must be, so the key cannot be made.
         WriteFileText(folder_ / "file", "");  // the settings' folder is a file
         ::setenv("QUARNEL_REGISTRY", (folder_ / "file/registry.reg").c_str(), 1);
         AppRegistry = std::make_unique<TAppRegistry>();
       }},
      {"the stored answer cannot be replaced",
       [&] {
         ::setenv("QUARNEL_REGISTRY", RegistryFileName().c_str(), 1);
         AppRegistry = std::make_unique<TAppRegistry>();
         ASSERT_TRUE(AppRegistry->OpenKey(kOldQuestion, true));
         AppRegistry->WriteString("Comment", "//before");
         AppRegistry->CloseKey();
         std::filesystem::remove(lock);
         // A folder in place of the lock, so no write can take it.
         std::filesystem::create_directory(lock);  // no change can take the lock
       }},
  };
  TMergeEditForm& form = Window();
  for (const auto& c : cases) {
    c.breakSettings();
    shown.clear();
    std::filesystem::remove(folder_ / "unit.pas");
    {
      FileDialogAnswer file("unit.pas");
      // The answer " x" gives the prefix "// x" in front of the red line, as the expected content
      // shows.
      SetupAnswer setup(QStringLiteral(" x"));
      SaveNewButton(form)->click();
      ASSERT_TRUE(setup.Answered()) << c.name;
    }
    EXPECT_EQ(ReadFileText(folder_ / "unit.pas"),
              "unit A;\r\ninterface\r\n// xprocedure Old;\r\nprocedure New;\r\n\r\nimplementation\r\nend.\r\n")
        << c.name;
    // One message for each save, saying the answer could not be kept.
    ASSERT_EQ(shown.size(), 1) << c.name;
    EXPECT_TRUE(shown[0].startsWith("The merge setup's answer could not be kept for the next time: "))
        << shown[0].toStdString();
  }
  // The second case could not replace the stored answer, so it is still "//before".
  EXPECT_EQ(StoredComment(kOldQuestion), "//before");

  // When the save fails as well, both are told.
  shown.clear();
  {
    FileDialogAnswer file("missing/unit.pas");
    SetupAnswer setup(std::nullopt);
    // The save fails on the missing folder and throws EInOutError, after the setup dialog was
    // answered.
    EXPECT_THROW(form.SavewithoutBlue1Click(), EInOutError);
    ASSERT_TRUE(setup.Answered());
  }
  // The box shows the settings' failure once; the failed save comes as the thrown error.
  EXPECT_EQ(shown.size(), 1);
}

// A character typed into the window that the code page cannot hold
// refuses every save of the text: nothing is written, an existing file
// keeps its bytes.
TEST_F(MergeWindowTest, ACharacterTheCodePageLacksRefusesEachSave) {
  // The window loads under CP1252 and keeps that code page after the guard is reset.
  std::optional<CodePageGuard> guard(std::in_place, "CP1252");
  TMergeEditForm& form = Window();
  guard.reset();
  const TTextPos end{2, static_cast<int>(MergeEditor(form)->LineText(2).size())};
  // Adds a character CP1252 cannot hold.
  MergeEditor(form)->EditText(end, end, QString::fromUtf8(" { \u0416 }"));
  const struct {
    const char* name;
    std::function<void(const std::string&)> save;
  } saves[] = {
      {"new version", [&](const std::string& f) { form.SaveVersion(f, TMergeLineState::mlsOld, ""); }},
      {"old version", [&](const std::string& f) { form.SaveVersion(f, TMergeLineState::mlsNew, "//"); }},
      {"merged version", [&](const std::string& f) { form.SaveMergedVersion(f); }},
      {"plain workspace", [&](const std::string& f) { form.SaveWorkspace(f, false); }},
  };
  WriteFileText(folder_ / "kept.pas", "kept\n");
  for (const auto& s : saves) {
    // A new file and an existing one, for each save.
    for (const std::string& file : {folder_ / "new.pas", folder_ / "kept.pas"}) {
      try {
        s.save(file);
        ADD_FAILURE() << s.name << ": no error";
      } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << s.name << ": " << e.what();
      }
    }
    // The failed save did not create a new file, and the existing file kept its bytes.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "new.pas")) << s.name;
    EXPECT_EQ(ReadFileText(folder_ / "kept.pas"), "kept\n") << s.name;
    EXPECT_TRUE(MergeEditor(form)->updatesEnabled()) << s.name;
  }
}

// Paragraph and line separators of a UTF-8 text stay inside their line in
// the window and in every save.
TEST_F(MergeWindowTest, SeparatorsStayInsideTheirLine) {
  std::optional<CodePageGuard> guard(std::in_place, "UTF-8");
  // Both separators are inside one line of the text.
  const std::string line = "s := 'a\xE2\x80\xA9" "b\xE2\x80\xA8" "c';";  // U+2029, U+2028
  TMergeEditForm* form = MergePanes(line + "\nend.\n", line + "\nend;\n");
  guard.reset();
  ASSERT_NE(form, nullptr);
  // The separators do not split the line: the same first line, then "end." and "end;".
  EXPECT_EQ(form->LineCount(), 3);
  form->SaveVersion(folder_ / "old.pas", TMergeLineState::mlsNew, "");
  EXPECT_EQ(ReadFileText(folder_ / "old.pas"), line + "\nend.\n");
  form->SaveWorkspace(folder_ / "work.txt", false);
  // The plain workspace has all three lines, each ended with LF as in the panes.
  EXPECT_EQ(ReadFileText(folder_ / "work.txt"), line + "\nend.\nend;\n");
}

// A line feed inside a line of an RTF workspace breaks the line, the new
// line taking the format of the run that held it; an edit across the break
// is undone whole.
TEST_F(MergeWindowTest, ALineFeedInsideAnRtfLineBreaksIt) {
  TMergeEditForm& form = Window();
  // The RTF has two LF bytes within "a" to "b" before \par, so one line becomes "a", an empty line
  // and "b", all red like the run, and then "c".
  ASSERT_TRUE(form.LoadText("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 a\\'0a\\'0ab\\par c}"));
  EXPECT_EQ(Shown(form), (std::vector<std::string>{"r:a", "r:", "r:b", "r:c"}));
  MergeEditor(form)->EditText({0, 1}, {2, 0}, "");
  // One Undo gives back all four lines.
  MergeEditor(form)->Undo();
  EXPECT_EQ(Shown(form), (std::vector<std::string>{"r:a", "r:", "r:b", "r:c"}));
  delete &form;
}

// An RTF workspace names the characters beyond ASCII by their Unicode
// values, which other RTF readers show, and reads them back as the bytes
// they were; one written as bytes, as earlier versions wrote it, still
// opens.
TEST_F(MergeWindowTest, AnRtfWorkspaceWritesCharactersAsUnicode) {
  const CodePageGuard guard("UTF-8");
  const std::string oldText = "s := 'gr\xC3\xBC\xC3\x9F" "e';\n";
  const std::string newText = "s := '\xD0\xB6';\n";
  TMergeEditForm* form = MergePanes(oldText, newText);
  ASSERT_NE(form, nullptr);
  form->SaveWorkspace(folder_ / "work.rtf", true);
  const std::string rtf = ReadFileText(folder_ / "work.rtf");
  EXPECT_NE(rtf.find("gr\\u252\\'fc\\u223\\'dfe"), std::string::npos) << rtf;
  // A character with no one-byte fallback is written with "?" after it.
  EXPECT_NE(rtf.find("\\u1078?"), std::string::npos) << rtf;
  // No UTF-8 byte is written as a hex escape.
  EXPECT_EQ(rtf.find("\\'c3"), std::string::npos) << rtf;
  TMergeEditForm& reopened = Window();
  reopened.LoadFromFile(folder_ / "work.rtf");
  EXPECT_EQ(reopened.DocumentLines(), form->DocumentLines());
  // An RTF written with the UTF-8 bytes as hex escapes.
  WriteFileText(folder_ / "old.rtf", "{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 s := 'gr\\'c3\\'bc';\\par}");
  reopened.LoadFromFile(folder_ / "old.rtf");
  // Those bytes are read back as the one character they encode.
  EXPECT_EQ(MergeEditor(reopened)->LineText(0), QString::fromUtf8("s := 'gr\u00FC';"));
}

// Bytes the ANSI code page rejects are shown as Latin-1 and saved back as
// they were.
TEST_F(MergeWindowTest, LinesKeepTheirBytes) {
  const std::string oldText = "s := 'caf\xE9';\n";
  // The old and the new line differ, so each is a line of its own.
  const std::string newText = "s := 'caf\xE9s';\n";
  TMergeEditForm* form = MergePanes(oldText, newText);
  ASSERT_NE(form, nullptr);
  // The byte that is not valid in the code page is shown as its Latin-1 character.
  EXPECT_EQ(MergeEditor(*form)->LineText(0), QStringLiteral("s := 'caf\u00E9';"));
  form->SaveVersion(folder_ / "old.pas", TMergeLineState::mlsNew, "");
  // Saved back as the same byte.
  EXPECT_EQ(ReadFileText(folder_ / "old.pas"), oldText);
  form->SaveWorkspace(folder_ / "work.rtf", true);
  TMergeEditForm& reopened = Window();
  reopened.LoadFromFile(folder_ / "work.rtf");
  // The RTF workspace keeps it too.
  EXPECT_EQ(reopened.DocumentLines(), form->DocumentLines());
}

// The dialogs start beside the files that were merged, whatever the panes
// hold later, and propose names from them; a window opened on a workspace
// starts beside the workspace. The kept new-side folder is elsewhere.
TEST_F(MergeWindowTest, FileDialogsStartBesideTheMergedFilesAndProposeTheirNames) {
  const std::string oldFolder = folder_ / "old";
  const std::string newFolder = folder_ / "new";
  std::filesystem::create_directory(oldFolder);
  std::filesystem::create_directory(newFolder);
  // The kept folder points elsewhere, so a dialog that starts beside the files shows that DefPath
  // is not used.
  NewPane(*main_)->DefPath = "/";
  OldPane(*main_)->FileName = oldFolder + "/Unit1.~pa";
  NewPane(*main_)->FileName = newFolder + "/Unit1.pas";
  TMergeEditForm* form = MergePanes(kOldText, kNewText);
  ASSERT_NE(form, nullptr);
  // Changed after the merge; the window still uses the files it merged.
  NewPane(*main_)->FileName = folder_ / "other.pas";

  // Cancels the dialog the button opens and returns its folder and proposed name.
  const auto started = [](QToolButton* button) {
    FileDialogAnswer cancel("");
    button->click();
    EXPECT_TRUE(cancel.Answered());
    return std::pair{cancel.Folder, cancel.Proposed.toStdString()};
  };
  using Start = std::pair<std::string, std::string>;
  // The new version starts beside the new file with its name, and the old version beside the old
  // file with its name.
  EXPECT_EQ(started(SaveNewButton(*form)), (Start{newFolder, "Unit1.pas"}));
  EXPECT_EQ(started(SaveOldButton(*form)), (Start{oldFolder, "Unit1.~pa"}));
  EXPECT_EQ(started(SaveMergedButton(*form)), (Start{newFolder, "Unit1.pas"}));
  // The workspace takes the new file's name with ".rtf".
  EXPECT_EQ(started(SaveWorkspaceButton(*form)), (Start{newFolder, "Unit1.rtf"}));

  // The main window's open-workspace dialog: beside its new file.
  NewPane(*main_)->FileName = newFolder + "/Unit1.pas";
  // A workspace beside the new file, for the main window to open.
  WriteFileText(newFolder + "/Unit1.rtf", MergedDocument());
  {
    FileDialogAnswer file("Unit1.rtf");
    OpenWorkspaceItem(*main_)->trigger();
    ASSERT_TRUE(file.Answered());
    EXPECT_EQ(file.Folder, newFolder);
    EXPECT_EQ(file.Proposed, "Unit1.rtf");
  }
  std::vector<TMergeEditForm*> opened = MergeWindows();
  // Leaves only the window opened on the workspace.
  opened.erase(std::find(opened.begin(), opened.end(), form));
  ASSERT_EQ(opened.size(), 1u);
  // A window opened on a workspace starts beside it, and proposes the workspace's name with ".pas"
  // for a version and ".rtf" for the workspace.
  EXPECT_EQ(started(SaveOldButton(*opened[0])), (Start{newFolder, "Unit1.pas"}));
  EXPECT_EQ(started(SaveWorkspaceButton(*opened[0])), (Start{newFolder, "Unit1.rtf"}));
}

TEST_F(MergeWindowTest, FileDialogsStartInTheCurrentFolderWhileNoFolderIsKept) {
  // With no kept folder, the dialogs start in the current folder.
  NewPane(*main_)->DefPath.clear();
  // The current folder is the test's folder while this object lives.
  const CurrentFolder current(folder_.Path());
  TMergeEditForm& form = Window();
  const std::pair<const char*, QToolButton*> saves[] = {{"workspace", SaveWorkspaceButton(form)},
                                                        {"new version", SaveNewButton(form)}};
  for (const auto& [name, button] : saves) {
    FileDialogAnswer cancel("");
    button->click();
    ASSERT_TRUE(cancel.Answered()) << name;
    // Both the workspace dialog and the version dialog start in the current folder.
    EXPECT_EQ(cancel.Folder, folder_.Path()) << name;
  }
}

}  // namespace
