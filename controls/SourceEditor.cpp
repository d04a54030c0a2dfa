// The pane editor: a scroll area that paints the lines in view from the
// pane's lines (controls/EditorLines.cpp), character cell by character cell
// in the columns of a fixed-width font, so that the line-attribute hook
// decides every cell's colours after the syntax colouring. Only the cells in
// view are measured and drawn, however long the line. Caret, selection,
// keys, mouse, clipboard and undo are its own.
#include "controls/SourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controls/FontFallback.h"

namespace {

// Ctrl+digit and Ctrl+Shift+digit; with Shift held the key may arrive as the
// digit's shifted symbol of a US keyboard.
int BookmarkDigit(const QKeyEvent& event) {
  // Returns the digit 0..9, or -1 for any other key, including key codes of 128 and above.
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
  // Each symbol's index is its digit: ")" is 0 and "(" is 9.
  static const QString kShifted = QStringLiteral(")!@#$%^&*(");
  const qsizetype at = key < 128 ? kShifted.indexOf(QChar(key)) : -1;
  return static_cast<int>(at);
}

// Characters past the cells that the colouring looks at.
constexpr int kColourLookAhead = 32;

// Word characters for word moves, word deletes and double-click selection.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Where Text, put in at From, ends.
TTextPos EndOf(TTextPos from, const QString& text) {
  const qsizetype breaks = text.count(u'\n');
  if (breaks == 0) return {from.Line, from.Index + static_cast<int>(text.size())};
  return {from.Line + static_cast<int>(breaks), static_cast<int>(text.size() - text.lastIndexOf(u'\n') - 1)};
}

// Typed text is taken as it comes, unless Ctrl (without Alt, which AltGr
// sends along) makes it a command.
bool IsTypedText(const QKeyEvent& event) {
  const QString text = event.text();
  // Control characters such as Backspace or Enter are left to the command keys.
  if (text.isEmpty() || !(text.front().isPrint() || text.front() == u'\t')) return false;
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Ctrl alone makes the key a command; Ctrl together with Alt (AltGr) still types.
  return !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier);
}

// Line ends of pasted text as the pane keeps them.
QString WithLineFeeds(QString text) {
  // CRLF is replaced first, so each pair becomes one line feed rather than two.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

// Child widget placed by SetGutterWidth in the viewport's left margin. It paints by calling the
// editor's PaintGutter, which hands drawing to OnPaintGutter.
class TEditorGutter : public QWidget {
 public:
  explicit TEditorGutter(TSourceEditor& editor) : QWidget(&editor), editor_(editor) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    editor_.PaintGutter(painter);
  }

 private:
  TSourceEditor& editor_;
};

// Every symbol kind starts as the palette's text on its base colour with no style. Listed kinds
// then get fixed foregrounds and styles; all keep the base background.
TSymbolColors DefaultSymbolColors(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Text);
  const QColor window = palette.color(QPalette::Base);
  TSymbolColors colors;
  colors.fill({text, window, 0});
  auto set = [&](TSymbolKind kind, QColor fc, TFontStyles style) {
    colors[static_cast<size_t>(kind)] = {fc, window, style};
  };
  set(TSymbolKind::Comment, QColor(0x00, 0x00, 0x80), fsBold);
  set(TSymbolKind::Strings, QColor(0x80, 0x00, 0x80), 0);
  set(TSymbolKind::Reserved, Qt::black, fsBold);
  set(TSymbolKind::Identifier, Qt::black, 0);
  set(TSymbolKind::Preproc, QColor(0x00, 0x80, 0x00), 0);
  set(TSymbolKind::Statement, text, fsBold);
  return colors;
}

// --- Construction, metrics and scrolling ---

TSourceEditor::TSourceEditor(QWidget* parent)
    : QAbstractScrollArea(parent), colors_(DefaultSymbolColors(palette())) {
  // The gutter is created before SetEditorFont and the margins, since resize and paint code reach
  // gutter_ without checking it.
  gutter_ = new TEditorGutter(*this);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  viewport()->setCursor(Qt::IBeamCursor);
  // Scroll bar values count rows and columns, not pixels, so one step is one line or one column.
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  // The font comes first: UpdateMetrics sets rowHeight_ and cellWidth_, which UpdateScrollRanges
  // divides by.
  SetEditorFont(QStringLiteral("Courier New"), 10, 1);
  setViewportMargins(gutterWidth_, 0, 0, 0);
  UpdateScrollRanges();
}

TSourceEditor::~TSourceEditor() = default;

void TSourceEditor::UpdateMetrics() {
  const QFontMetricsF metrics(font());
  // Kept at least 1 so the divisions by cell width and row height elsewhere never divide by zero.
  cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(u'0'));
  rowHeight_ = std::max(1, QFontMetrics(font()).height());
  ascent_ = QFontMetrics(font()).ascent();
  // Styled fonts are built from the old font, so they are rebuilt on demand.
  styledFonts_ = {};
  // Runs of characters are drawn whole only when every glyph, bold ones too,
  // fills exactly one cell; otherwise each character goes to its cell.
  QFont bold = font();
  bold.setBold(true);
  const QFontMetricsF boldMetrics(bold);
  fixedPitch_ = true;
  for (const QChar c : {u'W', u'i', u'.', u'M'})
    fixedPitch_ = fixedPitch_ && metrics.horizontalAdvance(c) == cellWidth_ &&
                  boldMetrics.horizontalAdvance(c) == cellWidth_;
  // Views do not hold pixel metrics, but clearing them makes the next paint start afresh with the
  // new font.
  views_.clear();
}

const QFont& TSourceEditor::StyledFont(TFontStyles style) const {
  // The four style bits index a cache of 16 fonts; each is built once per font from font() plus
  // those bits.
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

void TSourceEditor::UpdateScrollRanges() {
  const int rows = std::max(1, viewport()->height() / rowHeight_);
  verticalScrollBar()->setPageStep(rows);
  // The top row may be any line, so the last line can scroll up to the top.
  verticalScrollBar()->setRange(0, std::max(0, lines_.Held() - 1));
  const int columns = std::max(1, static_cast<int>(viewport()->width() / cellWidth_));
  horizontalScrollBar()->setPageStep(columns);
  // Room for the caret after the widest line.
  horizontalScrollBar()->setRange(0, std::max(0, lines_.WidestColumns() + 1 - columns));
}

// Pixel deltas are ignored: painting reads TopRow and LeftCol from the scroll bars, so the whole
// view is repainted.
void TSourceEditor::scrollContentsBy(int, int) { Invalidate(); }

void TSourceEditor::SetLeftTop(int leftCol, int topRow) {
  horizontalScrollBar()->setValue(leftCol);
  verticalScrollBar()->setValue(topRow);
}

int TSourceEditor::LeftCol() const { return horizontalScrollBar()->value(); }

int TSourceEditor::TopRow() const { return verticalScrollBar()->value(); }

int TSourceEditor::RowHeight() const { return rowHeight_; }

// Counts a partly shown last row: height 100 with rows of 16 gives 7, while page steps use the 6
// whole rows.
int TSourceEditor::VisibleRowCount() const { return (viewport()->height() + rowHeight_ - 1) / rowHeight_; }

void TSourceEditor::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize changes contentsRect, so the gutter's geometry is set again at the same width.
  SetGutterWidth(gutterWidth_);
  UpdateScrollRanges();
}

void TSourceEditor::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  UpdateMetrics();
  UpdateScrollRanges();
  Invalidate();
}

// --- The text and its views ---

QString TSourceEditor::LineText(int index) const {
  // Out of range yields an empty string rather than a view.
  if (index < 0 || index >= lines_.Count()) return {};
  return View(index).Text;
}

const TSourceEditor::TLineView& TSourceEditor::View(int index) const {
  const auto found = views_.find(index);
  if (found != views_.end()) return found->second;
  // The lines of a few screens are kept; scrolling further starts afresh.
  if (views_.size() > 1024) views_.clear();
  // A view holds the line's text, whether it has tabs, and its syntax colour runs, which are only
  // filled for Pascal highlighting.
  TLineView view;
  view.Text = lines_.Shown(index);
  view.Tabs = view.Text.contains(u'\t');
  // Only the cells take the syntax colours. A token that begins in them is
  // told by its first characters (a word longer than any reserved word is
  // an identifier), so a few more characters colour every cell right.
  if (highLighter_ == THighLighter::hlPascal)
    ColourPascalLine(QStringView(view.Text).left(kLineAttrCount + kColourLookAhead), lines_.StartState(index),
                     view.Runs);
  return views_.emplace(index, std::move(view)).first->second;
}

void TSourceEditor::TextChanged() {
  views_.clear();
  // While an update batch is open, range updates wait, so a bulk load does not rescan after every
  // line.
  if (lines_.updateCount_ == 0) UpdateScrollRanges();
  Invalidate();
}

void TSourceEditor::Reset() {
  views_.clear();
  ClearBookmarks();
  ClearUndo();
  const TTextPos old = caret_;
  // Caret and anchor go to the origin, and the wanted column is dropped. Status is told only if
  // the caret actually moved.
  caret_ = anchor_ = TTextPos{};
  wantedColumn_.reset();
  if (lines_.updateCount_ == 0) UpdateScrollRanges();
  SetLeftTop(0, 0);
  Invalidate();
  if (old != caret_) ChangeStatus();
}

int TSourceEditor::LineLength(int line) const {
  if (line < 0 || line >= lines_.Held()) return 0;
  return static_cast<int>(View(line).Text.size());
}

TTextPos TSourceEditor::Clamped(TTextPos pos) const {
  // An empty text has only the origin. Otherwise line and index are clamped: {9,50} on 3 lines
  // whose last has 4 characters gives {2,4}.
  if (lines_.Held() == 0) return {};
  pos.Line = std::clamp(pos.Line, 0, lines_.Held() - 1);
  pos.Index = std::clamp(pos.Index, 0, LineLength(pos.Line));
  return pos;
}

int TSourceEditor::ColumnIn(const TLineView& view, int index) const {
  // Without tabs, index and column are equal, even past the line's end.
  if (!view.Tabs) return index;
  int column = 0;
  const int end = std::min(index, static_cast<int>(view.Text.size()));
  // Each tab jumps to tabs_.Next of the current column; other characters take one column each.
  for (int i = 0; i < end; ++i) column = view.Text[i] == u'\t' ? tabs_.Next(column) : column + 1;
  // Indexes past the text add one column each, so a caret beyond the text still has a column.
  return column + std::max(0, index - end);
}

int TSourceEditor::ColumnOf(int line, int index) const {
  if (line < 0 || line >= lines_.Held()) return index;
  return ColumnIn(View(line), index);
}

// Returns the index of the character whose cells hold Column and sets At to the column where that
// character starts. A column inside a tab gives the tab, with At at its start.
int TSourceEditor::IndexAtColumn(const TLineView& view, const TTabStops& tabs, int column, int& at) {
  const int length = static_cast<int>(view.Text.size());
  if (!view.Tabs) {
    // Without tabs the column is clamped to the line, so a column past the end gives the length.
    const int index = std::clamp(column, 0, length);
    at = index;
    return index;
  }
  int col = 0;
  for (int i = 0; i < length; ++i) {
    const int next = view.Text[i] == u'\t' ? tabs.Next(col) : col + 1;
    if (next > column) {
      at = col;
      return i;
    }
    col = next;
  }
  // Past the last character, the result is the length and At is where the text ends.
  at = col;
  return length;
}

// --- Painting ---

void TSourceEditor::SyntaxAttrs(int index, TLineAttrs& attrs) const {
  // Every cell starts plain, so without Pascal highlighting, or for a line out of range, the hook
  // gets plain colours.
  attrs.fill(colors_[static_cast<size_t>(TSymbolKind::PlainText)]);
  if (highLighter_ != THighLighter::hlPascal || index < 0 || index >= lines_.Held()) return;
  for (const TColourRun& run : View(index).Runs) {
    // Runs are capped at kLineAttrCount, the number of cells that carry attributes.
    const int end = std::min(run.Start + run.Length, kLineAttrCount);
    for (int i = run.Start; i < end; ++i) attrs[static_cast<size_t>(i)] = colors_[static_cast<size_t>(run.Kind)];
  }
}

void TSourceEditor::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  painter.fillRect(area, colors_[static_cast<size_t>(TSymbolKind::PlainText)].BC);
  const int firstColumn = LeftCol();
  // Rounded up, so a column partly visible at the right edge is drawn too.
  const int lastColumn = firstColumn + static_cast<int>(std::ceil(viewport()->width() / cellWidth_));
  const int count = lines_.Count();
  // Starts at the first row the damaged area touches and stops below it or after the last line.
  for (int row = std::max(0, area.top() / rowHeight_);; ++row) {
    const int index = TopRow() + row;
    const int y = row * rowHeight_;
    if (y > area.bottom() || index >= count) break;
    PaintLine(painter, index, y, firstColumn, lastColumn);
  }
  // An empty text still shows where typing goes.
  if (count == 0 && hasFocus() && caretOn_ && TopRow() == 0 && firstColumn == 0)
    painter.fillRect(QRectF(0, 0, 1, rowHeight_), palette().color(QPalette::Text));
}

void TSourceEditor::PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) {
  const TLineView& view = View(index);
  const QString& text = view.Text;
  const int length = static_cast<int>(text.size());
  TLineAttrs attrs;
  SyntaxAttrs(index, attrs);
  // The hook sees the syntax colours and may replace any cell's colours before the selection is
  // laid over them.
  if (OnGetLineAttr) OnGetLineAttr(*this, text, index, attrs);

  // The selection goes over the hook's colours; a selection running on into
  // the next line covers this line's end too. Characters past the cells
  // keep the plain colours, or the selection's.
  const TTextPos selStart = SelectionStart();
  const TTextPos selEnd = SelectionEnd();
  int from = 0, to = 0;
  if (selStart != selEnd && selStart.Line <= index && index <= selEnd.Line) {
    from = selStart.Line == index ? selStart.Index : 0;
    // Length+1 takes in the cell just past the text, so a selection that runs into the next line
    // also shows on the line's end.
    to = selEnd.Line == index ? selEnd.Index : length + 1;
  }
  const TLineAttr selected{palette().color(QPalette::HighlightedText), palette().color(QPalette::Highlight), 0};
  const TLineAttr& plain = colors_[static_cast<size_t>(TSymbolKind::PlainText)];
  auto cell = [&](int i) -> TLineAttr {
    if (i >= from && i < to) {
      // Selected cells keep their style but take the selection colours; beyond the attribute cells
      // the style is cleared.
      TLineAttr attr = i < kLineAttrCount ? attrs[static_cast<size_t>(i)] : plain;
      attr.FC = selected.FC;
      attr.BC = selected.BC;
      if (i >= kLineAttrCount) attr.Style = 0;
      return attr;
    }
    return i < kLineAttrCount ? attrs[static_cast<size_t>(i)] : TLineAttr{plain.FC, plain.BC, 0};
  };
  auto x = [&](int column) { return (column - firstColumn) * cellWidth_; };

  // The cells in view: from the character that reaches into the first
  // column to the last column; past the text each cell is one column.
  int column = 0;
  int first = IndexAtColumn(view, tabs_, firstColumn, column);
  // Past the text, IndexAtColumn stops at the end. Example: 5 characters and firstColumn 20 give
  // index 5 at column 5, moved to index 20 at column 20, so each cell keeps one column.
  if (first >= length && column < firstColumn) {
    first += firstColumn - column;
    column = firstColumn;
  }
  struct TCell {
    int Index;
    int Column;
    int Width;
  };
  std::vector<TCell> cells;
  // Cells run through lastColumn inclusive. A tab is as wide as the gap to its next stop; every
  // other cell is one column wide.
  for (int i = first; column <= lastColumn; ++i) {
    const int width = i < length && text[i] == u'\t' ? tabs_.Next(column) - column : 1;
    cells.push_back({i, column, width});
    column += width;
  }

  // Backgrounds, run by run.
  for (size_t c = 0; c < cells.size();) {
    const QColor background = cell(cells[c].Index).BC;
    size_t d = c + 1;
    while (d < cells.size() && cell(cells[d].Index).BC == background) ++d;
    const TCell& last = cells[d - 1];
    painter.fillRect(QRectF(x(cells[c].Column), y, (last.Column + last.Width - cells[c].Column) * cellWidth_, rowHeight_),
                     background);
    c = d;
  }

  // The text, in runs of one foreground and style without tabs.
  for (size_t c = 0; c < cells.size() && cells[c].Index < length;) {
    const TLineAttr attr = cell(cells[c].Index);
    size_t d = c;
    // A run ends at a tab, at the text's end, or where foreground or style changes.
    while (d < cells.size() && cells[d].Index < length && text[cells[d].Index] != u'\t') {
      const TLineAttr next = cell(cells[d].Index);
      if (next.FC != attr.FC || next.Style != attr.Style) break;
      ++d;
    }
    if (d == c) {  // a tab: nothing to draw
      ++c;
      continue;
    }
    painter.setFont(StyledFont(attr.Style));
    painter.setPen(attr.FC);
    // Drawing a whole run is only right when every glyph, bold ones too, is one cell wide.
    // Otherwise each character goes to its own cell.
    if (fixedPitch_) {
      painter.drawText(QPointF(x(cells[c].Column), y + ascent_),
                       text.mid(cells[c].Index, cells[d - 1].Index - cells[c].Index + 1));
    } else {
      for (size_t e = c; e < d; ++e) painter.drawText(QPointF(x(cells[e].Column), y + ascent_), QString(text[cells[e].Index]));
    }
    c = d;
  }

  if (hasFocus() && caretOn_ && caret_.Line == index) {
    // The caret is a one-pixel bar at the caret index's column, drawn only while blinking is on
    // and its column is in view.
    const int caretColumn = ColumnIn(view, caret_.Index);
    if (caretColumn >= firstColumn && caretColumn <= lastColumn)
      painter.fillRect(QRectF(x(caretColumn), y, 1, rowHeight_), palette().color(QPalette::Text));
  }
}

void TSourceEditor::PaintGutter(QPainter& painter) {
  // The gutter is filled and given the font and pen first, then OnPaintGutter draws what it shows.
  painter.fillRect(gutter_->rect(), palette().color(QPalette::Button));
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::ButtonText));
  if (OnPaintGutter) OnPaintGutter(*this, painter);
}

void TSourceEditor::Invalidate() {
  viewport()->update();
  gutter_->update();
}

// --- Caret, selection and the modified flag ---

void TSourceEditor::SetCaret(int x, int y) { MoveCaret(Clamped({y, x}), false); }

void TSourceEditor::SetSelection(TTextPos anchor, TTextPos caret) {
  // The anchor is set first, so MoveCaret with selecting kept spans anchor to caret.
  anchor_ = Clamped(anchor);
  MoveCaret(Clamped(caret), true);
}

QString TSourceEditor::SelectedText() const { return lines_.Between(SelectionStart(), SelectionEnd()); }

// KeepColumn keeps the column remembered for up and down moves; any other move forgets it.
void TSourceEditor::MoveCaret(TTextPos pos, bool select, bool keepColumn) {
  const TTextPos old = caret_;
  caret_ = pos;
  if (!select) anchor_ = pos;
  if (!keepColumn) wantedColumn_.reset();
  EnsureCaretVisible();
  RestartCaretBlink();
  // Status is told only when the caret really moved, not for a move to where it already was.
  if (old != caret_) ChangeStatus();
}

void TSourceEditor::EnsureCaretVisible() {
  const int rows = std::max(1, viewport()->height() / rowHeight_);
  // Scrolls by no more than needed: a line above the view becomes the top row, and a line below it
  // becomes the bottom row.
  if (caret_.Line < TopRow()) {
    verticalScrollBar()->setValue(caret_.Line);
  } else if (caret_.Line >= TopRow() + rows) {
    verticalScrollBar()->setValue(caret_.Line - rows + 1);
  }
  const int columns = std::max(1, static_cast<int>(viewport()->width() / cellWidth_));
  // Columns count tabs expanded, so the horizontal check uses ColumnOf rather than the index.
  const int column = ColumnOf(caret_.Line, caret_.Index);
  if (column < LeftCol()) {
    horizontalScrollBar()->setValue(column);
  } else if (column >= LeftCol() + columns) {
    horizontalScrollBar()->setValue(column - columns + 1);
  }
}

void TSourceEditor::SetReadOnly(bool value) {
  readOnly_ = value;
  // A read-only pane takes no input method text.
  setAttribute(Qt::WA_InputMethodEnabled, !value);
}

// cleanAt_ is the count of applied steps at the last clean state; with none, every state is
// modified. Example: 3 steps with 1 undone and cleanAt_ 2 is unmodified.
bool TSourceEditor::Modified() const { return !cleanAt_ || *cleanAt_ != undo_.size() - undone_; }

void TSourceEditor::SetModified(bool value) {
  const bool was = Modified();
  // Setting modified drops the clean point; clearing it makes the current count clean.
  cleanAt_ = value ? std::nullopt : std::optional<size_t>(undo_.size() - undone_);
  if (was != Modified()) ChangeStatus();
}

void TSourceEditor::ChangeStatus() {
  if (OnChangeStatus) OnChangeStatus(*this);
}

// --- Editing and undo ---

void TSourceEditor::AdjustPositions(TTextPos from, TTextPos to, TTextPos newEnd) {
  // Like the cursors of a text document: a place inside the replaced text
  // goes to its start, a place at or after its end moves with the text
  // after it.
  auto adjust = [&](TTextPos& pos) {
    // Places before From stay. A place at From stays when text was replaced, but moves to the
    // inserted text's end when From equals To.
    if (pos < from || (pos == from && from != to)) return;
    if (pos < to) {
      pos = from;
    } else if (pos.Line == to.Line) {
      // Example: replacing {2,3}..{2,7} by "xy" ends at {2,5}, so {2,9} becomes {2,7}.
      pos = {newEnd.Line, newEnd.Index + pos.Index - to.Index};
    } else {
      // Places on later lines shift by the change in line count and keep their index.
      pos.Line += newEnd.Line - to.Line;
    }
  };
  for (std::optional<TTextPos>& mark : bookmarks_)
    if (mark) adjust(*mark);
  adjust(anchor_);
  const TTextPos caret = caret_;
  // The caret is adjusted last, so status is told once, only if it moved.
  adjust(caret_);
  if (caret != caret_) ChangeStatus();
}

TTextPos TSourceEditor::Apply(TTextPos from, TTextPos to, const QString& text) {
  // Apply changes the text and positions without recording undo; EditText, Undo and Redo record or
  // replay around it.
  const TTextPos end = lines_.Replace(from, to, text);
  AdjustPositions(from, to, end);
  TextChanged();
  gutter_->update();
  return end;
}

TTextPos TSourceEditor::EditText(TTextPos from, TTextPos to, const QString& text) {
  from = Clamped(from);
  to = Clamped(to);
  // From and To are put in order, so either may come first.
  if (to < from) std::swap(from, to);
  const QString removed = lines_.Between(from, to);
  // Replacing nothing by nothing records no step.
  if (removed.isEmpty() && text.isEmpty()) return to;
  const bool wasModified = Modified();
  // A new step discards the undone steps that Redo could have brought back.
  undo_.resize(undo_.size() - undone_);
  undone_ = 0;
  // A clean point among the discarded steps can no longer be reached, so no state stays clean.
  if (cleanAt_ && *cleanAt_ > undo_.size()) cleanAt_.reset();
  // The step keeps what it removed and inserted, with the caret and anchor from before, for Undo
  // to restore.
  undo_.push_back({from, removed, text, caret_, anchor_, false});
  const TTextPos end = Apply(from, to, text);
  if (wasModified != Modified()) ChangeStatus();
  return end;
}

void TSourceEditor::Type(const QString& text, bool typed) {
  const TTextPos from = SelectionStart();
  const TTextPos to = SelectionEnd();
  // A typed character right after the ones typed before joins their step,
  // so that one undo takes back what was typed in one go.
  if (typed && from == to && undone_ == 0 && !undo_.empty() && !text.contains(u'\n') &&
      (!cleanAt_ || *cleanAt_ != undo_.size())) {
    TEdit& last = undo_.back();
    // The last step must be typed, remove nothing, and end where this text goes in. Example: "ab"
    // typed from {0,0} ends at {0,2}, where "c" joins it.
    if (last.Typed && last.Removed.isEmpty() && EndOf(last.From, last.Inserted) == from) {
      last.Inserted += text;
      MoveCaret(Apply(from, to, text), false);
      return;
    }
  }
  const TTextPos end = EditText(from, to, text);
  // Only single-line typed steps can take later typing.
  if (typed && !text.contains(u'\n') && !undo_.empty()) undo_.back().Typed = true;
  MoveCaret(end, false);
}

void TSourceEditor::Undo() {
  if (!CanUndo()) return;
  const bool wasModified = Modified();
  // The last applied step sits undone_ places from the end.
  const TEdit& step = undo_[undo_.size() - undone_ - 1];
  // The inserted text, spanning From to EndOf(From, Inserted), is swapped back for the removed
  // text.
  Apply(step.From, EndOf(step.From, step.Inserted), step.Removed);
  ++undone_;
  anchor_ = Clamped(step.AnchorBefore);
  // The caret and anchor return to where they were before the step, with the selection they had.
  MoveCaret(Clamped(step.CaretBefore), true);
  if (wasModified != Modified()) ChangeStatus();
}

void TSourceEditor::Redo() {
  if (!CanRedo()) return;
  const bool wasModified = Modified();
  const TEdit& step = undo_[undo_.size() - undone_];
  // The removed text's span, measured from From, takes the inserted text again, and the caret goes
  // after it.
  const TTextPos end = Apply(step.From, EndOf(step.From, step.Removed), step.Inserted);
  --undone_;
  MoveCaret(end, false);
  if (wasModified != Modified()) ChangeStatus();
}

void TSourceEditor::ClearUndo() {
  const bool wasModified = Modified();
  undo_.clear();
  undone_ = 0;
  // Zero applied steps with an empty list makes the current text clean.
  cleanAt_ = 0;
  if (wasModified) ChangeStatus();
}

void TSourceEditor::Copy() const {
  if (SelectionStart() != SelectionEnd()) QApplication::clipboard()->setText(SelectedText());
}

void TSourceEditor::Cut() {
  if (SelectionStart() == SelectionEnd()) return;
  // Copy fills the clipboard before Type deletes the selection, as one untyped undo step.
  Copy();
  Type(QString(), false);
}

void TSourceEditor::Paste() {
  const QString text = WithLineFeeds(QApplication::clipboard()->text());
  // Pasting is one untyped step, so later typing never joins it.
  if (!text.isEmpty()) Type(text, false);
}

void TSourceEditor::SelectAll() {
  if (lines_.Held() == 0) return;
  anchor_ = {};
  // Selects from the origin to the end of the last line.
  MoveCaret({lines_.Held() - 1, LineLength(lines_.Held() - 1)}, true);
}

// --- Bookmarks ---

TBookmark TSourceEditor::Bookmark(int index) const {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return {};
  const std::optional<TTextPos>& mark = bookmarks_[static_cast<size_t>(index)];
  if (!mark) return {};
  // X is the index and Y the line, as SetBookmark takes them.
  return {true, mark->Index, mark->Line};
}

void TSourceEditor::SetBookmark(int index, int x, int y) {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return;
  // The place is clamped into the text; AdjustPositions then keeps it on its text through later
  // edits.
  bookmarks_[static_cast<size_t>(index)] = Clamped({y, x});
  gutter_->update();
}

void TSourceEditor::ClearBookmark(int index) {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return;
  bookmarks_[static_cast<size_t>(index)].reset();
  gutter_->update();
}

void TSourceEditor::ClearBookmarks() {
  for (std::optional<TTextPos>& mark : bookmarks_) mark.reset();
  gutter_->update();
}

void TSourceEditor::GotoBookmark(int index) {
  const TBookmark mark = Bookmark(index);
  if (mark.Valid) SetCaret(mark.X, mark.Y);
}

// --- Settings ---

void TSourceEditor::SetEditorFont(const QString& name, int size, int charset) {
  fontName_ = name;
  // InstalledFontFamily picks the family to use; the TypeWriter hint asks for a fixed-width font
  // if it is not found.
  QFont font(InstalledFontFamily(name));
  font.setStyleHint(QFont::TypeWriter);
  // A size of zero or less gives 10 points.
  font.setPointSize(size > 0 ? size : 10);
  setFont(font);
  fontCharset_ = charset;
  UpdateMetrics();
}

void TSourceEditor::SetTabStops(const QString& stops) {
  tabStops_ = stops;
  tabs_ = TTabStops(stops);
  // Views cache tab presence only, but the columns of every line change, so the widest width and
  // scroll ranges are worked out again.
  views_.clear();
  lines_.ForgetWidest();
  UpdateScrollRanges();
  Invalidate();
}

void TSourceEditor::SetGutterWidth(int width) {
  gutterWidth_ = std::max(0, width);
  setViewportMargins(gutterWidth_, 0, 0, 0);
  const QRect contents = contentsRect();
  // The gutter fills the margin left of the viewport, as high as the contents.
  gutter_->setGeometry(contents.left(), contents.top(), gutterWidth_, contents.height());
}

void TSourceEditor::SetHighLighter(THighLighter value) {
  // Colour runs depend on the highlighter, so views are dropped only when it changes.
  if (value == highLighter_) return;
  highLighter_ = value;
  views_.clear();
  Invalidate();
}

void TSourceEditor::SetColors(const TSymbolColors& colors) {
  colors_ = colors;
  Invalidate();
}

// --- Keys ---

TTextPos TSourceEditor::WordRight(TTextPos pos) const {
  const QString& text = View(pos.Line).Text;
  // At or past the line's end, the position goes to the start of the following line, clamped into
  // the text.
  if (pos.Index >= text.size()) return Clamped({pos.Line + 1, 0});
  int i = pos.Index;
  // Skips a run of word characters or one other non-space character, then the spaces after it.
  // Example: "foo  bar" from 0 gives 5.
  if (IsWordChar(text[i])) {
    while (i < text.size() && IsWordChar(text[i])) ++i;
  } else if (!text[i].isSpace()) {
    ++i;
  }
  while (i < text.size() && text[i].isSpace()) ++i;
  return {pos.Line, i};
}

TTextPos TSourceEditor::WordLeft(TTextPos pos) const {
  // At a line's start the position goes to the end of the line before; at the text's start it
  // stays.
  if (pos.Index == 0) return pos.Line == 0 ? pos : TTextPos{pos.Line - 1, LineLength(pos.Line - 1)};
  const QString& text = View(pos.Line).Text;
  int i = pos.Index;
  while (i > 0 && text[i - 1].isSpace()) --i;
  if (i > 0 && IsWordChar(text[i - 1])) {
    while (i > 0 && IsWordChar(text[i - 1])) --i;
  } else if (i > 0) {
    --i;
  }
  return {pos.Line, i};
}

TTextPos TSourceEditor::RowsAway(TTextPos pos, int rows) {
  // The column is taken once per run of vertical moves, so passing a short line does not lose it.
  if (!wantedColumn_) wantedColumn_ = ColumnOf(pos.Line, pos.Index);
  // The target line is clamped to the text, so moving past the first or last line stays on it.
  const int line = std::clamp(pos.Line + rows, 0, std::max(0, lines_.Held() - 1));
  if (lines_.Held() == 0) return {};
  int at = 0;
  // The wanted column is mapped to an index in the target line, landing on the character that
  // covers it.
  return {line, IndexAtColumn(View(line), tabs_, *wantedColumn_, at)};
}

bool TSourceEditor::HandleMoveKey(QKeyEvent& event) {
  using K = QKeySequence;
  const int pageRows = std::max(1, viewport()->height() / rowHeight_);
  const TTextPos pos = caret_;
  // A selection exists whenever caret and anchor differ.
  const bool selection = caret_ != anchor_;
  struct TMove {
    K::StandardKey Move;
    K::StandardKey Select;
    std::function<TTextPos()> To;
    bool KeepColumn = false;
  };
  // The end of the text: the last line's end, or the origin when there are no lines.
  const TTextPos end = lines_.Held() == 0 ? TTextPos{} : TTextPos{lines_.Held() - 1, LineLength(lines_.Held() - 1)};
  const TMove moves[] = {
      {K::MoveToNextChar, K::SelectNextChar,
       [&] {
         // With a selection and no Shift, Right collapses it to its end rather than moving a
         // character.
         if (selection && !(event.modifiers() & Qt::ShiftModifier)) return SelectionEnd();
         return pos.Index < LineLength(pos.Line) ? TTextPos{pos.Line, pos.Index + 1} : Clamped({pos.Line + 1, 0});
       }},
      {K::MoveToPreviousChar, K::SelectPreviousChar,
       [&] {
         // Likewise Left collapses a selection to its start.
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
         // A page key scrolls the view by a page as well as moving the caret.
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
      {K::MoveToEndOfDocument, K::SelectEndOfDocument, [&] { return end; }},
  };
  for (const TMove& move : moves) {
    // The select form is tested first; a key matching either form moves the caret, selecting only
    // with the select form.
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

bool TSourceEditor::HandleEditKey(QKeyEvent& event) {
  using K = QKeySequence;
  const bool selection = caret_ != anchor_;
  auto removeTo = [&](TTextPos to) {
    // Removing to the caret's own place records nothing.
    if (to != caret_) EditText(caret_, to, QString());
  };
  if (event.matches(K::Undo)) {
    Undo();
  } else if (event.matches(K::Redo)) {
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
      // Delete at a line's end takes the line break, joining the next line.
      removeTo(caret_.Index < LineLength(caret_.Line) ? TTextPos{caret_.Line, caret_.Index + 1}
                                                       : Clamped({caret_.Line + 1, 0}));
    } else if (caret_.Index > 0) {
      removeTo({caret_.Line, caret_.Index - 1});
    } else if (caret_.Line > 0) {
      // Backspace at a line's start joins the line with the one before.
      removeTo({caret_.Line - 1, LineLength(caret_.Line - 1)});
    }
  } else if (event.matches(K::DeleteEndOfWord)) {
    if (selection) Type(QString(), false);
    else removeTo(WordRight(caret_));
  } else if (event.matches(K::DeleteStartOfWord)) {
    if (selection) Type(QString(), false);
    else removeTo(WordLeft(caret_));
  } else if (event.matches(K::InsertParagraphSeparator) || event.matches(K::InsertLineSeparator)) {
    // A line break is inserted as an untyped step, so typing on either side of it never joins
    // across it.
    Type(QStringLiteral("\n"), false);
  } else if (IsTypedText(event)) {
    // Anything left that is printable text is typed and may join the previous typing step.
    Type(event.text(), true);
  } else {
    return false;
  }
  return true;
}

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  // Only Ctrl, without Alt, gives bookmark keys, so AltGr digits are still typed.
  const int digit = mods == Qt::ControlModifier ? BookmarkDigit(*event) : -1;
  if (digit >= 0) {
    if (!(event->modifiers() & Qt::ShiftModifier)) {
      GotoBookmark(digit);
    } else if (Bookmark(digit).Valid && Bookmark(digit).Y == CaretY()) {
      ClearBookmark(digit);
    } else {
      SetBookmark(digit, CaretX(), CaretY());
    }
    event->accept();
    return;
  }
  // Moves and Copy are handled before the read-only check, so a read-only pane still scrolls,
  // selects and copies.
  if (HandleMoveKey(*event)) return event->accept();
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return event->accept();
  }
  if (!readOnly_ && HandleEditKey(*event)) return event->accept();
  // Unhandled keys are ignored and pass on to the parent.
  event->ignore();
}

bool TSourceEditor::focusNextPrevChild(bool next) {
  // Tab is typed into an editable pane.
  if (!readOnly_) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void TSourceEditor::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text is typed; preedit text is not shown.
  if (!readOnly_ && !event->commitString().isEmpty()) Type(event->commitString(), true);
  event->accept();
}

QVariant TSourceEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle: {
      // The caret rectangle is in widget coordinates, hence the viewport's offset.
      const qreal x = (ColumnOf(caret_.Line, caret_.Index) - LeftCol()) * cellWidth_;
      const int y = (caret_.Line - TopRow()) * rowHeight_;
      return QRectF(x, y, 1, rowHeight_).translated(viewport()->pos());
    }
    case Qt::ImCursorPosition:
      return caret_.Index;
    case Qt::ImAnchorPosition:
      // The input method sees one line, so an anchor on another line is reported at the caret.
      return anchor_.Line == caret_.Line ? anchor_.Index : caret_.Index;
    case Qt::ImSurroundingText:
      return LineText(caret_.Line);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- Mouse ---

TTextPos TSourceEditor::PosAt(const QPoint& point) const {
  if (lines_.Held() == 0) return {};
  // The row under the point is clamped to the lines, so clicks above or below the text land on its
  // first or last line.
  const int line = std::clamp(TopRow() + static_cast<int>(std::floor(qreal(point.y()) / rowHeight_)), 0,
                              lines_.Held() - 1);
  // The nearer edge of the character under the point.
  const int column = LeftCol() + static_cast<int>(std::floor(point.x() / cellWidth_ + 0.5));
  const TLineView& view = View(line);
  int at = 0;
  int index = IndexAtColumn(view, tabs_, column, at);
  if (index < view.Text.size() && view.Text[index] == u'\t') {
    const int width = tabs_.Next(at) - at;
    // Past half of a tab's width, the click goes after the tab.
    if (column - at > width / 2) ++index;
  }
  return {line, index};
}

void TSourceEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  // Shift-click extends the selection from the anchor; a plain click collapses it.
  MoveCaret(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
}

void TSourceEditor::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  MoveCaret(PosAt(event->position().toPoint()), true);
  // Inside the view the drag needs no scrolling; outside it a 50 ms timer keeps scrolling towards
  // the pointer.
  if (viewport()->rect().contains(event->position().toPoint())) {
    dragScroll_.stop();
  } else if (!dragScroll_.isActive()) {
    dragScroll_.start(50, this);
  }
}

void TSourceEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  dragging_ = false;
  dragScroll_.stop();
}

void TSourceEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TTextPos pos = PosAt(event->position().toPoint());
  const QString& text = View(pos.Line).Text;
  int start = pos.Index;
  int end = pos.Index;
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  while (end < text.size() && IsWordChar(text[end])) ++end;
  anchor_ = {pos.Line, start};
  MoveCaret({pos.Line, end}, true);
  // The second press should not start a drag that would undo the word selection.
  dragging_ = false;
}

// --- Focus and the caret's blinking ---

void TSourceEditor::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartCaretBlink();
}

void TSourceEditor::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // With focus gone the caret is hidden by PaintLine, so blinking stops and the view repaints
  // without it.
  caretBlink_.stop();
  viewport()->update();
}

void TSourceEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() == dragScroll_.timerId()) {
    // Selecting with the mouse outside the text scrolls towards it.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    // One row or column per tick on the side the pointer has left, then the selection follows it.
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
  // Only a 3-pixel strip around the caret's bar is repainted.
  const qreal x = (ColumnOf(caret_.Line, caret_.Index) - LeftCol()) * cellWidth_;
  viewport()->update(QRectF(x - 1, (caret_.Line - TopRow()) * rowHeight_, 3, rowHeight_).toAlignedRect());
}

void TSourceEditor::RestartCaretBlink() {
  caretOn_ = true;
  // The caret is shown at once and toggles every half flash period; a period of zero, or no focus,
  // leaves it steady.
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    caretBlink_.start(flash / 2, this);
  } else {
    caretBlink_.stop();
  }
  viewport()->update();
}
