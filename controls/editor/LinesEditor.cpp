// The shared editing core: caret and selection, keys, mouse, input method,
// the clipboards, drag and drop, zoom, the caret's blinking, the undo
// history and the events assistive technology follows. The lines in view
// are painted by the control, each character in the cells of its
// fixed-width font (controls/editor/LineCells.h), so that only what shows
// is measured and drawn, however long the line.
#include "controls/editor/LinesEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

#include "controls/EditCommands.h"
#include "controls/editor/EditorAccessible.h"
#include "controls/editor/TextOffsets.h"

// The primary selection as an editor offers it: its data are made only
// when a program asks for them, since selecting with the keys offers it at
// every step and the selection may be the whole of a big text. It keeps the
// place of the selection; the editor has it make its data before an edit
// changes the text there.
class TSelectionOffer : public QMimeData {
 public:
  TSelectionOffer(const TLinesEditor& editor, TTextPos from, TTextPos to) : editor_(&editor), from_(from), to_(to) {
    const std::unique_ptr<QMimeData> empty(editor.DataOf({}, {}));
    formats_ = empty->formats();
  }
  QStringList formats() const override { return formats_; }
  bool hasFormat(const QString& mimeType) const override { return formats_.contains(mimeType); }
  // The text is about to change: the data are made from it as it still is.
  void Keep() const {
    if (!data_ && editor_) data_.reset(editor_->DataOf(from_, to_));
  }
  // The text went at once (another file shown): the offer holds nothing.
  void Forget() { editor_.clear(); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType) const override {
    Keep();
    if (!data_ || !formats_.contains(mimeType)) return {};
    return data_->data(mimeType);
  }

 private:
  QPointer<const TLinesEditor> editor_;
  TTextPos from_, to_;
  QStringList formats_;
  mutable std::unique_ptr<QMimeData> data_;
};

namespace {

// Typed text is taken as it comes, unless Ctrl (without Alt, which AltGr
// sends along) makes it a command.
bool IsTypedText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty() || !(text.front().isPrint() || text.front() == u'\t')) return false;
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier);
}

// What a character is to the word moves: part of a word (a letter or
// digit with its accents, or "_"), a blank, or a sign of its own.
enum class TWordClass { Word, Blank, Sign };

TWordClass WordClassOf(const TLineCells& cells, const TCell& cell) {
  const QString& text = cells.Text();
  const char32_t c = QStringView(text).mid(cell.Index, cell.Length).toUcs4().value(0);
  if (QChar::isLetterOrNumber(c) || c == u'_') return TWordClass::Word;
  if (QChar::isSpace(c)) return TWordClass::Blank;
  return TWordClass::Sign;
}

// Fonts of a zoomed editor stay readable and fit a screen.
constexpr qreal kSmallestPoints = 4;
constexpr qreal kLargestPoints = 72;

}  // namespace

QString WithLineFeeds(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// --- TLinesEditor ---

TLinesEditor::TLinesEditor(QWidget* parent, std::shared_ptr<TTextDocument> document)
    : QAbstractScrollArea(parent), document_(std::move(document)) {
  InstallEditorAccessibility();
  document_->AddListener(this);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
}

TLinesEditor::~TLinesEditor() { document_->RemoveListener(this); }

void TLinesEditor::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(u'0'));
  rowHeight_ = std::max(1, QFontMetrics(font()).height());
  ascent_ = QFontMetrics(font()).ascent();
  styledFonts_ = {};
  QFont bold = font();
  bold.setBold(true);
  const QFontMetricsF boldMetrics(bold);
  fixedPitch_ = true;
  for (const QChar c : {u'W', u'i', u'.', u'M'})
    fixedPitch_ = fixedPitch_ && metrics.horizontalAdvance(c) == cellWidth_ &&
                  boldMetrics.horizontalAdvance(c) == cellWidth_;
  MetricsChanged();
}

const QFont& TLinesEditor::StyledFont(TFontStyles style) const {
  std::optional<QFont>& styled = styledFonts_[style & 15];
  if (!styled) {
    styled = font();
    if (style & fsBold) styled->setBold(true);
    if (style & fsItalic) styled->setItalic(true);
    if (style & fsUnderline) styled->setUnderline(true);
    if (style & fsStrikeOut) styled->setStrikeOut(true);
  }
  return *styled;
}

void TLinesEditor::UpdateScrollRanges() {
  const int rows = std::max(1, viewport()->height() / rowHeight_);
  verticalScrollBar()->setPageStep(rows);
  verticalScrollBar()->setRange(0, std::max(0, Held() - 1));
  const int columns = std::max(1, static_cast<int>(viewport()->width() / cellWidth_));
  horizontalScrollBar()->setPageStep(columns);
  // Room for the caret after the widest line.
  horizontalScrollBar()->setRange(0, std::max(0, WidestColumns() + 1 - columns));
}

void TLinesEditor::scrollContentsBy(int, int) { Invalidate(); }

void TLinesEditor::SetLeftTop(int leftCol, int topRow) {
  horizontalScrollBar()->setValue(leftCol);
  verticalScrollBar()->setValue(topRow);
}

int TLinesEditor::LeftCol() const { return horizontalScrollBar()->value(); }

int TLinesEditor::TopRow() const { return verticalScrollBar()->value(); }

int TLinesEditor::RowHeight() const { return rowHeight_; }

int TLinesEditor::VisibleRowCount() const { return (viewport()->height() + rowHeight_ - 1) / rowHeight_; }

void TLinesEditor::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

void TLinesEditor::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  UpdateMetrics();
  UpdateScrollRanges();
  Invalidate();
}

void TLinesEditor::SetTabs(const TTabStops& tabs) {
  tabs_ = tabs;
  cells_.clear();
  TabsChanged();
  UpdateScrollRanges();
  Invalidate();
}

// --- The text ---

void TLinesEditor::TextChanging(const TTextChange& change) {
  if (offer_) offer_->Keep();
  removing_.reset();
  if (!AccessibilityListens()) return;
  removing_.emplace(Offsets().Offset(change.From), document_->Between(change.From, change.To).Text);
}

void TLinesEditor::TextChanged(const TTextChange& change) {
  if (offsets_) offsets_->Changed(change);
  // The view's caches follow first, so that the places are clamped to the
  // lines as they are now.
  LinesChanged(change);
  if (removing_ && change.Places && AccessibilityListens()) {
    const auto& [at, removed] = *removing_;
    const QString inserted = document_->Between(change.From, change.NewEnd).Text;
    if (removed.isEmpty()) {
      QAccessibleTextInsertEvent event(this, at, inserted);
      TellAccessibility(event);
    } else if (inserted.isEmpty()) {
      QAccessibleTextRemoveEvent event(this, at, removed);
      TellAccessibility(event);
    } else {
      QAccessibleTextUpdateEvent event(this, at, removed, inserted);
      TellAccessibility(event);
    }
  }
  removing_.reset();
  AdjustPositions(change);
}

void TLinesEditor::TextReplaced() {
  if (offer_) offer_->Forget();
  const int before = offsets_ && AccessibilityListens() ? offsets_->Count() : 0;
  if (offsets_) offsets_->Replaced();
  cells_.clear();
  LinesReplaced();
  Reset();
  if (!AccessibilityListens()) return;
  // As Qt's own controls tell it: the characters that went, as blanks.
  QAccessibleTextUpdateEvent event(this, 0, QString(before, u' '), document_->Between({}, End()).Text);
  TellAccessibility(event);
}

void TLinesEditor::ModifiedChanged() { StatusChanged(); }

void TLinesEditor::LinesChanged(const TTextChange&) {
  UpdateScrollRanges();
  Invalidate();
}

void TLinesEditor::LinesReplaced() {
  UpdateScrollRanges();
  Invalidate();
}

void TLinesEditor::Reset() {
  const bool moved = caret_ != TTextPos{} || anchor_ != TTextPos{};
  caret_ = anchor_ = TTextPos{};
  preedit_.clear();
  wantedColumn_.reset();
  SetLeftTop(0, 0);
  Invalidate();
  if (moved) StatusChanged();
}

TTextOffsets& TLinesEditor::Offsets() const {
  if (!offsets_) offsets_ = std::make_unique<TTextOffsets>(*document_);
  return *offsets_;
}

int TLinesEditor::LineLength(int line) const {
  if (line < 0 || line >= Held()) return 0;
  return document_->Length(line);
}

TTextPos TLinesEditor::Clamped(TTextPos pos) const {
  if (Held() == 0) return {};
  pos.Line = std::clamp(pos.Line, 0, Held() - 1);
  pos.Index = std::clamp(pos.Index, 0, LineLength(pos.Line));
  return pos;
}

TTextPos TLinesEditor::NextLineStart(TTextPos pos) const {
  return pos.Line + 1 < Held() ? TTextPos{pos.Line + 1, 0} : pos;
}

TTextPos TLinesEditor::End() const { return Held() == 0 ? TTextPos{} : TTextPos{Held() - 1, LineLength(Held() - 1)}; }

const TLineCells& TLinesEditor::Cells(int line) const {
  const QString& text = Shown(line).Text;
  const auto found = cells_.find(line);
  // The cells hold the characters they were made of, so the same
  // characters (shared, or equal) are the same line.
  if (found != cells_.end() && found->second.Length() == text.size() &&
      (found->second.Text().constData() == text.constData() || found->second.Text() == text))
    return found->second;
  if (cells_.size() > 2048) cells_.clear();
  return cells_.insert_or_assign(line, TLineCells(text, tabs_)).first->second;
}

int TLinesEditor::ColumnOf(int line, int index) const {
  if (line < 0 || line >= Held()) return index;
  return Cells(line).ColumnOf(index);
}

int TLinesEditor::CharacterColumn(TTextPos pos) const {
  if (pos.Line < 0 || pos.Line >= Held()) return pos.Index;
  return Cells(pos.Line).CharacterOf(pos.Index);
}

// --- Painting ---

QColor TLinesEditor::Background() const { return Scheme().Background; }

void TLinesEditor::paintEvent(QPaintEvent* event) {
  // Loaded lines are kept as characters for the screens around; a jump
  // further starts afresh.
  document_->Trim();
  QPainter painter(viewport());
  const QRect area = event->rect();
  painter.fillRect(area, Background());
  const int firstColumn = LeftCol();
  const int lastColumn = firstColumn + static_cast<int>(std::ceil(viewport()->width() / cellWidth_));
  const int count = Held();
  for (int row = std::max(0, area.top() / rowHeight_);; ++row) {
    const int index = TopRow() + row;
    const int y = row * rowHeight_;
    if (y > area.bottom() || index >= count) break;
    PaintLine(painter, index, y, firstColumn, lastColumn);
  }
  // An empty text still shows where typing goes.
  if (count == 0 && hasFocus() && caretOn_ && TopRow() == 0 && firstColumn == 0)
    painter.fillRect(QRectF(0, 0, 1, rowHeight_), Scheme().Text);
}

void TLinesEditor::SelectedIn(int index, int length, int& from, int& to) const {
  from = to = 0;
  const TTextPos start = SelectionStart();
  const TTextPos end = SelectionEnd();
  if (start == end || index < start.Line || index > end.Line) return;
  from = start.Line == index ? start.Index : 0;
  to = end.Line == index ? end.Index : length + 1;
}

namespace {

// What a cell shows: its characters, a control character's symbol, U+FFFD
// for half a surrogate pair, nothing for a tab or an invisible character.
QString Glyphs(const TLineCells& cells, const TCell& cell) {
  switch (cell.Kind) {
    case TCellKind::Text:
      return cells.Text().mid(cell.Index, cell.Length);
    case TCellKind::Control: {
      const char16_t c = cells.Text()[cell.Index].unicode();
      // C0 controls and DEL have symbols of their own; the C1 range is what
      // bytes the code page lacks decode to, shown as the replacement
      // character.
      if (c < 0x20) return QString(QChar(char16_t(0x2400 + c)));
      return QString(QChar(c == 0x7F ? char16_t{0x2421} : char16_t{0xFFFD}));
    }
    case TCellKind::Invalid:
      return QString(QChar(char16_t{0xFFFD}));
    case TCellKind::Tab:
    case TCellKind::Invisible:
      break;
  }
  return {};
}

}  // namespace

void TLinesEditor::PaintCells(QPainter& painter, const TShownLine& view, int index, int y, int firstColumn,
                              int lastColumn, const std::function<TLineAttr(int)>& attr) {
  int from = 0, to = 0;
  SelectedIn(index, static_cast<int>(view.Text.size()), from, to);
  int caretIndex = caret_.Line == index ? caret_.Index : -1;

  // On the caret's line the text being composed shows at the caret,
  // underlined in the format typing there would give it.
  std::optional<TLineCells> composed;
  const TLineCells* cells = &Cells(index);
  std::function<TLineAttr(int)> attrOf = attr;
  if (!preedit_.isEmpty() && caret_.Line == index) {
    const int at = caret_.Index;
    const int size = static_cast<int>(preedit_.size());
    composed.emplace(view.Text.left(at) + preedit_ + view.Text.mid(at), tabs_);
    cells = &*composed;
    attrOf = [&attr, at, size](int i) {
      if (i < at) return attr(i);
      if (i >= at + size) return attr(i - size);
      TLineAttr typed = attr(at > 0 ? at - 1 : at);
      typed.Style |= fsUnderline;
      return typed;
    };
    auto shifted = [at, size](int i) { return i >= at ? i + size : i; };
    from = shifted(from);
    to = shifted(to);
    caretIndex = at + preeditCursor_;
  }
  auto x = [&](int column) { return (column - firstColumn) * cellWidth_; };

  const QColor selectedText = Scheme().SelectedText;
  const QColor selected = Scheme().Selected;
  std::vector<TCell> shown;
  std::vector<TLineAttr> attrs;
  cells->ForEach(firstColumn, lastColumn, [&](const TCell& cell) {
    shown.push_back(cell);
    TLineAttr& painted = attrs.emplace_back(attrOf(cell.Index));
    if (cell.Index >= from && cell.Index < to) {
      painted.FC = selectedText;
      painted.BC = selected;
    }
    return true;
  });

  // Backgrounds, run by run.
  for (size_t c = 0; c < shown.size();) {
    const QColor background = attrs[c].BC;
    size_t d = c + 1;
    while (d < shown.size() && attrs[d].BC == background) ++d;
    painter.fillRect(QRectF(x(shown[c].Column), y, (shown[d - 1].EndColumn() - shown[c].Column) * cellWidth_, rowHeight_),
                     background);
    c = d;
  }

  // The text, in runs of one foreground and style. A run whose glyphs fill
  // its cells exactly is drawn whole; otherwise each character is drawn in
  // its own cells, centred, and narrowed where its glyph is wider.
  const int length = cells->Length();
  for (size_t c = 0; c < shown.size() && shown[c].Index < length;) {
    const TLineAttr& run = attrs[c];
    size_t d = c;
    bool ascii = true;
    QString glyphs;
    while (d < shown.size() && shown[d].Index < length && attrs[d].FC == run.FC && attrs[d].Style == run.Style) {
      const QString part = Glyphs(*cells, shown[d]);
      ascii = ascii && shown[d].Kind == TCellKind::Text && part.size() == 1 && part[0].unicode() >= 0x20 &&
              part[0].unicode() < 0x7F;
      glyphs += part;
      ++d;
    }
    // An underline runs under the whole cells, wide characters drawn one by
    // one too.
    const QFont& font = StyledFont(run.Style & ~fsUnderline);
    painter.setFont(font);
    painter.setPen(run.FC);
    const QFontMetricsF metrics(font);
    const int columns = shown[d - 1].EndColumn() - shown[c].Column;
    if (run.Style & fsUnderline) {
      const qreal under = y + ascent_ + std::max<qreal>(1, metrics.underlinePos());
      painter.fillRect(QRectF(x(shown[c].Column), under, columns * cellWidth_, std::max<qreal>(1, metrics.lineWidth())),
                       run.FC);
    }
    const bool whole = glyphs.size() == static_cast<qsizetype>(d - c) &&
                       std::all_of(shown.begin() + static_cast<ptrdiff_t>(c), shown.begin() + static_cast<ptrdiff_t>(d),
                                   [](const TCell& cell) { return cell.Kind == TCellKind::Text; }) &&
                       ((ascii && fixedPitch_) || std::abs(metrics.horizontalAdvance(glyphs) - columns * cellWidth_) < 0.5);
    if (whole) {
      painter.drawText(QPointF(x(shown[c].Column), y + ascent_), glyphs);
    } else {
      for (size_t e = c; e < d; ++e) {
        const QString part = Glyphs(*cells, shown[e]);
        if (part.isEmpty()) continue;
        const qreal room = shown[e].Width * cellWidth_;
        const qreal advance = metrics.horizontalAdvance(part);
        if (advance <= room + 0.5) {
          painter.drawText(QPointF(x(shown[e].Column) + (room - advance) / 2, y + ascent_), part);
        } else {
          painter.save();
          painter.translate(x(shown[e].Column), y + ascent_);
          painter.scale(room / advance, 1);
          painter.drawText(QPointF(0, 0), part);
          painter.restore();
        }
      }
    }
    c = d;
  }

  // The caret, and where a drop would put its text.
  auto caretAt = [&](int at, const QColor& colour) {
    const int column = cells->ColumnOf(at);
    if (column >= firstColumn && column <= lastColumn) painter.fillRect(QRectF(x(column), y, 1, rowHeight_), colour);
  };
  if (dropAt_ && dropAt_->Line == index) caretAt(dropAt_->Index, Scheme().Text);
  if (hasFocus() && caretOn_ && caretIndex >= 0) caretAt(caretIndex, Scheme().Text);
}

void TLinesEditor::Invalidate() { viewport()->update(); }

QRectF TLinesEditor::CellRect(TTextPos pos) const {
  pos = Clamped(pos);
  const TCell cell = Held() == 0 ? TCell{} : Cells(pos.Line).CellAt(pos.Index);
  return QRectF((cell.Column - LeftCol()) * cellWidth_, (pos.Line - TopRow()) * rowHeight_,
                std::max(1, cell.Width) * cellWidth_, rowHeight_);
}

// --- Caret, selection and the modified flag ---

void TLinesEditor::SetCaret(int x, int y) { MoveCaret(Clamped({y, x}), false); }

void TLinesEditor::SetSelection(TTextPos anchor, TTextPos caret) {
  anchor_ = Clamped(anchor);
  MoveCaret(Clamped(caret), true);
}

QString TLinesEditor::SelectedText() const {
  if (!HasSelection()) return {};
  return document_->Between(SelectionStart(), SelectionEnd()).Text;
}

void TLinesEditor::MoveCaret(TTextPos pos, bool select, bool keepColumn) {
  const TTextPos old = caret_;
  const TTextPos oldAnchor = anchor_;
  caret_ = pos;
  if (!select) anchor_ = pos;
  if (!keepColumn) wantedColumn_.reset();
  EnsureCaretVisible();
  RestartCaretBlink();
  if (old != caret_ || oldAnchor != anchor_) CaretMoved(old, oldAnchor);
}

void TLinesEditor::CaretMoved(TTextPos oldCaret, TTextPos oldAnchor) {
  AccessibleCaretMoved(oldCaret, oldAnchor);
  // The selection made with the keys becomes the primary selection at
  // once; one made with the mouse when the button is let go.
  if (!dragging_ && HasSelection()) OfferPrimarySelection();
  StatusChanged();
}

void TLinesEditor::AccessibleCaretMoved(TTextPos oldCaret, TTextPos oldAnchor) {
  if (!AccessibilityListens()) return;
  if (oldCaret != caret_) {
    QAccessibleTextCursorEvent event(this, Offsets().Offset(caret_));
    TellAccessibility(event);
  }
  if (oldAnchor != oldCaret || anchor_ != caret_) {
    const int start = HasSelection() ? Offsets().Offset(SelectionStart()) : -1;
    const int end = HasSelection() ? Offsets().Offset(SelectionEnd()) : -1;
    QAccessibleTextSelectionEvent event(this, start, end);
    TellAccessibility(event);
  }
}

void TLinesEditor::EnsureCaretVisible() { ScrollTo(caret_); }

void TLinesEditor::ScrollTo(TTextPos pos) {
  const int rows = std::max(1, viewport()->height() / rowHeight_);
  if (pos.Line < TopRow()) {
    verticalScrollBar()->setValue(pos.Line);
  } else if (pos.Line >= TopRow() + rows) {
    verticalScrollBar()->setValue(pos.Line - rows + 1);
  }
  const int columns = std::max(1, static_cast<int>(viewport()->width() / cellWidth_));
  const int column = ColumnOf(pos.Line, pos.Index);
  // The widest line was measured from its bytes, which may count a
  // character's columns short: the range reaches the caret all the same.
  if (column + 1 - columns > horizontalScrollBar()->maximum()) horizontalScrollBar()->setMaximum(column + 1 - columns);
  if (column < LeftCol()) {
    horizontalScrollBar()->setValue(column);
  } else if (column >= LeftCol() + columns) {
    horizontalScrollBar()->setValue(column - columns + 1);
  }
}

void TLinesEditor::CentreLine(int line) {
  const int rows = std::max(1, viewport()->height() / rowHeight_);
  if (line >= TopRow() && line < TopRow() + rows) return;
  verticalScrollBar()->setValue(line - (rows - 1) / 2);
}

void TLinesEditor::SetReadOnly(bool value) {
  readOnly_ = value;
  setAttribute(Qt::WA_InputMethodEnabled, !value);
  if (AccessibilityListens()) {
    QAccessible::State changed;
    changed.readOnly = changed.editable = true;
    QAccessibleStateChangeEvent event(this, changed);
    TellAccessibility(event);
  }
}

bool TLinesEditor::Modified() const { return document_->Modified(); }

void TLinesEditor::SetModified(bool value) { document_->SetModified(value); }

// --- Editing and undo ---

void TLinesEditor::AdjustPositions(const TTextChange& change) {
  std::function<void(TTextPos&)> adjust;
  if (change.Places) {
    // Like the cursors of a text document: a place inside the replaced text
    // goes to its start, a place at or after its end moves with the text
    // after it.
    adjust = [&change](TTextPos& pos) {
      const TTextPos from = change.From, to = change.To, newEnd = change.NewEnd;
      if (pos < from || (pos == from && from != to)) return;
      if (pos < to) {
        pos = from;
      } else if (pos.Line == to.Line) {
        pos = {newEnd.Line, newEnd.Index + pos.Index - to.Index};
      } else {
        pos.Line += newEnd.Line - to.Line;
      }
    };
  } else if (change.Removed != change.Inserted) {
    // Lines put in by the program: places in the lines replaced go to
    // their start, places after them move with them.
    adjust = [&change](TTextPos& pos) {
      if (pos.Line < change.Line) return;
      if (pos.Line < change.Line + change.Removed) pos = {change.Line, 0};
      else pos.Line += change.Inserted - change.Removed;
    };
  } else {
    return;
  }
  ForEachMark(adjust);
  const TTextPos caret = caret_;
  const TTextPos anchor = anchor_;
  adjust(anchor_);
  adjust(caret_);
  anchor_ = Clamped(anchor_);
  caret_ = Clamped(caret_);
  if (caret != caret_ || anchor != anchor_) CaretMoved(caret, anchor);
}

TTextPos TLinesEditor::EditPiece(TTextPos from, TTextPos to, const TTextPiece& piece) {
  from = Clamped(from);
  to = Clamped(to);
  if (to < from) std::swap(from, to);
  return document_->Replace(from, to, piece, {anchor_, caret_});
}

TTextPos TLinesEditor::EditText(TTextPos from, TTextPos to, const QString& text) {
  return EditPiece(from, to, TypedPiece(std::min(from, to), text));
}

void TLinesEditor::Type(const QString& text, bool typed) {
  const TTextPos from = SelectionStart();
  const TTextPos to = SelectionEnd();
  // Typed text takes the format of the character before the caret, as in
  // Qt's text controls: over a selection made forwards, its last one's.
  const TTextPiece piece = TypedPiece(caret_, text);
  // A typed character right after the ones typed before joins their step,
  // so that one undo takes back what was typed in one go.
  MoveCaret(document_->Replace(from, to, piece, {anchor_, caret_}, typed), false);
}

void TLinesEditor::Undo() {
  const std::optional<TSelectionState> before = document_->Undo();
  if (!before) return;
  anchor_ = Clamped(before->Anchor);
  MoveCaret(Clamped(before->Caret), true);
}

void TLinesEditor::Redo() {
  if (const std::optional<TTextPos> end = document_->Redo()) MoveCaret(Clamped(*end), false);
}

// --- The clipboards ---

QMimeData* TLinesEditor::DataOf(TTextPos from, TTextPos to) const {
  auto* data = new QMimeData;
  data->setText(document_->Between(from, to).Text);
  return data;
}

bool TLinesEditor::InsertData(const QMimeData& data, TTextPos from, TTextPos to) {
  // HTML alone (a web page's copy) gives its plain text.
  QString text = data.hasText() ? data.text() : QString();
  if (text.isEmpty() && data.hasHtml()) text = QTextDocumentFragment::fromHtml(data.html()).toPlainText();
  text = WithLineFeeds(text);
  if (text.isEmpty()) return false;
  from = Clamped(from);
  to = Clamped(to);
  MoveCaret(EditPiece(std::min(from, to), std::max(from, to), TypedPiece(std::min(from, to), text)), false);
  return true;
}

void TLinesEditor::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setMimeData(SelectionData());
}

void TLinesEditor::Cut() {
  if (!HasSelection()) return;
  Copy();
  Type(QString(), false);
}

void TLinesEditor::Paste() {
  if (const QMimeData* data = QApplication::clipboard()->mimeData())
    InsertData(*data, SelectionStart(), SelectionEnd());
}

void TLinesEditor::OfferPrimarySelection() const {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection() || !HasSelection()) return;
  offer_ = new TSelectionOffer(*this, SelectionStart(), SelectionEnd());
  clipboard->setMimeData(offer_, QClipboard::Selection);
}

void TLinesEditor::SelectAll() {
  if (Held() == 0) return;
  anchor_ = {};
  MoveCaret(End(), true);
}

// --- Keys ---

TTextPos TLinesEditor::WordRight(TTextPos pos) const {
  const TLineCells& cells = Cells(pos.Line);
  if (pos.Index >= cells.Length()) return NextLineStart(pos);
  int i = pos.Index;
  const TWordClass first = WordClassOf(cells, cells.CellAt(i));
  if (first == TWordClass::Word) {
    while (i < cells.Length() && WordClassOf(cells, cells.CellAt(i)) == TWordClass::Word) i = cells.Next(i);
  } else if (first == TWordClass::Sign) {
    i = cells.Next(i);
  }
  while (i < cells.Length() && WordClassOf(cells, cells.CellAt(i)) == TWordClass::Blank) i = cells.Next(i);
  return {pos.Line, i};
}

TTextPos TLinesEditor::WordLeft(TTextPos pos) const {
  if (pos.Index == 0) return pos.Line == 0 ? pos : TTextPos{pos.Line - 1, LineLength(pos.Line - 1)};
  const TLineCells& cells = Cells(pos.Line);
  auto before = [&](int i) { return WordClassOf(cells, cells.CellAt(cells.Previous(i))); };
  int i = std::min(pos.Index, cells.Length());
  while (i > 0 && before(i) == TWordClass::Blank) i = cells.Previous(i);
  if (i > 0 && before(i) == TWordClass::Word) {
    while (i > 0 && before(i) == TWordClass::Word) i = cells.Previous(i);
  } else if (i > 0) {
    i = cells.Previous(i);
  }
  return {pos.Line, i};
}

TTextPos TLinesEditor::RowsAway(TTextPos pos, int rows) {
  if (!wantedColumn_) wantedColumn_ = ColumnOf(pos.Line, pos.Index);
  const int line = std::clamp(pos.Line + rows, 0, std::max(0, Held() - 1));
  if (Held() == 0) return {};
  const TLineCells& cells = Cells(line);
  return {line, std::min(cells.CellAtColumn(*wantedColumn_).Index, cells.Length())};
}

bool TLinesEditor::HandleMoveKey(QKeyEvent& event) {
  using K = QKeySequence;
  const int pageRows = std::max(1, viewport()->height() / rowHeight_);
  const TTextPos pos = caret_;
  const bool selection = HasSelection();
  struct TMove {
    K::StandardKey Move;
    K::StandardKey Select;
    std::function<TTextPos()> To;
    bool KeepColumn = false;
  };
  // Left and Right step over whole characters: a letter with its accents,
  // an emoji of two UTF-16 units or of several code points.
  const TMove moves[] = {
      {K::MoveToNextChar, K::SelectNextChar,
       [&] {
         if (selection && !(event.modifiers() & Qt::ShiftModifier)) return SelectionEnd();
         return pos.Index < LineLength(pos.Line) ? TTextPos{pos.Line, Cells(pos.Line).Next(pos.Index)}
                                                  : NextLineStart(pos);
       }},
      {K::MoveToPreviousChar, K::SelectPreviousChar,
       [&] {
         if (selection && !(event.modifiers() & Qt::ShiftModifier)) return SelectionStart();
         if (pos.Index > 0) return TTextPos{pos.Line, Cells(pos.Line).Previous(pos.Index)};
         return pos.Line > 0 ? TTextPos{pos.Line - 1, LineLength(pos.Line - 1)} : pos;
       }},
      {K::MoveToNextWord, K::SelectNextWord, [&] { return WordRight(pos); }},
      {K::MoveToPreviousWord, K::SelectPreviousWord, [&] { return WordLeft(pos); }},
      {K::MoveToNextLine, K::SelectNextLine, [&] { return RowsAway(pos, 1); }, true},
      {K::MoveToPreviousLine, K::SelectPreviousLine, [&] { return RowsAway(pos, -1); }, true},
      {K::MoveToNextPage, K::SelectNextPage,
       [&] {
         verticalScrollBar()->setValue(TopRow() + pageRows);
         return RowsAway(pos, pageRows);
       },
       true},
      {K::MoveToPreviousPage, K::SelectPreviousPage,
       [&] {
         verticalScrollBar()->setValue(TopRow() - pageRows);
         return RowsAway(pos, -pageRows);
       },
       true},
      {K::MoveToStartOfLine, K::SelectStartOfLine, [&] { return TTextPos{pos.Line, 0}; }},
      {K::MoveToEndOfLine, K::SelectEndOfLine, [&] { return TTextPos{pos.Line, LineLength(pos.Line)}; }},
      {K::MoveToStartOfBlock, K::SelectStartOfBlock, [&] { return TTextPos{pos.Line, 0}; }},
      {K::MoveToEndOfBlock, K::SelectEndOfBlock, [&] { return TTextPos{pos.Line, LineLength(pos.Line)}; }},
      {K::MoveToStartOfDocument, K::SelectStartOfDocument, [&] { return TTextPos{}; }},
      {K::MoveToEndOfDocument, K::SelectEndOfDocument, [&] { return End(); }},
  };
  for (const TMove& move : moves) {
    const bool select = event.matches(move.Select);
    if (!select && !event.matches(move.Move)) continue;
    MoveCaret(move.To(), select, move.KeepColumn);
    return true;
  }
  if (event.matches(K::SelectAll)) {
    SelectAll();
    return true;
  }
  return false;
}

bool TLinesEditor::HandleEditKey(QKeyEvent& event) {
  using K = QKeySequence;
  const bool selection = HasSelection();
  auto removeTo = [&](TTextPos to) {
    if (to != caret_) EditText(caret_, to, QString());
  };
  if (event.matches(K::Undo)) {
    Undo();
  } else if (event.matches(K::Redo) || IsEditCommandKey(event, TEditCommand::ecRedo)) {
    Redo();
  } else if (event.matches(K::Cut)) {
    Cut();
  } else if (event.matches(K::Paste)) {
    Paste();
  } else if (event.matches(K::DeleteEndOfWord)) {
    if (selection) Type(QString(), false);
    else removeTo(WordRight(caret_));
  } else if (event.matches(K::DeleteStartOfWord)) {
    if (selection) Type(QString(), false);
    else removeTo(WordLeft(caret_));
  } else if (event.matches(K::Delete) || event.key() == Qt::Key_Backspace) {
    // Both take a whole character, never half of one.
    const bool forward = event.key() != Qt::Key_Backspace;
    if (selection) {
      Type(QString(), false);
    } else if (forward) {
      removeTo(caret_.Index < LineLength(caret_.Line) ? TTextPos{caret_.Line, Cells(caret_.Line).Next(caret_.Index)}
                                                       : NextLineStart(caret_));
    } else if (caret_.Index > 0) {
      removeTo({caret_.Line, Cells(caret_.Line).Previous(caret_.Index)});
    } else if (caret_.Line > 0) {
      removeTo({caret_.Line - 1, LineLength(caret_.Line - 1)});
    }
  } else if (event.matches(K::InsertParagraphSeparator) || event.matches(K::InsertLineSeparator)) {
    Type(QStringLiteral("\n"), false);
  } else if (IsTypedText(event)) {
    Type(event.text(), true);
  } else {
    return false;
  }
  return true;
}

void TLinesEditor::keyPressEvent(QKeyEvent* event) {
  if (HandleOwnKey(*event)) return event->accept();
  if (HandleMoveKey(*event)) return event->accept();
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return event->accept();
  }
  if (!readOnly_ && HandleEditKey(*event)) return event->accept();
  event->ignore();
}

bool TLinesEditor::focusNextPrevChild(bool next) {
  // Tab is typed into an editable control.
  if (!readOnly_) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

// --- The input method ---

void TLinesEditor::inputMethodEvent(QInputMethodEvent* event) {
  if (readOnly_) return event->ignore();
  const QString& commit = event->commitString();
  if (!commit.isEmpty() || event->replacementLength() > 0) {
    // What is committed is one edit, one step of the undo, that replaces
    // the selection or the characters the input method names around the
    // caret.
    TTextPos from = SelectionStart(), to = SelectionEnd();
    if (event->replacementStart() != 0 || event->replacementLength() > 0) {
      const int length = LineLength(caret_.Line);
      from = {caret_.Line, std::clamp(caret_.Index + event->replacementStart(), 0, length)};
      to = {caret_.Line, std::clamp(from.Index + event->replacementLength(), 0, length)};
    }
    preedit_.clear();
    MoveCaret(EditPiece(from, to, TypedPiece(from, commit)), false);
  }
  preedit_ = event->preeditString();
  preeditCursor_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes())
    if (attribute.type == QInputMethodEvent::Cursor)
      preeditCursor_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
  if (!preedit_.isEmpty()) ScrollTo(caret_);
  Invalidate();
  event->accept();
}

QVariant TLinesEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle: {
      // Where the caret is, inside the text being composed too.
      QRectF caret = CellRect(caret_);
      if (!preedit_.isEmpty() && caret_.Line < Held()) {
        const QString& text = Shown(caret_.Line).Text;
        const TLineCells composed(text.left(caret_.Index) + preedit_.left(preeditCursor_), tabs_);
        caret.moveLeft((composed.Columns() - LeftCol()) * cellWidth_);
      }
      caret.setWidth(1);
      return caret.translated(viewport()->pos());
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return caret_.Index;
    case Qt::ImAnchorPosition:
      return anchor_.Line == caret_.Line ? anchor_.Index : caret_.Index;
    case Qt::ImSurroundingText:
      return caret_.Line < Held() ? Shown(caret_.Line).Text : QString();
    case Qt::ImCurrentSelection:
      return anchor_.Line == caret_.Line ? SelectedText() : QString();
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- Mouse ---

TTextPos TLinesEditor::PosAt(const QPoint& point) const {
  if (Held() == 0) return {};
  const int line =
      std::clamp(TopRow() + static_cast<int>(std::floor(qreal(point.y()) / rowHeight_)), 0, Held() - 1);
  // The nearer edge of the character under the point.
  const qreal column = LeftCol() + point.x() / cellWidth_;
  const TLineCells& cells = Cells(line);
  const TCell cell = cells.CellAtColumn(static_cast<int>(std::floor(std::max<qreal>(column, 0))));
  if (cell.Index >= cells.Length()) return {line, cells.Length()};
  return {line, column - cell.Column > cell.Width / 2.0 ? cell.End() : cell.Index};
}

bool TLinesEditor::InSelection(TTextPos pos) const {
  return HasSelection() && SelectionStart() <= pos && pos < SelectionEnd();
}

void TLinesEditor::mousePressEvent(QMouseEvent* event) {
  const TTextPos pos = PosAt(event->position().toPoint());
  if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
    // The primary selection goes in where the middle button is pressed.
    const QMimeData* primary = QApplication::clipboard()->mimeData(QClipboard::Selection);
    if (!readOnly_ && primary != nullptr) InsertData(*primary, pos, pos);
    return event->accept();
  }
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (!shift && InSelection(pos)) {
    // It may be the start of a drag of the selected text.
    dragStart_ = event->position().toPoint();
    return;
  }
  dragging_ = true;
  MoveCaret(pos, shift);
}

void TLinesEditor::mouseMoveEvent(QMouseEvent* event) {
  if (dragStart_ && (event->buttons() & Qt::LeftButton)) {
    if ((event->position().toPoint() - *dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
      dragStart_.reset();
      StartDrag();
    }
    return;
  }
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  MoveCaret(PosAt(event->position().toPoint()), true);
  if (viewport()->rect().contains(event->position().toPoint())) {
    dragScroll_.stop();
  } else if (!dragScroll_.isActive()) {
    dragScroll_.start(50, this);
  }
}

void TLinesEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  if (dragStart_) {
    // A click in the selection that did not drag: the caret goes there.
    dragStart_.reset();
    MoveCaret(PosAt(event->position().toPoint()), false);
  }
  const bool selected = dragging_;
  dragging_ = false;
  dragScroll_.stop();
  if (selected) OfferPrimarySelection();
}

void TLinesEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TTextPos pos = PosAt(event->position().toPoint());
  const TLineCells& cells = Cells(pos.Line);
  auto isWord = [&](int i) { return WordClassOf(cells, cells.CellAt(i)) == TWordClass::Word; };
  int start = pos.Index;
  int end = pos.Index;
  while (start > 0 && isWord(cells.Previous(start))) start = cells.Previous(start);
  while (end < cells.Length() && isWord(end)) end = cells.Next(end);
  dragStart_.reset();
  anchor_ = {pos.Line, start};
  MoveCaret({pos.Line, end}, true);
  dragging_ = false;
  OfferPrimarySelection();
}

void TLinesEditor::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  // Ctrl+wheel zooms, a point a notch, as Qt's and GTK's text views do.
  zoomAngle_ += event->angleDelta().y();
  const int steps = zoomAngle_ / 120;
  zoomAngle_ -= steps * 120;
  if (steps != 0) Zoom(steps);
  event->accept();
}

void TLinesEditor::Zoom(int steps) {
  QFont zoomed = font();
  const qreal points = zoomed.pointSizeF() > 0 ? zoomed.pointSizeF() : 10;
  zoomed.setPointSizeF(std::clamp(points + steps, kSmallestPoints, kLargestPoints));
  setFont(zoomed);
}

// --- Drag and drop ---

void TLinesEditor::MoveSelection(TTextPos at) {
  if (readOnly_ || !HasSelection() || InSelection(at) || at == SelectionEnd()) return;
  // The text goes in at the drop and out where it was, whichever first
  // keeps the other place.
  const TTextPos start = SelectionStart(), end = SelectionEnd();
  // The characters go with their formats, as a cut and paste takes them.
  const TTextPiece piece = Document().Between(start, end);
  if (at < start) {
    EditText(start, end, QString());
    Document().JoinNextEdit();
    const TTextPos inserted = EditPiece(at, at, piece);
    SetSelection(at, inserted);
  } else {
    const TTextPos inserted = EditPiece(at, at, piece);
    Document().JoinNextEdit();
    EditText(start, end, QString());
    // The removal before it moved the inserted text up by what it took.
    const TTextPos from = at.Line == end.Line ? TTextPos{start.Line, start.Index + at.Index - end.Index}
                                              : TTextPos{at.Line - (end.Line - start.Line), at.Index};
    const TTextPos to = inserted.Line == end.Line
                            ? TTextPos{start.Line, start.Index + inserted.Index - end.Index}
                            : TTextPos{inserted.Line - (end.Line - start.Line), inserted.Index};
    SetSelection(from, to);
  }
}

void TLinesEditor::StartDrag() {
  auto* drag = new QDrag(this);
  drag->setMimeData(SelectionData());
  const TTextPos start = SelectionStart(), end = SelectionEnd();
  droppedHere_ = false;
  const Qt::DropAction action =
      drag->exec(readOnly_ ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, readOnly_ ? Qt::CopyAction : Qt::MoveAction);
  // Moved to another control or program: the text goes from here.
  if (action == Qt::MoveAction && !droppedHere_ && !readOnly_) EditText(start, end, QString());
  droppedHere_ = false;
}

void TLinesEditor::dragEnterEvent(QDragEnterEvent* event) {
  // Files dropped on an editor are the window's to open.
  const QMimeData* data = event->mimeData();
  if (readOnly_ || data->hasUrls() || !(data->hasText() || data->hasHtml())) return event->ignore();
  event->acceptProposedAction();
}

void TLinesEditor::dragMoveEvent(QDragMoveEvent* event) {
  dropAt_ = PosAt(event->position().toPoint());
  ScrollTo(*dropAt_);
  Invalidate();
  event->acceptProposedAction();
}

void TLinesEditor::dragLeaveEvent(QDragLeaveEvent*) {
  dropAt_.reset();
  Invalidate();
}

void TLinesEditor::dropEvent(QDropEvent* event) {
  dropAt_.reset();
  Invalidate();
  const TTextPos at = PosAt(event->position().toPoint());
  const bool fromHere = event->source() == this;
  if (fromHere && (InSelection(at) || at == SelectionEnd())) return event->ignore();
  const bool move = fromHere && event->dropAction() == Qt::MoveAction;
  if (!move) {
    if (InsertData(*event->mimeData(), at, at)) event->acceptProposedAction();
    return;
  }
  MoveSelection(at);
  droppedHere_ = true;
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

// --- Focus and the caret's blinking ---

void TLinesEditor::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartCaretBlink();
}

void TLinesEditor::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Text still being composed is the input method's to commit or drop.
  preedit_.clear();
  caretBlink_.stop();
  viewport()->update();
}

void TLinesEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() == dragScroll_.timerId()) {
    // Selecting with the mouse outside the text scrolls towards it.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (point.y() < 0) verticalScrollBar()->setValue(TopRow() - 1);
    if (point.y() >= viewport()->height()) verticalScrollBar()->setValue(TopRow() + 1);
    if (point.x() < 0) horizontalScrollBar()->setValue(LeftCol() - 1);
    if (point.x() >= viewport()->width()) horizontalScrollBar()->setValue(LeftCol() + 1);
    MoveCaret(PosAt(point), true);
    return;
  }
  if (event->timerId() != caretBlink_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  caretOn_ = !caretOn_;
  const QRectF cell = CellRect(caret_);
  // With text being composed the caret is inside it: its whole line.
  if (!preedit_.isEmpty()) {
    viewport()->update(0, static_cast<int>(cell.top()), viewport()->width(), rowHeight_);
    return;
  }
  viewport()->update(QRectF(cell.left() - 1, cell.top(), 3, rowHeight_).toAlignedRect());
}

void TLinesEditor::RestartCaretBlink() {
  caretOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    caretBlink_.start(flash / 2, this);
  } else {
    caretBlink_.stop();
  }
  viewport()->update();
}
