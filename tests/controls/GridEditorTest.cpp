// Which keys a text editor keeps for itself at the ends of its text.
#include "controls/GridEditor.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// EditorWantsKey is true when the editor keeps the key and false when it lets the key go. A plain
// Left at the start, or Right at the end, goes. Shift or Control make the edit keep it, while the
// keypad modifier counts as none. Up, Down, letters and Tab always go; Backspace, Delete, Home and
// End are always kept.
TEST(GridEditor, LineEditKeepsKeysExceptAtTheEnds) {
  QLineEdit edit("abc");
  struct Case {
    int selStart, selLength;  // selLength 0: just the caret at selStart
    int key;
    Qt::KeyboardModifiers shift;
    bool wanted;
  } cases[] = {
      {0, 0, Qt::Key_Left, Qt::NoModifier, false},
      {0, 0, Qt::Key_Left, Qt::ShiftModifier, true},
      {0, 1, Qt::Key_Left, Qt::NoModifier, false},
      {0, 2, Qt::Key_Left, Qt::NoModifier, true},
      {1, 0, Qt::Key_Left, Qt::NoModifier, true},
      {0, 0, Qt::Key_Left, Qt::KeypadModifier, false},
      {3, 0, Qt::Key_Right, Qt::NoModifier, false},
      {2, 1, Qt::Key_Right, Qt::NoModifier, false},
      {1, 2, Qt::Key_Right, Qt::NoModifier, true},
      {2, 0, Qt::Key_Right, Qt::NoModifier, true},
      {3, 0, Qt::Key_Right, Qt::ControlModifier, true},
      {1, 0, Qt::Key_Up, Qt::NoModifier, false},
      {1, 0, Qt::Key_Down, Qt::NoModifier, false},
      {0, 0, Qt::Key_Backspace, Qt::NoModifier, true},
      {3, 0, Qt::Key_Delete, Qt::NoModifier, true},
      {1, 0, Qt::Key_Home, Qt::NoModifier, true},
      {1, 0, Qt::Key_End, Qt::NoModifier, true},
      {1, 0, Qt::Key_A, Qt::NoModifier, false},
      {1, 0, Qt::Key_Tab, Qt::NoModifier, false},
  };
  for (const auto& c : cases) {
    if (c.selLength > 0) {
      // setSelection leaves the caret at selStart+selLength; 1+2 puts it at the end of "abc".
      edit.setSelection(c.selStart, c.selLength);
    } else {
      // Clears a selection left by an earlier case before the caret is placed.
      edit.deselect();
      edit.setCursorPosition(c.selStart);
    }
    EXPECT_EQ(EditorWantsKey(&edit, c.key, c.shift), c.wanted)
        << "key " << std::hex << c.key << " at " << std::dec << c.selStart << "+" << c.selLength;
  }
}

// A combo without an edit field lets Left and Right go but keeps Home.
TEST(GridEditor, ComboBoxesUseTheirEditField) {
  QComboBox list;
  list.addItem("item");
  EXPECT_FALSE(EditorWantsKey(&list, Qt::Key_Left, Qt::NoModifier));
  EXPECT_FALSE(EditorWantsKey(&list, Qt::Key_Right, Qt::NoModifier));
  EXPECT_TRUE(EditorWantsKey(&list, Qt::Key_Home, Qt::NoModifier));

  QComboBox editable;
  editable.setEditable(true);
  editable.setEditText("text");
  // With an edit field, the caret in the middle of "text" makes the combo keep both arrows.
  editable.lineEdit()->setCursorPosition(2);
  EXPECT_TRUE(editable.lineEdit() != nullptr);
  EXPECT_TRUE(EditorWantsKey(&editable, Qt::Key_Left, Qt::NoModifier));
  EXPECT_TRUE(EditorWantsKey(&editable, Qt::Key_Right, Qt::NoModifier));
}

// The line edit handler is registered first. RegisterEditKeyHandler appends to the same list that
// EditKeyHandlers() returns, so the count grows by one and the new entry is last.
TEST(GridEditor, RegistryStartsWithTheLineEditTest) {
  ASSERT_FALSE(EditKeyHandlers().empty());
  EXPECT_EQ(EditKeyHandlers().front().ControlClass, &QLineEdit::staticMetaObject);
  EXPECT_EQ(EditKeyHandlers().front().KeyTest, &EditorWantsKey);
  const size_t before = EditKeyHandlers().size();
  RegisterEditKeyHandler(&QComboBox::staticMetaObject, EditorWantsKey);
  EXPECT_EQ(EditKeyHandlers().size(), before + 1);
  EXPECT_EQ(EditKeyHandlers().back().ControlClass, &QComboBox::staticMetaObject);
}

}  // namespace
