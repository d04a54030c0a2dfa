// The edit commands' table and what each does in a text control.
#include "controls/EditCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include <array>

#include "controls/editor/LinesEditor.h"

namespace {

// The caption marks its mnemonic with "&"; Keys holds every shortcut, the first being the one
// menus show.
struct TEditCommandInfo {
  const char* Text;
  QList<QKeySequence> Keys;
};

const TEditCommandInfo& Info(TEditCommand command) {
  static const std::array<TEditCommandInfo, 7> kCommands = {{
      {"&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
      {"&Redo", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
      {"Cu&t", {QKeySequence(Qt::CTRL | Qt::Key_X)}},
      {"&Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)}},
      {"&Paste", {QKeySequence(Qt::CTRL | Qt::Key_V)}},
      {"Delete", {QKeySequence(Qt::Key_Delete)}},
      {"Select All", {QKeySequence(Qt::CTRL | Qt::Key_A)}},
  }};
  // Indexed by the enum's value, so the table's rows must stay in the enum's declaration order,
  // ecUndo to ecSelectAll.
  return kCommands[static_cast<size_t>(command)];
}

}  // namespace

QAction* NewEditAction(QObject* parent, TEditCommand command, const QString& name) {
  auto* action = new QAction(QString::fromLatin1(Info(command).Text), parent);
  action->setObjectName(name);
  action->setShortcuts(Info(command).Keys);
  return action;
}

QList<QKeySequence> EditCommandKeys(TEditCommand command) { return Info(command).Keys; }

bool IsEditCommandKey(const QKeyEvent& event, TEditCommand command) {
  // Only Shift, Ctrl, Alt and Meta are kept, so the keypad flag is ignored: Delete on the keypad
  // matches Delete.
  const Qt::KeyboardModifiers mods =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QKeySequence pressed(QKeyCombination(mods, static_cast<Qt::Key>(event.key())));
  return Info(command).Keys.contains(pressed);
}

bool EditCommandEnabled(const TLinesEditor& editor, TEditCommand command) {
  // A read-only editor allows only Copy and Select All; Copy also needs a selection.
  const bool editable = !editor.ReadOnly();
  switch (command) {
    case TEditCommand::ecUndo:
      return editable && editor.CanUndo();
    case TEditCommand::ecRedo:
      return editable && editor.CanRedo();
    case TEditCommand::ecCut:
    case TEditCommand::ecDelete:
      return editable && editor.HasSelection();
    case TEditCommand::ecCopy:
      return editor.HasSelection();
    case TEditCommand::ecPaste: {
      const QMimeData* clipboard = QApplication::clipboard()->mimeData();
      // Paste needs a clipboard holding plain text or HTML.
      return editable && clipboard != nullptr && (clipboard->hasText() || clipboard->hasHtml());
    }
    case TEditCommand::ecSelectAll:
      return true;
  }
  // Reached only for a value outside the enum, which is then reported as disabled.
  return false;
}

void RunEditCommand(TLinesEditor& editor, TEditCommand command) {
  switch (command) {
    case TEditCommand::ecUndo:
      return editor.Undo();
    case TEditCommand::ecRedo:
      return editor.Redo();
    case TEditCommand::ecCut:
      return editor.Cut();
    case TEditCommand::ecCopy:
      return editor.Copy();
    case TEditCommand::ecPaste:
      return editor.Paste();
    case TEditCommand::ecDelete:
      // Delete removes the selection only; with nothing selected it does nothing.
      if (editor.HasSelection()) editor.EditText(editor.SelectionStart(), editor.SelectionEnd(), QString());
      return;
    case TEditCommand::ecSelectAll:
      return editor.SelectAll();
  }
}
