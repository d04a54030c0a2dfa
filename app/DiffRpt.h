// The report window: holds the difference report that the Diff command
// writes and saves it as a text file. Created once at start; closing it
// only hides it, so its text lives until the program ends.
#pragma once

#include <QAction>
#include <QFileDialog>
#include <QPlainTextEdit>

#include <functional>
#include <string>

#include "controls/AdvForm.h"
#include "support/Classes2.h"

class TDiffRptForm : public TAdvForm {
  Q_OBJECT

 public:
  explicit TDiffRptForm(QWidget* parent = nullptr);

  // The report's lines, in the ANSI code page of the sources.
  TStringList Lines() const;
  void SetLines(const TStringList& lines);

  // Asks for a file name, proposing "DiffReport.txt" in DialogStartFolder,
  // and saves the memo's text there.
  void Save1Click();
  // The memo's lines, each ended by a line feed; raises EFCreateError or
  // EWriteError.
  void SaveToFile(const std::string& fileName) const;

  // The folder the save dialog starts in (beside the compared new file);
  // the current folder while it is empty or not given.
  std::function<std::string()> DialogStartFolder;

 private:
  // --- Components ---
  // Each carries its component name as its object name (in brackets where
  // that name differs), which the tests know.

  QAction* SaveItem;         // [Save1] "&Save"
  QPlainTextEdit* DiffMemo;  // the report
  QFileDialog* SaveDialog;   // [SaveDialog1]
};
