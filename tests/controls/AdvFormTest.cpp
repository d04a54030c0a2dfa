// The base of the program's windows: restore and save events and their
// order, taking back a placement, dropped files, Enter as Tab, the caption
// and stay-on-top.
#include "controls/AdvForm.h"

#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/StartedLibrary.h"

namespace {

// Test window that records, in order, each restore and save handler call and each of its own show
// events, so tests can check when the base raises them.
class TTestMainForm : public TAdvForm {
  Q_OBJECT

 public:
  TTestMainForm() {
    // The restore handler also checks that the sender passed in is the form itself.
    OnRestorePlacement = [this](QWidget& sender, const std::string& key) {
      EXPECT_EQ(&sender, this);
      log.push_back("restore " + key);
    };
    OnSavePlacement = [this](QWidget&, const std::string& key) { log.push_back("save " + key); };
  }
  std::vector<std::string> log;

 protected:
  // "show" is logged before the base handling runs. Tests expect "restore" ahead of it, so the
  // base must raise the restore before this override is reached.
  void showEvent(QShowEvent* event) override {
    log.push_back("show");
    TAdvForm::showEvent(event);
  }
};

// Dialog variant that logs only saves, for windows that end by accept or close.
class TTestDialog : public TAdvDialog {
  Q_OBJECT

 public:
  TTestDialog() {
    OnSavePlacement = [this](QWidget&, const std::string& key) { log.push_back("save " + key); };
  }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// A second show after hide adds only "show": the stored placement is taken back once per window
// object, not on every showing.
TEST(AdvForm, FirstShowRestoresOnceBeforeTheWindowsOwnShowHandling) {
  TTestMainForm form;
  form.show();
  EXPECT_EQ(form.log, (Log{"restore TTestMainForm", "show"}));
  form.hide();
  form.show();
  EXPECT_EQ(form.log, (Log{"restore TTestMainForm", "show", "show"}));
}

// A window never shown saves nothing on close. Closing twice saves once. Showing again arms one
// more save, so the log ends as restore, show, save, show, save: five entries.
TEST(AdvForm, SavesOnClosingOncePerShowingAndNeverWhenNeverShown) {
  {
    TTestMainForm unseen;
    unseen.close();
    EXPECT_TRUE(unseen.log.empty());
  }
  TTestMainForm form;
  // Placement options of 0 store nothing, yet the save handler still runs with the class name as
  // its key.
  form.SetPlacementOptions(0);  // nothing stored, yet the event comes
  form.show();
  form.close();
  form.close();
  EXPECT_EQ(form.log, (Log{"restore TTestMainForm", "show", "save TTestMainForm"}));
  form.show();
  form.close();
  EXPECT_EQ(form.log.back(), "save TTestMainForm");
  EXPECT_EQ(form.log.size(), 5u);
}

// Accepting ends the dialog and saves. A later show followed by close saves a second time.
TEST(AdvForm, DialogSavesOnceWhenItEnds) {
  TTestDialog dialog;
  dialog.show();
  dialog.accept();
  EXPECT_EQ(dialog.log, (Log{"save TTestDialog"}));
  dialog.show();
  dialog.close();
  EXPECT_EQ(dialog.log, (Log{"save TTestDialog", "save TTestDialog"}));
}

// Each test starts from a shown form at 50,60 sized 300 by 200, so a placement that changes
// nothing can be seen to leave exactly this geometry.
class PlacementFixture : public testing::Test {
 protected:
  PlacementFixture() {
    form.setGeometry(50, 60, 300, 200);
    form.show();
  }
  // Builds a placement with flags 0, the given show command, four -1 fields and the normal
  // rectangle. The rectangle is left, top, right, bottom, so {100, 80, 500, 380} means a 400 by
  // 300 window at 100,80.
  static TWindowPlacement Stored(int showCmd, TPlacementRect rect) {
    return {0, showCmd, -1, -1, -1, -1, rect};
  }
  TTestMainForm form;
};

TEST_F(PlacementFixture, TakesBackRectangleAndState) {
  form.ApplyPlacement(Stored(1, {100, 80, 500, 380}));
  EXPECT_EQ(form.geometry(), QRect(100, 80, 400, 300));
  EXPECT_EQ(form.windowState(), Qt::WindowNoState);
  // The formatted placement lists the same fields comma-separated in that order, with the
  // rectangle last.
  EXPECT_EQ(FormatPlacement(form.CurrentPlacement()), "0,1,-1,-1,-1,-1,100,80,500,380");

  // Show command 3 maximizes, while the rectangle is still kept as the normal placement.
  form.ApplyPlacement(Stored(3, {110, 90, 510, 390}));
  EXPECT_TRUE(form.isMaximized());
  EXPECT_EQ(form.CurrentPlacement().ShowCmd, kShowMaximized);
  EXPECT_EQ(form.CurrentPlacement().Normal, (TPlacementRect{110, 90, 510, 390}));

  // Show command 6 minimizes.
  form.ApplyPlacement(Stored(6, {100, 80, 500, 380}));
  EXPECT_TRUE(form.isMinimized());
  EXPECT_EQ(form.CurrentPlacement().ShowCmd, kShowMinimized);
}

// Left equal to right means zero width. The whole placement is ignored, including the maximize
// asked for by show command 3.
TEST_F(PlacementFixture, RectangleWithoutWidthChangesNothing) {
  form.ApplyPlacement(Stored(3, {100, 80, 100, 380}));
  EXPECT_EQ(form.geometry(), QRect(50, 60, 300, 200));
  EXPECT_FALSE(form.isMaximized());
}

// With only poSaveSize, the stored 400 by 300 size is taken but the position 50,60 stays. A
// fixed-size dialog takes neither the size nor the maximized state.
TEST_F(PlacementFixture, SizeAloneKeepsTheDesignedPositionOfASizeableWindow) {
  form.SetPlacementOptions(poSaveSize);
  form.ApplyPlacement(Stored(1, {100, 80, 500, 380}));
  EXPECT_EQ(form.geometry(), QRect(50, 60, 400, 300));

  TTestDialog fixed;
  fixed.setGeometry(20, 30, 200, 100);
  fixed.setFixedSize(200, 100);
  fixed.SetPlacementOptions(poSaveSize);
  fixed.show();
  fixed.ApplyPlacement(Stored(3, {100, 80, 500, 380}));
  EXPECT_EQ(fixed.geometry(), QRect(20, 30, 200, 100));
  EXPECT_FALSE(fixed.isMaximized());
}

// A rectangle 5000 pixels right of the primary screen is moved to that screen's top-left corner
// and keeps its 400 by 300 size.
TEST_F(PlacementFixture, RectangleOffEveryScreenComesBackOntoOne) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  form.ApplyPlacement(Stored(1, {screen.right() + 5000, 10, screen.right() + 5400, 310}));
  EXPECT_EQ(form.geometry(), QRect(screen.left(), screen.top(), 400, 300));
}

// Files dropped on the window, as the desktop delivers them.
class DropFixture : public testing::Test {
 protected:
  // Each delivered drop appends its file list and records its position, so tests can count calls
  // and check the last point.
  DropFixture() {
    form.resize(300, 200);
    form.OnDropFiles = [this](QWidget&, const std::vector<std::string>& files, QPoint pos) {
      drops.push_back(files);
      where = pos;
    };
  }

  // Sends a drag enter and then a drop, both synchronously. Returns false without dropping when
  // the enter is refused, which is how a window shows it takes no files.
  bool Drop(const QList<QUrl>& urls, QPoint pos) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    return drop.isAccepted();
  }

  TTestMainForm form;
  std::vector<std::vector<std::string>> drops;
  QPoint where;
};

// Of the four URLs, the non-local one is skipped. The 300-character name arrives whole, and the
// order of the rest is kept. A drop holding only a web URL is refused at enter and reaches no
// handler.
TEST_F(DropFixture, DeliversWholeNamesInOrderWithThePosition) {
  form.SetAcceptFiles(true);
  const std::string longName = "/tmp/" + std::string(300, 'n') + ".pas";
  EXPECT_TRUE(Drop({QUrl::fromLocalFile("/tmp/a b.pas"), QUrl("https://example.org/x.pas"),
                    QUrl::fromLocalFile(QString::fromStdString(longName)), QUrl::fromLocalFile("/tmp/c.dpr")},
                   QPoint(30, 40)));
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a b.pas", longName, "/tmp/c.dpr"}));
  EXPECT_EQ(where, QPoint(30, 40));

  EXPECT_TRUE(Drop({QUrl::fromLocalFile("/tmp/z.pas")}, QPoint(1, 2)));
  // DroppedFiles holds the names of the latest drop only.
  EXPECT_EQ(form.DroppedFiles(), (std::vector<std::string>{"/tmp/z.pas"}));
  EXPECT_EQ(drops.size(), 2u);

  EXPECT_FALSE(Drop({QUrl("https://example.org/only.pas")}, QPoint(1, 2)));
  EXPECT_EQ(drops.size(), 2u);
}

// Files are refused by default, and switching acceptance on and then off refuses them again.
TEST_F(DropFixture, WindowThatAcceptsNoFilesRefusesThem) {
  EXPECT_FALSE(Drop({QUrl::fromLocalFile("/tmp/a.pas")}, QPoint(5, 5)));
  form.SetAcceptFiles(true);
  form.SetAcceptFiles(false);
  EXPECT_FALSE(Drop({QUrl::fromLocalFile("/tmp/a.pas")}, QPoint(5, 5)));
  EXPECT_TRUE(drops.empty());
}

// With Return as Tab on, Return and keypad Enter move focus forward, and Shift+Return moves it
// back. Ctrl and Alt with Return leave focus where it is, and the dialog stays open, so Enter does
// not end it.
TEST(AdvForm, EnterMovesTheFocusLikeTabOnRequest) {
  TTestDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  QLineEdit* edits[3];
  for (QLineEdit*& edit : edits) layout->addWidget(edit = new QLineEdit(&dialog));
  dialog.show();
  dialog.activateWindow();
  // Key clicks only move focus in an active window, so the test waits for activation first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  edits[0]->setFocus();

  QTest::keyClick(edits[0], Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), edits[0]) << "Enter is Enter by default";

  dialog.SetReturnAsTab(true);
  QTest::keyClick(edits[0], Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), edits[1]);
  QTest::keyClick(edits[1], Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(QApplication::focusWidget(), edits[2]);
  QTest::keyClick(edits[2], Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), edits[1]);
  QTest::keyClick(edits[1], Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), edits[1]) << "Ctrl+Enter stays";
  QTest::keyClick(edits[1], Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), edits[1]) << "Alt+Enter stays";
  EXPECT_TRUE(dialog.isVisible());

  dialog.SetReturnAsTab(false);
  QTest::keyClick(edits[1], Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), edits[1]);
}

// Caption and the Qt window title are one value, whichever side sets it.
TEST(AdvForm, CaptionIsTheWindowTitle) {
  TTestMainForm form;
  form.SetCaption("Brevant - a.pas");
  EXPECT_EQ(form.windowTitle(), "Brevant - a.pas");
  form.setWindowTitle("set by Qt");
  EXPECT_EQ(form.Caption(), "set by Qt");
}

// Changing the stay-on-top flag rebuilds the window's flags. The window must come back visible,
// and the restore handler must still have run only once.
TEST(AdvForm, StayOnTopKeepsAShownWindowShown) {
  TTestMainForm form;
  form.show();
  form.SetFormStyle(TFormStyle::fsStayOnTop);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.isVisible());
  form.SetFormStyle(TFormStyle::fsNormal);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.log.front(), "restore TTestMainForm");
  EXPECT_EQ(std::count(form.log.begin(), form.log.end(), "restore TTestMainForm"), 1);
}

// The placement kept in a settings file of the test's own.
class StoredPlacement : public StartedLibrary {
 protected:
  // Distinct markers tell a missing key from a missing value, so neither case depends on an empty
  // string.
  static std::string Stored(const std::string& key) {
    if (!AppRegistry->OpenAppKey(key, false)) return "<no key>";
    std::string text = AppRegistry->ReadStringDef("Placement", "<no value>");
    AppRegistry->CloseKey();
    return text;
  }
  // The key is opened for creation, and the test stops if that fails.
  static void Store(const std::string& key, const std::string& text) {
    ASSERT_TRUE(AppRegistry->OpenAppKey(key, true));
    AppRegistry->WriteString("Placement", text);
    AppRegistry->CloseKey();
  }
};

// A 320 by 240 window at 40,50 is stored as right 360 and bottom 290. After the library is ended
// and started again, a new form of the same class takes that geometry back on show.
TEST_F(StoredPlacement, ClosingStoresItAndTheNextRunTakesItBack) {
  {
    TTestMainForm form;
    form.setGeometry(40, 50, 320, 240);
    form.show();
    form.close();
  }
  EXPECT_EQ(Stored("TTestMainForm"), "0,1,-1,-1,-1,-1,40,50,360,290");
  End();
  Start();
  TTestMainForm again;
  again.setGeometry(0, 0, 100, 100);
  again.show();
  EXPECT_EQ(again.geometry(), QRect(40, 50, 320, 240));
}

// Cases covered: empty text, nine fields, a non-number, left 400 past right 360 with a maximize,
// and junk. Each one leaves the designed geometry and normal state, and the restore handler still
// runs first.
TEST_F(StoredPlacement, UnreadableValuesChangeNothingAndSayNothing) {
  const char* values[] = {"", "0,1,-1,-1,-1,-1,40,50,360", "0,1,-1,-1,-1,-1,40,50,360,x",
                          "0,3,-1,-1,-1,-1,400,50,360,290", "junk"};
  for (const char* value : values) {
    Store("TTestMainForm", value);
    TTestMainForm form;
    form.setGeometry(10, 20, 200, 100);
    form.show();
    EXPECT_EQ(form.geometry(), QRect(10, 20, 200, 100)) << value;
    EXPECT_FALSE(form.isMaximized()) << value;
    EXPECT_EQ(form.log.front(), "restore TTestMainForm") << value;
  }
}

// Show commands 6 and 2 minimize, 3 maximizes and 1 shows normally. The normal rectangle 30,40 to
// 330,240 is a 300 by 200 window, read from normalGeometry when that is valid.
TEST_F(StoredPlacement, StoredShowCommandGivesTheState) {
  struct Case {
    int showCmd;
    Qt::WindowStates state;
  } cases[] = {{6, Qt::WindowMinimized}, {2, Qt::WindowMinimized}, {3, Qt::WindowMaximized}, {1, Qt::WindowNoState}};
  for (const auto& c : cases) {
    Store("TTestMainForm", "0," + std::to_string(c.showCmd) + ",-1,-1,-1,-1,30,40,330,240");
    TTestMainForm form;
    form.show();
    EXPECT_EQ(form.windowState(), c.state) << c.showCmd;
    EXPECT_EQ(form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry(), QRect(30, 40, 300, 200))
        << c.showCmd;
  }
}

// A form destroyed without being shown creates no key. An owned dialog with options 0 still calls
// its handler with its own class name, but writes nothing.
TEST_F(StoredPlacement, NothingIsStoredForAnUnseenWindowOrWithoutOptions) {
  { TTestMainForm unseen; }
  EXPECT_EQ(Stored("TTestMainForm"), "<no key>");
  TTestMainForm owner;
  TTestDialog dialog;
  dialog.setParent(&owner, Qt::Dialog);
  dialog.SetPlacementOptions(0);
  dialog.show();
  dialog.accept();
  EXPECT_EQ(dialog.log, Log{"save TTestDialog"}) << "an owned dialog is named by its own class";
  EXPECT_EQ(Stored("TTestDialog"), "<no key>");
}

// Both handlers run with no key open. The save handler can open the same key and add its own
// value, and the placement is still stored beside it.
TEST_F(StoredPlacement, HandlersFindTheKeyClosedAndKeepValuesOfTheirOwn) {
  TTestMainForm form;
  form.OnSavePlacement = [](QWidget&, const std::string& key) {
    EXPECT_FALSE(AppRegistry->HasCurrentKey());
    ASSERT_TRUE(AppRegistry->OpenAppKey(key, true));
    AppRegistry->WriteInteger("TreeWidth", 165);
    AppRegistry->CloseKey();
  };
  form.OnRestorePlacement = [](QWidget&, const std::string&) {
    EXPECT_FALSE(AppRegistry->HasCurrentKey());
  };
  form.show();
  form.close();
  ASSERT_TRUE(AppRegistry->OpenAppKey("TTestMainForm", false));
  EXPECT_EQ(AppRegistry->ReadIntegerDef("TreeWidth", 0), 165);
  EXPECT_NE(AppRegistry->ReadStringDef("Placement", ""), "");
  AppRegistry->CloseKey();
}

}  // namespace

#include "AdvFormTest.moc"
