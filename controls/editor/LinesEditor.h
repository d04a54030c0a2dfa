// The editing core the text controls share: a view of a text document
// (controls/editor/TextDocument.h) as a scroll area of lines drawn in the
// cells of a fixed-width font (controls/editor/LineCells.h), with its own
// caret, selection, keys, mouse, input method, clipboards, drag and drop,
// zoom and accessibility (controls/editor/EditorAccessible.h). Edits and
// their undo go through the document. Which document it shows, how a line
// is painted and what an edit carries besides its characters is the
// control's own (the source panes, the merge window).
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QPointer>

#include "controls/ColourScheme.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/editor/LineCells.h"
#include "controls/editor/TextDocument.h"

class QMimeData;
class TSelectionOffer;
class TTextOffsets;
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
  // The characters the user sees before Pos in its line (a letter with its
  // accents, an emoji, a tab count one each): the status line's column,
  // 0-based.
  int CharacterColumn(TTextPos pos) const;
  int CaretColumn() const { return CharacterColumn(caret_); }
  // The selection runs from the anchor to the caret; none when they meet.
  void SetSelection(TTextPos anchor, TTextPos caret);
  TTextPos SelectionStart() const { return std::min(anchor_, caret_); }
  TTextPos SelectionEnd() const { return std::max(anchor_, caret_); }
  bool HasSelection() const { return anchor_ != caret_; }
  QString SelectedText() const;
  // The column where character Index of line Line is shown, tabs expanded
  // and wide characters two columns.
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
  // The text from From to To as data for the clipboard or a drag.
  virtual QMimeData* DataOf(TTextPos from, TTextPos to) const;
  QMimeData* SelectionData() const { return DataOf(SelectionStart(), SelectionEnd()); }
  void SelectAll();
  // Moves the selected text to At, as a drag within the text does: one
  // step of the undo, the moved text selected. Nothing when At is inside
  // the selection.
  void MoveSelection(TTextPos at);
  // The text being composed by the input method, shown at the caret.
  const QString& Preedit() const { return preedit_; }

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
  // The cells of line Line as it shows now; kept for the lines shown lately.
  const TLineCells& Cells(int line) const;
  const QFont& StyledFont(TFontStyles style) const;
  // Draws View as line Index at Y, columns First to Last in view, each
  // character's cells as Attr says for its first unit (past the text: the
  // cells after it) with the selection's colours over it, the text being
  // composed at the caret, underlined, and the caret.
  void PaintCells(QPainter& painter, const TShownLine& view, int index, int y, int firstColumn, int lastColumn,
                  const std::function<TLineAttr(int)>& attr);
  // Moves the caret, taking the anchor along unless Select.
  void MoveCaret(TTextPos pos, bool select, bool keepColumn = false);
  // Caret and scroll start afresh.
  void Reset();
  // Typed or pasted text replaces the selection.
  void Type(const QString& text, bool typed);
  // Puts in the text Data holds, where a paste or a drop puts it, as one
  // step of the undo; false when it holds none.
  virtual bool InsertData(const QMimeData& data, TTextPos from, TTextPos to);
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
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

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

  friend class TEditorAccessible;

  void TextChanging(const TTextChange& change) override;
  TTextPos PosAt(const QPoint& point) const;
  // The cell of Pos in the viewport.
  QRectF CellRect(TTextPos pos) const;
  // Tells assistive technology and the primary selection that the caret or
  // the selection moved, then the control.
  void CaretMoved(TTextPos oldCaret, TTextPos oldAnchor);
  // The selection becomes the X11 primary selection, where there is one.
  void OfferPrimarySelection() const;
  bool InSelection(TTextPos pos) const;
  void StartDrag();
  // Scrolls so that Pos shows, leaving the caret where it is.
  void ScrollTo(TTextPos pos);
  // Assistive technology's offsets, made when it first asks.
  TTextOffsets& Offsets() const;
  // Events for assistive technology, while one listens.
  void AccessibleCaretMoved(TTextPos oldCaret, TTextPos oldAnchor);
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
  // Ctrl+wheel: the font a point larger or smaller.
  void Zoom(int steps);
  // The wheel's turn not yet zoomed: touchpads and fine wheels send parts of
  // a notch.
  int zoomAngle_ = 0;
  // Moves the places along with an edit.
  void AdjustPositions(const TTextChange& change);

  bool readOnly_ = false;
  mutable std::unordered_map<int, TLineCells> cells_;
  // The input method's text being composed, and its cursor in it.
  QString preedit_;
  int preeditCursor_ = 0;
  // A press in the selection may begin a drag; a drop shows where it goes.
  std::optional<QPoint> dragStart_;
  std::optional<TTextPos> dropAt_;
  // A drag of this editor's selection that it dropped in itself.
  bool droppedHere_ = false;
  mutable std::unique_ptr<TTextOffsets> offsets_;
  // What the step under way removes, where, for assistive technology.
  std::optional<std::pair<int, QString>> removing_;
  // The primary selection this editor offers, while it is the clipboard's.
  mutable QPointer<TSelectionOffer> offer_;
  QBasicTimer caretBlink_;
  bool caretOn_ = true;
  QBasicTimer dragScroll_;
  bool dragging_ = false;
  // The column vertical moves keep to, once one has begun.
  std::optional<int> wantedColumn_;
  std::shared_ptr<TTextDocument> document_;
  mutable std::array<std::optional<QFont>, 16> styledFonts_;
};
