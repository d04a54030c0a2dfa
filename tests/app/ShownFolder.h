// The folder a Qt file dialog lists. QFileDialog::directory() makes an empty
// or relative folder absolute by itself, while the dialog lists the top of
// the file system then, so tests ask the list.
#pragma once

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>

#include <string>

inline std::string ShownFolder(const QFileDialog& dialog) {
  const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  const auto* model = list ? qobject_cast<const QFileSystemModel*>(list->model()) : nullptr;
  if (model == nullptr) return "(no list)";
  return model->filePath(list->rootIndex()).toStdString();
}
