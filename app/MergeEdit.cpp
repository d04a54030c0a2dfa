// The merge window's components and commands, and its find dialog. The
// control is a QTextEdit without word wrap, one paragraph a line, filled and
// read through our own RTF reader and writer.
#include "app/MergeEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/BrevantApplication.h"
#include "app/Command.h"
#include "app/MainGlyphs.h"
#include "app/MergeSetupDlg.h"
#include "controls/FileDialog.h"
#include "platform/MappedFile.h"
#include "platform/ReplaceFile.h"
#include "base/Exceptions.h"
#include "base/Finally.h"
#include "support/Startup.h"

namespace {

constexpr char kOldLinesQuestion[] = "Old lines (marked as Red) must be";
constexpr char kNewLinesQuestion[] = "New lines (marked as Blue) must be";

QString FileNameText(const std::string& fileName) { return QFile::decodeName(QByteArray::fromStdString(fileName)); }

std::optional<uint32_t> ColorOf(const QTextCharFormat& format) {
  if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
    return std::nullopt;
  return format.foreground().color().rgb() & 0xFFFFFFu;
}

TRtfFormat RtfFormatOf(const QTextCharFormat& format) {
  return {ColorOf(format), format.fontWeight() > QFont::Normal, format.fontItalic(), format.fontUnderline()};
}

QTextCharFormat CharFormatOf(const TRtfFormat& format) {
  QTextCharFormat result;
  if (format.Color) result.setForeground(QColor(static_cast<QRgb>(*format.Color)));
  if (format.Bold) result.setFontWeight(QFont::Bold);
  if (format.Italic) result.setFontItalic(true);
  if (format.Underline) result.setFontUnderline(true);
  return result;
}

// Qt keeps the format of the paragraph mark that ends a paragraph as the
// format of the paragraph after it; that is the format an empty paragraph
// shows and the one its state is read from. So an empty paragraph is a
// line whose first character is its own format.
std::optional<uint32_t> FirstColor(const QTextBlock& block) {
  const QTextBlock::iterator first = block.begin();
  return ColorOf(first.atEnd() ? block.charFormat() : first.fragment().charFormat());
}

// Colours the selection so that exactly the lines whose first character is
// in it change state: the paragraph at the selection's start takes the
// colour as well, and the paragraph just after its end keeps its own.
void ColourSelection(const QTextCursor& selection, const QTextCharFormat& colour) {
  QTextDocument* document = selection.document();
  const int from = selection.selectionStart();
  const int to = selection.selectionEnd();
  const QTextBlock after = document->findBlock(to);
  const bool keepAfter = to > from && after.isValid() && after.position() == to;
  const QTextCharFormat afterFormat = after.charFormat();
  QTextCursor edit(document);
  edit.beginEditBlock();  // one step to undo
  QTextCursor(selection).mergeCharFormat(colour);
  if (keepAfter) {
    edit.setPosition(to);
    edit.setBlockCharFormat(afterFormat);
  }
  if (document->findBlock(from).position() == from) {
    edit.setPosition(from);
    edit.mergeBlockCharFormat(colour);
  }
  edit.endEditBlock();
}

// A character of a \uN escape in the ANSI code page, if it has one.
std::optional<std::string> AnsiChar(char32_t c) {
  const std::string bytes = TTextCodec::Ansi().Encode(QString::fromUcs4(&c, 1));
  if (bytes.empty() || bytes == "?") return std::nullopt;
  return bytes;
}

QFileDialog* NewFileDialog(QWidget* parent, const char* name, const QString& title, const QStringList& filters,
                           const QString& suffix, bool save) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QLatin1String(name));
  dialog->setWindowTitle(title);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setNameFilters(filters);
  dialog->setDefaultSuffix(suffix);
  // The same dialog on every desktop, so the settings above always hold.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  SetDialogFrame(*dialog);
  return dialog;
}

}  // namespace

std::vector<TMergeEditForm*> OpenMergeWindows() {
  std::vector<TMergeEditForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TMergeEditForm*>(widget)) windows.push_back(form);
  return windows;
}

QFileDialog* NewWorkspaceOpenDialog(QWidget* parent) {
  return NewFileDialog(parent, "OpenDialog1", QStringLiteral("Open merge workspace"),
                       {QStringLiteral("Rich Text (*.rtf)"), QStringLiteral("All files (*)")},
                       QStringLiteral("rtf"), false);
}

std::optional<std::string> ExecFileDialog(QFileDialog& dialog, const std::string& folder,
                                          const std::string& proposal) {
  dialog.setDirectory(DialogFolder(folder));
  if (!proposal.empty()) dialog.selectFile(FileNameText(proposal));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

// --- TFindDialog ---

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent),
      FindEdit(new QLineEdit(this)),
      WholeWordBox(new QCheckBox(QStringLiteral("Match &whole word only"), this)),
      MatchCaseBox(new QCheckBox(QStringLiteral("Match &case"), this)),
      FindButton(new QPushButton(QStringLiteral("&Find Next"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this)) {
  setWindowTitle(QStringLiteral("Find"));
  SetDialogFrame(*this);
  setModal(false);
  FindButton->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), this), 0, 0);
  grid->addWidget(FindEdit, 0, 1);
  grid->addWidget(FindButton, 0, 2);
  grid->addWidget(WholeWordBox, 1, 0, 1, 2);
  grid->addWidget(CancelButton, 1, 2);
  grid->addWidget(MatchCaseBox, 2, 0, 1, 2);
  connect(FindButton, &QPushButton::clicked, this, Command([this] {
    if (OnFind) OnFind();
  }));
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// --- TMergeEditForm ---

TMergeEditForm::TMergeEditForm(QWidget* parent)
    : TAdvForm(parent),
      RichEdit1(new QTextEdit(this)),
      StatusBar1(new QStatusBar(this)),
      StatusPanel(new QLabel(StatusBar1)),
      FindDialog1(new TFindDialog(this)),
      SaveDialog1(NewFileDialog(this, "SaveDialog1", QStringLiteral("Save merge workspace as..."),
                                {QStringLiteral("Rich Text (*.rtf)"), QStringLiteral("Delphi source (*.pas)"),
                                 QStringLiteral("All files (*)")},
                                QStringLiteral("pas"), true)),
      SaveDialog2(NewFileDialog(this, "SaveDialog2", QStringLiteral("Save merged text as..."),
                                {QStringLiteral("Delphi source (*.pas)"), QStringLiteral("All files (*)")},
                                QStringLiteral("pas"), true)),
      OpenDialog1(NewWorkspaceOpenDialog(this)) {
  setObjectName(QStringLiteral("MergeEditForm"));
  SetCaption(QStringLiteral("Edit merged text"));
  resize(542, 375);
  setAttribute(Qt::WA_DeleteOnClose);
  // Any number may be open; only the main window ends the program, and
  // whatever is still open then goes with it.
  setAttribute(Qt::WA_QuitOnClose, false);
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateToolBar();
  column->addWidget(Panel1);
  RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
  RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setTabChangesFocus(false);
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  RichEdit1->document()->setDefaultFont(font);
  column->addWidget(RichEdit1, 1);
  setCentralWidget(central);

  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusPanel->setMinimumWidth(50);
  StatusBar1->addWidget(StatusPanel, 1);
  setStatusBar(StatusBar1);
  CreateMenus();

  FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
  FindDialog1->OnFind = [this] { FindDialog1Find(); };
  connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
  connect(RichEdit1, &QTextEdit::selectionChanged, this, [this] { UpdateStatus(); });
  UpdateStatus();
}

void TMergeEditForm::CreateToolBar() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(26);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  SpeedButton1 = ToolButton(Panel1, "SpeedButton1", QStringLiteral("Prior difference"), TToolGlyph::PriorDifference);
  SpeedButton2 = ToolButton(Panel1, "SpeedButton2", QStringLiteral("Next difference"), TToolGlyph::NextDifference);
  row->addSpacing(6);
  SpeedButton3 = ToolButton(Panel1, "SpeedButton3", QStringLiteral("Mark as unchanged"), TToolGlyph::MarkUnchanged);
  SpeedButton5 = ToolButton(Panel1, "SpeedButton5", QStringLiteral("Mark as removed"), TToolGlyph::MarkRemoved);
  SpeedButton6 = ToolButton(Panel1, "SpeedButton6", QStringLiteral("Mark as inserted"), TToolGlyph::MarkInserted);
  row->addSpacing(6);
  SpeedButton7 = ToolButton(Panel1, "SpeedButton7", QStringLiteral("Save new version (without Red)"),
                            TToolGlyph::SaveNewVersion);
  SpeedButton8 = ToolButton(Panel1, "SpeedButton8", QStringLiteral("Save old version (without Blue)"),
                            TToolGlyph::SaveOldVersion);
  SpeedButton10 = ToolButton(Panel1, "SpeedButton10", QStringLiteral("Save merged version ($IFDEF)"),
                             TToolGlyph::SaveMergedVersion);
  row->addSpacing(6);
  SpeedButton4 = ToolButton(Panel1, "SpeedButton4", QStringLiteral("Save merge workspace"), TToolGlyph::Save);
  SpeedButton9 = ToolButton(Panel1, "SpeedButton9", QStringLiteral("Open merge workspace"), TToolGlyph::OpenWorkspace);
  row->addStretch();

  connect(SpeedButton1, &QToolButton::clicked, this, Command([this] { SpeedButton1Click(); }));
  connect(SpeedButton2, &QToolButton::clicked, this, Command([this] { SpeedButton2Click(); }));
  // The tags of the mark buttons index the mark colours.
  const std::pair<QToolButton*, int> marks[] = {{SpeedButton3, 0}, {SpeedButton6, 1}, {SpeedButton5, 2}};
  for (const auto& [button, tag] : marks) {
    button->setProperty("Tag", tag);
    connect(button, &QToolButton::clicked, this, Command([this, tag = tag] { SpeedButton3Click(tag); }));
  }
  connect(SpeedButton7, &QToolButton::clicked, this, Command([this] { SavewithoutRed1Click(); }));
  connect(SpeedButton8, &QToolButton::clicked, this, Command([this] { SavewithoutBlue1Click(); }));
  connect(SpeedButton10, &QToolButton::clicked, this, Command([this] { SpeedButton10Click(); }));
  connect(SpeedButton4, &QToolButton::clicked, this, Command([this] { Save1Click(); }));
  connect(SpeedButton9, &QToolButton::clicked, this, Command([this] { Openmergedworkspace1Click(); }));
}

void TMergeEditForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  auto add = [this](QMenu* menu, const char* name, const QString& text, QKeySequence key,
                    void (TMergeEditForm::*handler)()) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
    return action;
  };
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  Openmergedworkspace1 = add(file, "Openmergedworkspace1", QStringLiteral("&Open merge workspace"),
                             QKeySequence(Qt::CTRL | Qt::Key_O), &TMergeEditForm::Openmergedworkspace1Click);
  Save1 = add(file, "Save1", QStringLiteral("&Save merge workspace"), QKeySequence(Qt::CTRL | Qt::Key_S),
              &TMergeEditForm::Save1Click);
  file->addSeparator();
  SavewithoutRed1 = add(file, "SavewithoutRed1", QStringLiteral("Save new version (without &Red)"), {},
                        &TMergeEditForm::SavewithoutRed1Click);
  SavewithoutBlue1 = add(file, "SavewithoutBlue1", QStringLiteral("Save old version (without &Blue)"), {},
                         &TMergeEditForm::SavewithoutBlue1Click);
  SavemergedversionIFDEF1 = add(file, "SavemergedversionIFDEF1", QStringLiteral("Save &merged version ($IFDEF)"),
                                {}, &TMergeEditForm::SpeedButton10Click);

  Edit1 = bar->addMenu(QStringLiteral("&Edit"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Cut1 = add(Edit1, "Cut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &TMergeEditForm::Cut1Click);
  Copy1 = add(Edit1, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
              &TMergeEditForm::Copy1Click);
  Paste1 = add(Edit1, "Paste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
               &TMergeEditForm::Paste1Click);
  Edit1->addSeparator();
  Find1 = add(Edit1, "Find1", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F),
              &TMergeEditForm::Find1Click);
  connect(Edit1, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
}

// --- The document ---

void TMergeEditForm::LoadText(std::string_view text) {
  const TRtfLines lines = IsRtf(text) ? ReadRtf(text, AnsiChar).Lines : PlainTextLines(text);
  std::string bytes;
  for (const TRtfLine& line : lines) bytes += line.Text() + '\n';
  QString decoded;
  codec_ = TTextCodec::For(bytes, decoded);
  standIns_.Clear();

  QTextDocument* document = RichEdit1->document();
  // Loading is not a change the user can undo.
  document->setUndoRedoEnabled(false);
  Finally undo([document] { document->setUndoRedoEnabled(true); });
  document->clear();
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) cursor.insertBlock(QTextBlockFormat(), CharFormatOf(lines[i].Mark));
    else cursor.setBlockCharFormat(CharFormatOf(lines[i].Mark));
    for (const TRtfRun& run : lines[i].Runs) {
      if (run.Text.empty()) continue;
      cursor.insertText(standIns_.Hide(codec_.Decode(run.Text), decoded), CharFormatOf(run.Format));
    }
  }
  cursor.endEditBlock();
  RichEdit1->moveCursor(QTextCursor::Start);
  document->setModified(false);
}

void TMergeEditForm::LoadFromFile(const std::string& fileName) {
  MappedFile file;
  if (file.Open(fileName) != MappedFile::Status::Ok) throw EFOpenError("Cannot open file " + fileName);
  LoadText(file.View());
}

TRtfLines TMergeEditForm::DocumentLines(const std::string* savingTo) const {
  TRtfLines lines;
  auto encode = [&](const QString& text) {
    const QString original = standIns_.Restore(text);
    return savingTo ? codec_.EncodeForSave(original, static_cast<int>(lines.size()) - 1, *savingTo)
                    : codec_.Encode(original);
  };
  for (QTextBlock block = RichEdit1->document()->begin(); block.isValid(); block = block.next()) {
    TRtfLine* line = &lines.emplace_back();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const TRtfFormat format = RtfFormatOf(fragment.charFormat());
      const QStringList parts = fragment.text().split(QChar::LineSeparator);
      for (qsizetype p = 0; p < parts.size(); ++p) {
        if (p > 0) {
          line->Mark = format;
          line = &lines.emplace_back();
        }
        if (!parts[p].isEmpty()) line->Runs.push_back({encode(parts[p]), format});
      }
    }
    line->Mark = RtfFormatOf(block.charFormat());
  }
  return lines;
}

std::vector<TMergeLineState> TMergeEditForm::LineStates() const {
  std::vector<TMergeLineState> states;
  for (QTextBlock block = RichEdit1->document()->begin(); block.isValid(); block = block.next())
    states.push_back(LineStateOf(FirstColor(block)));
  return states;
}

int TMergeEditForm::LineCount() const { return RichEdit1->document()->blockCount(); }

int TMergeEditForm::CurrentLine() const {
  return RichEdit1->document()->findBlock(RichEdit1->textCursor().selectionStart()).blockNumber();
}

void TMergeEditForm::MoveCaretToLine(int line) {
  RichEdit1->setTextCursor(QTextCursor(RichEdit1->document()->findBlockByNumber(line)));
  RichEdit1->ensureCursorVisible();
}

// --- Marking and moving between the blocks ---

void TMergeEditForm::SpeedButton3Click(int tag) {
  QTextCharFormat colour;
  colour.setForeground(QColor(static_cast<QRgb>(kMarkColors.at(static_cast<size_t>(tag)))));
  QTextCursor cursor = RichEdit1->textCursor();
  const int start = cursor.selectionStart();
  if (!cursor.hasSelection()) {
    const QTextBlock line = cursor.block();
    const QTextBlock next = line.next();
    cursor.setPosition(line.position());
    cursor.setPosition(next.isValid() ? next.position() : line.position() + line.length() - 1,
                       QTextCursor::KeepAnchor);
  }
  ColourSelection(cursor, colour);
  cursor.setPosition(start);
  RichEdit1->setTextCursor(cursor);
}

void TMergeEditForm::SpeedButton2Click() {
  RichEdit1->setUpdatesEnabled(false);
  Finally unlock([this] { RichEdit1->setUpdatesEnabled(true); });
  MoveCaretToLine(NextBlockLine(LineStates(), CurrentLine()));
}

void TMergeEditForm::SpeedButton1Click() {
  RichEdit1->setUpdatesEnabled(false);
  Finally unlock([this] { RichEdit1->setUpdatesEnabled(true); });
  MoveCaretToLine(PriorBlockLine(LineStates(), CurrentLine()));
}

// --- Saving and opening ---

void TMergeEditForm::SaveWorkspace(const std::string& fileName, bool richText) {
  ReplaceFileContent(fileName, WorkspaceText(DocumentLines(&fileName), richText));
}

void TMergeEditForm::SaveKeepingCaret(const std::function<void()>& save) {
  const int start = RichEdit1->textCursor().selectionStart();
  RichEdit1->setUpdatesEnabled(false);
  Finally restore([this, start] {
    QTextCursor cursor = RichEdit1->textCursor();
    cursor.setPosition(start);
    RichEdit1->setTextCursor(cursor);
    RichEdit1->setUpdatesEnabled(true);
  });
  save();
}

void TMergeEditForm::SaveVersion(const std::string& fileName, TMergeLineState omitted, const std::string& prefix) {
  SaveKeepingCaret([&] { ReplaceFileContent(fileName, VersionText(DocumentLines(&fileName), omitted, prefix)); });
}

void TMergeEditForm::SaveMergedVersion(const std::string& fileName) {
  SaveKeepingCaret([&] {
    ReplaceFileContent(fileName, MergedVersionText(DocumentLines(&fileName), VersionInfo[7], VersionInfo[4]));
  });
}

void TMergeEditForm::Save1Click() { SaveWorkspaceAsked(); }

bool TMergeEditForm::SaveWorkspaceAsked() {
  const std::optional<std::string> chosen = ExecFileDialog(*SaveDialog1, StartFolder(), workspaceProposal_);
  if (!chosen) return false;
  const TWorkspaceFile file = WorkspaceFileOf(*chosen);
  SaveWorkspace(file.FileName, file.RichText);
  workspaceProposal_ = file.Proposal;
  // The workspace holds all there is to keep: the window's changes are saved.
  RichEdit1->document()->setModified(false);
  return true;
}

bool TMergeEditForm::Modified() const { return RichEdit1->document()->isModified() && !discarded_; }

bool TMergeEditForm::MayDropChanges() {
  if (!Modified()) return true;
  const QString text =
      QStringLiteral("The merge window holds changes that are not saved in a merge workspace. Save them?");
  switch (TBrevantApplication::AskSaveChanges(this, text)) {
    case TSaveAnswer::saSave:
      return SaveWorkspaceAsked();
    case TSaveAnswer::saDiscard:
      return true;
    case TSaveAnswer::saCancel:
      break;
  }
  return false;
}

void TMergeEditForm::closeEvent(QCloseEvent* event) {
  if (!RunQuestion([this] { return MayDropChanges(); })) return event->ignore();
  TAdvForm::closeEvent(event);
}

void TMergeEditForm::Openmergedworkspace1Click() {
  const std::optional<std::string> chosen = ExecFileDialog(*OpenDialog1, StartFolder());
  if (chosen && MayDropChanges()) LoadFromFile(*chosen);
}

void TMergeEditForm::SaveVersionAsked(const std::string& question, TMergeLineState omitted) {
  const std::optional<std::string> fileName = ExecFileDialog(*SaveDialog2, StartFolder());
  if (!fileName) return;
  std::string prefix, storeError;
  if (!ExecuteMergeSetupDlg(question, prefix, &storeError)) return;
  // Settings that cannot be written never cost the user the save.
  auto reportStoreError = [&storeError] {
    if (!storeError.empty())
      TBrevantApplication::ShowException(
          QString::fromLocal8Bit("The merge setup's answer could not be kept for the next time: " + storeError));
  };
  try {
    SaveVersion(*fileName, omitted, prefix);
  } catch (...) {
    reportStoreError();
    throw;
  }
  reportStoreError();
}

void TMergeEditForm::SavewithoutRed1Click() { SaveVersionAsked(kOldLinesQuestion, TMergeLineState::mlsOld); }

void TMergeEditForm::SavewithoutBlue1Click() { SaveVersionAsked(kNewLinesQuestion, TMergeLineState::mlsNew); }

void TMergeEditForm::SpeedButton10Click() {
  if (const std::optional<std::string> fileName = ExecFileDialog(*SaveDialog2, StartFolder()))
    SaveMergedVersion(*fileName);
}

// --- Editing, finding and the status line ---

void TMergeEditForm::Cut1Click() { RichEdit1->cut(); }

void TMergeEditForm::Copy1Click() { RichEdit1->copy(); }

void TMergeEditForm::Paste1Click() { RichEdit1->paste(); }

void TMergeEditForm::Edit1Click() { UpdateStatus(); }

void TMergeEditForm::Find1Click() {
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TMergeEditForm::FindDialog1Find() {
  QTextDocument::FindFlags flags;
  if (FindDialog1->MatchCase()) flags |= QTextDocument::FindCaseSensitively;
  if (FindDialog1->WholeWord()) flags |= QTextDocument::FindWholeWords;
  const QString text = FindDialog1->FindText();
  const QTextCursor found = RichEdit1->document()->find(text, RichEdit1->textCursor().selectionEnd(), flags);
  if (!found.isNull()) {
    RichEdit1->setTextCursor(found);
    UpdateStatus();
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("Message"),
                  QStringLiteral("Text <%1> not found").arg(text), QMessageBox::Ok, FindDialog1);
  box.exec();
}

void TMergeEditForm::UpdateStatus() {
  const QTextCursor cursor = RichEdit1->textCursor();
  const int start = cursor.selectionStart();
  const QTextBlock line = RichEdit1->document()->findBlock(start);
  StatusPanel->setText(QString::fromStdString(MergeStatusText(line.blockNumber() + 1, start - line.position() + 1)));
  Cut1->setEnabled(cursor.hasSelection());
  Copy1->setEnabled(cursor.hasSelection());
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  Paste1->setEnabled(clipboard != nullptr && clipboard->hasText());
}
