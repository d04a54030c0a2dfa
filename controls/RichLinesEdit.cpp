#include "controls/RichLinesEdit.h"

#include <QMimeData>
#include <QResizeEvent>
#include <QTextDocumentFragment>

namespace {

constexpr char kRichText[] = "application/x-qrichtext";

}  // namespace

TRichLinesEdit::TRichLinesEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void TRichLinesEdit::resizeEvent(QResizeEvent* event) {
  // A new width makes the control lay every line out anew (and keep a
  // layout for each), which lines without wrap do not need.
  if (lineWrapMode() != NoWrap) return QPlainTextEdit::resizeEvent(event);
  QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
  QPlainTextEdit::resizeEvent(&sameWidth);
}

bool TRichLinesEdit::canInsertFromMimeData(const QMimeData* source) const {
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
  if (fragment.isEmpty()) return;
  textCursor().insertFragment(fragment);
  ensureCursorVisible();
}
