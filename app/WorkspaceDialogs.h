// The file dialogs of merge workspaces and merged texts, which the main
// window and the merge window both have: Qt's own dialog on every desktop,
// run from a stored folder.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// A file dialog named Name over Parent, for opening an existing file or
// saving one, with its filters and the suffix a typed name gets.
QFileDialog* NewFileDialog(QWidget* parent, const char* name, const QString& title, const QStringList& filters,
                           const QString& suffix, bool save);
// A dialog for opening a merge workspace.
QFileDialog* NewWorkspaceOpenDialog(QWidget* parent);
// Runs a file dialog from Folder (the current folder while that is empty),
// proposing Proposal when it is not empty; the chosen file's name, or
// nothing when the dialog was cancelled.
std::optional<std::string> ExecFileDialog(QFileDialog& dialog, const std::string& folder,
                                          const std::string& proposal = "");
