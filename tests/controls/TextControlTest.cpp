// What the editors keep of a desktop text control: every kind of character
// painted, hit, selected and counted in the same cells; the caret and
// deletions by whole characters; the input method's text being composed;
// the accessibility interfaces and their events; the primary selection
// and middle click; drops from other programs; Ctrl+wheel zoom; HTML
// pasted as its plain text. Painting is read from grabbed images.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "controls/EditCommands.h"
#include "controls/editor/EditorAccessible.h"
#include "controls/editor/RichLinesEdit.h"
#include "controls/editor/SourceEditor.h"
#include "tests/CodePageGuard.h"
#include "tests/TestFonts.h"
#include "tests/controls/EditorText.h"

namespace {

QString Q(const char16_t* text) { return QString::fromUtf16(text); }

// A pane editor on screen in the tests' fixed-width font, without
// antialiasing and without syntax colours: every glyph pixel is the text
// colour on the background.
class TextControl : public testing::Test {
 protected:
  TextControl() {
    editor.SetHighLighter(THighLighter::hlNone);
    editor.SetTabStops(QStringLiteral("3 5"));
    QFont font(QString::fromLatin1(TestFontsMonospace()));
    font.setPointSize(10);
    font.setStyleStrategy(QFont::NoAntialias);
    editor.setFont(font);
    editor.resize(420, 200);
    editor.show();
  }

  void SetText(const QString& text) {
    ShowText(editor.Lines(), text.toUtf8().toStdString());
    editor.SetReadOnly(false);
  }
  QString Line(int line) const { return PaneLine(editor, line); }
  // Where the caret stands before unit Index of Line, in the viewport.
  int CaretX(int line, int index) {
    editor.SetCaret(index, line);
    return qRound(static_cast<QWidget&>(editor).inputMethodQuery(Qt::ImCursorRectangle).toRectF().left()) - editor.viewport()->x();
  }
  QPoint PointAt(int x, int line) const { return {x, line * editor.RowHeight() + editor.RowHeight() / 2}; }
  // The columns of pixels of Line in Image that are not the background.
  std::set<int> Ink(const QImage& image, int line) const {
    std::set<int> ink;
    const QColor background = editor.Scheme().Background;
    for (int y = line * editor.RowHeight(); y < (line + 1) * editor.RowHeight() && y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != background) ink.insert(x);
    return ink;
  }
  QImage Grab() { return editor.viewport()->grab().toImage(); }
  qreal Cell() const { return QFontMetricsF(editor.font()).horizontalAdvance(u'0'); }

  CodePageGuard utf8_{"UTF-8"};
  TSourceEditor editor;
};

// Each kind of character between an "A" and a "|": the glyphs lie in the
// cells the caret stands between, clicks on either side of a glyph put the
// caret there, Shift+Home highlights exactly what is drawn, and the status
// line counts each character as one. (Run again with the desktop fonts,
// whose CJK font draws wider than two cells of the fixed-width font.)
TEST_F(TextControl, CharactersOfEveryKindAgreeOnScreen) {
  const struct {
    const char* name;
    QString middle;
  } cases[] = {
      {"wide", Q(u"漢")},
      {"an emoji of two units", Q(u"😀")},
      {"an emoji of four", Q(u"👍🏽")},
      {"a letter and its accent", Q(u"e\u0301")},
      {"a zero-width space", Q(u"\u200B")},
      {"a tab", Q(u"\t")},
      {"a control character", Q(u"\x01")},
      {"a C1 control (a byte the code page lacks)", Q(u"\u0085")},
      {"half a surrogate pair", QString::fromUtf16(u"\xD83D")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString head = QStringLiteral("A") + c.middle;
    const int length = static_cast<int>(head.size());
    ShowNothing(editor.Lines());
    editor.EditText({0, 0}, {0, 0}, head + QStringLiteral("\n") + head + QStringLiteral("|"));
    editor.clearFocus();
    editor.SetCaret(0, 0);
    const QImage image = Grab();
    const int middle = CaretX(1, 1), bar = CaretX(1, length), end = CaretX(1, length + 1);
    EXPECT_EQ(CaretX(1, 0), 0);
    EXPECT_GE(bar, middle);
    EXPECT_GT(end, bar);

    // "A" and the middle character lie before the bar's cell; the bar (the
    // ink the second line has beyond the first's) lies in its own.
    const std::set<int> head_ink = Ink(image, 0);
    std::set<int> bar_ink;
    for (const int x : Ink(image, 1))
      if (!head_ink.count(x)) bar_ink.insert(x);
    ASSERT_FALSE(head_ink.empty());
    EXPECT_LE(*head_ink.rbegin(), bar) << "the head is drawn past its cells";
    ASSERT_FALSE(bar_ink.empty());
    EXPECT_GE(*bar_ink.begin(), bar - 1) << "the bar is drawn before its cell";
    EXPECT_LE(*bar_ink.rbegin(), end) << "the bar is drawn after its cell";

    // Clicks just inside either edge of the bar's cell.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, PointAt(bar + 1, 1));
    EXPECT_EQ(editor.CaretX(), length);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, PointAt(end - 1, 1));
    EXPECT_EQ(editor.CaretX(), length + 1);
    EXPECT_EQ(editor.CaretColumn(), 3) << "A, the character, the bar";
    // Clicks on the middle character's glyph go to its nearer side.
    std::set<int> middle_ink;
    for (const int x : head_ink)
      if (x >= middle) middle_ink.insert(x);
    if (!middle_ink.empty() && bar - middle > 2) {
      QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, PointAt(middle + 1, 1));
      EXPECT_EQ(editor.CaretX(), 1);
      QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, PointAt(bar - 1, 1));
      EXPECT_EQ(editor.CaretX(), length);
    }

    // Shift+Home from the end highlights the cells of the whole line and
    // nothing drawn lies beyond them.
    editor.SetCaret(length + 1, 1);
    QTest::keyClick(&editor, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(editor.SelectedText(), head + QStringLiteral("|"));
    editor.clearFocus();
    const QImage selected = Grab();
    const int y = editor.RowHeight() + editor.RowHeight() / 2;
    EXPECT_EQ(selected.pixelColor(end - 1, y), editor.Scheme().Selected);
    const std::set<int> drawn = Ink(selected, 1);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(*drawn.rbegin(), end) << "text drawn past the selection's end";
  }
}

// Left, Right, Backspace, Delete and their word forms take whole
// characters: never half of a surrogate pair, nor a letter without its
// accent.
TEST_F(TextControl, TheCaretAndDeletionsMoveByWholeCharacters) {
  using Keys = std::function<void(QWidget*)>;
  auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    return [=](QWidget* w) { QTest::keyClick(w, k, mods); };
  };
  auto type = [](const char* text) { return [=](QWidget* w) { QTest::keyClicks(w, text); }; };
  const struct {
    const char* name;
    QString text;
    int caret;
    std::vector<Keys> keys;
    QString result;
    int caretAfter;
  } cases[] = {
      {"Right over an emoji, then typing", Q(u"😀A"), 0, {key(Qt::Key_Right), type("x")}, Q(u"😀xA"), 3},
      {"Left over an emoji", Q(u"a😀b"), 3, {key(Qt::Key_Left)}, Q(u"a😀b"), 1},
      {"Backspace after an emoji", Q(u"a😀b"), 3, {key(Qt::Key_Backspace)}, Q(u"ab"), 1},
      {"Delete before an emoji", Q(u"a😀b"), 1, {key(Qt::Key_Delete)}, Q(u"ab"), 1},
      {"Right over a letter and its accent", Q(u"e\u0301x"), 0, {key(Qt::Key_Right)}, Q(u"e\u0301x"), 2},
      {"Backspace after a letter and its accent", Q(u"e\u0301x"), 2, {key(Qt::Key_Backspace)}, Q(u"x"), 0},
      {"Backspace after an emoji with its skin tone", Q(u"👍🏽z"), 4, {key(Qt::Key_Backspace)}, Q(u"z"), 0},
      {"Right over a flag", Q(u"🇩🇪🇫🇷"), 4, {key(Qt::Key_Right)}, Q(u"🇩🇪🇫🇷"), 8},
      {"Delete before Hangul of jamo", Q(u"x\u1100\u1161y"), 1, {key(Qt::Key_Delete)}, Q(u"xy"), 1},
      {"Ctrl+Right over a word with an accent", Q(u"cafe\u0301 ok"), 0, {key(Qt::Key_Right, Qt::ControlModifier)},
       Q(u"cafe\u0301 ok"), 6},
      {"Ctrl+Backspace takes the word with its accent", Q(u"cafe\u0301 ok"), 5,
       {key(Qt::Key_Backspace, Qt::ControlModifier)}, Q(u" ok"), 0},
      {"Shift+Right selects an emoji whole, typing replaces it", Q(u"😀x"), 0,
       {key(Qt::Key_Right, Qt::ShiftModifier), type("y")}, Q(u"yx"), 1},
  };
  for (const auto& c : cases) {
    SetText(c.text);
    editor.setFocus();
    editor.SetCaret(c.caret, 0);
    for (const Keys& keys : c.keys) keys(&editor);
    EXPECT_EQ(Line(0), c.result) << c.name;
    EXPECT_EQ(editor.CaretX(), c.caretAfter) << c.name;
  }
}

// Text being composed shows at the caret, underlined, the text after it
// moved along; what is committed goes in as one step of the undo.
TEST_F(TextControl, TheInputMethodsTextShowsAtTheCaretAndCommitsAsOneEdit) {
  SetText(QStringLiteral("ab"));
  editor.setFocus();
  editor.SetCaret(1, 0);
  QTest::keyClicks(&editor, "x");
  editor.clearFocus();
  const std::set<int> before = Ink(Grab(), 0);
  ASSERT_FALSE(before.empty());

  QInputMethodEvent compose(Q(u"にほ"), {{QInputMethodEvent::Cursor, 2, 1}});
  QApplication::sendEvent(&editor, &compose);
  EXPECT_EQ(Line(0), "axb") << "composing changes no text";
  const std::set<int> composing = Ink(Grab(), 0);
  ASSERT_FALSE(composing.empty());
  // Two wide characters: the "b" moves four columns on.
  EXPECT_GE(*composing.rbegin(), *before.rbegin() + 4 * Cell() - 1);
  // The caret of the input method's window stands after them.
  const qreal caret = static_cast<QWidget&>(editor).inputMethodQuery(Qt::ImCursorRectangle).toRectF().left() - editor.viewport()->x();
  EXPECT_NEAR(caret, 6 * Cell(), 1);
  // Underlined: one row of pixels drawn across the four columns.
  const QImage image = Grab();
  int underline = 0;
  for (int y = 0; y < editor.RowHeight(); ++y) {
    int run = 0;
    for (int x = static_cast<int>(2 * Cell()); x < 6 * Cell(); ++x) run += image.pixelColor(x, y) != editor.Scheme().Background;
    underline = std::max(underline, run);
  }
  EXPECT_GE(underline, 4 * Cell() - 2);

  QInputMethodEvent commit;
  commit.setCommitString(Q(u"日本"));
  QApplication::sendEvent(&editor, &commit);
  EXPECT_EQ(Line(0), Q(u"ax日本b"));
  EXPECT_EQ(editor.CaretX(), 4);
  editor.Undo();
  EXPECT_EQ(Line(0), "axb") << "the commit is a step of its own";
  editor.Undo();
  EXPECT_EQ(Line(0), "ab");

  // A read-only editor composes nothing.
  editor.SetReadOnly(true);
  QInputMethodEvent readOnly(Q(u"に"), {});
  QApplication::sendEvent(&editor, &readOnly);
  EXPECT_FALSE(readOnly.isAccepted());
}

// Events that assistive technology is sent, recorded while the test runs.
class RecordedAccessibility {
 public:
  struct Event {
    QAccessible::Event Type;
    int Position = -1;
    QString Text{};
    bool operator==(const Event&) const = default;
  };
  RecordedAccessibility() {
    events_ = &events;
    TAccessibilitySeams::Listener = &Record;
  }
  ~RecordedAccessibility() {
    TAccessibilitySeams::Listener = nullptr;
    events_ = nullptr;
  }
  std::vector<Event> events;

 private:
  static void Record(QAccessibleEvent* event) {
    Event recorded{event->type()};
    switch (event->type()) {
      case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        recorded.Position = inserted->changePosition();
        recorded.Text = inserted->textInserted();
        break;
      }
      case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        recorded.Position = removed->changePosition();
        recorded.Text = removed->textRemoved();
        break;
      }
      case QAccessible::TextCaretMoved:
        recorded.Position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
      case QAccessible::TextSelectionChanged: {
        auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        recorded.Position = selection->selectionStart();
        recorded.Text = QString::number(selection->selectionEnd());
        break;
      }
      default:
        return;
    }
    if (events_) events_->push_back(recorded);
  }
  static inline std::vector<Event>* events_ = nullptr;
};

// The pane editor and the merge window's text as a screen reader reads
// them: an editable text of several lines, its characters, words and lines
// at an offset, the caret and the selection, where characters are on
// screen, and edits through it as the user's own.
TEST_F(TextControl, AssistiveTechnologyReadsAndEditsTheText) {
  TRichLinesEdit rich;
  rich.resize(420, 200);
  rich.show();
  rich.EditText({0, 0}, {0, 0}, Q(u"one\ntwo 😀\nthree"));
  SetText(Q(u"one\ntwo 😀\nthree"));
  for (TLinesEditor* control : std::initializer_list<TLinesEditor*>{&editor, &rich}) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    EXPECT_TRUE(accessible->state().focusable);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    const QString whole = Q(u"one\ntwo 😀\nthree");
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    EXPECT_EQ(accessible->text(QAccessible::Value), whole);

    control->SetCaret(2, 1);
    EXPECT_EQ(text->cursorPosition(), 6);
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end), Q(u"two 😀\n"));
    EXPECT_EQ(std::pair(start, end), std::pair(4, 11));
    EXPECT_EQ(text->textAtOffset(8, QAccessible::CharBoundary, &start, &end), Q(u"😀"));
    EXPECT_EQ(std::pair(start, end), std::pair(8, 10));
    EXPECT_EQ(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), "two");
    EXPECT_EQ(text->textAfterOffset(5, QAccessible::LineBoundary, &start, &end), "three");
    EXPECT_EQ(text->textBeforeOffset(5, QAccessible::LineBoundary, &start, &end), "one\n");
    for (const int offset : {0, 5, 8, 12}) {
      const QRect rect = text->characterRect(offset);
      EXPECT_FALSE(rect.isEmpty()) << offset;
      EXPECT_EQ(text->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), offset) << offset;
    }

    text->setSelection(0, 4, 7);
    EXPECT_EQ(control->SelectedText(), "two");
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(4, 7));
    EXPECT_EQ(text->selectionCount(), 1);

    // Edits through it are the user's: undone by Undo, marking the text
    // modified; a read-only text offers none.
    control->SetReadOnly(true);
    EXPECT_TRUE(accessible->state().readOnly);
    EXPECT_EQ(accessible->editableTextInterface(), nullptr);
    control->SetReadOnly(false);
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->insertText(4, QStringLiteral("new\n"));
    editable->replaceText(0, 3, QStringLiteral("ONE"));
    editable->deleteText(text->characterCount() - 2, text->characterCount());
    EXPECT_EQ(text->text(0, text->characterCount()), Q(u"ONE\nnew\ntwo 😀\nthr"));
    EXPECT_TRUE(control->Modified());
    for (int step = 0; step < 3; ++step) control->Undo();
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
  }
}

// A screen reader follows edits, the caret and the selection by events.
TEST_F(TextControl, AssistiveTechnologyIsToldOfEditsCaretAndSelection) {
  using E = RecordedAccessibility::Event;
  SetText(Q(u"one\ntwo"));
  editor.setFocus();
  editor.SetCaret(1, 1);
  RecordedAccessibility recorded;
  QTest::keyClicks(&editor, "x");
  QTest::keyClick(&editor, Qt::Key_Backspace);
  QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
  const std::vector<E> expected = {
      {QAccessible::TextInserted, 5, "x"}, {QAccessible::TextCaretMoved, 6},
      {QAccessible::TextRemoved, 5, "x"},  {QAccessible::TextCaretMoved, 5},
      {QAccessible::TextCaretMoved, 4},    {QAccessible::TextSelectionChanged, 4, "5"},
  };
  EXPECT_EQ(recorded.events, expected);
}

// Selecting sets the X11 primary selection and the middle button pastes
// it, where the platform has one (also run on an X server of its own);
// elsewhere the middle button changes nothing.
TEST_F(TextControl, ThePrimarySelectionIsSetBySelectingAndPastedByTheMiddleButton) {
  QClipboard* clipboard = QApplication::clipboard();
  SetText(QStringLiteral("one two"));
  editor.setFocus();
  editor.SetCaret(4, 0);
  QTest::keyClick(&editor, Qt::Key_End, Qt::ShiftModifier);
  editor.SetCaret(0, 0);
  QTest::mouseClick(editor.viewport(), Qt::MiddleButton, {}, PointAt(1, 0));
  if (!clipboard->supportsSelection()) {
    EXPECT_EQ(Line(0), "one two");
    return;
  }
  EXPECT_EQ(clipboard->text(QClipboard::Selection), "two");
  EXPECT_EQ(Line(0), "twoone two");
  // A selection made with the mouse is offered when the button is let go,
  // as it was selected though the text changes before it is asked for.
  QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, PointAt(1, 0));
  editor.SetCaret(0, 0);
  QTest::keyClick(&editor, Qt::Key_Delete);
  EXPECT_EQ(clipboard->text(QClipboard::Selection), "twoone");
  editor.SetReadOnly(true);
  QTest::mouseClick(editor.viewport(), Qt::MiddleButton, {}, PointAt(1, 0));
  EXPECT_EQ(Line(0), "woone two") << "a read-only editor takes nothing";
}

// Text dragged from another control or program goes in where it is
// dropped; files are left to the window, and a read-only editor takes
// nothing.
TEST_F(TextControl, DroppedTextGoesInWhereItIsDropped) {
  SetText(QStringLiteral("one two"));
  const QPoint at = PointAt(static_cast<int>(2.2 * Cell()), 0);
  auto drop = [&](const QMimeData& data) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &move);
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.viewport(), &dropped);
    return dropped.isAccepted();
  };
  QMimeData text;
  text.setText(QStringLiteral("XY"));
  EXPECT_TRUE(drop(text));
  EXPECT_EQ(Line(0), "onXYe two");
  EXPECT_TRUE(editor.CanUndo());

  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/unit1.pas"))});
  EXPECT_FALSE(drop(files));
  editor.SetReadOnly(true);
  EXPECT_FALSE(drop(text));
  EXPECT_EQ(Line(0), "onXYe two");
}

// Selected text dragged within the editor moves there as one step of the
// undo, and stays selected where it went.
TEST_F(TextControl, SelectedTextDraggedWithinTheEditorMovesThere) {
  const QString before = QStringLiteral("one two three\nfour\nabab");
  const struct {
    const char* name;
    TTextPos from, to, at;
    QString result;
    QString selected;
  } cases[] = {
      {"back in its line", {0, 4}, {0, 7}, {0, 0}, "twoone  three\nfour\nabab", "two"},
      {"on in its line", {0, 0}, {0, 4}, {0, 7}, "twoone  three\nfour\nabab", "one "},
      {"to a later line", {0, 0}, {0, 4}, {1, 2}, "two three\nfoone ur\nabab", "one "},
      {"back from a later line", {2, 0}, {2, 2}, {0, 0}, "abone two three\nfour\nab", "ab"},
      {"lines into the last of them", {0, 4}, {1, 1}, {1, 3}, "one outwo three\nfr\nabab", "two three\nf"},
      {"lines to the end of a later one", {0, 0}, {1, 0}, {2, 4}, "four\nababone two three\n", "one two three\n"},
      {"into itself: nothing", {0, 0}, {0, 7}, {0, 3}, before, "one two"},
      {"to its own end: nothing", {0, 0}, {0, 3}, {0, 3}, before, "one"},
  };
  auto all = [&] {
    QStringList lines;
    for (int i = 0; i < editor.Lines().Count(); ++i) lines << Line(i);
    return lines.join(u'\n');
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(before);
    editor.SetSelection(c.from, c.to);
    editor.MoveSelection(c.at);
    EXPECT_EQ(all(), c.result);
    EXPECT_EQ(editor.SelectedText(), c.selected);
    if (c.result == before) continue;
    editor.Undo();
    EXPECT_EQ(all(), before) << "one step of the undo";
  }
}

// Ctrl+wheel zooms the font a point a notch, parts of a notch adding up;
// the wheel alone scrolls.
TEST_F(TextControl, CtrlWheelZoomsTheFont) {
  SetText(QString(QStringLiteral("line\n")).repeated(100));
  const qreal points = editor.font().pointSizeF();
  const int rowHeight = editor.RowHeight();
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    QWheelEvent event(QPointF(10, 10), editor.viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.viewport(), &event);
  };
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(editor.font().pointSizeF(), points + 1);
  EXPECT_GT(editor.RowHeight(), rowHeight);
  wheel(-240, Qt::ControlModifier);
  EXPECT_EQ(editor.font().pointSizeF(), points - 1);
  // A touchpad's parts of a notch add up to it.
  for (int i = 0; i < 3; ++i) wheel(40, Qt::ControlModifier);
  EXPECT_EQ(editor.font().pointSizeF(), points);
  wheel(-120, Qt::NoModifier);
  EXPECT_EQ(editor.font().pointSizeF(), points);
  EXPECT_GT(editor.TopRow(), 0) << "the wheel alone scrolls";
}

// A clipboard of HTML alone (copied from a web page) pastes its text.
TEST_F(TextControl, HtmlAlonePastesItsPlainText) {
  SetText(QStringLiteral("x"));
  auto* data = new QMimeData;
  data->setHtml(QStringLiteral("<p><b>bold</b> text</p>"));
  QApplication::clipboard()->setMimeData(data);
  ASSERT_TRUE(EditCommandEnabled(editor, TEditCommand::ecPaste));
  RunEditCommand(editor, TEditCommand::ecPaste);
  EXPECT_EQ(Line(0), "bold textx");
}

}  // namespace
