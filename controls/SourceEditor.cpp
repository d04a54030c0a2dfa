// The pane editor over QPlainTextEdit. The highlighter keeps each line's
// colour runs (and the document's formats, so the caret and the clicks
// measure bold text right); painting is our own, so that the line-attribute
// hook decides every cell's colours after the syntax colouring.
#include "controls/SourceEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <stdexcept>

#include "controls/FontFallback.h"
#include "platform/FileReading.h"
#include "platform/ReplaceFile.h"
#include "base/Exceptions.h"

namespace {

QTextCharFormat CharFormat(const TLineAttr& attr) {
  QTextCharFormat format;
  format.setForeground(attr.FC);
  if (attr.Style & fsBold) format.setFontWeight(QFont::Bold);
  if (attr.Style & fsItalic) format.setFontItalic(true);
  if (attr.Style & fsUnderline) format.setFontUnderline(true);
  if (attr.Style & fsStrikeOut) format.setFontStrikeOut(true);
  return format;
}

// A text with CR LF, LF or CR line ends as the document holds it: LF
// between lines, none after the last. A line end at the very end makes no
// empty line after it; OneEmptyLine tells a text of one empty line from an
// empty text.
QString DocumentText(QString text, bool& oneEmptyLine) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  oneEmptyLine = text == QLatin1String("\n");
  if (text.endsWith(u'\n')) text.chop(1);
  return text;
}

// Ctrl+digit and Ctrl+Shift+digit; with Shift held the key may arrive as the
// digit's shifted symbol of a US keyboard.
int BookmarkDigit(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
  static const QString kShifted = QStringLiteral(")!@#$%^&*(");
  const qsizetype at = key < 128 ? kShifted.indexOf(QChar(key)) : -1;
  return static_cast<int>(at);
}

}  // namespace

// Per line: the colour runs the highlighter found.
class TColourRunsData : public QTextBlockUserData {
 public:
  std::vector<TColourRun> Runs;
};

class TPascalHighlighter : public QSyntaxHighlighter {
 public:
  TPascalHighlighter(QTextDocument* document, const TSymbolColors& colors)
      : QSyntaxHighlighter(document), colors_(colors) {}

 protected:
  void highlightBlock(const QString& text) override {
    auto data = std::make_unique<TColourRunsData>();
    const int previous = previousBlockState();
    const TLineState end = ColourPascalLine(
        text, previous < 0 ? TLineState::Code : static_cast<TLineState>(previous), data->Runs);
    // The document's formats only measure the text (the colours are painted
    // from the runs), so only styled runs need one.
    for (const TColourRun& run : data->Runs) {
      const TSymbolColor& color = colors_[static_cast<size_t>(run.Kind)];
      if (color.Style != 0) setFormat(run.Start, run.Length, CharFormat(color));
    }
    setCurrentBlockUserData(data.release());
    setCurrentBlockState(static_cast<int>(end));
  }

 private:
  const TSymbolColors& colors_;
};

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

// --- TEditorLines ---

int TEditorLines::Count() const { return Count(true); }

int TEditorLines::Count(bool flush) const {
  if (flush) Flush();
  const QTextDocument* document = editor_.document();
  if (document->isEmpty()) return oneEmptyLine_ ? 1 : 0;
  return document->blockCount();
}

std::string TEditorLines::Get(int index) const {
  Flush();
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return codec_.Encode(Original(editor_.document()->findBlockByNumber(index).text()));
}

std::string TEditorLines::Text() const {
  std::string text;
  ForEachLine([&](const QString& line) {
    text += codec_.Encode(Original(line));
    text += "\r\n";
  });
  return text;
}

TLineEndedText TEditorLines::LinesWithEnds() const {
  TLineEndedText text;
  text.Bom = read_.Bom;
  ForEachLine([&](const QString& line) { text.Lines.push_back(codec_.Encode(Original(line))); });
  text.Ends = LineEndsFor(read_, text.Lines);
  return text;
}

void TEditorLines::ForEachLine(const std::function<void(const QString&)>& visit) const {
  const int count = Count();  // flushes
  QTextBlock block = editor_.document()->firstBlock();
  for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) visit(block.text());
}

void TEditorLines::SetText(const std::string& text) {
  read_ = {};
  stamp_ = {};
  QString decoded;
  codec_ = TTextCodec::For(text, decoded);
  ReplaceAll(decoded);
}

void TEditorLines::Add(const std::string& line) {
  pending_.push_back(WithStandIns(codec_.Decode(line)));
  if (updateCount_ == 0) Flush();
}

// Lines added during an update go into the document in one step.
void TEditorLines::Flush() const {
  if (pending_.isEmpty()) return;
  const bool empty = Count(false) == 0;
  QTextDocument* document = editor_.document();
  document->setUndoRedoEnabled(false);
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  if (!empty) cursor.insertBlock();
  const QString text = pending_.join(u'\n');
  cursor.insertText(text);
  oneEmptyLine_ = empty && text.isEmpty();
  pending_.clear();
  document->setUndoRedoEnabled(true);
  document->setModified(false);
}

void TEditorLines::Clear() {
  read_ = {};
  stamp_ = {};
  ReplaceAll({});
}

void TEditorLines::BeginUpdate() {
  if (updateCount_++ == 0) editor_.viewport()->setUpdatesEnabled(false);
}

void TEditorLines::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  Flush();
  editor_.viewport()->setUpdatesEnabled(true);
  editor_.Invalidate();
}

void TEditorLines::LoadFromFile(const std::string& fileName) {
  const TFileContent file = ReadRegularFile(fileName);
  std::string_view bytes = file.View();
  TFileStamp stamp = FileStampAfterRead(fileName, bytes);
  TLineEndedText read = SplitTextLines(bytes);
  // The byte-order mark is no character of the text; the save writes it back.
  if (read.Bom) bytes.remove_prefix(3);
  QString decoded;
  codec_ = TTextCodec::For(bytes, decoded);
  read_ = std::move(read);
  stamp_ = stamp;
  ReplaceAll(decoded);
}

void TEditorLines::SaveToFile(const std::string& fileName) {
  // A name that cannot take a file, or a file the user may not write, is
  // refused before anything is written.
  if (const std::string refusal = ReplaceRefusal(fileName); !refusal.empty())
    throw EFCreateError("Cannot create file " + fileName + ": " + refusal);
  TLineEndedText saved;
  saved.Bom = read_.Bom;
  ForEachLine([&](const QString& line) {
    saved.Lines.push_back(codec_.EncodeForSave(Original(line), static_cast<int>(saved.Lines.size()), fileName));
  });
  saved.Ends = LineEndsFor(read_, saved.Lines);
  stamp_ = ReplaceFileContent(fileName, JoinTextLines(saved));
  read_ = std::move(saved);
}

QString TEditorLines::WithStandIns(const QString& text) {
  if (!TBreakStandIns::AnyIn(text)) return text;
  // A stand-in must be new to the document too.
  return standIns_.Hide(text, editor_.document()->toRawText());
}

void TEditorLines::ReplaceAll(const QString& text) {
  pending_.clear();
  editor_.ClearBookmarks();
  standIns_.Clear();
  editor_.setPlainText(WithStandIns(DocumentText(text, oneEmptyLine_)));  // also empties the undo history
  editor_.document()->setModified(false);
}

// --- TSourceEditor ---

TSourceEditor::TSourceEditor(QWidget* parent)
    : QPlainTextEdit(parent), colors_(DefaultSymbolColors(palette())) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  document()->setDocumentMargin(0);
  gutter_ = new TEditorGutter(*this);
  highlighter_ = new TPascalHighlighter(document(), colors_);
  SetEditorFont(QStringLiteral("Courier New"), 10, 1);
  setViewportMargins(gutterWidth_, 0, 0, 0);
  connect(this, &QPlainTextEdit::updateRequest, gutter_, [this] { gutter_->update(); });
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    RestartCaretBlink();
    ChangeStatus();
  });
  connect(document(), &QTextDocument::modificationChanged, this, [this] { ChangeStatus(); });
  // Any line can be scrolled to the top, the last one included: the window
  // puts a declaration's first line or a block of differences there.
  auto extendScrollRange = [this] {
    const int last = std::max(0, document()->blockCount() - 1);
    if (verticalScrollBar()->maximum() < last) verticalScrollBar()->setMaximum(last);
  };
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, extendScrollRange);
  connect(document(), &QTextDocument::blockCountChanged, this, extendScrollRange);
  // Setting the pane up is no change of its text.
  document()->setModified(false);
}

TSourceEditor::~TSourceEditor() = default;

int TSourceEditor::CharWidth() const {
  return std::max(1, QFontMetrics(font()).horizontalAdvance(u'0'));
}

void TSourceEditor::SetLeftTop(int leftCol, int topRow) {
  horizontalScrollBar()->setValue(leftCol * CharWidth());
  verticalScrollBar()->setValue(topRow);
}

int TSourceEditor::LeftCol() const { return horizontalScrollBar()->value() / CharWidth(); }

int TSourceEditor::TopRow() const { return firstVisibleBlock().blockNumber(); }

int TSourceEditor::RowHeight() const {
  const int height = qRound(blockBoundingRect(document()->firstBlock()).height());
  return height > 0 ? height : QFontMetrics(font()).height();
}

int TSourceEditor::VisibleRowCount() const {
  const int rowHeight = RowHeight();
  return (viewport()->height() + rowHeight - 1) / rowHeight;
}

void TSourceEditor::SetCaret(int x, int y) {
  const QTextBlock block =
      document()->findBlockByNumber(std::clamp(y, 0, document()->blockCount() - 1));
  QTextCursor cursor = textCursor();
  cursor.setPosition(block.position() + std::clamp(x, 0, block.length() - 1));
  setTextCursor(cursor);
}

int TSourceEditor::CaretX() const { return textCursor().positionInBlock(); }

int TSourceEditor::CaretY() const { return textCursor().blockNumber(); }

void TSourceEditor::SetReadOnly(bool value) {
  setReadOnly(value);
  if (value) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool TSourceEditor::Modified() const { return document()->isModified(); }

void TSourceEditor::SetModified(bool value) { document()->setModified(value); }

void TSourceEditor::Invalidate() {
  viewport()->update();
  gutter_->update();
}

TBookmark TSourceEditor::Bookmark(int index) const {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return {};
  const QTextCursor& mark = bookmarks_[static_cast<size_t>(index)];
  if (mark.isNull()) return {};
  return {true, mark.positionInBlock(), mark.blockNumber()};
}

void TSourceEditor::SetBookmark(int index, int x, int y) {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return;
  const QTextBlock block =
      document()->findBlockByNumber(std::clamp(y, 0, document()->blockCount() - 1));
  QTextCursor mark(document());
  mark.setPosition(block.position() + std::clamp(x, 0, block.length() - 1));
  bookmarks_[static_cast<size_t>(index)] = mark;
  gutter_->update();
}

void TSourceEditor::ClearBookmark(int index) {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return;
  bookmarks_[static_cast<size_t>(index)] = QTextCursor();
  gutter_->update();
}

void TSourceEditor::ClearBookmarks() {
  for (QTextCursor& mark : bookmarks_) mark = QTextCursor();
  gutter_->update();
}

void TSourceEditor::GotoBookmark(int index) {
  const TBookmark mark = Bookmark(index);
  if (mark.Valid) SetCaret(mark.X, mark.Y);
}

void TSourceEditor::SetEditorFont(const QString& name, int size, int charset) {
  fontName_ = name;
  QFont font(InstalledFontFamily(name));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(size > 0 ? size : 10);
  setFont(font);
  fontCharset_ = charset;
  ApplyTabStops();
}

void TSourceEditor::SetTabStops(const QString& stops) {
  tabStops_ = stops;
  ApplyTabStops();
}

void TSourceEditor::ApplyTabStops() {
  QList<int> columns;
  for (const QString& word : tabStops_.split(u' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int column = word.toInt(&ok);
    if (ok && column > (columns.isEmpty() ? 0 : columns.back())) columns.push_back(column);
  }
  if (columns.isEmpty()) columns.push_back(8);
  const int interval = columns.size() > 1 ? columns.back() - columns[columns.size() - 2]
                                          : columns.back();
  while (columns.back() + interval < kLineAttrCount) columns.push_back(columns.back() + interval);
  const qreal charWidth = QFontMetricsF(font()).horizontalAdvance(u'0');
  QList<QTextOption::Tab> tabs;
  for (int column : columns) tabs.push_back(QTextOption::Tab(column * charWidth, QTextOption::LeftTab));
  QTextOption option = document()->defaultTextOption();
  option.setTabs(tabs);
  document()->setDefaultTextOption(option);
}

void TSourceEditor::SetGutterWidth(int width) {
  gutterWidth_ = std::max(0, width);
  setViewportMargins(gutterWidth_, 0, 0, 0);
  const QRect contents = contentsRect();
  gutter_->setGeometry(contents.left(), contents.top(), gutterWidth_, contents.height());
}

void TSourceEditor::SetHighLighter(THighLighter value) {
  if (value == highLighter_) return;
  highLighter_ = value;
  highlighter_->setDocument(value == THighLighter::hlPascal ? document() : nullptr);
  Invalidate();
}

void TSourceEditor::SetColors(const TSymbolColors& colors) {
  colors_ = colors;
  if (highLighter_ == THighLighter::hlPascal) highlighter_->rehighlight();
  Invalidate();
}

void TSourceEditor::SyntaxAttrs(const QTextBlock& block, TLineAttrs& attrs) const {
  attrs.fill(colors_[static_cast<size_t>(TSymbolKind::PlainText)]);
  const auto* data = dynamic_cast<const TColourRunsData*>(block.userData());
  if (highLighter_ != THighLighter::hlPascal || !data) return;
  for (const TColourRun& run : data->Runs) {
    const int end = std::min(run.Start + run.Length, kLineAttrCount);
    for (int i = run.Start; i < end; ++i) attrs[static_cast<size_t>(i)] = colors_[static_cast<size_t>(run.Kind)];
  }
}

void TSourceEditor::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  painter.fillRect(area, colors_[static_cast<size_t>(TSymbolKind::PlainText)].BC);
  const QTextCursor cursor = textCursor();
  QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF rect = blockBoundingRect(block).translated(offset);
    if (rect.top() > area.bottom()) break;
    if (block.isVisible() && rect.bottom() >= area.top())
      PaintLine(painter, block, rect, cursor.selectionStart(), cursor.selectionEnd());
    offset.ry() += rect.height();
  }
}

void TSourceEditor::PaintLine(QPainter& painter, const QTextBlock& block, const QRectF& rect,
                              int selStart, int selEnd) {
  const QString text = block.text();
  const int length = static_cast<int>(text.size());
  TLineAttrs attrs;
  SyntaxAttrs(block, attrs);
  if (OnGetLineAttr) OnGetLineAttr(*this, text, block.blockNumber(), attrs);

  // The selection goes over the hook's colours; a selection running on into
  // the next line covers this line's end too.
  const int from = std::max(0, selStart - block.position());
  const int to = std::min({selEnd - block.position(), length + 1, kLineAttrCount});
  for (int i = from; i < to; ++i) {
    attrs[static_cast<size_t>(i)].FC = palette().color(QPalette::HighlightedText);
    attrs[static_cast<size_t>(i)].BC = palette().color(QPalette::Highlight);
  }

  // Backgrounds, run by run; cells past the text are one character wide.
  const QTextLine docLine = block.layout()->lineAt(0);
  const qreal charWidth = QFontMetricsF(font()).horizontalAdvance(u'0');
  const qreal textEnd = docLine.cursorToX(length);
  auto cellX = [&](int i) {
    return rect.left() + (i <= length ? docLine.cursorToX(i) : textEnd + (i - length) * charWidth);
  };
  const qreal right = viewport()->width();
  for (int i = 0; i < kLineAttrCount;) {
    const qreal x = cellX(i);
    if (x > right) break;
    int j = i + 1;
    while (j < kLineAttrCount && attrs[static_cast<size_t>(j)].BC == attrs[static_cast<size_t>(i)].BC) ++j;
    painter.fillRect(QRectF(x, rect.top(), cellX(j) - x, rect.height()), attrs[static_cast<size_t>(i)].BC);
    i = j;
  }

  // The text, with one format per run of equal foreground and style.
  QList<QTextLayout::FormatRange> formats;
  for (int i = 0; i < std::min(length, kLineAttrCount);) {
    const TLineAttr& attr = attrs[static_cast<size_t>(i)];
    int j = i + 1;
    while (j < std::min(length, kLineAttrCount) && attrs[static_cast<size_t>(j)].FC == attr.FC &&
           attrs[static_cast<size_t>(j)].Style == attr.Style)
      ++j;
    formats.push_back({i, j - i, CharFormat(attr)});
    i = j;
  }
  QTextLayout layout(text, font());
  layout.setTextOption(document()->defaultTextOption());
  layout.setFormats(formats);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  painter.setPen(colors_[static_cast<size_t>(TSymbolKind::PlainText)].FC);
  layout.draw(&painter, rect.topLeft());

  const int caret = textCursor().position() - block.position();
  if (hasFocus() && caretOn_ && caret >= 0 && caret < block.length()) {
    painter.fillRect(QRectF(cellX(caret), rect.top(), cursorWidth(), rect.height()),
                     palette().color(QPalette::Text));
  }
}

void TSourceEditor::PaintGutter(QPainter& painter) {
  painter.fillRect(gutter_->rect(), palette().color(QPalette::Button));
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::ButtonText));
  if (OnPaintGutter) OnPaintGutter(*this, painter);
}

void TSourceEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  SetGutterWidth(gutterWidth_);
}

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const int digit = mods == Qt::ControlModifier ? BookmarkDigit(*event) : -1;
  if (digit < 0) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  if (!(event->modifiers() & Qt::ShiftModifier)) {
    GotoBookmark(digit);
  } else if (Bookmark(digit).Valid && Bookmark(digit).Y == CaretY()) {
    ClearBookmark(digit);
  } else {
    SetBookmark(digit, CaretX(), CaretY());
  }
  event->accept();
}

void TSourceEditor::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  RestartCaretBlink();
}

void TSourceEditor::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  caretBlink_.stop();
  viewport()->update();
}

void TSourceEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() != caretBlink_.timerId()) {
    QPlainTextEdit::timerEvent(event);
    return;
  }
  caretOn_ = !caretOn_;
  viewport()->update(cursorRect().adjusted(-1, 0, cursorWidth() + 1, 0));
}

void TSourceEditor::RestartCaretBlink() {
  caretOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0) {
    caretBlink_.start(flash / 2, this);
  } else {
    caretBlink_.stop();
  }
  viewport()->update();
}

void TSourceEditor::ChangeStatus() {
  if (OnChangeStatus) OnChangeStatus(*this);
}

bool TSourceEditor::canInsertFromMimeData(const QMimeData* source) const {
  return !source->hasUrls() && QPlainTextEdit::canInsertFromMimeData(source);
}
