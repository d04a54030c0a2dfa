// One source pane of the main window: a header with its caption, the Enable
// Edit, Reload and Save buttons and the file-name edit; the editor; the
// status bar; the editor's popup menu; and the pane's file and default
// folder. Its parts carry the component names that the settings and the
// tests know.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

#include <string>

#include "controls/EditButton.h"
#include "controls/editor/SourceEditor.h"

struct TSourcePaneNames {
  const char* Panel;
  const char* Header;
  const char* Label;
  const char* EnableEdit;
  const char* Reload;
  const char* Save;
  const char* FileEdit;
  const char* Editor;
  const char* StatusBar;
};

class TSourcePane : public QWidget {
 public:
  TSourcePane(const TSourcePaneNames& names, const QString& caption, QWidget* parent = nullptr);

  // An editor as the panes and the Diff View have it: Pascal colouring,
  // read only, tab stops "3 5", the design font.
  static TSourceEditor* NewEditor(const char* name, QWidget* parent, int gutterWidth);

  QWidget* Header;
  QLabel* Label;
  QToolButton* EnableEdit;
  QToolButton* Reload;
  QToolButton* Save;
  TFilenameEditDlg* FileEdit;
  TSourceEditor* Editor;
  QStatusBar* StatusBar;
  // The status bar's last panel: "Read-only" while editing is on and the
  // file cannot be saved, with the reason as its tool tip.
  QLabel* AccessPanel;
  // Made with the window's other popups, which own it.
  QMenu* Popup = nullptr;

  // The file the pane shows (empty: none) and the folder its dialogs start
  // in.
  std::string FileName;
  std::string DefPath;
};
