// The editor-key registry and the key test of text editors.
#include "controls/GridEditor.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

std::vector<TEditKeyHandler>& Registry() {
  static std::vector<TEditKeyHandler> handlers{{&QLineEdit::staticMetaObject, EditorWantsKey}};
  return handlers;
}

// The edit window of a control: a line edit itself, the edit field of an
// editable combo box; nothing for other controls, which then read as an
// empty text with the caret at its start.
const QLineEdit* EditOf(QWidget* control) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(control);
}

}  // namespace

void RegisterEditKeyHandler(const QMetaObject* controlClass, TEditKeyTest keyTest) {
  Registry().push_back({controlClass, keyTest});
}

const std::vector<TEditKeyHandler>& EditKeyHandlers() { return Registry(); }

bool EditorWantsKey(QWidget* control, int key, Qt::KeyboardModifiers shift) {
  int selStart = 0;
  int selEnd = 0;
  int lineLength = 0;
  if (const QLineEdit* edit = EditOf(control)) {
    selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    selEnd = edit->hasSelectedText() ? edit->selectionEnd() : selStart;
    lineLength = static_cast<int>(edit->text().size());
  }
  const bool noShift =
      (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  switch (key) {
    case Qt::Key_Left:
      return !(noShift && selStart == 0 && selEnd < 2);
    case Qt::Key_Right:
      return !(noShift && (selStart == lineLength || (selStart == lineLength - 1 && selEnd == lineLength)));
    case Qt::Key_Backspace:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Delete:
      return true;
    default:
      return false;
  }
}
