// The edit commands of the text controls' menus: when each can run and what
// it does; Redo on both of its keys in both controls, whatever the
// desktop's key scheme; and a line found or walked to shown in the middle
// of the view.
#include "controls/EditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "controls/editor/RichLinesEdit.h"
#include "controls/editor/SourceEditor.h"
#include "tests/controls/EditorText.h"
#include "tests/controls/RtfLinesSourceOf.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

QString Text(const TSourceEditor& editor) { return QString::fromStdString(LinesText(editor.Lines())); }

}  // namespace

TEST(EditCommands, EachIsEnabledWhenItCanDoSomethingAndDoesIt) {
  using C = TEditCommand;
  const struct {
    const char* name;
    C command;
    bool readOnly;
    bool selection;  // "beta" selected, else the caret after "alpha"
    bool enabled;
    const char* after;  // the text when run; null: as it was
    const char* clipboard;
  } cases[] = {
      {"cut", C::ecCut, false, true, true, "alpha  gamma\r\n", "beta"},
      {"cut without a selection", C::ecCut, false, false, false, nullptr, "clip"},
      {"cut read-only", C::ecCut, true, true, false, nullptr, "clip"},
      {"copy read-only", C::ecCopy, true, true, true, nullptr, "beta"},
      {"copy without a selection", C::ecCopy, false, false, false, nullptr, "clip"},
      {"paste over the selection", C::ecPaste, false, true, true, "alpha clip gamma\r\n", "clip"},
      {"paste at the caret", C::ecPaste, false, false, true, "alphaclip beta gamma\r\n", "clip"},
      {"paste read-only", C::ecPaste, true, false, false, nullptr, "clip"},
      {"delete", C::ecDelete, false, true, true, "alpha  gamma\r\n", "clip"},
      {"delete without a selection", C::ecDelete, false, false, false, nullptr, "clip"},
      {"select all", C::ecSelectAll, true, false, true, nullptr, "clip"},
      {"undo with nothing to undo", C::ecUndo, false, false, false, nullptr, "clip"},
      {"redo with nothing to redo", C::ecRedo, false, false, false, nullptr, "clip"},
  };
  for (const auto& c : cases) {
    TSourceEditor editor;
    ShowText(editor.Lines(), "alpha beta gamma\n");
    editor.SetReadOnly(c.readOnly);
    if (c.selection) editor.SetSelection({0, 6}, {0, 10});
    else editor.SetCaret(5, 0);
    QApplication::clipboard()->setText("clip");
    EXPECT_EQ(EditCommandEnabled(editor, c.command), c.enabled) << c.name;
    if (!c.enabled) continue;
    RunEditCommand(editor, c.command);
    EXPECT_EQ(Text(editor), QString::fromLatin1(c.after ? c.after : "alpha beta gamma\r\n")) << c.name;
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard) << c.name;
    if (c.command == C::ecSelectAll) { EXPECT_EQ(editor.SelectedText(), "alpha beta gamma") << c.name; }
    // What changed is one step of the undo.
    if (c.after) {
      EXPECT_TRUE(EditCommandEnabled(editor, C::ecUndo)) << c.name;
      RunEditCommand(editor, C::ecUndo);
      EXPECT_EQ(Text(editor), "alpha beta gamma\r\n") << c.name;
      EXPECT_TRUE(EditCommandEnabled(editor, C::ecRedo)) << c.name;
      RunEditCommand(editor, C::ecRedo);
      EXPECT_EQ(Text(editor), QString::fromLatin1(c.after)) << c.name;
    }
  }
}

// The keys the menus show are the keys the controls take: Redo is Ctrl+Y
// and Ctrl+Shift+Z in both, also where the desktop's scheme knows only one
// of them (the plain X11 scheme has no Ctrl+Y).
TEST(EditCommands, RedoAnswersCtrlYAndCtrlShiftZInBothControls) {
  EXPECT_EQ(EditCommandKeys(TEditCommand::ecRedo),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool redo;
  } keys[] = {
      {Qt::Key_Y, Qt::ControlModifier, true},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true},
      {Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier, false},
      {Qt::Key_Z, Qt::ControlModifier, false},
  };
  for (const auto& k : keys) {
    const QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers);
    EXPECT_EQ(IsEditCommandKey(event, TEditCommand::ecRedo), k.redo)
        << QKeySequence(k.key | k.modifiers).toString().toStdString();
  }

  TSourceEditor pane;
  pane.SetReadOnly(false);
  TRichLinesEdit merge;
  ASSERT_TRUE(merge.Load(RtfLinesSourceOf(TRtfLines{TRtfLine{}}), TTextCodec::Latin1()));
  for (TLinesEditor* editor : std::initializer_list<TLinesEditor*>{&pane, &merge}) {
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
      const Qt::Key key = modifiers & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
      QTest::keyClicks(editor, QStringLiteral("ab"));
      QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
      EXPECT_TRUE(editor->CanRedo());
      QTest::keyClick(editor, key, modifiers);
      EXPECT_FALSE(editor->CanRedo()) << QKeySequence(key | modifiers).toString().toStdString();
    }
  }
  EXPECT_EQ(PaneLine(pane, 0), "abab");
  EXPECT_EQ(merge.LineText(0), "abab");
}

// Find and Next difference land on a line: one out of view comes to the
// middle of the view, not to its bottom edge; one in view stays where it is.
TEST(EditCommands, ALineOutOfViewIsCentred) {
  TSourceEditor editor;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line\n";
  ShowText(editor.Lines(), text);
  editor.resize(300, 20 * editor.RowHeight() + 2 * editor.frameWidth());
  editor.show();
  const int rows = editor.viewport()->height() / editor.RowHeight();
  ASSERT_GT(rows, 4);
  const int middle = (rows - 1) / 2;
  const struct {
    int top;
    int line;
    int expectedTop;
  } cases[] = {
      {0, 150, 150 - middle},  // below the view
      {200, 40, 40 - middle},  // above it
      {0, rows - 1, 0},        // in view, on the last whole row
      {0, 3, 0},               // in view
      {0, 299, 299 - middle},  // the last line
      {100, 0, 0},             // the first line
  };
  for (const auto& c : cases) {
    editor.SetLeftTop(0, c.top);
    editor.CentreLine(c.line);
    EXPECT_EQ(editor.TopRow(), c.expectedTop) << c.line;
  }
}
