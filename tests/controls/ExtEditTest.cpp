// The fast search of the search combo box, in sorted and unsorted lists and
// in both styles, and the font combo box's filters.
#include "controls/ExtEdit.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "controls/IncrementalSearch.h"
#include "tests/controls/FixedWidth.h"

namespace {

// FindItemByPrefix gives the index of the first item that starts with the term in any letter case,
// or -1. Unsorted "bl" matches both "Blueberry" (2) and "bLack" (4), and the earlier one wins.
// Sorted "ca" gives 8 ("ca"), not 9 ("cab"). "cac" gives -1 because "cab" does not start with it.
// An empty term matches the first item of a non-empty list.
TEST(IncrementalSearch, FirstItemWithThePrefixInAnyCase) {
  const QStringList unsorted{"Apple", "banana", "Blueberry", "Cherry", "bLack"};
  // Each item sorts after the one before it, so the sorted search may bisect instead of scanning.
  const QStringList sorted{"a", "b", "ba", "bb", "bc", "bd", "be", "c", "ca", "cab", "cb", "d"};
  struct Case {
    const QStringList* items;
    bool sorted;
    const char* term;
    int expected;
  } cases[] = {
      {&unsorted, false, "bl", 2},  {&unsorted, false, "BL", 2},     {&unsorted, false, "b", 1},
      {&unsorted, false, "", 0},    {&unsorted, false, "x", -1},     {&unsorted, false, "cherryx", -1},
      {&sorted, true, "b", 1},      // the bisection lands on "bb" first
      {&sorted, true, "B", 1},      {&sorted, true, "c", 7},         {&sorted, true, "ca", 8},
      {&sorted, true, "a", 0},      {&sorted, true, "d", 11},        {&sorted, true, "", 0},
      {&sorted, true, "0", -1},     {&sorted, true, "e", -1},        {&sorted, true, "bz", -1},
      {&sorted, true, "cac", -1},
  };
  // The message names the term and the style, so a failure points to its row in the table.
  for (const auto& c : cases)
    EXPECT_EQ(FindItemByPrefix(*c.items, QString(c.term), c.sorted), c.expected)
        << c.term << (c.sorted ? " sorted" : " unsorted");
  // A one-item list, an empty list and a two-item list are the bounds of the bisection. With no
  // items even the empty term gives -1, while for the lists above it gives 0.
  const QStringList one{"only"};
  EXPECT_EQ(FindItemByPrefix(one, u"ON", true), 0);
  EXPECT_EQ(FindItemByPrefix(one, u"x", true), -1);
  EXPECT_EQ(FindItemByPrefix({}, u"", true), -1);
  const QStringList two{"ab", "ac"};
  // "ac" is found at the last index and "aa" sorts before both items, so each end of the range is
  // probed.
  EXPECT_EQ(FindItemByPrefix(two, u"ac", true), 1);
  EXPECT_EQ(FindItemByPrefix(two, u"aa", true), -1);
  EXPECT_EQ(FindItemByPrefix(two, u"ab", true), 0);
}

// EditSearchTerm puts the typed letter in place of the selection, or handles a backspace, and
// gives the term and the caret after the edit. "Pascal" with 1..6 selected and 'y' typed gives
// "P"+"y" = "Py" with SelectFrom 2. A backspace on that selection gives "" and 0. A backspace at 6
// with nothing selected gives "Pasca" and 5. At 0 it leaves "abc" unchanged.
TEST(IncrementalSearch, EditTermReplacesTheSelection) {
  struct Case {
    const char* text;
    // Selection range as start and end offsets into Text; when they are equal, only the caret is
    // there.
    int selStart, selEnd;
    char typed;  // 0: backspace
    const char* term;
    // Where the search term ends and the selection of the completed text begins.
    int selectFrom;
  } cases[] = {
      {"", 0, 0, 'P', "P", 1},         {"Pascal", 1, 6, 'y', "Py", 2},  {"Pascal", 1, 6, 0, "", 0},
      {"Pascal", 6, 6, 0, "Pasca", 5}, {"abc", 1, 2, 'X', "aXc", 2},    {"abc", 0, 0, 0, "abc", 0},
  };
  for (const auto& c : cases) {
    const TEditSearch search = EditSearchTerm(c.text, c.selStart, c.selEnd, QChar(c.typed), c.typed == 0);
    EXPECT_EQ(search.Term, c.term) << c.text << " " << c.typed;
    EXPECT_EQ(search.SelectFrom, c.selectFrom) << c.text << " " << c.typed;
  }
}

// Fills the combo with the same five items as the unsorted table above. It counts OnChange and
// OnCloseUp calls and records each picked index. It shows the widget so that simulated keys reach
// it.
class ComboFixture : public testing::Test {
 protected:
  ComboFixture() {
    for (const char* item : {"Apple", "banana", "Blueberry", "Cherry", "bLack"}) combo.addItem(item);
    combo.OnChange = [this](TCustomSearchComboBox&) { ++changes; };
    combo.OnCloseUp = [this](TCustomSearchComboBox&) { ++closeUps; };
    combo.OnListPick = [this](TCustomSearchComboBox&, int index) { picks.push_back(index); };
    combo.resize(150, 24);
    combo.show();
  }
  // True only when a hint widget exists, is visible and shows exactly Text.
  bool HintShows(const QString& text) const {
    return combo.Hint() && combo.Hint()->isVisible() && combo.Hint()->text() == text;
  }

  TCustomSearchComboBox combo;
  int changes = 0;
  int closeUps = 0;
  std::vector<int> picks;
};

// "bL" selects Blueberry (2), the first item starting with "bl", and each letter counts as one
// change. A backspace shortens the term to "b", which gives banana (1). A second backspace empties
// the term, which selects item 0 and hides the hint.
TEST_F(ComboFixture, ListStyleSearchesTheTypedLettersShownInTheHint) {
  QTest::keyClicks(&combo, "bL");
  EXPECT_EQ(combo.currentIndex(), 2);
  EXPECT_TRUE(combo.DroppedDown());
  EXPECT_TRUE(HintShows("bL"));
  EXPECT_EQ(changes, 2);
  QTest::keyClick(&combo, Qt::Key_Backspace);
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_TRUE(HintShows("b"));
  QTest::keyClick(&combo, Qt::Key_Backspace);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_FALSE(combo.Hint()->isVisible());
  EXPECT_EQ(combo.SearchText(), "");

  QTest::keyClicks(&combo, "x");
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_TRUE(HintShows("x")) << "the term stays shown although nothing matches";
  // Escape closes the list and hides the hint, and this is the only close-up reported in the test.
  QTest::keyClick(&combo, Qt::Key_Escape);
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_FALSE(combo.Hint()->isVisible());
  EXPECT_EQ(closeUps, 1);
}

// Space and keypad plus only toggle the list, so no term is built and no change is reported.
// Delete clears the selection to -1.
TEST_F(ComboFixture, SpaceAndKeypadPlusOpenAndCloseTheList) {
  QTest::keyClick(&combo, Qt::Key_Space);
  EXPECT_TRUE(combo.DroppedDown());
  EXPECT_EQ(combo.SearchText(), "");
  QTest::keyClick(&combo, Qt::Key_Space);
  EXPECT_FALSE(combo.DroppedDown());
  QTest::keyClick(&combo, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_TRUE(combo.DroppedDown());
  QTest::keyClick(&combo, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(changes, 0);
  combo.setCurrentIndex(3);
  QTest::keyClick(&combo, Qt::Key_Delete);
  EXPECT_EQ(combo.currentIndex(), -1);
}

// The OK button is the dialog's default button, so an Enter that reached the dialog would accept
// it. Result 0 and a visible dialog show that the combo kept the key.
TEST_F(ComboFixture, EnterClosesAcceptingAndNeverReachesTheDialog) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  combo.setParent(&dialog);
  layout->addWidget(&combo);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setDefault(true);
  layout->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.show();
  combo.setFocus();

  QTest::keyClick(&combo, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);

  // Typing "ch" opens the list on Cherry (3). Enter then closes it and reports 3 through
  // OnListPick.
  QTest::keyClicks(&combo, "ch");
  EXPECT_TRUE(combo.DroppedDown());
  QTest::keyClick(&combo, Qt::Key_Return);
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(combo.currentIndex(), 3);
  EXPECT_EQ(picks, std::vector<int>{3});
  EXPECT_TRUE(dialog.isVisible());
  // The dialog is destroyed at the end of the test and deletes its children. The combo is a
  // fixture member, so it must leave the dialog first.
  combo.setParent(nullptr);
}

// Down from item 0 moves to item 1 and reports it as a list pick.
TEST_F(ComboFixture, ArrowKeysPickItems) {
  combo.setCurrentIndex(0);
  QTest::keyClick(&combo, Qt::Key_Down);
  EXPECT_EQ(picks, std::vector<int>{1});
}

// With fast search off, letters do not open the list, build a term or report a change.
TEST_F(ComboFixture, WithoutFastSearchLettersAreNotSearched) {
  combo.SetFastSearch(false);
  combo.setCurrentIndex(3);
  QTest::keyClicks(&combo, "zz");
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(combo.SearchText(), "");
  EXPECT_EQ(changes, 0);
}

// In the edit style the first item starting with the typed prefix is completed. Its untyped tail
// is selected, so the next letter replaces it: "P" gives "Pascal" with "ascal" selected, and "Py"
// gives "Python" with "thon" selected.
TEST(SearchComboBox, EditStyleCompletesTheTypedPrefix) {
  TCustomSearchComboBox combo;
  combo.setEditable(true);
  for (const char* item : {"Delphi", "Pascal", "Python", "a b", "a c"}) combo.addItem(item);
  combo.setEditText("");
  combo.show();
  QLineEdit* edit = combo.lineEdit();

  QTest::keyClick(edit, Qt::Key_P);
  EXPECT_EQ(combo.currentText(), "Pascal");
  EXPECT_EQ(edit->selectedText(), "ascal");
  QTest::keyClicks(edit, "y");
  EXPECT_EQ(combo.currentText(), "Python");
  EXPECT_EQ(edit->selectedText(), "thon");
  // "Pyz" matches nothing. Item 0 is selected while the typed text stays in the edit field, with
  // no selection.
  QTest::keyClicks(edit, "z");
  EXPECT_EQ(combo.currentIndex(), 0) << "no match selects the first item";
  EXPECT_EQ(combo.currentText(), "Pyz") << "and keeps what was typed";
  EXPECT_FALSE(edit->hasSelectedText());

  // "a " would first match "a b" (3); the final "c" narrows it to "a c" (4).
  combo.setEditText("");
  QTest::keyClicks(edit, "a c");
  EXPECT_EQ(combo.currentText(), "a c") << "a space is searched like any letter";
  EXPECT_EQ(combo.currentIndex(), 4);
}

// SetSorted reorders the existing items without regard to case: Apple, fig, pear. AddItem returns
// the place it inserted at. "banana" goes to 1, giving Apple banana fig pear, and "Zucchini" goes
// to 4 at the end. "FIG" goes to 3, after the "fig" it equals in any case.
TEST(SearchComboBox, SortedItemsStayInOrder) {
  TCustomSearchComboBox combo;
  for (const char* item : {"pear", "Apple", "fig"}) combo.addItem(item);
  combo.SetSorted(true);
  EXPECT_EQ(combo.itemText(0), "Apple");
  EXPECT_EQ(combo.itemText(2), "pear");
  EXPECT_EQ(combo.AddItem("banana"), 1);
  EXPECT_EQ(combo.AddItem("Zucchini"), 4);
  EXPECT_EQ(combo.AddItem("FIG"), 3);
}

class FontComboFixture : public testing::Test {
 protected:
  // Item texts in list order, for the checks on the contents and the sort order.
  QStringList Faces() const {
    QStringList faces;
    for (int i = 0; i < fonts.count(); ++i) faces << fonts.itemText(i);
    return faces;
  }
  TFontComboBox fonts;
};

// The pitch is set before show(), and the list that show() fills holds only faces that
// DrawsFixedWidth measures as fixed. Adjacent pairs compare non-decreasing, so the whole list is
// in CompareText order.
TEST_F(FontComboFixture, PitchChosenBeforeTheFirstShowingGovernsTheList) {
  fonts.SetPitch(TFontPitch::fpFixed);
  fonts.show();
  const QStringList faces = Faces();
  ASSERT_FALSE(faces.isEmpty());
  for (const QString& face : faces) EXPECT_TRUE(DrawsFixedWidth(QFont(face))) << face.toStdString();
  EXPECT_TRUE(faces.contains("DejaVu Sans Mono"));
  EXPECT_FALSE(faces.contains("DejaVu Sans"));
  for (int i = 1; i < faces.size(); ++i) EXPECT_LE(CompareText(faces[i - 1], faces[i]), 0);
}

// SetFontName finds the face in any letter case, keeps the listed spelling and reports one change.
TEST_F(FontComboFixture, FiltersKeepTheSelectedFace) {
  fonts.show();
  const QStringList all = Faces();
  EXPECT_TRUE(all.contains("DejaVu Sans"));
  EXPECT_TRUE(all.contains("DejaVu Sans Mono"));
  int changes = 0;
  fonts.OnChange = [&](TCustomSearchComboBox&) { ++changes; };
  fonts.SetFontName("dejavu sans MONO");
  EXPECT_EQ(fonts.FontName(), "DejaVu Sans Mono");
  EXPECT_EQ(changes, 1);

  // The TrueType filter never grows the list, and each remaining item carries the
  // kTrueTypeFontType flag in its data. The selected face passes, so it stays selected.
  fonts.SetTrueTypeOnly(true);
  EXPECT_LE(fonts.count(), all.size());
  for (int i = 0; i < fonts.count(); ++i)
    EXPECT_TRUE(fonts.itemData(i).toInt() & kTrueTypeFontType) << fonts.itemText(i).toStdString();
  EXPECT_EQ(fonts.FontName(), "DejaVu Sans Mono");

  // The variable-pitch list drops the mono face. The selection then falls to -1 and FontName
  // becomes empty.
  fonts.SetPitch(TFontPitch::fpVariable);
  fonts.ReloadFonts();
  EXPECT_EQ(fonts.currentIndex(), -1) << "the face is no longer listed";
  EXPECT_EQ(fonts.FontName(), "");
  EXPECT_TRUE(Faces().contains("DejaVu Sans"));

  // An unknown face selects nothing rather than keeping a typed name.
  fonts.SetFontName("No Such Face");
  EXPECT_EQ(fonts.currentIndex(), -1);
  EXPECT_EQ(fonts.FontName(), "");
}

// The printer device lists no faces and clears the name. Going back to both devices restores the
// screen count measured before.
TEST_F(FontComboFixture, PrinterFontsAreNone) {
  fonts.SetFontName("DejaVu Sans");
  EXPECT_EQ(fonts.FontName(), "DejaVu Sans") << "setting a face fills the list first";
  const int screen = fonts.count();
  fonts.SetDevice(TFontDevice::fdPrinter);
  EXPECT_EQ(fonts.count(), 0);
  EXPECT_EQ(fonts.FontName(), "");
  fonts.SetDevice(TFontDevice::fdBoth);
  EXPECT_EQ(fonts.count(), screen);
}

TEST_F(FontComboFixture, ItemsAreAsHighAsTheFontOrTheGlyph) {
  // The item height is the font's line height plus 2, but at least 12, the height of the TrueType
  // glyph checked below. A 40-pixel font makes the font term the larger one.
  EXPECT_EQ(fonts.ItemHeight(), std::max(QFontMetrics(fonts.font()).height() + 2, 12));
  QFont big = fonts.font();
  big.setPixelSize(40);
  fonts.setFont(big);
  EXPECT_EQ(fonts.ItemHeight(), QFontMetrics(big).height() + 2);
  EXPECT_EQ(fonts.TrueTypeGlyph().size(), QSize(20, 12));
}

}  // namespace
