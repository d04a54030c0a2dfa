// A text control of lines with character formats (colours, bold, italic,
// underline) that lays out only the lines in view, so that a text of a
// million lines, or a line of a megabyte, opens and scrolls at once. Text
// pasted from it keeps its formats, as in a rich-text control.
#pragma once

#include <QPlainTextEdit>

class TRichLinesEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TRichLinesEdit(QWidget* parent = nullptr);

 protected:
  // Lines that do not wrap keep their layout when the width changes.
  void resizeEvent(QResizeEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};
