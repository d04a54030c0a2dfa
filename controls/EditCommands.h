// The edit commands a text control offers in its menus (Undo, Redo, Cut,
// Copy, Paste, Delete, Select All) with the captions and keys desktop
// programs give them: one table for the source panes' popups, the merge
// window's Edit menu and the merge text's own context menu.
#pragma once

#include <QKeySequence>
#include <QList>

class QAction;
class QKeyEvent;
class QObject;
class TLinesEditor;

enum class TEditCommand { ecUndo, ecRedo, ecCut, ecCopy, ecPaste, ecDelete, ecSelectAll };

// A new action of Command, owned by Parent, with its caption, its keys and
// the object name Name; the caller connects it.
QAction* NewEditAction(QObject* parent, TEditCommand command, const QString& name = {});
// Its keys: Redo takes Ctrl+Y as well as Ctrl+Shift+Z, whatever the
// desktop's key scheme says.
QList<QKeySequence> EditCommandKeys(TEditCommand command);
// Whether Event is one of Command's keys.
bool IsEditCommandKey(const QKeyEvent& event, TEditCommand command);
// Whether Command does something in Editor now.
bool EditCommandEnabled(const TLinesEditor& editor, TEditCommand command);
void RunEditCommand(TLinesEditor& editor, TEditCommand command);
