// The edit with a button, dropped files and the file-name edit's browse
// sequence.
#include "controls/EditButton.h"

#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

#include <algorithm>

#include "controls/EditButtonLogic.h"
#include "controls/xGraph.h"
#include "support/ExTools.h"

namespace {

// The filter is in the "description|masks" pair form that NameFilters turns into Qt's name
// filters; the constructor gives it to the dialog, and SetDialogKind carries it over to any
// replacement.
const QString kDefaultFilter = QStringLiteral("Все файлы (*.*)|*.*");

// Decodes a name's bytes with Qt's file-name decoding; FileName compares the shown text with this
// result to tell whether the user has changed the text since it was set.
QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The local files of a drag, in the desktop's order.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  // Only local-file URLs are kept, so a drag of web links alone yields an empty list, which the
  // drag handlers take as "no files" and pass on to the line edit.
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return files;
}

}  // namespace

// --- TCustomEditButton ---

TCustomEditButton::TCustomEditButton(QWidget* parent)
    : QLineEdit(parent), defaultButtonWidth_(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)) {
  // The cursor changes over the button.
  setMouseTracking(true);
  // Reserves the right text margin for the button from the start; the default width it needs was
  // measured from the style's scroll-bar extent in the initializer.
  ApplyMargin();
}

// A stored width of 0 or less falls back to the default: with buttonWidth_ 0 and a scroll-bar
// extent of 16, the button is 16 pixels wide, and with buttonWidth_ 20 it is 20.
int TCustomEditButton::GetButtonWidth() const { return EffectiveButtonWidth(buttonWidth_, defaultButtonWidth_); }

// Any change to the width moves the text margin as well, so typed text never runs under the
// button, and then repaints.
void TCustomEditButton::SetButtonWidth(int value) {
  buttonWidth_ = value;
  ApplyMargin();
  update();
}

// Showing or hiding the button also moves the text margin: 0 while hidden, the width plus two
// while shown.
void TCustomEditButton::SetButtonVisible(bool value) {
  buttonVisible_ = value;
  ApplyMargin();
  update();
}

void TCustomEditButton::SetGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  update();
}

void TCustomEditButton::SetNumGlyphs(int value) {
  // Clamped so the strip count stays between 1 and 4: a value of 0 becomes 1, and 7 becomes 4.
  numGlyphs_ = std::clamp(value, 1, 4);
  update();
}

void TCustomEditButton::SetEditMask(const QString& mask) {
  editMask_ = mask;
  // The mask is kept in the class library's form for EditMask and converted for Qt here; an empty
  // mask converts to an empty Qt mask, which turns masking off.
  setInputMask(QtInputMask(mask));
}

// Only the right margin is recomputed; the left, top and bottom margins keep whatever was set
// before. A visible 16-pixel button gives an 18-pixel margin.
void TCustomEditButton::ApplyMargin() {
  const QMargins margins = textMargins();
  setTextMargins(margins.left(), margins.top(), ButtonRightMargin(buttonVisible_, GetButtonWidth()),
                 margins.bottom());
}

QRect TCustomEditButton::ClientRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

QRect TCustomEditButton::ButtonRect() const {
  const QRect client = ClientRect();
  const int width = GetButtonWidth();
  // The button is right-aligned in the client area: with a client spanning x 2 to 101 and a width
  // of 16, the button covers x 86 to 101 and takes the full client height.
  return {client.right() + 1 - width, client.top(), width, client.height()};
}

bool TCustomEditButton::OverButtonAt(const QPoint& pos) const {
  const QRect client = ClientRect();
  // The x test is made relative to the client's left edge, and contains() limits the hit to the
  // client's height and right end. With client left 2, width 100 and button 16, a hit needs x of
  // 87 or more, one pixel right of the painted edge.
  return OverButton(pos.x() - client.left(), client.width(), GetButtonWidth()) && client.contains(pos);
}

void TCustomEditButton::DrawButton(QPainter& canvas) {
  QRect r = ButtonRect();
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = r;
  // The panel is drawn sunken only while a left press that began over the button is held.
  option.state |= buttonDown_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &canvas, this);
  if (glyph_.isNull()) {
    // Without a glyph, a down arrow is drawn inset 3 pixels and shifted one pixel right and down
    // while pressed, so it looks pushed in.
    option.rect = r.adjusted(3, 3, -3, -3).translated(buttonDown_ ? 1 : 0, buttonDown_ ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &canvas, this);
    return;
  }
  r.adjust(2, 2, -2, -2);
  canvas.fillRect(r, palette().color(QPalette::Button));
  if (buttonDown_) r.adjust(1, 1, 0, 0);
  canvas.setBrush(Qt::NoBrush);
  // With a strip of several glyphs, index 0 is passed while enabled and 1 while disabled; a single
  // glyph has no disabled cell, so a greyed copy is built from its image instead.
  if (numGlyphs_ != 1) {
    DrawGlyph(canvas, r, glyph_, isEnabled() ? 0 : 1, numGlyphs_);
  } else if (isEnabled()) {
    DrawBitmapCentered(canvas, r, glyph_);
  } else {
    DrawBitmapCentered(canvas, r, QPixmap::fromImage(CreateDisabledGlyph(glyph_.toImage(), Qt::black)));
  }
}

void TCustomEditButton::PressButton() {
  // OnClick always fires before the virtual action; Browse calls ButtonClick directly and so skips
  // OnClick.
  if (OnClick) OnClick(*this);
  ButtonClick();
}

void TCustomEditButton::paintEvent(QPaintEvent* event) {
  // The line edit paints its frame and text first; the button is then painted over the right end,
  // which the text margin keeps empty.
  QLineEdit::paintEvent(event);
  if (!buttonVisible_) return;
  QPainter canvas(this);
  DrawButton(canvas);
}

void TCustomEditButton::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  // Only a left press can start a click; clickStarted_ pairs it with the release, so a release
  // without a press in this edit is not taken as a click.
  if (event->button() != Qt::LeftButton) return;
  clickStarted_ = true;
  // buttonDown_ is set only for a press over the button, so presses in the text never draw the
  // button sunken.
  if (buttonVisible_ && OverButtonAt(event->position().toPoint())) {
    buttonDown_ = true;
    update();
  }
}

void TCustomEditButton::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (buttonVisible_ && buttonDown_) {
    buttonDown_ = false;
    update();
  }
  // A click needs a press in the edit and a release still inside it; dragging out before releasing
  // cancels it. The press itself may have been in the text part.
  const bool click = clickStarted_ && rect().contains(event->position().toPoint());
  clickStarted_ = false;
  if (!click) return;
  // With the button showing, only a click on it counts.
  if (!buttonVisible_) {
    if (OnClick) OnClick(*this);
  } else if (OverButtonAt(event->position().toPoint())) {
    PressButton();
  }
}

void TCustomEditButton::mouseMoveEvent(QMouseEvent* event) {
  QLineEdit::mouseMoveEvent(event);
  // The cursor is an arrow over the button and an I-beam elsewhere; while the button is hidden,
  // the cursor is left unchanged.
  if (buttonVisible_) setCursor(OverButtonAt(event->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void TCustomEditButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Only the keypad "+" carries KeypadModifier, so the main keyboard's "+" still types normally.
  const bool keypadPlus = key == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier);
  const bool altArrow = (key == Qt::Key_Up || key == Qt::Key_Down) && (event->modifiers() & Qt::AltModifier);
  if (buttonVisible_ && (keypadPlus || altArrow)) {
    // The key is used up: no "+" goes into the text.
    event->accept();
    PressButton();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// --- TFileDirEdit ---

TFileDirEdit::TFileDirEdit(QWidget* parent) : TEditButton(parent) { setAcceptDrops(true); }

void TFileDirEdit::DoBeforeDialog(std::string& name, bool& action) {
  if (OnBeforeDialog) OnBeforeDialog(*this, name, action);
}

void TFileDirEdit::DoAfterDialog(std::string& name, bool& action) {
  if (OnAfterDialog) OnAfterDialog(*this, name, action);
}

void TFileDirEdit::DropFiles(const std::vector<std::string>& names) {
  // An empty list changes nothing: the file list is not cleared and OnDropFiles is not fired.
  if (names.empty()) return;
  // The list is cleared first, so a drop replaces earlier names rather than adding to them;
  // without MultipleFiles the loop stops after the first name, so dropping a.txt then b.txt takes
  // only a.txt.
  ClearFileList();
  for (const std::string& name : names) {
    ReceptFileName(name);
    if (!multipleFiles_) break;
  }
  if (OnDropFiles) OnDropFiles(*this);
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is taken as files only while AcceptFiles is set and it carries at least one local file;
  // any other drag gets the line edit's own handling.
  if (acceptFiles_ && !DroppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
    return;
  }
  TEditButton::dragEnterEvent(event);
}

void TFileDirEdit::dragMoveEvent(QDragMoveEvent* event) {
  // The same test runs on every move, so the base class never gets to decide about a file drag
  // while it crosses the edit.
  if (acceptFiles_ && !DroppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
    return;
  }
  TEditButton::dragMoveEvent(event);
}

void TFileDirEdit::dropEvent(QDropEvent* event) {
  // With AcceptFiles off the list stays empty, and the drop goes to the base class as an ordinary
  // text drop.
  const std::vector<std::string> files = acceptFiles_ ? DroppedFiles(event->mimeData()) : std::vector<std::string>{};
  if (files.empty()) {
    TEditButton::dropEvent(event);
    return;
  }
  event->acceptProposedAction();
  DropFiles(files);
}

// --- TFilenameEditDlg ---

TFilenameEditDlg::TFilenameEditDlg(QWidget* parent)
    : TFileDirEdit(parent), dialog_(std::make_unique<TFileDialog>(TFileDialogKind::dkOpen)) {
  // The title and filter are settings of the dialog object, not of the edit; SetDialogKind copies
  // them into any dialog that replaces this one.
  dialog_->Title = QStringLiteral("Browse");
  dialog_->Filter = kDefaultFilter;
}

TFilenameEditDlg::~TFilenameEditDlg() = default;

void TFilenameEditDlg::SetDialogKind(TFileDialogKind kind) {
  // An unchanged kind keeps the current dialog, so no settings are copied.
  if (kind == dialog_->Kind()) return;
  auto dialog = std::make_unique<TFileDialog>(kind);
  // The settings are copied before the swap; the old dialog is destroyed when dialog_ takes the
  // new one.
  dialog->AssignSettings(*dialog_);
  dialog_ = std::move(dialog);
}

std::string TFilenameEditDlg::FileName() const {
  // While the text still equals the decoded stored bytes, those bytes are returned as they were,
  // so a name that does not decode cleanly comes back unchanged; once the user edits the text, the
  // text is encoded afresh.
  return text() == PathText(nameBytes_) ? nameBytes_ : QFile::encodeName(text()).toStdString();
}

void TFilenameEditDlg::SetNameText(const std::string& name) {
  nameBytes_ = name;
  setText(PathText(name));
}

void TFilenameEditDlg::SetFileName(const std::string& name) {
  // An empty name skips the check and just clears the text. A name holding a NUL byte throws
  // before the text or the file list changes.
  if (!name.empty() && !IsUsableFileName(name)) throw EInvalidFileName("Invalid file name - " + name);
  SetNameText(name);
  ClearFileList();
}

void TFilenameEditDlg::SetDialogOptions(TOpenOptions options) {
  // An unchanged value returns early, so the file list survives setting the same options again.
  if (options == dialog_->Options) return;
  dialog_->Options = options;
  // Turning ofAllowMultiSelect off also drops any names gathered earlier.
  SetMultipleFiles((options & ofAllowMultiSelect) != 0);
  if (!MultipleFiles()) ClearFileList();
}

std::string TFilenameEditDlg::GetLongName() const { return GetDisplayFileName(FileName()); }

std::string TFilenameEditDlg::GetShortName() const { return GetShortFileName(FileName()); }

void TFilenameEditDlg::ReceptFileName(const std::string& name) {
  if (!MultipleFiles()) {
    SetFileName(name);
    return;
  }
  // Only the first name of a multiple drop reaches the text, and every name, the first included,
  // goes into the dialog's Files. After a clear, a then b gives the text a and Files {a, b}.
  if (dialog_->Files.empty()) SetFileName(name);
  dialog_->Files.push_back(name);
}

void TFilenameEditDlg::ClearFileList() { dialog_->Files.clear(); }

void TFilenameEditDlg::ButtonClick() {
  TFileDirEdit::ButtonClick();
  // The before-handler may change the name or set action to false, which ends the sequence before
  // any dialog opens.
  std::string name = FileName();
  bool action = true;
  DoBeforeDialog(name, action);
  if (!action) return;

  // An empty or unusable text presets nothing, so the dialog keeps its previous folder and name.
  // Otherwise an existing folder part becomes the initial folder, and a text whose file part is
  // empty opens the dialog with no name.
  const TDialogPreset preset = PresetDialog(name, DirectoryExists);
  if (preset.Preset) {
    if (preset.InitialDir) dialog_->SetInitialDir(*preset.InitialDir);
    name = preset.Name;
    dialog_->FileName = name;
  }
  action = dialog_->Execute(this);
  // A cancelled dialog leaves name as the preset made it, which the after-handler still sees and
  // may confirm.
  if (action) name = dialog_->FileName;
  // Focus returns to the edit after the dialog only when the edit is shown, enabled and able to
  // take focus.
  if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus) setFocus();

  // The after-handler may reject a chosen name, or confirm a cancelled dialog by setting action to
  // true.
  DoAfterDialog(name, action);
  if (!action) return;
  // The folder is the dialog's own choice, whatever name the handler left.
  SetNameText(name);
  dialog_->SetInitialDir(ExtractFilePath(dialog_->FileName));
}
