// A text control of lines with character formats (colours, bold, italic,
// underline) that lays out only the lines in view, so that a text of a
// million lines, or a line of a megabyte, opens and scrolls at once. Text
// pasted from it keeps its formats, as in a rich-text control.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

class TRichLinesEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TRichLinesEdit(QWidget* parent = nullptr);

 protected:
  // Lines that do not wrap keep their layout when the width changes.
  void resizeEvent(QResizeEvent* event) override;
  // A long line in view is drawn only as far as it shows.
  void paintEvent(QPaintEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // A block that is one line of many characters, which Qt would draw whole.
  static bool IsLong(const QTextBlock& block);
  // Any such block in Rect of the viewport.
  bool LongLineIn(const QRect& rect);
  // Draws what QPlainTextEdit draws of the blocks in Rect.
  void PaintBlocks(QPainter& painter, const QRect& rect);
  // Draws the characters of Block's single line that show in Rect, and a
  // few either side, with Selections.
  void DrawShownPart(QPainter& painter, const QTextBlock& block, const QPointF& offset,
                     const QList<QTextLayout::FormatRange>& selections, const QRect& rect);
};
