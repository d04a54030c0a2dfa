// The main window's merge commands: merging the two panes into a new merge
// window, and opening a saved merge workspace in one.
#include <QFileDialog>

#include <memory>

#include "app/Main.h"
#include "app/MergeEdit.h"
#include "app/core/MergeDocument.h"
#include "base/Finally.h"

namespace {

TTextLines PaneLines(const TSourceEditor& pane) {
  TTextLines lines;
  const int count = pane.Lines().Count();
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(pane.Lines().Get(i));
  // The mark goes with the first line, so that a saved version begins as its
  // file did.
  if (pane.Lines().StartsWithByteOrderMark() && !lines.empty()) lines.front().insert(0, "\xEF\xBB\xBF");
  return lines;
}

}  // namespace

std::function<std::string()> TMainForm::NewFolderSource() {
  // A merge window may outlive the main window.
  return [owner = QPointer<TMainForm>(this)] { return owner ? owner->NewPane->DefPath : std::string(); };
}

void TMainForm::Editmergedtext1Click() {
  ProgressDialog1->SetCaption(QStringLiteral("Merging ..."));
  ProgressDialog1->SetText(QStringLiteral("Prepare for merge ..."));
  ProgressDialog1->Show();
  Finally hide([this] { ProgressDialog1->Hide(); });
  TTextLines document;
  const bool built = BuildMergeDocument(
      PaneLines(*RAHLEditor1), PaneLines(*RAHLEditor2), comparison_.MergeMap, document,
      [this](const std::string& text) { ProgressDialog1->SetText(QString::fromStdString(text)); });
  if (!built) return;
  // Made once the document is built, so that a conversion that fails
  // leaves no hidden window behind.
  auto* form = new TMergeEditForm();
  form->DialogStartFolder = NewFolderSource();
  ProgressDialog1->Hide();
  form->show();
  form->raise();
  form->activateWindow();
  ProgressDialog1->SetText(QStringLiteral("Merge done. Loading ..."));
  ProgressDialog1->Show();
  form->LoadText(MergeDocumentText(document));
}

void TMainForm::Openmergeworkspace1Click() {
  if (OpenDialog1 == nullptr) OpenDialog1 = NewWorkspaceOpenDialog(this);
  const std::optional<std::string> fileName = ExecFileDialog(*OpenDialog1, NewPane->DefPath);
  if (!fileName) return;
  // A file that cannot be read leaves no window behind.
  auto form = std::make_unique<TMergeEditForm>();
  form->DialogStartFolder = NewFolderSource();
  form->LoadFromFile(*fileName);
  form.release()->show();
}
