// Which keys an in-place editor keeps for itself: a registry of key tests
// by control class, and the test of text editors.
#pragma once

#include <Qt>

#include <vector>

class QWidget;
struct QMetaObject;

// Whether a control of the registered class keeps Key (a Qt::Key) for itself.
using TEditKeyTest = bool (*)(QWidget* control, int key, Qt::KeyboardModifiers shift);

struct TEditKeyHandler {
  const QMetaObject* ControlClass;
  TEditKeyTest KeyTest;
};

// The registry starts with the test of text editors for QLineEdit.
void RegisterEditKeyHandler(const QMetaObject* controlClass, TEditKeyTest keyTest);
const std::vector<TEditKeyHandler>& EditKeyHandlers();

// For a line edit (or the edit of an editable combo box): Left at the start
// and Right at the end of the text are not kept, nor are Up and Down;
// Backspace, End, Home, Left, Right and Delete otherwise are; every other
// key is not.
bool EditorWantsKey(QWidget* control, int key, Qt::KeyboardModifiers shift);
