// The shared editing core: caret and selection, keys, mouse, input method,
// the caret's blinking and the undo history. The lines in view are painted
// by the control, each in the cells of its fixed-width font, so that only
// what shows is measured and drawn, however long the line.
#include "controls/editor/LinesEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controls/EditCommands.h"

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Typed text is taken as it comes, unless Ctrl (without Alt, which AltGr
// sends along) makes it a command.
bool IsTypedText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty() || !(text.front().isPrint() || text.front() == u'\t')) return false;
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier);
}

}  // namespace

QString WithLineFeeds(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

int ColumnsOfText(QStringView text, const TTabStops& tabs) {
  int column = 0;
  for (const QChar c : text) column = c == u'\t' ? tabs.Next(column) : column + 1;
  return column;
}

int ColumnsOfBytes(std::string_view bytes, bool utf8, const TTabStops& tabs) {
  int column = 0;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t') {
      column = tabs.Next(column);
    } else if (!utf8 || u < 0x80 || u >= 0xC0) {
      column += utf8 && u >= 0xF0 ? 2 : 1;
    }
  }
  return column;
}

// --- TTabStops ---

TTabStops::TTabStops(const QString& stops) {
  for (const QString& word : stops.split(u' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int column = word.toInt(&ok);
    if (ok && column > (stops_.empty() ? 0 : stops_.back())) stops_.push_back(column);
  }
  if (stops_.empty()) stops_.push_back(8);
  interval_ = stops_.size() > 1 ? stops_.back() - stops_[stops_.size() - 2] : stops_.back();
}

int TTabStops::Next(int column) const {
  const auto stop = std::upper_bound(stops_.begin(), stops_.end(), column);
  if (stop != stops_.end()) return *stop;
  return stops_.back() + ((column - stops_.back()) / interval_ + 1) * interval_;
}

// --- TLinesEditor ---

TLinesEditor::TLinesEditor(QWidget* parent, std::shared_ptr<TTextDocument> document)
    : QAbstractScrollArea(parent), document_(std::move(document)) {
  document_->AddListener(this);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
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
  TabsChanged();
  UpdateScrollRanges();
  Invalidate();
}

// --- The text ---

void TLinesEditor::TextChanged(const TTextChange& change) {
  // The view's caches follow first, so that the places are clamped to the
  // lines as they are now.
  LinesChanged(change);
  AdjustPositions(change);
}

void TLinesEditor::TextReplaced() {
  LinesReplaced();
  Reset();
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
  wantedColumn_.reset();
  SetLeftTop(0, 0);
  Invalidate();
  if (moved) StatusChanged();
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

int TLinesEditor::ColumnIn(const TShownLine& view, int index) const {
  if (!view.Tabs) return index;
  const int end = std::min(index, static_cast<int>(view.Text.size()));
  return ColumnsOfText(QStringView(view.Text).left(end), tabs_) + std::max(0, index - end);
}

int TLinesEditor::ColumnOf(int line, int index) const {
  if (line < 0 || line >= Held()) return index;
  return ColumnIn(Shown(line), index);
}

int TLinesEditor::IndexAtColumn(const TShownLine& view, int column, int& at) const {
  const int length = static_cast<int>(view.Text.size());
  if (!view.Tabs) {
    const int index = std::clamp(column, 0, length);
    at = index;
    return index;
  }
  int col = 0;
  for (int i = 0; i < length; ++i) {
    const int next = view.Text[i] == u'\t' ? tabs_.Next(col) : col + 1;
    if (next > column) {
      at = col;
      return i;
    }
    col = next;
  }
  at = col;
  return length;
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

void TLinesEditor::PaintCells(QPainter& painter, const TShownLine& view, int index, int y, int firstColumn,
                              int lastColumn, const std::function<TLineAttr(int)>& attr) {
  const QString& text = view.Text;
  const int length = static_cast<int>(text.size());
  auto x = [&](int column) { return (column - firstColumn) * cellWidth_; };

  // The cells in view: from the character that reaches into the first
  // column to the last column; past the text each cell is one column.
  int column = 0;
  int first = IndexAtColumn(view, firstColumn, column);
  if (first >= length && column < firstColumn) {
    first += firstColumn - column;
    column = firstColumn;
  }
  struct TCell {
    int Index;
    int Column;
    int Width;
  };
  int from = 0, to = 0;
  SelectedIn(index, length, from, to);
  const QColor selectedText = Scheme().SelectedText;
  const QColor selected = Scheme().Selected;
  std::vector<TCell> cells;
  std::vector<TLineAttr> attrs;
  for (int i = first; column <= lastColumn; ++i) {
    const int width = i < length && text[i] == u'\t' ? tabs_.Next(column) - column : 1;
    cells.push_back({i, column, width});
    TLineAttr& cell = attrs.emplace_back(attr(i));
    if (i >= from && i < to) {
      cell.FC = selectedText;
      cell.BC = selected;
    }
    column += width;
  }

  // Backgrounds, run by run.
  for (size_t c = 0; c < cells.size();) {
    const QColor background = attrs[c].BC;
    size_t d = c + 1;
    while (d < cells.size() && attrs[d].BC == background) ++d;
    const TCell& last = cells[d - 1];
    painter.fillRect(QRectF(x(cells[c].Column), y, (last.Column + last.Width - cells[c].Column) * cellWidth_, rowHeight_),
                     background);
    c = d;
  }

  // The text, in runs of one foreground and style without tabs.
  for (size_t c = 0; c < cells.size() && cells[c].Index < length;) {
    const TLineAttr& run = attrs[c];
    size_t d = c;
    while (d < cells.size() && cells[d].Index < length && text[cells[d].Index] != u'\t' &&
           attrs[d].FC == run.FC && attrs[d].Style == run.Style)
      ++d;
    if (d == c) {  // a tab: nothing to draw
      ++c;
      continue;
    }
    painter.setFont(StyledFont(run.Style));
    painter.setPen(run.FC);
    if (fixedPitch_) {
      painter.drawText(QPointF(x(cells[c].Column), y + ascent_),
                       text.mid(cells[c].Index, cells[d - 1].Index - cells[c].Index + 1));
    } else {
      for (size_t e = c; e < d; ++e)
        painter.drawText(QPointF(x(cells[e].Column), y + ascent_), QString(text[cells[e].Index]));
    }
    c = d;
  }

  if (!hasFocus() || !caretOn_ || caret_.Line != index) return;
  const int caretColumn = ColumnIn(view, caret_.Index);
  if (caretColumn >= firstColumn && caretColumn <= lastColumn)
    painter.fillRect(QRectF(x(caretColumn), y, 1, rowHeight_), Scheme().Text);
}

void TLinesEditor::Invalidate() { viewport()->update(); }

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
  if (old != caret_ || oldAnchor != anchor_) StatusChanged();
}

void TLinesEditor::EnsureCaretVisible() {
  const int rows = std::max(1, viewport()->height() / rowHeight_);
  if (caret_.Line < TopRow()) {
    verticalScrollBar()->setValue(caret_.Line);
  } else if (caret_.Line >= TopRow() + rows) {
    verticalScrollBar()->setValue(caret_.Line - rows + 1);
  }
  const int columns = std::max(1, static_cast<int>(viewport()->width() / cellWidth_));
  const int column = ColumnOf(caret_.Line, caret_.Index);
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
  if (caret != caret_ || anchor != anchor_) StatusChanged();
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

void TLinesEditor::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TLinesEditor::Cut() {
  if (!HasSelection()) return;
  Copy();
  Type(QString(), false);
}

void TLinesEditor::Paste() {
  const QString text = WithLineFeeds(QApplication::clipboard()->text());
  if (!text.isEmpty()) Type(text, false);
}

void TLinesEditor::SelectAll() {
  if (Held() == 0) return;
  anchor_ = {};
  MoveCaret(End(), true);
}

// --- Keys ---

TTextPos TLinesEditor::WordRight(TTextPos pos) const {
  const QString& text = Shown(pos.Line).Text;
  if (pos.Index >= text.size()) return NextLineStart(pos);
  int i = pos.Index;
  if (IsWordChar(text[i])) {
    while (i < text.size() && IsWordChar(text[i])) ++i;
  } else if (!text[i].isSpace()) {
    ++i;
  }
  while (i < text.size() && text[i].isSpace()) ++i;
  return {pos.Line, i};
}

TTextPos TLinesEditor::WordLeft(TTextPos pos) const {
  if (pos.Index == 0) return pos.Line == 0 ? pos : TTextPos{pos.Line - 1, LineLength(pos.Line - 1)};
  const QString& text = Shown(pos.Line).Text;
  int i = pos.Index;
  while (i > 0 && text[i - 1].isSpace()) --i;
  if (i > 0 && IsWordChar(text[i - 1])) {
    while (i > 0 && IsWordChar(text[i - 1])) --i;
  } else if (i > 0) {
    --i;
  }
  return {pos.Line, i};
}

TTextPos TLinesEditor::RowsAway(TTextPos pos, int rows) {
  if (!wantedColumn_) wantedColumn_ = ColumnOf(pos.Line, pos.Index);
  const int line = std::clamp(pos.Line + rows, 0, std::max(0, Held() - 1));
  if (Held() == 0) return {};
  int at = 0;
  return {line, IndexAtColumn(Shown(line), *wantedColumn_, at)};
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
  const TMove moves[] = {
      {K::MoveToNextChar, K::SelectNextChar,
       [&] {
         if (selection && !(event.modifiers() & Qt::ShiftModifier)) return SelectionEnd();
         return pos.Index < LineLength(pos.Line) ? TTextPos{pos.Line, pos.Index + 1} : NextLineStart(pos);
       }},
      {K::MoveToPreviousChar, K::SelectPreviousChar,
       [&] {
         if (selection && !(event.modifiers() & Qt::ShiftModifier)) return SelectionStart();
         if (pos.Index > 0) return TTextPos{pos.Line, pos.Index - 1};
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
  } else if (event.matches(K::Delete) || event.key() == Qt::Key_Backspace) {
    const bool forward = event.key() != Qt::Key_Backspace;
    if (selection) {
      Type(QString(), false);
    } else if (forward) {
      removeTo(caret_.Index < LineLength(caret_.Line) ? TTextPos{caret_.Line, caret_.Index + 1}
                                                       : NextLineStart(caret_));
    } else if (caret_.Index > 0) {
      removeTo({caret_.Line, caret_.Index - 1});
    } else if (caret_.Line > 0) {
      removeTo({caret_.Line - 1, LineLength(caret_.Line - 1)});
    }
  } else if (event.matches(K::DeleteEndOfWord)) {
    if (selection) Type(QString(), false);
    else removeTo(WordRight(caret_));
  } else if (event.matches(K::DeleteStartOfWord)) {
    if (selection) Type(QString(), false);
    else removeTo(WordLeft(caret_));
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

void TLinesEditor::inputMethodEvent(QInputMethodEvent* event) {
  if (!readOnly_ && !event->commitString().isEmpty()) Type(event->commitString(), true);
  event->accept();
}

QVariant TLinesEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle: {
      const qreal x = (ColumnOf(caret_.Line, caret_.Index) - LeftCol()) * cellWidth_;
      const int y = (caret_.Line - TopRow()) * rowHeight_;
      return QRectF(x, y, 1, rowHeight_).translated(viewport()->pos());
    }
    case Qt::ImCursorPosition:
      return caret_.Index;
    case Qt::ImAnchorPosition:
      return anchor_.Line == caret_.Line ? anchor_.Index : caret_.Index;
    case Qt::ImSurroundingText:
      return caret_.Line < Held() ? Shown(caret_.Line).Text : QString();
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
  const int column = LeftCol() + static_cast<int>(std::floor(point.x() / cellWidth_ + 0.5));
  const TShownLine& view = Shown(line);
  int at = 0;
  int index = IndexAtColumn(view, column, at);
  if (index < view.Text.size() && view.Text[index] == u'\t') {
    const int width = tabs_.Next(at) - at;
    if (column - at > width / 2) ++index;
  }
  return {line, index};
}

void TLinesEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  MoveCaret(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
}

void TLinesEditor::mouseMoveEvent(QMouseEvent* event) {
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
  dragging_ = false;
  dragScroll_.stop();
}

void TLinesEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TTextPos pos = PosAt(event->position().toPoint());
  const QString& text = Shown(pos.Line).Text;
  int start = pos.Index;
  int end = pos.Index;
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  anchor_ = {pos.Line, start};
  MoveCaret({pos.Line, end}, true);
  dragging_ = false;
}

// --- Focus and the caret's blinking ---

void TLinesEditor::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartCaretBlink();
}

void TLinesEditor::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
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
  const qreal x = (ColumnOf(caret_.Line, caret_.Index) - LeftCol()) * cellWidth_;
  viewport()->update(QRectF(x - 1, (caret_.Line - TopRow()) * rowHeight_, 3, rowHeight_).toAlignedRect());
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
