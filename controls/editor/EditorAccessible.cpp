// The accessible text of the editors, read from their document as it is
// asked for: a request for a range copies that range, a word or a
// character reads its own line only.
#include "controls/editor/EditorAccessible.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>

#include "controls/editor/LinesEditor.h"
#include "controls/editor/TextOffsets.h"

namespace {

// Qt asks each installed factory for an accessible object. Only a TLinesEditor gets one here, and
// a null result leaves any other object to other factories or to Qt's defaults.
QAccessibleInterface* EditorFactory(const QString&, QObject* object) {
  if (auto* editor = qobject_cast<TLinesEditor*>(object)) return new TEditorAccessible(editor);
  return nullptr;
}

}  // namespace

void InstallEditorAccessibility() {
  // A function-local static is initialised once, so repeated calls install the factory only once.
  static const bool installed = [] {
    QAccessible::installFactory(EditorFactory);
    return true;
  }();
  (void)installed;
}

// A test listener counts as listening even while Qt's own accessibility is off.
bool AccessibilityListens() { return TAccessibilitySeams::Listener != nullptr || QAccessible::isActive(); }

void TellAccessibility(QAccessibleEvent& event) {
  // With a listener set, the event goes to it alone and never to Qt.
  if (TAccessibilitySeams::Listener) return TAccessibilitySeams::Listener(&event);
  QAccessible::updateAccessibility(&event);
}

TEditorAccessible::TEditorAccessible(TLinesEditor* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

TLinesEditor& TEditorAccessible::Editor() const { return *static_cast<TLinesEditor*>(widget()); }

QAccessible::State TEditorAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.multiLine = true;
  state.selectableText = true;
  // ReadOnly is read on each call, so readOnly and editable always stay opposite and follow the
  // editor's current mode.
  state.readOnly = Editor().ReadOnly();
  state.editable = !Editor().ReadOnly();
  state.focusable = true;
  return state;
}

QString TEditorAccessible::text(QAccessible::Text t) const {
  // The value of a text control is its text, as Qt's own controls give it.
  if (t == QAccessible::Value) return text(0, characterCount());
  return QAccessibleWidget::text(t);
}

void* TEditorAccessible::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  // The editable interface is offered only while the editor is writable; replaceText checks
  // ReadOnly again for a caller that kept it.
  if (t == QAccessible::EditableTextInterface && !Editor().ReadOnly())
    return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

// --- Caret and selection ---

void TEditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // The editor has at most one selection: any other index, or no selection, reports the empty
  // range 0..0.
  if (selectionIndex != 0 || !Editor().HasSelection()) return;
  *startOffset = Editor().Offsets().Offset(Editor().SelectionStart());
  *endOffset = Editor().Offsets().Offset(Editor().SelectionEnd());
}

int TEditorAccessible::selectionCount() const { return Editor().HasSelection() ? 1 : 0; }

void TEditorAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TEditorAccessible::removeSelection(int selectionIndex) {
  // Collapsing the selection onto the caret removes it and leaves the caret where it was.
  if (selectionIndex == 0) Editor().SetSelection(Editor().caret_, Editor().caret_);
}

void TEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  const TTextOffsets& offsets = Editor().Offsets();
  // The offsets are passed in the order given, so a start after the end is handed to SetSelection
  // as it is.
  Editor().SetSelection(offsets.Position(startOffset), offsets.Position(endOffset));
}

int TEditorAccessible::cursorPosition() const { return Editor().Offsets().Offset(Editor().caret_); }

void TEditorAccessible::setCursorPosition(int position) {
  const TTextPos pos = Editor().Offsets().Position(position);
  Editor().SetSelection(pos, pos);
}

// --- The text ---

int TEditorAccessible::characterCount() const { return Editor().Offsets().Count(); }

QString TEditorAccessible::text(int startOffset, int endOffset) const {
  const TTextOffsets& offsets = Editor().Offsets();
  // The offsets may come in either order: text(5, 2) returns the same as text(2, 5).
  const TTextPos from = offsets.Position(std::min(startOffset, endOffset));
  const TTextPos to = offsets.Position(std::max(startOffset, endOffset));
  return Editor().Document().Between(from, to).Text;
}

void TEditorAccessible::RangeAt(int offset, QAccessible::TextBoundaryType boundary, int& start, int& end) const {
  const TTextOffsets& offsets = Editor().Offsets();
  const int count = offsets.Count();
  // Out-of-range offsets are pinned to the text: -3 becomes 0 and count + 5 becomes count.
  offset = std::clamp(offset, 0, count);
  if (boundary == QAccessible::NoBoundary) {
    start = 0;
    end = count;
    return;
  }
  const TTextPos pos = offsets.Position(offset);
  const TLineCells& cells = Editor().Cells(pos.Line);
  // Subtracting the position within the line gives the line's first offset. For example, offset 12
  // at index 4 gives lineStart 8, and a three-unit line that is not the last gives lineEnd 12.
  const int lineStart = offset - pos.Index;
  // A line's end is a character of its own, "\n", but on the last line.
  const int lineEnd = lineStart + cells.Length() + (pos.Line + 1 < Editor().Held() ? 1 : 0);
  start = lineStart;
  end = lineEnd;
  // A paragraph is treated as a line.
  if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) return;
  // At or past the line's last character the unit runs from the offset to lineEnd. That is the
  // "\n" itself, or an empty range on the last line.
  if (pos.Index >= cells.Length()) {
    start = offset;
    end = lineEnd;
    return;
  }
  if (boundary == QAccessible::CharBoundary) {
    // A character is the cell's whole cluster, so a surrogate pair or a letter with its accents
    // spans several units.
    const TCell cell = cells.CellAt(pos.Index);
    start = lineStart + cell.Index;
    end = lineStart + cell.End();
    return;
  }
  // Every boundary type other than the ones above is searched as sentences, and only within this
  // line's text.
  QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                   : QTextBoundaryFinder::Sentence,
                             cells.Text());
  finder.setPosition(pos.Index);
  // When the offset is already on a boundary the unit starts there. toPreviousBoundary gives -1
  // when there is none, and start then clamps that to the line's start.
  const qsizetype first = finder.isAtBoundary() ? pos.Index : finder.toPreviousBoundary();
  finder.setPosition(pos.Index);
  const qsizetype last = finder.toNextBoundary();
  start = lineStart + static_cast<int>(std::max<qsizetype>(first, 0));
  // With no next boundary the unit ends at the line's last character.
  end = last < 0 ? lineStart + cells.Length() : lineStart + static_cast<int>(last);
}

QString TEditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const {
  RangeAt(offset, boundaryType, *startOffset, *endOffset);
  return text(*startOffset, *endOffset);
}

QString TEditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
  // The unit before is the one holding the character just before this unit's start; at the text's
  // start it is empty at 0.
  int start = 0, end = 0;
  RangeAt(offset, boundaryType, start, end);
  if (start <= 0) {
    *startOffset = *endOffset = 0;
    return {};
  }
  return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TEditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
  int start = 0, end = 0;
  RangeAt(offset, boundaryType, start, end);
  // The unit after starts where this one ends; from the last unit the result is empty at
  // characterCount.
  if (end >= characterCount()) {
    *startOffset = *endOffset = characterCount();
    return {};
  }
  return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// The text has no attributes: one empty run covers all of it.
QString TEditorAccessible::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

// --- On screen ---

QRect TEditorAccessible::characterRect(int offset) const {
  // The cell's rectangle is in viewport coordinates: its corner is mapped to the screen and its
  // size is kept.
  const QRectF cell = Editor().CellRect(Editor().Offsets().Position(offset));
  const QPoint topLeft = Editor().viewport()->mapToGlobal(cell.topLeft().toPoint());
  return QRect(topLeft, cell.size().toSize());
}

int TEditorAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = Editor().viewport()->mapFromGlobal(point);
  // A point outside the viewport gives -1, the interface's value for no character.
  if (!Editor().viewport()->rect().contains(local)) return -1;
  return Editor().Offsets().Offset(Editor().PosAt(local));
}

// Only the start is brought into view; the end index is ignored.
void TEditorAccessible::scrollToSubstring(int startIndex, int) {
  TLinesEditor& editor = Editor();
  const TTextPos pos = editor.Offsets().Position(startIndex);
  editor.ScrollTo(pos);
}

// --- Edits ---

void TEditorAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

// An insertion is a replacement of the empty range at Offset.
void TEditorAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TEditorAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  TLinesEditor& editor = Editor();
  // deleteText and insertText come through here, so this check refuses all three edits while
  // read-only.
  if (editor.ReadOnly()) return;
  const TTextOffsets& offsets = editor.Offsets();
  // The caret is collapsed onto the position EditText returns for the end of the new text.
  const TTextPos end = editor.EditText(offsets.Position(startOffset), offsets.Position(endOffset), WithLineFeeds(text));
  editor.SetSelection(end, end);
}
