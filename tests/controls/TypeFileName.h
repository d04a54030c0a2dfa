// Typing a name into a Qt file dialog as the user would.
#pragma once

#include <QAbstractItemView>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>

// A row still selected in the dialog's list (from its last use, or once
// the folder's listing arrives) would win over the typed name, so the
// selection goes first. False when the dialog has no name field.
inline bool TypeFileName(QFileDialog& dialog, const QString& name) {
  if (auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
    list->selectionModel()->clear();
  auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit) return false;
  edit->setText(name);
  return true;
}
