// The rich lines control draws a long line only where it shows; what shows
// is what Qt's own control draws of the whole line.
#include "controls/RichLinesEdit.h"

#include <QImage>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

#include "tests/TestFonts.h"

namespace {

// A line of Length characters in runs of changing formats, some with wide
// characters and a surrogate pair, between short lines (one with a tab).
void Fill(QTextDocument& document, int length) {
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("before\n"));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat red;
  red.setForeground(QColor(255, 0, 0));
  QTextCharFormat underlined;
  underlined.setFontUnderline(true);
  const QTextCharFormat formats[] = {QTextCharFormat(), bold, red, underlined};
  for (int at = 0, run = 0; at < length; ++run) {
    QString text = QStringLiteral("x := x + %1; ").arg(run);
    if (run % 97 == 5) text += QString::fromUtf8("\xF0\x9F\x98\x80 \xE5\xAE\xBD ");
    cursor.insertText(text, formats[run % 4]);
    at += static_cast<int>(text.size());
  }
  cursor.insertText(QStringLiteral("\nafter\n\tx\n"), QTextCharFormat());
}

struct Edits {
  QPlainTextEdit qt;
  TRichLinesEdit rich;
  std::unique_ptr<QTextDocument> qtDocument = std::make_unique<QTextDocument>();
  std::unique_ptr<QTextDocument> richDocument = std::make_unique<QTextDocument>();

  explicit Edits(int length) {
    QFont font(QString::fromLatin1(TestFontsMonospace()));
    font.setPixelSize(13);
    for (QPlainTextEdit* edit : {&qt, static_cast<QPlainTextEdit*>(&rich)}) {
      QTextDocument& document = edit == &qt ? *qtDocument : *richDocument;
      document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
      document.setDefaultFont(font);
      Fill(document, length);
      edit->setDocument(&document);
      edit->setFont(font);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      edit->resize(420, 160);
      edit->show();
    }
  }

  // Both controls with the caret and selection from Anchor to Position on
  // the long line, scrolled to Left, as images.
  std::pair<QImage, QImage> Shown(int anchor, int position, int left) {
    std::pair<QImage, QImage> images;
    for (QPlainTextEdit* edit : {&qt, static_cast<QPlainTextEdit*>(&rich)}) {
      QTextCursor cursor(edit->document()->findBlockByNumber(1));
      const int start = cursor.position();
      cursor.setPosition(start + anchor);
      cursor.setPosition(start + position, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
      edit->horizontalScrollBar()->setValue(left);
      (edit == &qt ? images.first : images.second) = edit->viewport()->grab().toImage();
    }
    return images;
  }
};

TEST(RichLinesEdit, ALongLineShowsAsQtDrawsItWhole) {
  Edits edits(8000);
  const int widest = edits.qt.horizontalScrollBar()->maximum();
  ASSERT_EQ(edits.rich.horizontalScrollBar()->maximum(), widest);
  ASSERT_GT(widest, 10000);
  const struct {
    const char* name;
    int anchor, position, left;
  } cases[] = {
      {"start, no selection", 0, 0, 0},
      {"middle, selection in view", 4000, 4030, widest / 2},
      {"middle, selection from before the view to after it", 100, 7000, widest / 2},
      {"near a wide character", 2810, 2820, widest / 3 + 37},
      {"end, selection to the line's end", 7500, 8000, widest},
  };
  for (const auto& c : cases) {
    const auto [qt, rich] = edits.Shown(c.anchor, c.position, c.left);
    EXPECT_EQ(qt, rich) << c.name;
  }
}

// Lines short enough are left to Qt.
TEST(RichLinesEdit, ShortLinesShowAsQtDrawsThem) {
  Edits edits(300);
  const auto [qt, rich] = edits.Shown(10, 40, 50);
  EXPECT_EQ(qt, rich);
}

}  // namespace
