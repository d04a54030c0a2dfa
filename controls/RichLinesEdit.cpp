/*
 * Extends a plain-text control so that very long unwrapped lines paint fast and pasted rich text
 * keeps its formats. paintEvent asks LongLineIn whether any long block (IsLong) meets the damaged
 * area. If none does, the base control paints as usual. Otherwise PaintBlocks paints every visible
 * block itself, following the base control's steps, and hands each long block to DrawShownPart,
 * which lays out and draws only the characters near the visible columns. insertFromMimeData
 * prefers the rich-text MIME format, then HTML, then plain text.
 */
#include "controls/RichLinesEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// Checked before HTML on paste, so a fragment copied from a Qt text control is taken with its own
// formats.
constexpr char kRichText[] = "application/x-qrichtext";
// Characters from which a line is drawn only where it shows.
constexpr int kLongLine = 4096;
// Characters drawn either side of those that show, so that a glyph reaching
// into view from outside is whole.
constexpr int kShownMargin = 8;

// Ranges clipped to characters From to To and counted from From; a range
// reaching past the end of the text keeps its reach.
QList<QTextLayout::FormatRange> Clipped(const QList<QTextLayout::FormatRange>& ranges, int from, int to,
                                        int length) {
  QList<QTextLayout::FormatRange> clipped;
  for (QTextLayout::FormatRange range : ranges) {
    // Example: range {start 5, length 10}, From 8, To 12, Length 100 gives start 8 and end 12,
    // rebased to {0, 4}.
    const int start = std::max(range.start, from);
    const int end = to == length ? range.start + range.length : std::min(range.start + range.length, to);
    // A range lying wholly outside From..To is dropped.
    if (end <= start) continue;
    range.start = start - from;
    range.length = end - start;
    clipped.append(range);
  }
  return clipped;
}

// Moves Index off the second half of a surrogate pair.
int OnCharacter(const QString& text, int index) {
  // Stepping back one keeps a surrogate pair whole: at a window's start the pair is taken in, and
  // at its end the pair is left out.
  return index > 0 && index < text.size() && text[index].isLowSurrogate() ? index - 1 : index;
}

}  // namespace

TRichLinesEdit::TRichLinesEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void TRichLinesEdit::resizeEvent(QResizeEvent* event) {
  // A new width makes the control lay every line out anew (and keep a
  // layout for each), which lines without wrap do not need.
  if (lineWrapMode() != NoWrap) return QPlainTextEdit::resizeEvent(event);
  // The base control gets the new width as both old and new width, so it sees only a height
  // change; 640x600 to 800x600 reaches it as 800x600 from 800x600.
  QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
  QPlainTextEdit::resizeEvent(&sameWidth);
}

bool TRichLinesEdit::canInsertFromMimeData(const QMimeData* source) const {
  // Must agree with insertFromMimeData, which reads exactly these three kinds.
  return source->hasText() || source->hasHtml() || source->hasFormat(QLatin1String(kRichText));
}

void TRichLinesEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || source == nullptr) return;
  QTextDocumentFragment fragment;
  if (source->hasFormat(QLatin1String(kRichText))) {
    fragment = QTextDocumentFragment::fromHtml(QString::fromUtf8(source->data(QLatin1String(kRichText))), document());
  } else if (source->hasHtml()) {
    fragment = QTextDocumentFragment::fromHtml(source->html(), document());
  } else {
    fragment = QTextDocumentFragment::fromPlainText(source->text());
  }
  // A paste that yields nothing leaves the text and the caret as they are.
  if (fragment.isEmpty()) return;
  textCursor().insertFragment(fragment);
  ensureCursorVisible();
}

bool TRichLinesEdit::IsLong(const QTextBlock& block) {
  // Partial drawing copies only the block's text formats and its first line's geometry. So it
  // needs a single laid-out line, no extra layout formats and no preedit text.
  if (block.length() < kLongLine) return false;
  const QTextLayout* layout = block.layout();
  return layout != nullptr && layout->lineCount() == 1 && layout->formats().isEmpty() &&
         layout->preeditAreaText().isEmpty();
}

bool TRichLinesEdit::LongLineIn(const QRect& rect) {
  QPointF offset = contentOffset();
  // Stops once the running offset passes the damaged area's bottom, so only blocks that can show
  // are tested.
  for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= rect.bottom();
       block = block.next()) {
    const QRectF bounds = blockBoundingRect(block).translated(offset);
    if (block.isVisible() && bounds.bottom() >= rect.top() && IsLong(block)) return true;
    offset.ry() += bounds.height();
  }
  return false;
}

void TRichLinesEdit::paintEvent(QPaintEvent* event) {
  // Qt draws a line's every glyph, also those far out of view, which for a
  // line of a megabyte takes longer than a key may.
  if (overwriteMode() || !LongLineIn(event->rect())) return QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  PaintBlocks(painter, event->rect());
}

void TRichLinesEdit::PaintBlocks(QPainter& painter, const QRect& rect) {
  // As QPlainTextEdit paints, but for its long lines.
  QPointF offset = contentOffset();
  QRect clip = rect;
  // maxX bounds the clip to the wider of the viewport and the laid-out document, plus room for the
  // cursor, so nothing is drawn past the text's reach.
  const qreal widest = document()->documentLayout()->documentSize().width();
  const int maxX = static_cast<int>(offset.x() + std::max<qreal>(viewport()->width(), widest) -
                                    document()->documentMargin() + cursorWidth());
  clip.setRight(std::min(clip.right(), maxX));
  painter.setBrushOrigin(offset);
  painter.setClipRect(clip);
  const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
  painter.setPen(context.palette.text().color());
  const bool showsCursor = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
  QTextBlock block = firstVisibleBlock();
  for (; block.isValid(); block = block.next()) {
    const QRectF bounds = blockBoundingRect(block).translated(offset);
    if (block.isVisible() && bounds.bottom() >= clip.top() && bounds.top() <= clip.bottom()) {
      const QBrush background = block.blockFormat().background();
      if (background != Qt::NoBrush) {
        QRectF contents = bounds;
        contents.setWidth(std::max(bounds.width(), widest));
        painter.fillRect(contents, background);
      }
      const int position = block.position();
      const int length = block.length();
      QList<QTextLayout::FormatRange> selections;
      for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
        // Selections are made relative to the block and may start before it. Example: block at 100
        // of length 20 and selection 95..110 give {-5, 15}.
        const int start = range.cursor.selectionStart() - position;
        const int end = range.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
          selections.append({start, end - start, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(range.cursor.position())) {
          const QTextLine line = block.layout()->lineForTextPosition(range.cursor.position() - position);
          const int end = line.textStart() + line.textLength();
          selections.append({line.textStart(), line.textLength() + (end == length - 1 ? 1 : 0), range.format});
        }
      }
      QTextLayout* layout = block.layout();
      if (IsLong(block)) DrawShownPart(painter, block, offset, selections, clip);
      else layout->draw(&painter, offset, selections, clip);
      const int cursor = context.cursorPosition - position;
      if (showsCursor && cursor >= 0 && cursor < length) {
        layout->drawCursor(&painter, offset, cursor, cursorWidth());
      } else if (!isReadOnly() && context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty()) {
        layout->drawCursor(&painter, offset, layout->preeditAreaPosition() - (context.cursorPosition + 2),
                           cursorWidth());
      }
    }
    offset.ry() += bounds.height();
    // Blocks further down would land below the viewport, so painting stops.
    if (offset.y() > viewport()->height()) break;
  }
  // Below the document's last block, the rest of the clip is filled with the window colour, as the
  // base control does when the view can show space past the end.
  if (backgroundVisible() && !block.isValid() && offset.y() <= clip.bottom() &&
      (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum()))
    painter.fillRect(QRect(QPoint(clip.left(), static_cast<int>(offset.y())), clip.bottomRight()), palette().window());
}

void TRichLinesEdit::DrawShownPart(QPainter& painter, const QTextBlock& block, const QPointF& offset,
                                   const QList<QTextLayout::FormatRange>& selections, const QRect& rect) {
  QTextLayout* layout = block.layout();
  const QTextLine line = layout->lineAt(0);
  const QString text = block.text();
  // Clip edges become character positions in the whole line, widened by kShownMargin each way and
  // clamped to the text. Example: 1000..1080 becomes 992..1088.
  int from = line.xToCursor(rect.left() - offset.x());
  int to = line.xToCursor(rect.right() + 1 - offset.x());
  from = OnCharacter(text, std::max(0, from - kShownMargin));
  to = OnCharacter(text, std::min(static_cast<int>(text.size()), to + kShownMargin));
  const QString shown = text.mid(from, to - from);
  // A tab's width depends on where it stands in the whole line.
  if (shown.contains(u'\t')) return layout->draw(&painter, offset, selections, rect);
  const int length = static_cast<int>(text.size());
  // The part gets the block's text options, its formats rebased to From, and one line as wide as
  // the original line.
  QTextLayout part(shown, document()->defaultFont());
  part.setTextOption(layout->textOption());
  part.setFormats(Clipped(block.textFormats(), from, to, length));
  part.beginLayout();
  QTextLine partLine = part.createLine();
  partLine.setLeadingIncluded(true);
  partLine.setLineWidth(line.width());
  part.endLayout();
  // Placing the part at From's x within the original line, at the same y, makes its glyphs land
  // where the whole line's would.
  partLine.setPosition(QPointF(line.cursorToX(from), line.y()));
  part.draw(&painter, offset, Clipped(selections, from, to, length), rect);
}
