// The merge window's components and commands, and its find dialog. The
// control (controls/editor/RichLinesEdit.h) reads the lines it shows where
// they were loaded from: the merge command's styled lines, or a workspace
// read through our own RTF reader.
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
#include <QPointer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "app/BrevantApplication.h"
#include "app/Command.h"
#include "app/MainGlyphs.h"
#include "app/MergeSetupDlg.h"
#include "app/WorkspaceDialogs.h"
#include "controls/EditCommands.h"
#include "controls/FileDialog.h"
#include "platform/CodePages.h"
#include "platform/FileReading.h"
#include "platform/ReplaceFile.h"
#include "base/Finally.h"
#include "support/Startup.h"

namespace {

// These questions are shown by the merge setup dialog: saving without Red asks about the old
// lines, and saving without Blue about the new ones.
constexpr char kOldLinesQuestion[] = "Old lines (marked as Red) must be";
constexpr char kNewLinesQuestion[] = "New lines (marked as Blue) must be";

// The lines of a text, one at a time: RTF when it is RTF, else plain text.
// The characters of \uN escapes are taken in the ANSI code page, when it has
// them, by one codec for the whole text.
void ForEachTextLine(std::string_view text, const TRtfLineSink& line) {
  // The check goes on the text's own content, whatever the file's extension.
  if (IsRtf(text)) {
    const TTextCodec ansi = TTextCodec::Ansi();
    return ReadRtf(
        text,
        [&ansi](char32_t c) -> std::optional<std::string> {
          // Each escaped code point is encoded alone as a one-character string.
          std::string bytes = ansi.Encode(QString::fromUcs4(&c, 1));
          // An empty result or "?" is taken to mean the ANSI code page lacks the character, and
          // nothing is returned for it.
          if (bytes.empty() || bytes == "?") return std::nullopt;
          return bytes;
        },
        line);
  }
  // Plain text is cut into lines, which go to the sink one by one until it returns false.
  for (TRtfLine& plain : PlainTextLines(text))
    if (!line(std::move(plain))) return;
}

// An RTF line may hold a line feed (as "\\'0a"), which the window takes as
// a line break: the line becomes two, the second one's line end in the
// format of the run that held the line feed.
void AddSplitAtLineFeeds(TRtfLine&& line, TRtfLines& lines) {
  // The first piece keeps the whole line's mark. Each later piece takes as its mark the format of
  // the run whose line feed opened it.
  TRtfLine* part = &lines.emplace_back();
  part->Mark = line.Mark;
  for (TRtfRun& run : line.Runs) {
    // The pieces are copied out from a moving start: erasing each from the
    // front would move the rest of the run once per line feed.
    size_t start = 0;
    // Example: run "ab\ncd" gives "ab" on the current line, opens a new line marked with the run's
    // format, and puts "cd" there. The run "ab\n" gives "ab" and then an empty new line.
    for (size_t feed; (feed = run.Text.find('\n', start)) != std::string::npos; start = feed + 1) {
      // A line feed at the very start of a run, or two in a row, adds no empty run.
      if (feed > start) part->Runs.push_back({run.Text.substr(start, feed - start), run.Format});
      part = &lines.emplace_back();
      part->Mark = run.Format;
    }
    // A run that ends in a line feed leaves nothing after it.
    if (start == run.Text.size()) continue;
    // A run without a line feed is moved whole, with no copy.
    if (start == 0)
      part->Runs.push_back(std::move(run));
    else
      part->Runs.push_back({run.Text.substr(start), run.Format});
  }
}

// The merge command's lines, read where they were styled.
class TMergeLinesSource : public TLineSource {
 public:
  // The source owns the merge lines and serves the editor its bytes, runs and colours by line
  // index.
  explicit TMergeLinesSource(TMergeLines lines) : lines_(std::move(lines)) {}
  size_t Count() const override { return lines_.Count(); }
  std::string_view Bytes(size_t k) const override { return lines_.Text(k); }
  bool HasFormats() const override { return true; }
  // Each styled run becomes its length in bytes and the format it was given.
  void Runs(size_t k, std::vector<TSourceRun>& runs) const override {
    runs.clear();
    for (const TStyledLines::TRun& run : lines_.Runs(k)) runs.push_back({run.Length, lines_.Format(k, run)});
  }
  // A line's mark carries only the line's colour.
  TRtfFormat Mark(size_t k) const override {
    TRtfFormat mark;
    mark.Color = lines_.Color(k);
    return mark;
  }
  // A line's first format is that of its first non-empty run; a line with no text falls back to
  // its mark, so empty lines still carry their state colour.
  TRtfFormat FirstFormat(size_t k) const override {
    for (const TStyledLines::TRun& run : lines_.Runs(k))
      if (run.Length > 0) return lines_.Format(k, run);
    return Mark(k);
  }

 private:
  const TMergeLines lines_;
};

}  // namespace

// Every top-level widget is scanned, so the result holds every merge window open at the moment of
// the call, in Qt's order.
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
  // The dialog is modeless, so the merge window can still be edited while it is open.
  setModal(false);
  // Enter in the find field runs Find Next.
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
  // OnFind may be unset; then the button does nothing.
  connect(FindButton, &QPushButton::clicked, this, Command([this] {
    if (OnFind) OnFind();
  }));
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Selecting the old search text lets the next typing replace it.
void TFindDialog::FocusFindText() {
  FindEdit->setFocus(Qt::OtherFocusReason);
  FindEdit->selectAll();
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
  // A closed merge window is deleted, not just hidden.
  setAttribute(Qt::WA_DeleteOnClose);
  // Any number may be open; only the main window ends the program, and
  // whatever is still open then goes with it.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Windows still open when the application quits are deleted on the way out.
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateToolBar();
  column->addWidget(ToolBar);
  Editor->setObjectName(QStringLiteral("RichEdit1"));
  Editor->setAccessibleName(QStringLiteral("Edit merged text"));
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
  // Applying the initially selected filter at once sets the suffix before the user picks any type.
  followType(WorkspaceSaveDialog->selectedNameFilter());

  FindDialog->setObjectName(QStringLiteral("FindDialog1"));
  // Find Next in the dialog searches this window's editor.
  FindDialog->OnFind = [this] { FindDialog1Find(); };
  // Every caret or selection change in the editor refreshes the status line and the enabled menu
  // items.
  Editor->OnChangeStatus = [this] { UpdateStatus(); };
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
    // Each handler keeps its own copy of its button's tag.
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
  // The helper adds an item with its shortcut and connects it to a member handler through Command.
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
  // Undo, redo and select all go straight to the editor through the shared edit commands.
  auto addEdit = [this](const char* name, TEditCommand command) {
    QAction* action = NewEditAction(EditMenu, command, QLatin1String(name));
    EditMenu->addAction(action);
    connect(action, &QAction::triggered, this, Command([this, command] { RunEditCommand(*Editor, command); }));
    return action;
  };
  UndoItem = addEdit("Undo1", TEditCommand::ecUndo);
  RedoItem = addEdit("Redo1", TEditCommand::ecRedo);
  EditMenu->addSeparator();
  CutItem =
      add(EditMenu, "Cut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &TMergeEditForm::Cut1Click);
  CopyItem =
      add(EditMenu, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &TMergeEditForm::Copy1Click);
  PasteItem = add(EditMenu, "Paste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                  &TMergeEditForm::Paste1Click);
  SelectAllItem = addEdit("SelectAll1", TEditCommand::ecSelectAll);
  EditMenu->addSeparator();
  FindItem =
      add(EditMenu, "Find1", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F), &TMergeEditForm::Find1Click);
  // Menu items are re-enabled from the editor and the clipboard just before the Edit menu opens,
  // since the clipboard can change while the window is idle.
  connect(EditMenu, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
}

// --- The document ---

bool TMergeEditForm::LoadMergeLines(TMergeLines lines, TMergeSources sources, const TLoadProgress& progress) {
  // The document's bytes are those of the two texts, every line of each.
  TCodePageChoice choice;
  // The code page is chosen from the bytes of both texts, every line of each, so one codec fits
  // the whole document.
  choice.AddText(lines.Old.Text());
  choice.AddText(lines.New.Text());
  return Fill(TTextCodec(choice.Chosen()), std::make_shared<TMergeLinesSource>(std::move(lines)), std::move(sources), progress);
}

bool TMergeEditForm::LoadText(std::string_view text, const TLoadProgress& progress) {
  // The text stands for both files itself.
  if (!IsRtf(text)) {
    // Plain text is kept as its file lines, and the codec is chosen from its bytes.
    auto lines = std::make_shared<const TTextFileLines>(std::string(text));
    const TTextCodec codec = TTextCodec::For(lines->Bytes());
    TMergeSources sources = WorkspaceSources(lines);
    return Fill(codec, std::make_shared<TFileLinesSource>(std::move(lines)), std::move(sources), progress);
  }
  // RTF is read line by line, and each line's runs feed the code-page choice.
  TCodePageChoice choice;
  auto source = std::make_shared<TRtfLinesSource>();
  TRtfLines split;
  ForEachTextLine(text, [&](TRtfLine&& line) {
    for (const TRtfRun& run : line.Runs) choice.Add(run.Text);
    // Lines are counted for the choice as read, before any split at line feeds.
    choice.EndLine();
    AddSplitAtLineFeeds(std::move(line), split);
    for (const TRtfLine& part : split) source->Add(part);
    // The scratch list is cleared and used again for the next line.
    split.clear();
    return true;
  });
  // The workspace's sources are read from the RTF text itself, given the number of lines the
  // window now holds.
  TMergeSources sources = RtfWorkspaceSources(text, source->Count());
  return Fill(TTextCodec(choice.Chosen()), std::move(source), std::move(sources), progress);
}

// sources_ changes only with a load: a failed load leaves it empty, a successful one replaces it.
bool TMergeEditForm::Fill(const TTextCodec& codec, std::shared_ptr<const TLineSource> lines, TMergeSources sources,
                          const TLoadProgress& progress) {
  if (!Editor->Load(std::move(lines), codec, progress)) {
    sources_ = {};
    return false;
  }
  sources_ = std::move(sources);
  return true;
}

void TMergeEditForm::LoadFromFile(const std::string& fileName) {
  // ReadRegularFile comes before any change to the window, so a read failure leaves the window as
  // it was.
  const TFileContent file = ReadRegularFile(fileName);
  LoadText(file.View());
}

// The returned function refers to the document's codec and to *savingTo, so it must be used while
// both still exist. With a file name it encodes for saving that line to that file; without one it
// encodes plainly.
std::function<std::string(const QString&)> TMergeEditForm::Encoder(int line, const std::string* savingTo) const {
  const TTextCodec& codec = Codec();
  return [&codec, line, savingTo](const QString& text) {
    return savingTo ? codec.EncodeForSave(text, line, *savingTo) : codec.Encode(text);
  };
}

TRtfLines TMergeEditForm::DocumentLines(const std::string* savingTo) const {
  TRtfLines lines;
  const int count = Editor->LineCount();
  lines.reserve(static_cast<size_t>(count));
  // Each editor line becomes one RTF line, encoded with that line's own encoder.
  for (int i = 0; i < count; ++i) lines.push_back(Editor->Lines().RtfLine(i, Encoder(i, savingTo)));
  return lines;
}

TWindowLines TMergeEditForm::WindowLines(const std::string* savingTo) const {
  const TTextDocument& document = Editor->Lines();
  TWindowLines lines;
  const int count = document.Count();
  lines.Texts.reserve(static_cast<size_t>(count));
  lines.States.reserve(static_cast<size_t>(count));
  lines.Origins.reserve(static_cast<size_t>(count));
  std::string scratch;
  for (int i = 0; i < count; ++i) {
    // A line's state is read from the colour of its first format.
    const TMergeLineState state = LineStateOf(document.FirstFormat(i).Color);
    // Each line also records the line of the merge source it came from.
    const auto origin = static_cast<int32_t>(document.Origin(i).SourceLine());
    // Bytes either point into the document or, for an edited line, into scratch.
    const std::string_view bytes = document.Bytes(i, Encoder(i, savingTo), scratch);
    // A line's own bytes stay where they are; an edited line's are kept.
    if (bytes.data() == scratch.data()) lines.AddHeld(std::exchange(scratch, {}), state, origin);
    else lines.Add(bytes, state, origin);
  }
  return lines;
}

std::vector<TMergeLineState> TMergeEditForm::LineStates() const {
  std::vector<TMergeLineState> states;
  const int count = Editor->LineCount();
  states.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) states.push_back(LineStateOf(Editor->Lines().FirstFormat(i).Color));
  return states;
}

int TMergeEditForm::LineCount() const { return Editor->LineCount(); }

// The current line is where the selection starts, not where the caret is.
int TMergeEditForm::CurrentLine() const { return Editor->SelectionStart().Line; }

const TTextCodec& TMergeEditForm::Codec() const { return Editor->Lines().Codec(); }

void TMergeEditForm::MoveCaretToLine(int line) {
  // The target line is centred before the caret is placed on it.
  Editor->CentreLine(line);
  Editor->SetCaret(0, line);
}

// --- Marking and moving between the blocks ---

void TMergeEditForm::SpeedButton3Click(int tag) {
  const TTextPos start = Editor->SelectionStart();
  const TTextPos end = Editor->SelectionEnd();
  // Every line the selection touches, from its first character to its end:
  // a line's state is its first character's colour, and what shows is what
  // the saves write. A selection that ends at a line's start does not
  // touch that line.
  const int last = end.Line > start.Line && end.Index == 0 ? end.Line - 1 : end.Line;
  // at() throws for a tag outside the three mark colours.
  Editor->MarkLines(start.Line, last, kMarkColors.at(static_cast<size_t>(tag)));
  // The caret goes back to the selection's start, which drops the selection.
  Editor->SetCaret(start.Index, start.Line);
}

void TMergeEditForm::SpeedButton2Click() {
  // Painting stops during the move, so the caret's jump shows as a single repaint. Finally turns
  // it back on even when the move throws.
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
  // A plain-text workspace is written from the window's lines, their states and origins, together
  // with the sources.
  if (!richText) {
    ReplaceFileContent(fileName, WorkspaceText(WindowLines(&fileName), sources_));
    return;
  }
  // RTF names characters beyond ASCII by their Unicode values, which every
  // RTF reader shows, whatever code page the lines' bytes are in. Lines
  // shown as Latin-1 are bytes the code page rejects: they are kept as
  // bytes, which RTF's Windows-1252 shows as Latin-1 does.
  const TTextCodec& codec = Codec();
  // Returning nothing keeps a line's bytes as they are: this happens for a Latin-1 codec, or for
  // bytes the codec cannot decode.
  const TRtfTextDecoder decode = [&codec](std::string_view bytes) -> std::optional<std::u32string> {
    QString text;
    if (codec.IsLatin1() || !codec.TryDecode(bytes, text)) return std::nullopt;
    return text.toStdU32String();
  };
  // The RTF workspace is written with the common part of the new version's sources.
  ReplaceFileContent(fileName, WriteRtf(DocumentLines(&fileName), sources_.New.Common, decode));
}

void TMergeEditForm::SaveKeepingCaret(const std::function<void()>& save) {
  // The caret comes back to the selection's start after the save, and painting resumes, even when
  // the save throws.
  const TTextPos start = Editor->SelectionStart();
  Editor->setUpdatesEnabled(false);
  Finally restore([this, start] {
    Editor->SetCaret(start.Index, start.Line);
    Editor->setUpdatesEnabled(true);
  });
  save();
}

void TMergeEditForm::SaveVersion(const std::string& fileName, TMergeLineState omitted, const std::string& prefix) {
  SaveKeepingCaret(
      [&] { ReplaceFileContent(fileName, VersionText(WindowLines(&fileName), omitted, prefix, sources_)); });
}

void TMergeEditForm::SaveMergedVersion(const std::string& fileName) {
  SaveKeepingCaret([&] {
    ReplaceFileContent(fileName,
                       MergedVersionText(WindowLines(&fileName), VersionInfo[7], VersionInfo[4], sources_));
  });
}

void TMergeEditForm::Save1Click() { SaveWorkspaceAsked(); }

bool TMergeEditForm::SaveWorkspaceAsked() {
  const TDialogStart start = DialogStart(TMergeDialog::mdSaveWorkspace);
  // A proposal kept from an earlier save in this window wins over the dialog's default proposal.
  const std::string& proposal = workspaceProposal_.empty() ? start.Proposal : workspaceProposal_;
  const std::optional<std::string> chosen = ExecFileDialog(*WorkspaceSaveDialog, start.Folder, proposal);
  if (!chosen) return false;
  // The chosen name and type together decide the final file name and whether it is written as RTF.
  const TWorkspaceFile file = WorkspaceFileOf(*chosen, WorkspaceSaveDialog->selectedNameFilter().toStdString());
  SaveWorkspace(file.FileName, file.RichText);
  workspaceProposal_ = file.Proposal;
  // The workspace holds all there is to keep: the window's changes are saved.
  Editor->SetModified(false);
  // Returns false when the dialog is cancelled, which tells callers such as MayDropChanges that
  // nothing was saved.
  return true;
}

// Once the changes are marked as discarded, the window never counts as modified.
bool TMergeEditForm::Modified() const { return Editor->Modified() && !discarded_; }

bool TMergeEditForm::MayDropChanges() {
  if (!Modified()) return true;
  const QString text =
      QStringLiteral("The merge window holds changes that are not saved in a merge workspace. Save them?");
  switch (TBrevantApplication::AskSaveChanges(this, text)) {
    case TSaveAnswer::saSave:
      // If the save dialog is cancelled this returns false, so the window keeps its changes and
      // stays open.
      return SaveWorkspaceAsked();
    case TSaveAnswer::saDiscard:
      return true;
    case TSaveAnswer::saCancel:
      break;
  }
  return false;
}

void TMergeEditForm::closeEvent(QCloseEvent* event) {
  // A false answer ignores the event, and the window stays open.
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
  // Leaving out the old lines saves the new version, so mlsOld picks the new version's folder and
  // proposal, and any other state picks the old version's.
  const TDialogStart start =
      DialogStart(omitted == TMergeLineState::mlsOld ? TMergeDialog::mdNewVersion : TMergeDialog::mdOldVersion);
  const std::optional<std::string> fileName = ExecFileDialog(*VersionSaveDialog, start.Folder, start.Proposal);
  if (!fileName) return;
  std::string prefix, storeError;
  // The setup dialog supplies the prefix; cancelling it cancels the save. A failure to store its
  // answer comes back in storeError.
  if (!ExecuteMergeSetupDlg(question, prefix, &storeError)) return;
  // Settings that cannot be written never cost the user the save.
  auto reportStoreError = [&storeError] {
    if (!storeError.empty())
      TBrevantApplication::ShowException(
          QString::fromLocal8Bit("The merge setup's answer could not be kept for the next time: " + storeError));
  };
  // The store error is reported whether the save succeeds or throws, and the save's own exception
  // is then thrown on.
  try {
    SaveVersion(*fileName, omitted, prefix);
  } catch (...) {
    reportStoreError();
    throw;
  }
  reportStoreError();
}

// Without Red means without the old lines: the new version is saved.
void TMergeEditForm::SavewithoutRed1Click() { SaveVersionAsked(kOldLinesQuestion, TMergeLineState::mlsOld); }

// Without Blue means without the new lines: the old version is saved.
void TMergeEditForm::SavewithoutBlue1Click() { SaveVersionAsked(kNewLinesQuestion, TMergeLineState::mlsNew); }

void TMergeEditForm::SpeedButton10Click() {
  const TDialogStart start = DialogStart(TMergeDialog::mdMergedVersion);
  if (const std::optional<std::string> fileName = ExecFileDialog(*VersionSaveDialog, start.Folder, start.Proposal))
    SaveMergedVersion(*fileName);
}

// --- Editing, finding and the status line ---

void TMergeEditForm::Cut1Click() { Editor->Cut(); }

void TMergeEditForm::Copy1Click() { Editor->Copy(); }

void TMergeEditForm::Paste1Click() { Editor->Paste(); }

void TMergeEditForm::Edit1Click() { UpdateStatus(); }

void TMergeEditForm::Find1Click() {
  FindDialog->show();
  FindDialog->raise();
  FindDialog->activateWindow();
  FindDialog->FocusFindText();
}

void TMergeEditForm::FindDialog1Find() {
  const QString text = FindDialog->FindText();
  // The search starts at the selection's end, so each Find Next moves past the match it found
  // last. found holds the match's start and end.
  const auto found = Editor->Find(text, Editor->SelectionEnd(), FindDialog->MatchCase(), FindDialog->WholeWord());
  if (found) {
    // The match's line is centred before it is selected.
    Editor->CentreLine(found->first.Line);
    Editor->SetSelection(found->first, found->second);
    UpdateStatus();
    return;
  }
  // The not-found message is parented to the find dialog.
  QMessageBox box(QMessageBox::Information, QStringLiteral("Message"), QStringLiteral("Text <%1> not found").arg(text),
                  QMessageBox::Ok, FindDialog);
  box.exec();
}

void TMergeEditForm::UpdateStatus() {
  // Caret line and column are shown counting from 1.
  StatusPanel->setText(QString::fromStdString(MergeStatusText(Editor->CaretY() + 1, Editor->CaretColumn() + 1)));
  UndoItem->setEnabled(EditCommandEnabled(*Editor, TEditCommand::ecUndo));
  RedoItem->setEnabled(EditCommandEnabled(*Editor, TEditCommand::ecRedo));
  CutItem->setEnabled(Editor->HasSelection());
  CopyItem->setEnabled(Editor->HasSelection());
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  // Paste is enabled only when the clipboard holds text.
  PasteItem->setEnabled(clipboard != nullptr && clipboard->hasText());
}
