// The pane editor: its lines and files, the painted colours, the hook per
// painted line, the gutter, scrolling, caret, bookmarks, undo and the
// modified flag. Painting is checked on grabbed images.
#include "controls/editor/SourceEditor.h"

#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

#include "base/Exceptions.h"
#include "tests/CodePageGuard.h"
#include "tests/ReadingSeams.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"
#include "tests/Watchdog.h"
#include "tests/controls/EditorText.h"

namespace {

// The light scheme's, which the editor takes on the test's light palette.
const QColor kNavy = TColourScheme::Light().Comment;
// Each of these three colours is expected on exactly one row of the Pascal sample, so a pixel
// count of that colour tells which token kind a row was painted as.
const QColor kPurple = TColourScheme::Light().Strings;
const QColor kGreen = TColourScheme::Light().Directive;
// Not a scheme colour: the hooks paint it as a background, so finding it in a grabbed image shows
// that a hook's attributes reached the screen.
const QColor kGrey(230, 230, 230);

// An editor on screen whose glyphs are drawn without antialiasing, so that
// every glyph pixel has exactly the colour it was painted in.
class EditorFixture : public testing::Test {
 protected:
  // With antialiasing off, glyph pixels carry the exact painted colour, so Pixels can compare with
  // ==; the fixed size and show() give every grab the same laid-out viewport.
  EditorFixture() {
    QFont font = editor.font();
    font.setStyleStrategy(QFont::NoAntialias);
    editor.setFont(font);
    editor.resize(420, 300);
    editor.show();
  }

  // Counts pixels of exactly Colour in the band of text row Row, from y = Row * RowHeight up to
  // the next row or the image's bottom, and from column FromX rightwards; with a row height of 16,
  // row 2 scans y 32 to 47.
  int Pixels(const QImage& image, int row, const QColor& colour, int fromX = 0) const {
    const int rowHeight = editor.RowHeight();
    int count = 0;
    for (int y = row * rowHeight; y < (row + 1) * rowHeight && y < image.height(); ++y)
      for (int x = fromX; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
    return count;
  }

  // Grabs only the viewport, so frame and gutter are left out and (0, 0) is the first text cell's
  // corner.
  QImage GrabText() { return editor.viewport()->grab().toImage(); }

  void SetLines(int count, const QString& tail = {}) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + tail.toStdString() + "\n";
    ShowText(editor.Lines(), text);
  }

  TSourceEditor editor;
};

// Rows 0 to 2 hold a comment, a string and a directive; row 3 has reserved words, row 4 a plain
// identifier that must show none of the three colours.
TEST_F(EditorFixture, PaintsPascalInTheSyntaxColours) {
  ShowText(editor.Lines(), "{ comment }\nx := 'text';\n{$DEFINE A}\nbegin end;\nplain\n");
  const QImage image = GrabText();
  const QColor kinds[] = {kNavy, kPurple, kGreen};
  // Each row must show its own kind's colour and neither of the other two, which checks both that
  // each colour is painted and where it is painted.
  for (int row = 0; row < 3; ++row) {
    for (int other = 0; other < 3; ++other) {
      if (other == row) {
        EXPECT_GT(Pixels(image, row, kinds[other]), 0) << "row " << row;
      } else {
        EXPECT_EQ(Pixels(image, row, kinds[other]), 0) << "row " << row << " colour " << other;
      }
    }
  }
  EXPECT_GT(Pixels(image, 3, Qt::black), 0);
  EXPECT_EQ(Pixels(image, 4, kNavy) + Pixels(image, 4, kPurple) + Pixels(image, 4, kGreen), 0);

  // GrabText repaints, so the highlighter change shows at once: without highlighting the comment
  // loses its colour.
  editor.SetHighLighter(THighLighter::hlNone);
  EXPECT_EQ(Pixels(GrabText(), 0, kNavy), 0);
}

TEST_F(EditorFixture, HookRecoloursEachPaintedLine) {
  SetLines(6);
  std::set<int> painted;
  // Called once per painted line with that line's text and index; Attrs holds the cells the line
  // is painted with, and changing them recolours just that line.
  editor.OnGetLineAttr = [&](TSourceEditor& sender, const QString& line, int index, TLineAttrs& attrs) {
    EXPECT_EQ(&sender, &editor);
    EXPECT_EQ(line, QString("line %1").arg(index));
    painted.insert(index);
    if (index != 2) return;
    for (TLineAttr& cell : attrs) {
      cell.BC = kGrey;
      cell.FC = Qt::red;
    }
  };
  const QImage image = GrabText();
  EXPECT_EQ(painted, (std::set<int>{0, 1, 2, 3, 4, 5}));
  const int rowHeight = editor.RowHeight();
  const int right = image.width() - 2;
  EXPECT_EQ(image.pixelColor(right, 2 * rowHeight + rowHeight / 2), kGrey);
  EXPECT_EQ(image.pixelColor(right, 1 * rowHeight + rowHeight / 2), editor.Scheme().Background);
  EXPECT_GT(Pixels(image, 2, Qt::red), 0);
  EXPECT_EQ(Pixels(image, 1, Qt::red) + Pixels(image, 3, Qt::red), 0);

  // The selection is laid over what the hook painted.
  editor.SetCaret(0, 2);
  editor.setFocus();
  QTest::keyClick(&editor, Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(editor.SelectedText(), "line 2");
  const QImage selected = GrabText();
  // The selection colours replace the hook's red on the selected cells.
  EXPECT_EQ(Pixels(selected, 2, Qt::red), 0);
  EXPECT_GT(Pixels(selected, 2, editor.Scheme().Selected), 0);
}

TEST_F(EditorFixture, ScrollsByTopRowAndLeftColumn) {
  // The 200-character tail makes each line wide enough that column 5 can become the left column.
  SetLines(300, QString(200, u'x'));
  editor.SetLeftTop(5, 100);
  EXPECT_EQ(editor.TopRow(), 100);
  EXPECT_EQ(editor.LeftCol(), 5);
  const int rowHeight = editor.RowHeight();
  ASSERT_GT(rowHeight, 0);
  const int rows = editor.VisibleRowCount();
  // A row the viewport shows only in part still counts, so the division rounds up: a 290-pixel
  // viewport with 16-pixel rows gives (290 + 15) / 16 = 19.
  EXPECT_EQ(rows, (editor.viewport()->height() + rowHeight - 1) / rowHeight);

  std::set<int> painted;
  // Recording the indices the hook sees shows which lines are painted: exactly TopRow to TopRow +
  // rows - 1, and none outside.
  editor.OnGetLineAttr = [&](TSourceEditor&, const QString&, int index, TLineAttrs&) { painted.insert(index); };
  GrabText();
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(*painted.begin(), 100);
  EXPECT_EQ(*painted.rbegin(), 100 + rows - 1);
}

TEST_F(EditorFixture, EveryLineCanBeScrolledToTheTop) {
  // Even with fewer lines than the pane can show, any line can be put at the top.
  SetLines(5);  // far fewer than the pane shows
  for (const int row : {4, 2, 0}) {
    editor.SetLeftTop(0, row);
    EXPECT_EQ(editor.TopRow(), row);
  }
  editor.SetLeftTop(0, 4);
  editor.resize(400, 200);
  SetLines(8);
  editor.SetLeftTop(0, 7);
  EXPECT_EQ(editor.TopRow(), 7);
  editor.SetLeftTop(0, 50);
  EXPECT_EQ(editor.TopRow(), 7);
}

TEST_F(EditorFixture, GutterRowsLineUpWithTheTextRows) {
  SetLines(300);
  editor.SetGutterWidth(18);
  editor.SetLeftTop(0, 40);
  int gutterPaints = 0;
  // The gutter hook paints on a device exactly as wide as the gutter, in the same row coordinates
  // as the text, so filling row r's band marks line TopRow + r.
  editor.OnPaintGutter = [&](TSourceEditor& sender, QPainter& canvas) {
    ++gutterPaints;
    EXPECT_EQ(canvas.device()->width(), 18);
    for (int r = 0; r < sender.VisibleRowCount(); ++r) {
      if (sender.TopRow() + r == 43)
        canvas.fillRect(0, r * sender.RowHeight(), 18, sender.RowHeight(), Qt::blue);
    }
  };
  editor.OnGetLineAttr = [](TSourceEditor&, const QString&, int index, TLineAttrs& attrs) {
    if (index == 43) attrs.fill({Qt::red, kGrey, 0});
  };
  // Unlike GrabText this grabs the whole widget, so both the frame and the gutter are in the image
  // and the viewport's offsets come from frameWidth.
  const QImage image = editor.grab().toImage();
  EXPECT_GT(gutterPaints, 0);
  const int frame = editor.frameWidth();
  const int rowHeight = editor.RowHeight();
  // These are the first and last pixel rows of visible row 3, and the rows tested below lie just
  // outside it: with 16-pixel rows, 48 and 63 must be blue and grey while 47 and 64 must not, so
  // gutter and text bands share edges.
  for (int y : {3 * rowHeight, 4 * rowHeight - 1}) {
    EXPECT_EQ(image.pixelColor(frame + 5, frame + y), Qt::blue) << y;
    EXPECT_EQ(image.pixelColor(image.width() - frame - 30, frame + y), kGrey) << y;
  }
  for (int y : {3 * rowHeight - 1, 4 * rowHeight}) {
    EXPECT_NE(image.pixelColor(frame + 5, frame + y), Qt::blue) << y;
    EXPECT_NE(image.pixelColor(image.width() - frame - 30, frame + y), kGrey) << y;
  }
}

TEST_F(EditorFixture, CaretIsSetClampedAndReported) {
  SetLines(5);
  int statusCalls = 0;
  // The status hook fires once for one caret move.
  editor.OnChangeStatus = [&](TSourceEditor&) { ++statusCalls; };
  editor.SetCaret(4, 2);
  EXPECT_EQ(editor.CaretX(), 4);
  EXPECT_EQ(editor.CaretY(), 2);
  EXPECT_EQ(statusCalls, 1);
  editor.SetCaret(99, 99);
  EXPECT_EQ(editor.CaretY(), 4);
  EXPECT_EQ(editor.CaretX(), 6);
  editor.SetCaret(-3, -1);
  EXPECT_EQ(editor.CaretX(), 0);
  EXPECT_EQ(editor.CaretY(), 0);
}

TEST_F(EditorFixture, ReadOnlyPaneKeepsItsCaretButRefusesTyping) {
  SetLines(5);
  editor.SetReadOnly(true);
  editor.setFocus();
  editor.SetCaret(0, 1);
  QTest::keyClicks(&editor, "zz");
  QTest::keyClick(&editor, Qt::Key_Down);
  QTest::keyClick(&editor, Qt::Key_Right);
  EXPECT_EQ(editor.Lines().Get(1), "line 1");
  EXPECT_EQ(editor.CaretY(), 2);
  EXPECT_EQ(editor.CaretX(), 1);
  EXPECT_FALSE(editor.Modified());
}

TEST_F(EditorFixture, UndoRedoAndTheModifiedFlag) {
  // Neither a pane that was never shown nor the fixture's shown pane starts as modified.
  EXPECT_FALSE(TSourceEditor().Modified()) << "a new pane has no changes";
  EXPECT_FALSE(editor.Modified()) << "nor one that was shown";
  SetLines(3);
  editor.SetReadOnly(false);
  editor.setFocus();
  bool reportedModified = false;
  // The hook reads Modified at every status change, so the last call's value shows what the pane
  // last reported.
  editor.OnChangeStatus = [&](TSourceEditor& sender) { reportedModified = sender.Modified(); };
  editor.SetCaret(0, 1);
  QTest::keyClicks(&editor, "ab");
  EXPECT_EQ(editor.Lines().Get(1), "abline 1");
  EXPECT_TRUE(editor.Modified());
  EXPECT_TRUE(reportedModified);
  editor.Undo();
  EXPECT_EQ(editor.Lines().Get(1), "line 1");
  EXPECT_FALSE(editor.Modified());
  editor.Redo();
  EXPECT_EQ(editor.Lines().Get(1), "abline 1");
  EXPECT_TRUE(editor.Modified());
  // SetModified(false) also reports a status change, which is why reportedModified turns false.
  editor.SetModified(false);
  EXPECT_FALSE(editor.Modified());
  EXPECT_FALSE(reportedModified);

  // What the program puts in through the lines is neither undone nor a modification.
  QTest::keyClicks(&editor, "c");
  ShowText(editor.Lines(), LinesText(editor.Lines()) + "added\r\n");
  EXPECT_FALSE(editor.Modified());
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(editor.Lines().Count(), 4);
}

// What keys do to the text, the caret and the selection of an editable
// pane; each case starts from the same three lines with the caret at
// line 1, column 2, and ends by taking back every change with undo.
TEST_F(EditorFixture, KeysMoveSelectAndEdit) {
  using Keys = std::function<void(QWidget*)>;
  // Key presses one key and type types a whole string; both give a Keys callback, so a case can
  // mix them in one list.
  auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    return [=](QWidget* w) { QTest::keyClick(w, k, mods); };
  };
  auto type = [](const char* text) { return [=](QWidget* w) { QTest::keyClicks(w, text); }; };
  struct Case {
    const char* name;
    std::vector<Keys> keys;
    QStringList lines;
    TTextPos caret;
    QString selected;
  } cases[] = {
      {"typing", {type("ab")}, {"one two", "thabree", "four"}, {1, 4}, ""},
      {"Enter splits the line", {key(Qt::Key_Return)}, {"one two", "th", "ree", "four"}, {2, 0}, ""},
      {"Backspace at a line's start joins it to the line before",
       {key(Qt::Key_Home), key(Qt::Key_Backspace)}, {"one twothree", "four"}, {0, 7}, ""},
      {"Delete at a line's end joins the next line", {key(Qt::Key_End), key(Qt::Key_Delete)},
       {"one two", "threefour"}, {1, 5}, ""},
      {"Shift+Down selects down to the same column", {key(Qt::Key_Down, Qt::ShiftModifier)},
       {"one two", "three", "four"}, {2, 2}, "ree\nfo"},
      {"typing replaces the selection", {key(Qt::Key_Up, Qt::ShiftModifier), type("X")},
       {"onXree", "four"}, {0, 3}, ""},
      {"Ctrl+Right and Ctrl+Left move by words",
       {key(Qt::Key_Up), key(Qt::Key_Home), key(Qt::Key_Right, Qt::ControlModifier), type("|"),
        key(Qt::Key_Left, Qt::ControlModifier), key(Qt::Key_Left, Qt::ControlModifier), type("<")},
       {"<one |two", "three", "four"}, {0, 1}, ""},
      {"copy and paste", {key(Qt::Key_End), key(Qt::Key_Home, Qt::ShiftModifier), key(Qt::Key_C, Qt::ControlModifier),
                          key(Qt::Key_Down), key(Qt::Key_V, Qt::ControlModifier)},
       {"one two", "three", "threefour"}, {2, 5}, ""},
      {"cut", {key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_X, Qt::ControlModifier)},
       {"one two", "thee", "four"}, {1, 2}, ""},
      {"Ctrl+End and Ctrl+Home", {key(Qt::Key_End, Qt::ControlModifier), type("."), key(Qt::Key_Home, Qt::ControlModifier)},
       {"one two", "three", "four."}, {0, 0}, ""},
      {"Ctrl+A selects all", {key(Qt::Key_A, Qt::ControlModifier)}, {"one two", "three", "four"}, {2, 4},
       "one two\nthree\nfour"},
  };
  // Each case reloads the same three lines, and a reload through the lines leaves nothing to undo,
  // so the undo loop below stops at this text.
  for (const auto& c : cases) {
    ShowText(editor.Lines(), "one two\nthree\nfour\n");
    editor.SetReadOnly(false);
    editor.setFocus();
    editor.SetCaret(2, 1);
    for (const Keys& keys : c.keys) keys(&editor);
    QStringList lines;
    for (int i = 0; i < editor.Lines().Count(); ++i) lines << PaneLine(editor, i);
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(editor.CaretY(), c.caret.Line) << c.name;
    EXPECT_EQ(editor.CaretX(), c.caret.Index) << c.name;
    EXPECT_EQ(editor.SelectedText(), c.selected) << c.name;
    // Modified must hold exactly when the lines differ from the loaded ones; moving or selecting,
    // as with Shift+Down or Ctrl+A, leaves the pane unmodified.
    EXPECT_EQ(editor.Modified(), lines != QStringList({"one two", "three", "four"})) << c.name;
    while (editor.CanUndo()) editor.Undo();
    // After every change is undone the text is the loaded one again, written back with CRLF ends
    // as LinesText always writes them.
    EXPECT_EQ(LinesText(editor.Lines()), "one two\r\nthree\r\nfour\r\n") << c.name;
    EXPECT_FALSE(editor.Modified()) << c.name;
  }
}

TEST_F(EditorFixture, MouseClicksPutTheCaretAndDragsSelect) {
  SetLines(10);
  editor.SetReadOnly(true);
  const int rowHeight = editor.RowHeight();
  // The width of '0' is taken as one cell, and points are placed at fractions of it.
  const qreal cell = QFontMetricsF(editor.font()).horizontalAdvance(u'0');
  // Just past the middle of the third character: the caret goes after it.
  const QPoint point(static_cast<int>(2.7 * cell), 3 * rowHeight + rowHeight / 2);
  QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(editor.CaretY(), 3);
  EXPECT_EQ(editor.CaretX(), 3);

  QTest::mousePress(editor.viewport(), Qt::LeftButton, {}, point);
  QTest::mouseMove(editor.viewport(), QPoint(static_cast<int>(1.2 * cell), 5 * rowHeight + 1));
  QTest::mouseRelease(editor.viewport(), Qt::LeftButton, {}, QPoint(static_cast<int>(1.2 * cell), 5 * rowHeight + 1));
  EXPECT_EQ(editor.SelectedText(), "e 3\nline 4\nl");

  QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, QPoint(static_cast<int>(1.5 * cell), 7 * rowHeight + 1));
  EXPECT_EQ(editor.SelectedText(), "line");
  EXPECT_EQ(editor.Lines().Get(7), "line 7") << "a read-only pane selects, and changes nothing";
}

// A line of a megabyte: End shows its end, Home its start; what is painted
// is the part in view.
TEST_F(EditorFixture, ALongLineShowsTheCellsInView) {
  // Spaces paint no glyph pixels, so black pixels on row 1 can only come from "x := 1;" at the
  // end.
  const std::string line = std::string(1 << 20, ' ') + "x := 1;";
  ShowText(editor.Lines(), "short\n" + line + "\nshort\n");
  editor.setFocus();
  editor.SetCaret(0, 1);
  EXPECT_EQ(Pixels(GrabText(), 1, Qt::black), 0) << "the text at the end is out of view";
  QTest::keyClick(&editor, Qt::Key_End);
  EXPECT_EQ(editor.CaretX(), static_cast<int>(line.size()));
  // Reaching the end scrolls the left column beyond half a million, far past the short lines.
  EXPECT_GT(editor.LeftCol(), 1 << 19);
  const QImage atEnd = GrabText();
  EXPECT_GT(Pixels(atEnd, 1, Qt::black), 0) << "the text at the end is in view";
  EXPECT_EQ(Pixels(atEnd, 0, Qt::black) + Pixels(atEnd, 2, Qt::black), 0) << "the short lines end far to the left";
  // Shift+Home selects the whole line back to column 0 and scrolls back so that the left column is
  // 0.
  QTest::keyClick(&editor, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(editor.SelectedText().size(), static_cast<qsizetype>(line.size()));
  EXPECT_EQ(editor.LeftCol(), 0);
  EXPECT_GT(Pixels(GrabText(), 0, Qt::black), 0);
}

// The last cells are coloured by the whole token they hold, however far
// it runs past them.
TEST_F(EditorFixture, TheLastCellsTakeTheColourOfTheirWholeToken) {
  // Each token starts three cells before the last attribute cell, so the last cell holds only part
  // of it: the third letter of "begin" and of "beginning", yet these must come out as reserved
  // word and identifier; the string runs 5000 characters past the cells.
  const std::string pad(kLineAttrCount - 3, ' ');
  ShowText(editor.Lines(), pad + "begin\n" + pad + "beginning\n" + pad + " (* x *)\n" + pad + "'" +
                         std::string(5000, 'x') + "'\n");
  const TSymbolColors& colors = editor.Colors();
  const struct {
    int line;
    TSymbolKind kind;
  } cases[] = {{0, TSymbolKind::Reserved}, {1, TSymbolKind::Identifier}, {2, TSymbolKind::Comment},
               {3, TSymbolKind::Strings}};
  for (const auto& c : cases) {
    TLineAttrs attrs;
    // SyntaxAttrs fills a line's cells without painting, so the last cell can be compared directly
    // with the Colors entry for the expected kind.
    editor.SyntaxAttrs(c.line, attrs);
    EXPECT_EQ(attrs[kLineAttrCount - 1], colors[static_cast<size_t>(c.kind)]) << c.line;
  }
}

// A comment that an edit closes no longer colours the lines after it.
TEST_F(EditorFixture, AnEditRecoloursTheLinesAfterIt) {
  ShowText(editor.Lines(), "{ open\nstill\n} x\nplain\n");
  EXPECT_GT(Pixels(GrabText(), 1, kNavy), 0);
  editor.EditText({0, 0}, {0, 1}, "");
  const QImage image = GrabText();
  EXPECT_EQ(Pixels(image, 1, kNavy), 0);
  EXPECT_EQ(Pixels(image, 3, kNavy), 0);
  editor.Undo();
  EXPECT_GT(Pixels(GrabText(), 1, kNavy), 0);
}

TEST_F(EditorFixture, BookmarksFollowTheirLinesAndTheKeys) {
  SetLines(20);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(editor.Bookmark(i).Valid) << i;
  // SetBookmark takes the bookmark's number, then the column and the line; only numbers 0 to 9
  // exist, so number 10 is never valid.
  editor.SetBookmark(3, 2, 10);
  EXPECT_TRUE(editor.Bookmark(3).Valid);
  EXPECT_EQ(editor.Bookmark(3).Y, 10);
  EXPECT_EQ(editor.Bookmark(3).X, 2);
  EXPECT_FALSE(editor.Bookmark(10).Valid);

  // A line inserted above moves the bookmark with its line, from 10 to 11.
  editor.EditText({0, 0}, {0, 0}, "new line\n");
  EXPECT_EQ(editor.Bookmark(3).Y, 11);

  editor.setFocus();
  editor.SetCaret(1, 5);
  QTest::keyClick(&editor, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(editor.Bookmark(1).Valid);
  EXPECT_EQ(editor.Bookmark(1).Y, 5);
  editor.SetCaret(0, 15);
  QTest::keyClick(&editor, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(editor.CaretY(), 5);
  EXPECT_EQ(editor.CaretX(), 1);
  QTest::keyClick(&editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(editor.Bookmark(1).Valid) << "the same key on the same line takes it away";

  // Loading other text drops every bookmark.
  ShowText(editor.Lines(), "other text\n");
  EXPECT_FALSE(editor.Bookmark(3).Valid);
}

TEST_F(EditorFixture, LinesReadAndWriteTheText) {
  TEditorLines& lines = editor.Lines();
  // CRLF, LF and CR each end a line; the last line, "d", has no end, yet LinesText writes every
  // line with CRLF.
  ShowText(lines, "a\r\nb\nc\rd");
  EXPECT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Get(2), "c");
  EXPECT_EQ(LinesText(lines), "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_THROW(lines.Get(4), std::out_of_range);
  EXPECT_THROW(lines.Get(-1), std::out_of_range);

  // An empty text is no line, one line end one empty line.
  struct Case {
    std::string text;
    int count;
    std::string back;
  } cases[] = {{"", 0, ""}, {"\n", 1, "\r\n"}, {"x", 1, "x\r\n"}, {"x\n\n", 2, "x\r\n\r\n"}};
  for (const auto& c : cases) {
    ShowText(lines, c.text);
    EXPECT_EQ(lines.Count(), c.count) << c.text;
    EXPECT_EQ(LinesText(lines), c.back) << c.text;
  }

  ShowNothing(lines);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(LinesText(lines), "");
}

TEST_F(EditorFixture, FilesComeBackByteForByteWithTheirLineEnds) {
  // The guard sets the code page for the loads and is reset before the end of the test; the third
  // case's bytes do not load as UTF-8, and the checks after the loop show the lines then use
  // ISO-8859-1.
  std::optional<CodePageGuard> guard(std::in_place, "UTF-8");
  const TempFolder dir;
  const std::string in = dir / "in.pas";
  const std::string out = dir / "out.pas";
  struct Case {
    std::string bytes;
    std::string firstLine;
  } cases[] = {
      {"unit A;\r\n{ caf\xC3\xA9 }\r\nend.\r\n", "unit A;"},
      {"x\ry\r", "x"},
      {"uses B;\n// \xE9t\xE9 \xFF\n", "uses B;"},
  };
  for (const auto& c : cases) {
    // The bytes are written in binary, so no line end is translated before the load.
    std::ofstream(in, std::ios::binary) << c.bytes;
    editor.Lines().LoadFromFile(in);
    EXPECT_EQ(editor.Lines().Get(0), c.firstLine);
    EXPECT_FALSE(editor.Modified());
    editor.Lines().SaveToFile(out);
    std::ifstream back(out, std::ios::binary);
    // A save writes back exactly the loaded bytes, with CR ends, mixed ends and undecodable bytes
    // as they were.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), c.bytes);
  }
  EXPECT_EQ(editor.Lines().Document().Codec().CodePage(), "ISO-8859-1");
  EXPECT_EQ(PaneLine(editor, 1), QString::fromUtf8("// été ÿ"));
  guard.reset();

  try {
    editor.Lines().LoadFromFile(dir / "missing.pas");
    FAIL() << "no error for a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + (dir / "missing.pas") + ": " + std::strerror(ENOENT));
  }
  try {
    // Saving to a folder's path fails with EFCreateError, and the message carries the reason.
    editor.Lines().SaveToFile(dir.Path());
    ADD_FAILURE() << "a folder was written";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir.Path() + ": Is a directory");
  }
}

TEST_F(EditorFixture, AFileThatCannotBeReadWholeLeavesThePaneAsItWas) {
  // A named pipe is refused without waiting for a writer, a folder with its
  // reason, and a file that changes at every read with a message; the
  // pane keeps its text and its unsaved change each time.
  const TempFolder dir;
  const std::string changing = dir / "changing.pas";
  WriteFileText(changing, "unit C;\n");
  ASSERT_EQ(::mkfifo((dir / "fifo.pas").c_str(), 0644), 0);
  int changes = 0;
  const struct {
    std::string name;
    std::string message;
    // The seam calls this with the read's number between reads; each call adds one more space, so
    // no two reads of the file agree.
    std::function<void(int)> between;  // changes the file between reads
  } cases[] = {
      {dir / "fifo.pas", dir / "fifo.pas is not a regular file", nullptr},
      {dir.Path(), "Cannot open file " + dir.Path() + ": " + std::strerror(EISDIR), nullptr},
      {changing, "File " + changing + " changed while it was read",
       [&](int) { WriteFileText(changing, "unit C;\n" + std::string(++changes, ' ')); }},
  };
  const Watchdog watchdog("loading a named pipe into a pane");
  for (const auto& c : cases) {
    // Each case starts from fresh text and types an unsaved change; after the failed load both the
    // text and the modified flag must be unchanged.
    ShowText(editor.Lines(), "unit Kept;\n");
    editor.SetCaret(0, 0);
    QTest::keyClicks(&editor, "{ mine }");
    std::optional<ChangesBetweenReads> seam;
    if (c.between) seam.emplace(c.between);
    try {
      editor.Lines().LoadFromFile(c.name);
      ADD_FAILURE() << "loaded " << c.name;
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(LinesText(editor.Lines()), "{ mine }unit Kept;\r\n") << c.name;
    EXPECT_TRUE(editor.Modified()) << c.name;
  }
}

TEST_F(EditorFixture, AFileEmptiedWhileItIsReadLoadsAsItNowIs) {
  const TempFolder dir;
  const std::string file = dir / "emptied.pas";
  WriteFileText(file, "unit E;\ninterface\nimplementation\nend.\n");
  // The file is cut to nothing after the first read, and the load takes it as it is then: no lines
  // and no modification, not an error.
  ChangesBetweenReads seam([&](int read) {
    if (read == 0) {
      ASSERT_EQ(::truncate(file.c_str(), 0), 0);
    }
  });
  editor.Lines().LoadFromFile(file);
  EXPECT_EQ(editor.Lines().Count(), 0);
  EXPECT_FALSE(editor.Modified());
}

// Loads Bytes in the code page CodePage, lets Edit change the text as
// typing would, and returns what a save writes.
std::string SavedAfter(TSourceEditor& editor, const char* codePage, const std::string& bytes,
                       const std::function<void(TSourceEditor&)>& edit) {
  // The code page applies only to the load; it is reset before the edit and the save, so the save
  // uses the codec the load chose.
  std::optional<CodePageGuard> guard(std::in_place, codePage);
  const TempFolder dir;
  const std::string file = dir / "unit.pas";
  std::ofstream(file, std::ios::binary) << bytes;
  editor.Lines().LoadFromFile(file);
  guard.reset();
  if (edit) edit(editor);
  // The merge command takes the lines in one piece as a save writes them.
  const std::shared_ptr<const TTextFileLines> lines = editor.Lines().FileLines();
  editor.Lines().SaveToFile(file);
  std::ifstream back(file, std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(back), {});
  EXPECT_EQ(lines->File(), saved);
  return saved;
}

// Moves to the end of line Line and types Enter and Text there.
std::function<void(TSourceEditor&)> NewLineAfter(int line, const QString& text) {
  // End then Return opens a new line after line Line, and the text is typed on it.
  return [=](TSourceEditor& editor) {
    editor.SetReadOnly(false);
    editor.setFocus();
    editor.SetCaret(0, line);
    QTest::keyClick(&editor, Qt::Key_End);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, text);
  };
}

std::function<void(TSourceEditor&)> TypeAtStartOf(int line, const QString& text) {
  // Edits the text directly, pressing no keys.
  return [=](TSourceEditor& editor) { editor.EditText({line, 0}, {line, 0}, text); };
}

TEST_F(EditorFixture, SavesKeepTheBytesTheUserDidNotChange) {
  const std::string separators = "x\xE2\x80\xA9y\xE2\x80\xA8z\xC2\x85\xEF\xB7\x90w\n";  // U+2029 U+2028 U+0085 U+FDD0
  const struct {
    const char* name;
    const char* codePage;
    std::string bytes;
    std::function<void(TSourceEditor&)> edit;
    std::string saved;
  } cases[] = {
      {"byte-order mark kept", "UTF-8", "\xEF\xBB\xBFunit A;\r\nend.\r\n", nullptr, "\xEF\xBB\xBFunit A;\r\nend.\r\n"},
      {"byte-order mark kept after an edit", "UTF-8", "\xEF\xBB\xBFunit A;\r\nend.\r\n", TypeAtStartOf(0, "{x}"),
       "\xEF\xBB\xBF{x}unit A;\r\nend.\r\n"},
      {"byte-order mark of a file in another code page", "CP1252", "\xEF\xBB\xBFunit \xE9;\n", nullptr,
       "\xEF\xBB\xBFunit \xE9;\n"},
      {"mixed ends and no final end", "UTF-8", "a\r\nb\nc\rd", nullptr, "a\r\nb\nc\rd"},
      {"a typed line gets the most common end", "UTF-8", "a\nb\r\nc\r\nd", NewLineAfter(0, "new"),
       "a\nnew\r\nb\r\nc\r\nd"},
      {"a line typed after the last: still no final end", "UTF-8", "a\r\nb", NewLineAfter(1, "c"), "a\r\nb\r\nc"},
      {"an edited line keeps its end", "CP1252", "a\nb\rc\n", TypeAtStartOf(1, "B"), "a\nBb\rc\n"},
      {"separators stay inside their line", "UTF-8", separators, nullptr, separators},
      {"separators stay after an edit", "UTF-8", separators, TypeAtStartOf(0, "{e}"), "{e}" + separators},
  };
  for (const auto& c : cases) EXPECT_EQ(SavedAfter(editor, c.codePage, c.bytes, c.edit), c.saved) << c.name;

  SavedAfter(editor, "UTF-8", "\xEF\xBB\xBFunit A;\n" + separators, nullptr);
  // With the byte-order mark and the separators, the file still has exactly two lines, and the
  // first line starts at "unit".
  EXPECT_EQ(editor.Lines().Count(), 2) << "the separators break no line";
  EXPECT_EQ(editor.Lines().Get(0), "unit A;") << "the mark is no character of the first line";
  EXPECT_EQ(editor.Lines().Get(1), separators.substr(0, separators.size() - 1));
}

// The undo reaches back past a save: the lines it gives back are written
// as they were, each with its own end, also where the file's most common
// end is another.
TEST_F(EditorFixture, EditsUndoneAfterASaveSaveTheFileAsItWas) {
  const TempFolder dir;
  const std::string file = dir / "unit.pas";
  const std::string original = "a\r\nb\nc\r\nd\r\n";
  WriteFileText(file, original);
  editor.Lines().LoadFromFile(file);
  const std::function<void()> edits[] = {
      [&] { editor.EditText({1, 1}, {1, 1}, "x"); },
      [&] { editor.EditText({1, 1}, {1, 1}, "\ny"); },
      [&] { editor.EditText({1, 0}, {2, 0}, ""); },
  };
  // Saved as the window saves: the text is unmodified after it.
  auto save = [&] {
    editor.Lines().SaveToFile(file);
    editor.SetModified(false);
    return ReadFileText(file);
  };
  // After each edit, undo, redo and undo again, every save must write the original or the edited
  // bytes exactly; after the first undo the text differs from the last save, so it is modified.
  for (const auto& edit : edits) {
    edit();
    const std::string edited = save();
    EXPECT_NE(edited, original);
    editor.Undo();
    EXPECT_TRUE(editor.Modified()) << "the text is not the one saved";
    EXPECT_EQ(save(), original);
    editor.Redo();
    EXPECT_EQ(save(), edited);
    editor.Undo();
    EXPECT_EQ(save(), original);
  }
}

TEST_F(EditorFixture, ACharacterTheCodePageLacksRefusesTheSave) {
  std::optional<CodePageGuard> guard(std::in_place, "CP1252");
  const TempFolder dir;
  const std::string file = dir / "unit1.pas";
  std::ofstream(file, std::ios::binary) << "unit unit1;\r\nconst S = 'caf\xE9';\r\n";
  editor.Lines().LoadFromFile(file);
  guard.reset();
  editor.EditText({1, 0}, {1, 0}, QString::fromUtf8("{Ж}"));
  try {
    editor.Lines().SaveToFile(file);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
  // The failed save leaves the file's bytes as loaded and writes no other file into the folder,
  // and the pane stays modified.
  std::ifstream back(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "unit unit1;\r\nconst S = 'caf\xE9';\r\n");
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files), QStringList{"unit1.pas"})
      << "nothing written";
  EXPECT_TRUE(editor.Modified());
}

TEST_F(EditorFixture, AFailedSaveLeavesTheFileAsItWas) {
  const TempFolder dir;
  const std::string file = dir / "unit1.pas";
  std::ofstream(file, std::ios::binary) << "unit unit1;\n";
  ShowText(editor.Lines(), "changed\n");
  // An empty path fails as a file that cannot be created, a path in a missing folder as a failed
  // write.
  EXPECT_THROW(editor.Lines().SaveToFile(""), EFCreateError);
  EXPECT_THROW(editor.Lines().SaveToFile(dir / "missing/unit1.pas"), EInOutError);
  ::chmod(file.c_str(), 0444);
  RunUnprivileged(dir.Path(), [&] {
    try {
      editor.Lines().SaveToFile(file);
      ADD_FAILURE() << "a file the user may not write was written";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + file + ": The file is read-only");
    }
  });
  std::ifstream back(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "unit unit1;\n");
  // After the failed saves the folder holds only the file itself.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files), QStringList{"unit1.pas"})
      << "no temporary file is left";
}

// The lines remember the file as they loaded or saved it, so that a save
// can tell a change made since by another program; text from no file has
// nothing to compare.
TEST_F(EditorFixture, TheFileIsStampedWhenLoadedAndWhenSaved) {
  const TempFolder dir;
  const std::string file = dir / "unit1.pas";
  std::ofstream(file, std::ios::binary) << "unit unit1;\n";
  editor.Lines().LoadFromFile(file);
  // Right after the load the stamp matches the file; another write changes it, and the save's own
  // bytes match it again.
  EXPECT_EQ(DiskChangeSince(file, editor.Lines().FileStamp()), TDiskChange::dcNone);
  std::ofstream(file, std::ios::binary) << "unit unit2;\nend.\n";
  EXPECT_EQ(DiskChangeSince(file, editor.Lines().FileStamp()), TDiskChange::dcChanged);
  editor.Lines().SaveToFile(file);
  EXPECT_EQ(DiskChangeSince(file, editor.Lines().FileStamp()), TDiskChange::dcNone) << "the save's own bytes";
  // Text shown or cleared through the lines comes from no file, so even after a load the stamp is
  // unknown.
  const std::function<void()> fromNoFile[] = {[&] { ShowText(editor.Lines(), "x\n"); },
                                              [&] { ShowNothing(editor.Lines()); }};
  for (const auto& replace : fromNoFile) {
    editor.Lines().LoadFromFile(file);
    replace();
    EXPECT_FALSE(editor.Lines().FileStamp().Known());
  }
}

TEST_F(EditorFixture, TabStopsThreeAndFiveThenEveryTwo) {
  // Stops at columns 3 and 5, then every two columns past the last: 7, 9, so one to four tabs put
  // the x at columns 3, 5, 7 and 9.
  editor.SetTabStops("3 5");
  ShowText(editor.Lines(), "\tx\n\t\tx\n\t\t\tx\n\t\t\t\tx\n");
  editor.clearFocus();
  const QImage image = GrabText();
  const qreal charWidth = QFontMetricsF(editor.font()).horizontalAdvance(u'0');
  const int columns[] = {3, 5, 7, 9};
  for (int line = 0; line < 4; ++line) {
    EXPECT_EQ(editor.ColumnOf(line, line + 1), columns[line]) << line;
    // The x is painted in its column.
    int first = image.width();
    // Scans the row's band for the leftmost pixel not in the base colour: the x's first pixel,
    // which must fall inside its column's cell; with 8-pixel cells, two tabs give column 5 and a
    // pixel from 39.5 up to below 48.
    for (int y = line * editor.RowHeight(); y < (line + 1) * editor.RowHeight(); ++y)
      for (int x = 0; x < first; ++x)
        if (image.pixelColor(x, y) != editor.palette().color(QPalette::Base)) first = x;
    EXPECT_GE(first, columns[line] * charWidth - 0.5) << line;
    EXPECT_LT(first, (columns[line] + 1) * charWidth) << line;
  }
}

}  // namespace
