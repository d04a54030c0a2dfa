// The editing core the text controls share: a view of a text document
// (controls/editor/TextDocument.h) as a scroll area of lines drawn in the
// cells of a fixed-width font, with its own caret, selection, keys, mouse
// and input method. Edits and their undo go through the document. Which document it
// shows, how a line is painted and what an edit carries besides its
// characters is the control's own (the source panes, the merge window).
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QFont>

#include "controls/ColourScheme.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "controls/editor/TextDocument.h"

class QPainter;

using TFontStyles = uint8_t;
enum : TFontStyles { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// One character cell of a painted line.
struct TLineAttr {
  QColor FC;  // foreground
  QColor BC;  // background
  TFontStyles Style = 0;
  bool operator==(const TLineAttr&) const = default;
};

// Tab stops as columns; past the last one its interval repeats.
class TTabStops {
 public:
  // E.g. "3 5": stops at columns 3 and 5, then every 2 columns.
  explicit TTabStops(const QString& stops = QStringLiteral("8"));
  // The first stop after Column.
  int Next(int column) const;

 private:
  std::vector<int> stops_;
  int interval_ = 8;
};

// Columns of a line of Bytes in a code page whose ASCII bytes are
// characters of their own; a UTF-8 sequence is one character (two for one
// that needs a surrogate pair, as QString counts).
int ColumnsOfBytes(std::string_view bytes, bool utf8, const TTabStops& tabs);

// Columns of Text, tabs expanded.
int ColumnsOfText(QStringView text, const TTabStops& tabs);
// Line ends of pasted text as the controls keep them: "\n".
QString WithLineFeeds(QString text);

class TLinesEditor : public QAbstractScrollArea, private TTextListener {
  Q_OBJECT

 public:
  // Scrolling, in columns and rows; every line can be the top row.
  void SetLeftTop(int leftCol, int topRow);
  int LeftCol() const;
  int TopRow() const;
  // Rows shown, the last one possibly in part.
  int VisibleRowCount() const;
  int RowHeight() const;

  // The caret, 0-based; clamped to the existing text.
  void SetCaret(int x, int y);
  int CaretX() const { return caret_.Index; }
  int CaretY() const { return caret_.Line; }
  // The selection runs from the anchor to the caret; none when they meet.
  void SetSelection(TTextPos anchor, TTextPos caret);
  TTextPos SelectionStart() const { return std::min(anchor_, caret_); }
  TTextPos SelectionEnd() const { return std::max(anchor_, caret_); }
  bool HasSelection() const { return anchor_ != caret_; }
  QString SelectedText() const;
  // The column where character Index of line Line is shown, tabs expanded.
  int ColumnOf(int line, int index) const;
  // Scrolls so that the caret shows.
  void EnsureCaretVisible();
  // Scrolls Line into the middle of the view, unless it shows whole
  // already: a line found or walked to is seen with the lines around it.
  void CentreLine(int line);

  // A read-only control keeps its caret and selection.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool Modified() const;
  void SetModified(bool value);
  // Repaints the text.
  virtual void Invalidate();
  // The colours the control paints in: light, or dark on a dark desktop.
  const TColourScheme& Scheme() const { return TColourScheme::For(palette()); }

  // The user's edits: each can be undone, and marks the text modified.
  // Replaces the text from From to To by Text ("\n" starts a new line) in
  // the format typing there would give it; the caret, the selection and the
  // marks move with the text. Returns where the new text ends.
  TTextPos EditText(TTextPos from, TTextPos to, const QString& text);
  void Undo();
  void Redo();
  bool CanUndo() const { return document_->CanUndo(); }
  bool CanRedo() const { return document_->CanRedo(); }
  void Cut();
  virtual void Copy() const;
  virtual void Paste();
  void SelectAll();

 protected:
  // Shows Document, which it keeps.
  TLinesEditor(QWidget* parent, std::shared_ptr<TTextDocument> document);
  ~TLinesEditor() override;

  TTextDocument& Document() { return *document_; }
  const TTextDocument& Document() const { return *document_; }

  // --- What the control shows ---

  // Lines held: at least one.
  int Held() const { return document_->Count(); }
  virtual const TShownLine& Shown(int index) const = 0;
  // Columns of the widest line, tabs expanded.
  virtual int WidestColumns() const = 0;
  // Text typed or pasted at At, in the format it takes there.
  virtual TTextPiece TypedPiece(TTextPos, const QString& text) const { return {text, {}}; }
  // Draws line Index at Y, columns First to Last in view.
  virtual void PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) = 0;
  virtual QColor Background() const;
  // The text changed: cached views and the scroll range follow. Replaced:
  // the program replaced every line, and caret and scroll start afresh.
  virtual void LinesChanged(const TTextChange& change);
  virtual void LinesReplaced();
  // The font changed: what was measured in it is gone.
  virtual void MetricsChanged() {}
  // The tab stops changed: so did the columns of lines with tabs.
  virtual void TabsChanged() {}
  // Places the control keeps besides caret and anchor, moved by an edit.
  virtual void ForEachMark(const std::function<void(TTextPos&)>&) {}
  // The caret moved or the modified flag changed.
  virtual void StatusChanged() {}
  // Keys of the control's own, tried first.
  virtual bool HandleOwnKey(QKeyEvent&) { return false; }

  // --- For the control ---

  void UpdateMetrics();
  void UpdateScrollRanges();
  int LineLength(int line) const;
  TTextPos Clamped(TTextPos pos) const;
  // The end of the text.
  TTextPos End() const;
  // The start of the line after Pos's; Pos itself on the last line.
  TTextPos NextLineStart(TTextPos pos) const;
  int ColumnIn(const TShownLine& view, int index) const;
  // Characters of View from Column on; the column of the character returned.
  int IndexAtColumn(const TShownLine& view, int column, int& at) const;
  const QFont& StyledFont(TFontStyles style) const;
  // Draws View as line Index at Y, columns First to Last in view, each
  // character's cell as Attr says (past the text: the cells after it) with
  // the selection's colours over it, and the caret.
  void PaintCells(QPainter& painter, const TShownLine& view, int index, int y, int firstColumn, int lastColumn,
                  const std::function<TLineAttr(int)>& attr);
  // Moves the caret, taking the anchor along unless Select.
  void MoveCaret(TTextPos pos, bool select, bool keepColumn = false);
  // Caret and scroll start afresh.
  void Reset();
  void ClearUndo() { document_->ClearUndo(); }
  // Typed or pasted text replaces the selection.
  void Type(const QString& text, bool typed);
  // Replaces the text from From to To by Piece as one step of the undo.
  TTextPos EditPiece(TTextPos from, TTextPos to, const TTextPiece& piece);
  void SetTabs(const TTabStops& tabs);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void scrollContentsBy(int dx, int dy) override;

  TTabStops tabs_;
  TTextPos caret_;
  TTextPos anchor_;
  // Font measures: the width of a cell (a character of the fixed-width
  // font), the row height and the baseline; runs are drawn whole only when
  // every glyph, bold ones too, fills exactly one cell.
  qreal cellWidth_ = 8;
  int rowHeight_ = 16;
  int ascent_ = 12;
  bool fixedPitch_ = true;

 private:
  void TextChanged(const TTextChange& change) override;
  void TextReplaced() override;
  void ModifiedChanged() override;

  TTextPos PosAt(const QPoint& point) const;
  // The characters of line Index (Length long) that the selection covers,
  // From to To; past Length when it runs on into the next line.
  void SelectedIn(int index, int length, int& from, int& to) const;
  void RestartCaretBlink();
  TTextPos WordLeft(TTextPos pos) const;
  TTextPos WordRight(TTextPos pos) const;
  // Rows away in the column vertical moves keep to.
  TTextPos RowsAway(TTextPos pos, int rows);
  bool HandleMoveKey(QKeyEvent& event);
  bool HandleEditKey(QKeyEvent& event);
  // Moves the places along with an edit.
  void AdjustPositions(const TTextChange& change);

  bool readOnly_ = false;
  QBasicTimer caretBlink_;
  bool caretOn_ = true;
  QBasicTimer dragScroll_;
  bool dragging_ = false;
  // The column vertical moves keep to, once one has begun.
  std::optional<int> wantedColumn_;
  std::shared_ptr<TTextDocument> document_;
  mutable std::array<std::optional<QFont>, 16> styledFonts_;
};
