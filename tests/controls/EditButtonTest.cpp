// The edit with a button and the file-name edit: where the button lies, its
// keys and clicks, input masks, usable names, dropped files, the dialog's
// settings across kinds, and the browse sequence with a real dialog.
#include "controls/EditButton.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "controls/EditButtonLogic.h"
#include "platform/DateTime.h"
#include "tests/TempFolder.h"
#include "tests/app/ModalAnswer.h"
#include "tests/controls/TypeFileName.h"

namespace {

// A width of zero or below falls back to the second argument (17 here), and a positive width wins.
// The right margin is that width plus 2 while the button shows, and 0 when it is hidden.
TEST(EditButtonLogic, ButtonWidthMarginAndHitRule) {
  EXPECT_EQ(EffectiveButtonWidth(0, 17), 17);
  EXPECT_EQ(EffectiveButtonWidth(-3, 17), 17);
  EXPECT_EQ(EffectiveButtonWidth(20, 17), 20);
  EXPECT_EQ(ButtonRightMargin(true, 17), 19);
  EXPECT_EQ(ButtonRightMargin(false, 17), 0);
  // Painting starts at 100 - 16 = 84; the button answers from 85 on.
  for (const auto& [x, over] : {std::pair{83, false}, {84, false}, {85, true}, {99, true}})
    EXPECT_EQ(OverButton(x, 100, 16), over) << x;
}

TEST(EditButtonLogic, EditMasksBecomeQtInputMasks) {
  const QString slash(QChar::fromLatin1(DateSeparator()));
  // Each case pairs an edit mask with the Qt mask it should become. In the second case the leading
  // ! is dropped, each 9 turns into 0, and the ;1 field goes while its blank character stays.
  // Masks without a blank field get ;_ appended, and in the last case _ turns into a space while *
  // stays the blank.
  const struct {
    QString edit;
    QString qt;
  } cases[] = {
      {"", ""},
      {"!99.99.9999;1; ", "00.00.0000; "},
      {"!99/99/99;1; ", "00" + slash + "00" + slash + "00; "},
      {"L0a;0;_", "A9n;_"},
      {">LL<ll", ">AA<aa;_"},
      {"<>Cc", "!Xx;_"},
      {"\\A9", "\\A0;_"},  // an escaped mask character stays a literal
      {"(999) D-x", "(000) \\D-\\x;_"},
      {"_9;1;*", " 0;*"},
  };
  for (const auto& c : cases) EXPECT_EQ(QtInputMask(c.edit), c.qt) << c.edit.toStdString();
}

TEST(EditButtonLogic, EveryNameWithoutANulIsUsable) {
  EXPECT_TRUE(IsUsableFileName("a.pas"));
  EXPECT_TRUE(IsUsableFileName("/src/c++/a+b,c;d=[1].pas"));
  EXPECT_FALSE(IsUsableFileName(""));
  // The explicit length of 7 keeps the embedded NUL, which a plain literal would cut off at the
  // first byte.
  EXPECT_FALSE(IsUsableFileName(std::string("a\0b.pas", 7)));
}

TEST(EditButtonLogic, TheTextPresetsTheDialog) {
  const std::set<std::string> folders{"/src/"};
  // The lambda answers from the set, so "/src/" is the only folder that counts as present.
  auto exists = [&](const std::string& folder) { return folders.count(folder) > 0; };
  const struct {
    std::string text;
    bool preset;
    std::string name;
    // std::nullopt where the dialog's folder is expected to stay unset, as for "/nowhere/" and a
    // bare name.
    std::optional<std::string> initialDir;
  } cases[] = {
      {"", false, "", std::nullopt},
      {std::string("/src/a\0.pas", 11), false, std::string("/src/a\0.pas", 11), std::nullopt},
      {"/src/a.pas", true, "/src/a.pas", "/src/"},
      {"/nowhere/a.pas", true, "/nowhere/a.pas", std::nullopt},  // the file part is still preset
      {"/src/", true, "", "/src/"},                              // the folder alone
      {"a.pas", true, "a.pas", std::nullopt},
  };
  for (const auto& c : cases) {
    const TDialogPreset preset = PresetDialog(c.text, exists);
    EXPECT_EQ(preset.Preset, c.preset) << c.text;
    EXPECT_EQ(preset.Name, c.name) << c.text;
    EXPECT_EQ(preset.InitialDir, c.initialDir) << c.text;
  }
}

TEST(EditButtonLogic, FiltersCarryTheirMasksInQtsForm) {
  // Each description gets its masks in parentheses, with ; separators turned into spaces and *.*
  // turned into *. A parenthesised list already in the description is replaced, and an entry
  // without masks yields no filter.
  const struct {
    QString filter;
    QStringList names;
  } cases[] = {
      {"Все файлы (*.*)|*.*", {"Все файлы (*)"}},
      {"Delphi source (*.pas;*.dpr)|*.pas;*.dpr|All files (*.*)|*.*", {"Delphi source (*.pas *.dpr)", "All files (*)"}},
      {"Pascal|*.pas", {"Pascal (*.pas)"}},
      {"Backups (*.~pa)|*.~pa; *.~dp", {"Backups (*.~pa *.~dp)"}},
      {"|*.txt", {"(*.txt)"}},
      {"No masks|", {}},
      {"Only a description", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NameFilters(c.filter), c.names) << c.filter.toStdString();
}

// Counts the button's action.
class TCountingEdit : public TEditButton {
 public:
  TCountingEdit() {
    // OnClick counts every click the control reports, while the ButtonClick override counts only
    // the button's own action; the tests compare the two counts.
    OnClick = [this](TCustomEditButton&) { ++clicks; };
    resize(160, 24);
  }
  using TEditButton::DrawButton;
  int clicks = 0;
  int actions = 0;

 protected:
  void ButtonClick() override { ++actions; }
};

TEST(EditButton, KeypadPlusAndAltArrowsPressTheButtonWithoutTyping) {
  TCountingEdit edit;
  // Keypad plus, Alt+Down and Alt+Up each raise both counts once and type nothing, so the count
  // becomes 3.
  QTest::keyClick(&edit, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(&edit, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(edit.clicks, 3);
  EXPECT_EQ(edit.actions, 3);
  EXPECT_EQ(edit.text(), "");
  QTest::keyClicks(&edit, "a+");  // the main keyboard's plus is typed
  EXPECT_EQ(edit.text(), "a+");
  EXPECT_EQ(edit.actions, 3);

  // With the button hidden, keypad plus types a '+' and Alt+Down does nothing, so the text grows
  // to "a++" and the action count stays at 3.
  edit.SetButtonVisible(false);
  QTest::keyClick(&edit, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(edit.text(), "a++");
  EXPECT_EQ(edit.actions, 3);
}

TEST(EditButton, TheMarginKeepsTextClearOfTheButton) {
  TCountingEdit edit;
  EXPECT_EQ(edit.textMargins().right(), edit.GetButtonWidth() + 2);
  edit.SetButtonWidth(30);
  EXPECT_EQ(edit.GetButtonWidth(), 30);
  EXPECT_EQ(edit.textMargins().right(), 32);
  EXPECT_EQ(edit.ButtonRect().width(), 30);
  // The button sits flush with the client area's right edge, and the margin keeps the typed text
  // out of it.
  EXPECT_EQ(edit.ButtonRect().right(), edit.ClientRect().right());
  edit.SetButtonVisible(false);
  EXPECT_EQ(edit.textMargins().right(), 0);
  // A width of 0 is set while the button is hidden; showing the button again falls back to the
  // default width, which is positive.
  edit.SetButtonWidth(0);
  edit.SetButtonVisible(true);
  EXPECT_GT(edit.GetButtonWidth(), 0);  // the scroll bar's width
}

TEST(EditButton, OnlyAClickOnTheButtonPressesItWhileItShows) {
  TCountingEdit edit;
  edit.show();
  const QRect button = edit.ButtonRect();
  // The first painted column does not answer; the next one does.
  QTest::mousePress(&edit, Qt::LeftButton, {}, QPoint(button.left(), button.center().y()));
  EXPECT_FALSE(edit.ButtonDown());
  QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(button.left(), button.center().y()));
  EXPECT_EQ(edit.clicks, 0) << "a click beside the button is no click";

  QTest::mousePress(&edit, Qt::LeftButton, {}, QPoint(button.left() + 1, button.center().y()));
  EXPECT_TRUE(edit.ButtonDown());
  QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(button.left() + 1, button.center().y()));
  EXPECT_FALSE(edit.ButtonDown());
  EXPECT_EQ(edit.clicks, 1);
  EXPECT_EQ(edit.actions, 1);

  // With the button hidden, the same point gives an ordinary click: OnClick still counts it, but
  // ButtonClick is not reached.
  edit.SetButtonVisible(false);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, button.center());
  EXPECT_FALSE(edit.ButtonDown());
  EXPECT_EQ(edit.clicks, 2) << "without the button every click is an ordinary one";
  EXPECT_EQ(edit.actions, 1);
}

TEST(EditButton, GlyphsArePaintedFromTheStrip) {
  TCountingEdit edit;
  // A 20x10 strip split into two 10-pixel glyphs: red on the left for the enabled state, green on
  // the right for the disabled one.
  QPixmap strip(20, 10);
  strip.fill(Qt::red);
  {
    // The painter is scoped, so drawing on the strip ends before SetGlyph takes it.
    QPainter painter(&strip);
    painter.fillRect(10, 0, 10, 10, Qt::green);  // the disabled glyph
  }
  edit.SetGlyph(strip);
  const QPoint centre = edit.ButtonRect().center();
  // Paints only the button onto a white image and samples the pixel at its centre, so any colour
  // other than white comes from the glyph.
  auto colourAtButton = [&] {
    QImage image(edit.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    edit.DrawButton(painter);
    return image.pixelColor(centre);
  };
  EXPECT_EQ(colourAtButton(), QColor(Qt::red));
  edit.setEnabled(false);
  EXPECT_EQ(colourAtButton(), QColor(Qt::green));
  // With one glyph the strip is no longer split into two halves; the check only asks that
  // something other than the white background is painted.
  edit.SetNumGlyphs(1);
  edit.setEnabled(true);
  EXPECT_NE(colourAtButton(), QColor(Qt::white));
}

// --- The file-name edit ---

class FilenameEdit : public testing::Test {
 protected:
  FilenameEdit() {
    // Logs every dialog event as text, so the tests can compare the whole sequence in one vector;
    // cancelBefore lets a test stop the browse before any dialog opens.
    edit.OnBeforeDialog = [this](TFileDirEdit& sender, std::string& name, bool& action) {
      EXPECT_EQ(&sender, &edit);
      log.push_back("before " + name);
      if (cancelBefore) action = false;
    };
    edit.OnAfterDialog = [this](TFileDirEdit&, std::string& name, bool& action) {
      log.push_back(std::string("after ") + (action ? "ok " : "cancel ") + name);
      // A non-empty afterName overwrites the name the dialog returned.
      if (!afterName.empty()) name = afterName;
    };
    edit.OnDropFiles = [this](TFileDirEdit&) { log.push_back("dropped"); };
    // Each test gets a.pas, b.pas and an empty sub folder inside the temporary folder.
    WriteFileText(folder / "a.pas", "unit a;");
    WriteFileText(folder / "b.pas", "unit b;");
    std::filesystem::create_directory(folder / "sub");
  }

  static QString Text(const std::string& path) { return QString::fromStdString(path); }
  static std::string Folder(const QFileDialog& dialog) { return dialog.directory().absolutePath().toStdString(); }
  // What the user types into the name field; a name the dialog selected in
  // its list would win over it.
  static void Type(QFileDialog& dialog, const QString& name) { ASSERT_TRUE(TypeFileName(dialog, name)); }
  static QString NameField(const QFileDialog& dialog) {
    const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A missing field yields a sentinel text, so the mismatch shows in the failure message instead
    // of dereferencing null.
    return field ? field->text() : QString("(no field)");
  }

  // folder is declared before edit, so it is constructed first and destroyed after the edit.
  TempFolder folder;
  TFilenameEditDlg edit;
  std::vector<std::string> log;
  bool cancelBefore = false;
  std::string afterName;
};

TEST_F(FilenameEdit, StartsWithTheBrowseTitleAndTheAllFilesFilter) {
  EXPECT_EQ(edit.DialogKind(), TFileDialogKind::dkOpen);
  EXPECT_EQ(edit.DialogTitle(), "Browse");
  EXPECT_EQ(edit.Filter(), "Все файлы (*.*)|*.*");
  EXPECT_EQ(edit.FilterIndex(), 1);
  EXPECT_EQ(edit.DialogOptions(), 0u);
  EXPECT_EQ(edit.InitialDir(), "");
}

TEST_F(FilenameEdit, FileNameTakesAnyUsableNameByteForByte) {
  // The list is seeded first so the test can see that SetFileName clears it.
  edit.Dialog().Files = {"x"};
  edit.SetFileName("/src/c++/a+b,c.pas");
  EXPECT_EQ(edit.text(), "/src/c++/a+b,c.pas");
  EXPECT_TRUE(edit.Dialog().Files.empty()) << "setting a name clears the file list";
  // GetLongName gives the file part only; GetShortName gives the whole path here.
  EXPECT_EQ(edit.GetLongName(), "a+b,c.pas");
  EXPECT_EQ(edit.GetShortName(), "/src/c++/a+b,c.pas");

  // A Latin-1 name under a UTF-8 locale: shown with replacement characters,
  // given back as it was set.
  const std::string latin1 = "/src/caf\xe9.pas";
  edit.SetFileName(latin1);
  EXPECT_EQ(edit.FileName(), latin1);
  edit.setText("/src/typed.pas");
  EXPECT_EQ(edit.FileName(), "/src/typed.pas");

  // The try/catch lets the test check the message prefix, and ADD_FAILURE reports the case where
  // no exception is thrown.
  try {
    edit.SetFileName(std::string("/src/a\0.pas", 11));
    ADD_FAILURE() << "a name with a NUL byte is refused";
  } catch (const EInvalidFileName& e) {
    // rfind from position 0 returns 0 only when the message starts with the given prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Invalid file name - /src/a", 0), 0u) << e.what();
  }
  // A refused name leaves the text as it was before the call.
  EXPECT_EQ(edit.FileName(), "/src/typed.pas");
  edit.SetFileName("");
  EXPECT_EQ(edit.text(), "");
}

TEST_F(FilenameEdit, ChangingTheKindKeepsTheSettings) {
  edit.SetFilter("Pascal|*.pas|All|*");
  edit.SetFilterIndex(2);
  edit.SetDialogTitle("Open old file");
  edit.SetInitialDir(folder.Path() + "/");
  edit.SetDefaultExt("pas");
  edit.SetDialogOptions(ofAllowMultiSelect | ofFileMustExist);
  edit.Dialog().Files = {"a", "b"};
  // The address is kept so the test can show that a change of kind puts a new dialog object in
  // place while the settings carry over.
  const TFileDialog* before = &edit.Dialog();
  edit.SetDialogKind(TFileDialogKind::dkSave);
  EXPECT_NE(&edit.Dialog(), before);
  EXPECT_TRUE(edit.Dialog().IsSave());
  EXPECT_EQ(edit.Filter(), "Pascal|*.pas|All|*");
  EXPECT_EQ(edit.FilterIndex(), 2);
  EXPECT_EQ(edit.DialogTitle(), "Open old file");
  EXPECT_EQ(edit.InitialDir(), folder.Path()) << "kept without its trailing slash";
  EXPECT_EQ(edit.DefaultExt(), "pas");
  EXPECT_EQ(edit.DialogOptions(), ofAllowMultiSelect | ofFileMustExist);
  EXPECT_EQ(edit.Dialog().Files, (std::vector<std::string>{"a", "b"}));
  // The root folder keeps its only slash instead of being trimmed to an empty string.
  edit.SetInitialDir("/");
  EXPECT_EQ(edit.InitialDir(), "/");
}

TEST_F(FilenameEdit, DroppedFilesFillTheTextAndWithMultipleSelectionTheList) {
  // c.pas is never created, so dropping a name does not depend on the file existing.
  const std::vector<std::string> three{folder / "a.pas", folder / "b.pas", folder / "c.pas"};
  edit.DropFiles(three);
  EXPECT_EQ(edit.FileName(), three[0]);
  EXPECT_TRUE(edit.Dialog().Files.empty());
  EXPECT_EQ(log, (std::vector<std::string>{"dropped"}));

  // With multiple selection the list takes every dropped name in drop order, and the text takes
  // the first one.
  edit.SetDialogOptions(ofAllowMultiSelect);
  EXPECT_TRUE(edit.MultipleFiles());
  edit.DropFiles({three[1], three[2], three[0]});
  EXPECT_EQ(edit.FileName(), three[1]);
  EXPECT_EQ(edit.Dialog().Files, (std::vector<std::string>{three[1], three[2], three[0]}));
  // Turning the option off empties the list again.
  edit.SetDialogOptions(0);
  EXPECT_FALSE(edit.MultipleFiles());
  EXPECT_TRUE(edit.Dialog().Files.empty());

  log.clear();
  // An empty drop and a drop refused for its NUL byte both leave the text unchanged and fire no
  // OnDropFiles.
  edit.DropFiles({});
  EXPECT_THROW(edit.DropFiles({std::string("bad\0", 4)}), EInvalidFileName);
  EXPECT_TRUE(log.empty()) << "no OnDropFiles without files or after a refused name";
  EXPECT_EQ(edit.FileName(), three[1]);
}

TEST_F(FilenameEdit, BeforeDialogCanCancelTheBrowse) {
  cancelBefore = true;
  edit.SetFileName(folder / "a.pas");
  // Only OnBeforeDialog runs; InitialDir stays empty because no dialog result arrives.
  edit.Browse();  // returns at once: no dialog
  EXPECT_EQ(log, (std::vector<std::string>{"before " + folder / "a.pas"}));
  EXPECT_EQ(edit.InitialDir(), "");
}

TEST_F(FilenameEdit, ConfirmingTakesTheNameAndItsFolder) {
  edit.SetFileName(folder / "a.pas");
  edit.SetFilter("Pascal|*.pas|All|*.*");
  edit.SetFilterIndex(2);
  // The handler inspects the dialog once it is shown, types a new name and accepts it.
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Browse");
    EXPECT_EQ(Folder(dialog), folder.Path());
    EXPECT_EQ(NameField(dialog), "a.pas");
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Pascal (*.pas)", "All (*)"}));
    // Filter index 2 counts from 1, so the second filter, "All (*)", is the one preselected.
    EXPECT_EQ(dialog.selectedNameFilter(), "All (*)");
    Type(dialog, "b.pas");
    static_cast<QDialog&>(dialog).accept();
  });
  edit.Browse();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(log, (std::vector<std::string>{"before " + folder / "a.pas", "after ok " + folder / "b.pas"}));
  EXPECT_EQ(edit.FileName(), folder / "b.pas");
  // After a confirmed choice, InitialDir becomes the folder of the chosen file.
  EXPECT_EQ(edit.InitialDir(), folder.Path());
  EXPECT_EQ(edit.FilterIndex(), 2);
}

TEST_F(FilenameEdit, CancellingStillFiresAfterDialogAndKeepsTheText) {
  // A path ending in a slash names the folder only, so the dialog opens there with an empty name
  // field.
  edit.SetFileName(folder / "sub/");
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(Folder(dialog), folder / "sub");
    EXPECT_EQ(NameField(dialog), "");
    dialog.reject();
  });
  edit.Browse();
  EXPECT_TRUE(answer.Answered());
  // The file part was empty, so the handler sees an empty name.
  EXPECT_EQ(log, (std::vector<std::string>{"before " + folder / "sub/", "after cancel "}));
  EXPECT_EQ(edit.FileName(), folder / "sub/");
  // Even on cancel, InitialDir keeps the folder taken from the text before the dialog opened.
  EXPECT_EQ(edit.InitialDir(), folder / "sub") << "the preset folder";
  EXPECT_EQ(edit.Dialog().FileName, "");
}

TEST_F(FilenameEdit, AfterDialogMayRenameTheChoice) {
  afterName = "/elsewhere/renamed.pas";
  ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
    // The dialog is moved to sub and a new name is typed there; the after handler then replaces
    // the returned path.
    dialog.setDirectory(QString::fromStdString(folder / "sub"));
    Type(dialog, "new.pas");
    static_cast<QDialog&>(dialog).accept();
  });
  edit.Browse();
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(edit.FileName(), "/elsewhere/renamed.pas");
  // InitialDir follows the path the dialog returned, not the name the after handler substituted.
  EXPECT_EQ(edit.InitialDir(), folder / "sub") << "the folder of the dialog's own choice";
}

TEST_F(FilenameEdit, AnUnusableOrMissingFolderLeavesTheDialogWhereItWas) {
  edit.SetInitialDir(folder / "sub");
  // The text is empty, so the dialog opens at InitialDir with the name left from the previous
  // browse.
  edit.Dialog().FileName = "before.pas";
  ModalAnswer<QFileDialog> empty([&](QFileDialog& dialog) {
    EXPECT_EQ(Folder(dialog), folder / "sub");
    EXPECT_EQ(NameField(dialog), "before.pas") << "the previous name";
    dialog.reject();
  });
  edit.Browse();
  EXPECT_TRUE(empty.Answered());

  // The folder does not exist, so the dialog stays in sub while the file part is still preset, and
  // InitialDir keeps its value.
  edit.SetFileName("/no-such-folder-quarnel/c.pas");
  ModalAnswer<QFileDialog> missing([&](QFileDialog& dialog) {
    EXPECT_EQ(Folder(dialog), folder / "sub");
    EXPECT_EQ(NameField(dialog), "c.pas") << "the file part is preset";
    dialog.reject();
  });
  edit.Browse();
  EXPECT_TRUE(missing.Answered());
  EXPECT_EQ(edit.InitialDir(), folder / "sub");
}

}  // namespace
