// The merge window's components and commands, and its find dialog. The
// control lays out only the lines in view (controls/RichLinesEdit.h),
// without word wrap, one paragraph a line, filled and read through our own
// RTF reader and writer.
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
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <bitset>
#include <deque>
#include <optional>

#include "app/BrevantApplication.h"
#include "app/Command.h"
#include "app/MainGlyphs.h"
#include "app/MergeSetupDlg.h"
#include "app/WorkspaceDialogs.h"
#include "controls/FileDialog.h"
#include "platform/FileReading.h"
#include "platform/ReplaceFile.h"
#include "base/Finally.h"
#include "support/Startup.h"

namespace {

constexpr char kOldLinesQuestion[] = "Old lines (marked as Red) must be";
constexpr char kNewLinesQuestion[] = "New lines (marked as Blue) must be";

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

// Lines loaded between two reports of the progress.
constexpr size_t kLoadStep = 16384;
// Lines at least this long are laid out once, while the document loads,
// and keep their layout.
constexpr int kLongLine = 10000;

// The character format of each run format, made once.
class TCharFormats {
 public:
  const QTextCharFormat& Of(const TRtfFormat& format) {
    for (const auto& [rtf, qt] : known_)
      if (rtf == format) return qt;
    return known_.emplace_back(format, CharFormatOf(format)).second;
  }

 private:
  std::deque<std::pair<TRtfFormat, QTextCharFormat>> known_;
};

// The lines of a text, one at a time: RTF when it is RTF, else plain text.
void ForEachTextLine(std::string_view text, const TRtfLineSink& line) {
  if (IsRtf(text)) return ReadRtf(text, AnsiChar, line);
  for (TRtfLine& plain : PlainTextLines(text))
    if (!line(std::move(plain))) return;
}

// The code page a text is shown in, chosen from its lines a piece at a time:
// the ANSI code page when the text of all of them is valid there, else
// Latin-1. Also notes the characters from the private use area on that the
// text holds, which a stand-in for a line break must not be.
class TCodePageChoice {
 public:
  void Add(const TRtfLine& line) {
    for (const TRtfRun& run : line.Runs) piece_ += run.Text;
    piece_ += '\n';
    if (piece_.size() >= kPiece) Check();
  }
  // The lines of a text, whatever their ends.
  void AddText(std::string_view text) {
    while (!text.empty()) {
      // Pieces end after a line end, so that no character is cut in two.
      size_t end = text.find('\n', std::min(kPiece, text.size() - 1));
      end = end == std::string_view::npos ? text.size() : end + 1;
      piece_ += text.substr(0, end);
      text.remove_prefix(end);
      Check();
    }
  }
  TTextCodec Chosen() {
    if (!piece_.empty() || !checked_) Check();
    return valid_ ? ansi_ : TTextCodec::Latin1();
  }
  QString Avoid() const {
    QString avoid;
    for (size_t c = 0; c < held_.size(); ++c)
      if (held_[c]) avoid += QChar(static_cast<char16_t>(kFirstHeld + c));
    return avoid;
  }

 private:
  void Check() {
    checked_ = true;
    QString text;
    valid_ = valid_ && ansi_.TryDecode(piece_, text);
    for (const QChar c : text)
      if (c.unicode() >= kFirstHeld) held_.set(c.unicode() - kFirstHeld);
    piece_.clear();
  }

  static constexpr size_t kPiece = size_t{1} << 16;
  static constexpr char16_t kFirstHeld = 0xE000;
  TTextCodec ansi_ = TTextCodec::Ansi();
  std::string piece_;
  bool valid_ = true;
  bool checked_ = false;
  std::bitset<0x10000 - kFirstHeld> held_;
};

}  // namespace

// Fills a document with lines, a step of lines at a time, telling the
// progress the share done before each step; stops when it says so.
class TDocumentWriter {
 public:
  TDocumentWriter(QTextDocument* document, const TTextCodec& codec, QString avoid, size_t count,
                  const TMergeEditForm::TLoadProgress& progress)
      : cursor_(document), codec_(codec), avoid_(std::move(avoid)), count_(count), progress_(progress) {}

  // Starts a line whose paragraph mark has Mark's format; false when the
  // progress stopped the load.
  bool StartLine(const TRtfFormat& mark) {
    if (line_ % kLoadStep == 0) {
      if (line_ > 0) cursor_.endEditBlock();
      if (progress_ && !progress_(static_cast<int>(line_ * 100 / std::max<size_t>(count_, 1)))) {
        stopped_ = true;
        return false;
      }
      cursor_.beginEditBlock();
    }
    if (line_ > 0) cursor_.insertBlock(QTextBlockFormat(), formats_.Of(mark));
    else cursor_.setBlockCharFormat(formats_.Of(mark));
    ++line_;
    return true;
  }

  // Adds the text of Bytes to the line in Format.
  void Run(std::string_view bytes, const TRtfFormat& format) {
    if (bytes.empty()) return;
    QString shown = codec_.Decode(bytes);
    if (TBreakStandIns::AnyIn(shown)) shown = standIns_.Hide(shown, avoid_);
    cursor_.insertText(shown, formats_.Of(format));
  }

  // Ends the last step; false when the load was stopped.
  bool Finish() {
    if (line_ > 0 && !stopped_) cursor_.endEditBlock();
    return !stopped_;
  }

  TBreakStandIns TakeStandIns() { return std::move(standIns_); }

 private:
  QTextCursor cursor_;
  const TTextCodec& codec_;
  const QString avoid_;
  const size_t count_;
  const TMergeEditForm::TLoadProgress& progress_;
  TBreakStandIns standIns_;
  TCharFormats formats_;
  size_t line_ = 0;
  bool stopped_ = false;
};

std::vector<TMergeEditForm*> OpenMergeWindows() {
  std::vector<TMergeEditForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TMergeEditForm*>(widget)) windows.push_back(form);
  return windows;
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
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  WholeWordBox->setObjectName(QStringLiteral("WholeWordBox"));
  MatchCaseBox->setObjectName(QStringLiteral("MatchCaseBox"));
  FindButton->setObjectName(QStringLiteral("FindButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  SetDialogFrame(*this);
  setModal(false);
  FindButton->setDefault(true);
  auto* grid = new QGridLayout(this);
  auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
  // With the edit as its buddy the label shows "n" as the edit's mnemonic
  // (Alt+N) instead of a literal ampersand.
  findLabel->setBuddy(FindEdit);
  grid->addWidget(findLabel, 0, 0);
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
      Editor(new TRichLinesEdit(this)),
      StatusBar(new QStatusBar(this)),
      StatusPanel(new QLabel(StatusBar)),
      FindDialog(new TFindDialog(this)),
      WorkspaceSaveDialog(NewFileDialog(this, "SaveDialog1", QStringLiteral("Save merge workspace as..."),
                                        {QStringLiteral("Rich Text (*.rtf)"), QStringLiteral("Delphi source (*.pas)"),
                                         QStringLiteral("All files (*)")},
                                        QStringLiteral("pas"), true)),
      VersionSaveDialog(NewFileDialog(this, "SaveDialog2", QStringLiteral("Save merged text as..."),
                                      {QStringLiteral("Delphi source (*.pas)"), QStringLiteral("All files (*)")},
                                      QStringLiteral("pas"), true)),
      WorkspaceOpenDialog(NewWorkspaceOpenDialog(this)) {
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
  column->addWidget(ToolBar);
  Editor->setObjectName(QStringLiteral("RichEdit1"));
  Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setTabChangesFocus(false);
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  Editor->setFont(font);
  column->addWidget(Editor, 1);
  setCentralWidget(central);

  StatusBar->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar->setSizeGripEnabled(true);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel->setMinimumWidth(50);
  StatusBar->addWidget(StatusPanel, 1);
  setStatusBar(StatusBar);
  CreateMenus();

  // The chosen file type of a workspace supplies the extension of a name
  // typed without one, and so decides between rich and plain text.
  auto followType = [dialog = WorkspaceSaveDialog](const QString& type) {
    dialog->setDefaultSuffix(QString::fromStdString(WorkspaceTypeExtension(type.toStdString())));
  };
  connect(WorkspaceSaveDialog, &QFileDialog::filterSelected, this, followType);
  followType(WorkspaceSaveDialog->selectedNameFilter());

  FindDialog->setObjectName(QStringLiteral("FindDialog1"));
  FindDialog->OnFind = [this] { FindDialog1Find(); };
  connect(Editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
  connect(Editor, &QPlainTextEdit::selectionChanged, this, [this] { UpdateStatus(); });
  UpdateStatus();
}

void TMergeEditForm::CreateToolBar() {
  ToolBar = new QWidget(this);
  ToolBar->setObjectName(QStringLiteral("Panel1"));
  ToolBar->setFixedHeight(26);
  auto* row = new QHBoxLayout(ToolBar);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  PriorBlockButton =
      ToolButton(ToolBar, "SpeedButton1", QStringLiteral("Prior difference"), TToolGlyph::PriorDifference);
  NextBlockButton = ToolButton(ToolBar, "SpeedButton2", QStringLiteral("Next difference"), TToolGlyph::NextDifference);
  row->addSpacing(6);
  MarkUnchangedButton =
      ToolButton(ToolBar, "SpeedButton3", QStringLiteral("Mark as unchanged"), TToolGlyph::MarkUnchanged);
  MarkRemovedButton = ToolButton(ToolBar, "SpeedButton5", QStringLiteral("Mark as removed"), TToolGlyph::MarkRemoved);
  MarkInsertedButton =
      ToolButton(ToolBar, "SpeedButton6", QStringLiteral("Mark as inserted"), TToolGlyph::MarkInserted);
  row->addSpacing(6);
  SaveNewButton =
      ToolButton(ToolBar, "SpeedButton7", QStringLiteral("Save new version (without Red)"), TToolGlyph::SaveNewVersion);
  SaveOldButton = ToolButton(ToolBar, "SpeedButton8", QStringLiteral("Save old version (without Blue)"),
                             TToolGlyph::SaveOldVersion);
  SaveMergedButton = ToolButton(ToolBar, "SpeedButton10", QStringLiteral("Save merged version ($IFDEF)"),
                                TToolGlyph::SaveMergedVersion);
  row->addSpacing(6);
  SaveWorkspaceButton = ToolButton(ToolBar, "SpeedButton4", QStringLiteral("Save merge workspace"), TToolGlyph::Save);
  OpenWorkspaceButton =
      ToolButton(ToolBar, "SpeedButton9", QStringLiteral("Open merge workspace"), TToolGlyph::OpenWorkspace);
  row->addStretch();

  connect(PriorBlockButton, &QToolButton::clicked, this, Command([this] { SpeedButton1Click(); }));
  connect(NextBlockButton, &QToolButton::clicked, this, Command([this] { SpeedButton2Click(); }));
  // The tags of the mark buttons index the mark colours.
  const std::pair<QToolButton*, int> marks[] = {
      {MarkUnchangedButton, 0}, {MarkInsertedButton, 1}, {MarkRemovedButton, 2}};
  for (const auto& [button, tag] : marks) {
    button->setProperty("Tag", tag);
    connect(button, &QToolButton::clicked, this, Command([this, tag = tag] { SpeedButton3Click(tag); }));
  }
  connect(SaveNewButton, &QToolButton::clicked, this, Command([this] { SavewithoutRed1Click(); }));
  connect(SaveOldButton, &QToolButton::clicked, this, Command([this] { SavewithoutBlue1Click(); }));
  connect(SaveMergedButton, &QToolButton::clicked, this, Command([this] { SpeedButton10Click(); }));
  connect(SaveWorkspaceButton, &QToolButton::clicked, this, Command([this] { Save1Click(); }));
  connect(OpenWorkspaceButton, &QToolButton::clicked, this, Command([this] { Openmergedworkspace1Click(); }));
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
  OpenWorkspaceItem = add(file, "Openmergedworkspace1", QStringLiteral("&Open merge workspace"),
                          QKeySequence(Qt::CTRL | Qt::Key_O), &TMergeEditForm::Openmergedworkspace1Click);
  SaveWorkspaceItem = add(file, "Save1", QStringLiteral("&Save merge workspace"), QKeySequence(Qt::CTRL | Qt::Key_S),
                          &TMergeEditForm::Save1Click);
  file->addSeparator();
  SaveNewItem = add(file, "SavewithoutRed1", QStringLiteral("Save new version (without &Red)"), {},
                    &TMergeEditForm::SavewithoutRed1Click);
  SaveOldItem = add(file, "SavewithoutBlue1", QStringLiteral("Save old version (without &Blue)"), {},
                    &TMergeEditForm::SavewithoutBlue1Click);
  SaveMergedItem = add(file, "SavemergedversionIFDEF1", QStringLiteral("Save &merged version ($IFDEF)"), {},
                       &TMergeEditForm::SpeedButton10Click);

  EditMenu = bar->addMenu(QStringLiteral("&Edit"));
  EditMenu->setObjectName(QStringLiteral("Edit1"));
  CutItem =
      add(EditMenu, "Cut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &TMergeEditForm::Cut1Click);
  CopyItem =
      add(EditMenu, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &TMergeEditForm::Copy1Click);
  PasteItem = add(EditMenu, "Paste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                  &TMergeEditForm::Paste1Click);
  EditMenu->addSeparator();
  FindItem =
      add(EditMenu, "Find1", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F), &TMergeEditForm::Find1Click);
  connect(EditMenu, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
}

// --- The document ---

bool TMergeEditForm::LoadMergeLines(const TMergeLines& lines, TMergeSources sources, const TLoadProgress& progress) {
  // The document's bytes are those of the two texts, every line of each.
  TCodePageChoice choice;
  choice.AddText(lines.Old.Text());
  choice.AddText(lines.New.Text());
  const auto write = [&lines](TDocumentWriter& writer) {
    for (size_t e = 0; e < lines.Count(); ++e) {
      TRtfFormat mark;
      mark.Color = lines.Color(e);
      if (!writer.StartLine(mark)) return;
      const TStyledLines& source = lines.Source(e);
      for (const TStyledLines::TRun& run : lines.Runs(e)) writer.Run(source.RunText(run), lines.Format(e, run));
    }
  };
  return Fill(choice.Chosen(), choice.Avoid(), lines.Count(), write, [&sources] { return std::move(sources); }, progress);
}

bool TMergeEditForm::LoadText(std::string_view text, const TLoadProgress& progress) {
  // The text is read twice, for its code page and into the document, so
  // that no list of all its lines and runs is held meanwhile. The text
  // stands for both files itself, for which an RTF text keeps its lines'
  // texts.
  TCodePageChoice choice;
  size_t count = 0;
  const bool ownRtfLines = IsRtf(text);
  std::vector<std::string> rtfLines;
  ForEachTextLine(text, [&](TRtfLine&& line) {
    choice.Add(line);
    if (ownRtfLines) rtfLines.push_back(line.Text());
    ++count;
    return true;
  });
  const auto write = [text](TDocumentWriter& writer) {
    ForEachTextLine(text, [&writer](TRtfLine&& line) {
      if (!writer.StartLine(line.Mark)) return false;
      for (const TRtfRun& run : line.Runs) writer.Run(run.Text, run.Format);
      return true;
    });
  };
  const auto sourcesOf = [&] { return WorkspaceSources(text, std::move(rtfLines)); };
  return Fill(choice.Chosen(), choice.Avoid(), count, write, sourcesOf, progress);
}

bool TMergeEditForm::Fill(const TTextCodec& codec, const QString& avoid, size_t count,
                          const std::function<void(TDocumentWriter&)>& write,
                          const std::function<TMergeSources()>& sources, const TLoadProgress& progress) {
  // A new document takes the place of the control's while it is empty (the
  // control then lays out nothing), and fills up a step at a time.
  auto* document = new QTextDocument(Editor);
  document->setDocumentLayout(new QPlainTextDocumentLayout(document));
  document->setDefaultFont(Editor->font());
  // Loading is not a change the user can undo.
  document->setUndoRedoEnabled(false);
  Finally undo([document] { document->setUndoRedoEnabled(true); });
  const QPointer<QTextDocument> previous = Editor->document();
  Editor->setDocument(document);
  // The control frees only the document it made itself.
  if (previous && previous->parent() == Editor) delete previous;
  codec_ = TTextCodec::Ansi();
  standIns_.Clear();
  TDocumentWriter writer(document, codec, avoid, count, progress);
  write(writer);
  if (!writer.Finish()) {
    document->clear();
    return false;
  }
  KeepLongLinesLaidOut();
  if (progress && !progress(100)) {
    document->clear();
    return false;
  }

  codec_ = codec;
  standIns_ = writer.TakeStandIns();
  sources_ = sources();
  Editor->moveCursor(QTextCursor::Start);
  Editor->document()->setModified(false);
  return true;
}

void TMergeEditForm::KeepLongLinesLaidOut() {
  QAbstractTextDocumentLayout* layout = Editor->document()->documentLayout();
  for (QTextBlock block = Editor->document()->begin(); block.isValid(); block = block.next()) {
    if (block.length() < kLongLine) continue;
    block.layout()->setCacheEnabled(true);
    layout->blockBoundingRect(block);
  }
}

void TMergeEditForm::LoadFromFile(const std::string& fileName) {
  const TFileContent file = ReadRegularFile(fileName);
  LoadText(file.View());
}

TRtfLines TMergeEditForm::DocumentLines(const std::string* savingTo) const {
  TRtfLines lines;
  auto encode = [&](const QString& text) {
    const QString original = standIns_.Restore(text);
    return savingTo ? codec_.EncodeForSave(original, static_cast<int>(lines.size()) - 1, *savingTo)
                    : codec_.Encode(original);
  };
  for (QTextBlock block = Editor->document()->begin(); block.isValid(); block = block.next()) {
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
  for (QTextBlock block = Editor->document()->begin(); block.isValid(); block = block.next())
    states.push_back(LineStateOf(FirstColor(block)));
  return states;
}

int TMergeEditForm::LineCount() const { return Editor->document()->blockCount(); }

int TMergeEditForm::CurrentLine() const {
  return Editor->document()->findBlock(Editor->textCursor().selectionStart()).blockNumber();
}

void TMergeEditForm::MoveCaretToLine(int line) {
  Editor->setTextCursor(QTextCursor(Editor->document()->findBlockByNumber(line)));
  Editor->ensureCursorVisible();
}

// --- Marking and moving between the blocks ---

void TMergeEditForm::SpeedButton3Click(int tag) {
  QTextCharFormat colour;
  colour.setForeground(QColor(static_cast<QRgb>(kMarkColors.at(static_cast<size_t>(tag)))));
  QTextCursor cursor = Editor->textCursor();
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
  Editor->setTextCursor(cursor);
}

void TMergeEditForm::SpeedButton2Click() {
  Editor->setUpdatesEnabled(false);
  Finally unlock([this] { Editor->setUpdatesEnabled(true); });
  MoveCaretToLine(NextBlockLine(LineStates(), CurrentLine()));
}

void TMergeEditForm::SpeedButton1Click() {
  Editor->setUpdatesEnabled(false);
  Finally unlock([this] { Editor->setUpdatesEnabled(true); });
  MoveCaretToLine(PriorBlockLine(LineStates(), CurrentLine()));
}

// --- Saving and opening ---

void TMergeEditForm::SaveWorkspace(const std::string& fileName, bool richText) {
  ReplaceFileContent(fileName, WorkspaceText(DocumentLines(&fileName), richText, sources_));
}

void TMergeEditForm::SaveKeepingCaret(const std::function<void()>& save) {
  const int start = Editor->textCursor().selectionStart();
  Editor->setUpdatesEnabled(false);
  Finally restore([this, start] {
    QTextCursor cursor = Editor->textCursor();
    cursor.setPosition(start);
    Editor->setTextCursor(cursor);
    Editor->setUpdatesEnabled(true);
  });
  save();
}

void TMergeEditForm::SaveVersion(const std::string& fileName, TMergeLineState omitted, const std::string& prefix) {
  SaveKeepingCaret(
      [&] { ReplaceFileContent(fileName, VersionText(DocumentLines(&fileName), omitted, prefix, sources_)); });
}

void TMergeEditForm::SaveMergedVersion(const std::string& fileName) {
  SaveKeepingCaret([&] {
    ReplaceFileContent(fileName,
                       MergedVersionText(DocumentLines(&fileName), VersionInfo[7], VersionInfo[4], sources_));
  });
}

void TMergeEditForm::Save1Click() { SaveWorkspaceAsked(); }

bool TMergeEditForm::SaveWorkspaceAsked() {
  const TDialogStart start = DialogStart(TMergeDialog::mdSaveWorkspace);
  const std::string& proposal = workspaceProposal_.empty() ? start.Proposal : workspaceProposal_;
  const std::optional<std::string> chosen = ExecFileDialog(*WorkspaceSaveDialog, start.Folder, proposal);
  if (!chosen) return false;
  const TWorkspaceFile file = WorkspaceFileOf(*chosen, WorkspaceSaveDialog->selectedNameFilter().toStdString());
  SaveWorkspace(file.FileName, file.RichText);
  workspaceProposal_ = file.Proposal;
  // The workspace holds all there is to keep: the window's changes are saved.
  Editor->document()->setModified(false);
  return true;
}

bool TMergeEditForm::Modified() const { return Editor->document()->isModified() && !discarded_; }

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
  const std::optional<std::string> chosen =
      ExecFileDialog(*WorkspaceOpenDialog, DialogStart(TMergeDialog::mdOpenWorkspace).Folder);
  if (!chosen) return;
  // A file that cannot be read is named before the window's text is given up.
  const TFileContent file = ReadRegularFile(*chosen);
  if (MayDropChanges()) LoadText(file.View());
}

void TMergeEditForm::SaveVersionAsked(const std::string& question, TMergeLineState omitted) {
  const TDialogStart start =
      DialogStart(omitted == TMergeLineState::mlsOld ? TMergeDialog::mdNewVersion : TMergeDialog::mdOldVersion);
  const std::optional<std::string> fileName = ExecFileDialog(*VersionSaveDialog, start.Folder, start.Proposal);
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
  const TDialogStart start = DialogStart(TMergeDialog::mdMergedVersion);
  if (const std::optional<std::string> fileName = ExecFileDialog(*VersionSaveDialog, start.Folder, start.Proposal))
    SaveMergedVersion(*fileName);
}

// --- Editing, finding and the status line ---

void TMergeEditForm::Cut1Click() { Editor->cut(); }

void TMergeEditForm::Copy1Click() { Editor->copy(); }

void TMergeEditForm::Paste1Click() { Editor->paste(); }

void TMergeEditForm::Edit1Click() { UpdateStatus(); }

void TMergeEditForm::Find1Click() {
  FindDialog->show();
  FindDialog->raise();
  FindDialog->activateWindow();
}

void TMergeEditForm::FindDialog1Find() {
  QTextDocument::FindFlags flags;
  if (FindDialog->MatchCase()) flags |= QTextDocument::FindCaseSensitively;
  if (FindDialog->WholeWord()) flags |= QTextDocument::FindWholeWords;
  const QString text = FindDialog->FindText();
  const QTextCursor found = Editor->document()->find(text, Editor->textCursor().selectionEnd(), flags);
  if (!found.isNull()) {
    Editor->setTextCursor(found);
    UpdateStatus();
    return;
  }
  QMessageBox box(QMessageBox::Information, QStringLiteral("Message"), QStringLiteral("Text <%1> not found").arg(text),
                  QMessageBox::Ok, FindDialog);
  box.exec();
}

void TMergeEditForm::UpdateStatus() {
  const QTextCursor cursor = Editor->textCursor();
  const int start = cursor.selectionStart();
  const QTextBlock line = Editor->document()->findBlock(start);
  StatusPanel->setText(QString::fromStdString(MergeStatusText(line.blockNumber() + 1, start - line.position() + 1)));
  CutItem->setEnabled(cursor.hasSelection());
  CopyItem->setEnabled(cursor.hasSelection());
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  PasteItem->setEnabled(clipboard != nullptr && clipboard->hasText());
}
