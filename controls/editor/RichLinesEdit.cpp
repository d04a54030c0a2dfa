// The text control of formatted lines: loading lines from their source, typing,
// marking, finding, and copying and pasting with formats (HTML and its own form).
#include "controls/editor/RichLinesEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <unordered_map>

#include "controls/EditCommands.h"

namespace {

// The control's own clipboard format: the text with its runs of formats.
constexpr char kRichLines[] = "application/x-brevant-rich-lines";
// What other rich-text programs exchange.
constexpr char kQtRichText[] = "application/x-qrichtext";

// A run of one format in a piece of text.
struct TFormatRun {
  qsizetype Length;
  TRtfFormat Format;
};

// Adds Length characters in Format, to the last run when it has that format.
void AddRun(std::vector<TFormatRun>& runs, qsizetype length, const TRtfFormat& format) {
  if (!runs.empty() && runs.back().Format == format) runs.back().Length += length;
  else runs.push_back({length, format});
}

std::vector<TFormatRun> RunsOf(const TTextPiece& piece, const TTextDocument& lines) {
  std::vector<TFormatRun> runs;
  for (const uint16_t number : piece.Formats) AddRun(runs, 1, lines.Format(number));
  return runs;
}

QByteArray Serialised(const QString& text, const std::vector<TFormatRun>& runs) {
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out << text << static_cast<quint32>(runs.size());
  for (const TFormatRun& run : runs)
    out << static_cast<qint64>(run.Length) << (run.Format.Color ? qint64{*run.Format.Color} : qint64{-1})
        << run.Format.Bold << run.Format.Italic << run.Format.Underline;
  return data;
}

// The runs read back; none when the data is not whole.
std::optional<std::pair<QString, std::vector<TFormatRun>>> Deserialised(const QByteArray& data) {
  QDataStream in(data);
  QString text;
  quint32 count = 0;
  in >> text >> count;
  std::vector<TFormatRun> runs;
  qsizetype total = 0;
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    qint64 length = 0, color = -1;
    TRtfFormat format;
    in >> length >> color >> format.Bold >> format.Italic >> format.Underline;
    // A colour is 24 bits, as the formats hold it; anything else is forged.
    if (color > 0xFFFFFF) return std::nullopt;
    if (color >= 0) format.Color = static_cast<uint32_t>(color);
    if (length <= 0 || length > text.size() - total) return std::nullopt;
    total += length;
    runs.push_back({static_cast<qsizetype>(length), format});
  }
  if (in.status() != QDataStream::Ok || total != text.size()) return std::nullopt;
  return std::make_pair(std::move(text), std::move(runs));
}

// The text as HTML, for other programs.
QString Html(const QString& text, const std::vector<TFormatRun>& runs) {
  QString html = QStringLiteral("<html><body><pre>");
  qsizetype at = 0;
  for (const TFormatRun& run : runs) {
    QString style;
    if (run.Format.Color) style += QStringLiteral("color:#%1;").arg(*run.Format.Color, 6, 16, QLatin1Char('0'));
    if (run.Format.Bold) style += QStringLiteral("font-weight:bold;");
    if (run.Format.Italic) style += QStringLiteral("font-style:italic;");
    if (run.Format.Underline) style += QStringLiteral("text-decoration:underline;");
    html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.mid(at, run.Length).toHtmlEscaped());
    at += run.Length;
  }
  return html + QStringLiteral("</pre></body></html>");
}

TRtfFormat FormatOf(const QTextCharFormat& format) {
  TRtfFormat result;
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
    result.Color = format.foreground().color().rgb() & 0xFFFFFFu;
  result.Bold = format.fontWeight() > QFont::Normal;
  result.Italic = format.fontItalic();
  result.Underline = format.fontUnderline();
  return result;
}

// The text and runs of an HTML fragment; a line break inside a paragraph
// ends a line too.
std::pair<QString, std::vector<TFormatRun>> FromHtml(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  QString text;
  std::vector<TFormatRun> runs;
  auto add = [&](const QString& part, const TRtfFormat& format) {
    if (part.isEmpty()) return;
    text += part;
    AddRun(runs, part.size(), format);
  };
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) add(QStringLiteral("\n"), FormatOf(block.charFormat()));
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QString part = fragment.text();
      part.replace(QChar::LineSeparator, u'\n');
      add(part, FormatOf(fragment.charFormat()));
    }
  }
  return {text, runs};
}

bool IsLetterOrDigit(const QString& text, qsizetype at) {
  return at >= 0 && at < text.size() && text[at].isLetterOrNumber();
}

}  // namespace

namespace {

// Lines loaded between two reports of the progress.
constexpr size_t kLoadStep = 16384;

}  // namespace

TRichLinesEdit::TRichLinesEdit(QWidget* parent) : TLinesEditor(parent, std::make_shared<TTextDocument>()) {
  UpdateMetrics();
  UpdateScrollRanges();
  Document().Load(nullptr, Document().Codec(), true);
}

bool TRichLinesEdit::Load(std::shared_ptr<const TLineSource> source, const TTextCodec& codec,
                          const TLoadProgress& progress) {
  // A code page of several bytes per character is measured in bytes: at
  // worst the text scrolls a little further than it reaches.
  const bool utf8 = codec.IsUtf8();
  const size_t count = source ? source->Count() : 0;
  int widest = 0;
  bool loaded = true;
  for (size_t i = 0; i < count && loaded; ++i) {
    if (i % kLoadStep == 0 && progress) loaded = progress(static_cast<int>(i * 100 / count));
    widest = std::max(widest, ColumnsOfBytes(source->Bytes(i), utf8, tabs_));
  }
  if (loaded && progress) loaded = progress(100);
  widest_ = loaded ? widest : 0;
  Document().Load(loaded ? std::move(source) : nullptr, codec, true);
  return loaded;
}

void TRichLinesEdit::LinesChanged(const TTextChange& change) {
  // New characters may widen the text; new formats do not.
  for (int line = change.Line; change.Places && line < change.Line + change.Inserted; ++line) {
    const TShownLine& shown = Shown(line);
    widest_ = std::max(widest_, ColumnsOfText(shown.Text, tabs_));
  }
  TLinesEditor::LinesChanged(change);
}

TTextPiece TRichLinesEdit::TypedPiece(TTextPos at, const QString& text) const {
  // Typing continues the format of the character before it; at a line's
  // start that of its first character, in an empty line its line end's.
  at = Clamped(at);
  const TTextLine& line = Document().Line(at.Line);
  uint16_t format = line.Mark;
  if (at.Index > 0) format = line.Formats[static_cast<size_t>(at.Index - 1)];
  else if (!line.Formats.empty()) format = line.Formats.front();
  return {text, std::vector<uint16_t>(static_cast<size_t>(text.size()), format)};
}

void TRichLinesEdit::MarkLines(int first, int last, uint32_t rgb) {
  first = std::clamp(first, 0, LineCount() - 1);
  last = std::clamp(last, first, LineCount() - 1);
  Document().MarkLines(first, last, rgb, {anchor_, caret_});
}

std::optional<std::pair<TTextPos, TTextPos>> TRichLinesEdit::Find(const QString& text, TTextPos from, bool matchCase,
                                                                  bool wholeWord) const {
  if (text.isEmpty()) return std::nullopt;
  const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  from = Clamped(from);
  for (int l = from.Line; l < LineCount(); ++l) {
    // A no-break space matches a space, as in Qt's text documents.
    QString line = Document().Text(l);
    line.replace(QChar::Nbsp, u' ');
    for (qsizetype at = l == from.Line ? from.Index : 0;; ++at) {
      at = line.indexOf(text, at, sensitivity);
      if (at < 0) break;
      const qsizetype end = at + text.size();
      if (wholeWord && (IsLetterOrDigit(line, at - 1) || IsLetterOrDigit(line, end))) continue;
      return std::make_pair(TTextPos{l, static_cast<int>(at)}, TTextPos{l, static_cast<int>(end)});
    }
  }
  return std::nullopt;
}

// --- Clipboard ---

QMimeData* TRichLinesEdit::DataOf(TTextPos from, TTextPos to) const {
  const TTextPiece piece = Document().Between(from, to);
  const std::vector<TFormatRun> runs = RunsOf(piece, Document());
  auto* data = new QMimeData;
  data->setText(piece.Text);
  data->setHtml(Html(piece.Text, runs));
  data->setData(QLatin1String(kRichLines), Serialised(piece.Text, runs));
  return data;
}

bool TRichLinesEdit::InsertData(const QMimeData& data, TTextPos from, TTextPos to) {
  std::optional<std::pair<QString, std::vector<TFormatRun>>> rich;
  if (data.hasFormat(QLatin1String(kRichLines))) rich = Deserialised(data.data(QLatin1String(kRichLines)));
  if (!rich && data.hasFormat(QLatin1String(kQtRichText)))
    rich = FromHtml(QString::fromUtf8(data.data(QLatin1String(kQtRichText))));
  if (!rich && data.hasHtml()) rich = FromHtml(data.html());
  if (!rich) return TLinesEditor::InsertData(data, from, to);
  TTextPiece piece{WithLineFeeds(rich->first), {}};
  if (piece.Text.size() != rich->first.size()) return TLinesEditor::InsertData(data, from, to);
  for (const TFormatRun& run : rich->second)
    piece.Formats.insert(piece.Formats.end(), static_cast<size_t>(run.Length), Document().Number(run.Format));
  if (piece.Text.isEmpty()) return false;
  MoveCaret(EditPiece(std::min(from, to), std::max(from, to), piece), false);
  return true;
}

void TRichLinesEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  using C = TEditCommand;
  for (const C command : {C::ecUndo, C::ecRedo, C::ecCut, C::ecCopy, C::ecPaste, C::ecDelete, C::ecSelectAll}) {
    if (command == C::ecCut || command == C::ecSelectAll) menu.addSeparator();
    QAction* action = NewEditAction(&menu, command);
    action->setEnabled(EditCommandEnabled(*this, command));
    connect(action, &QAction::triggered, this, [this, command] { RunEditCommand(*this, command); });
    menu.addAction(action);
  }
  menu.exec(event->globalPos());
}

// --- Painting ---

void TRichLinesEdit::PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) {
  const TTextLine& line = Document().Line(index);
  const int length = static_cast<int>(line.Shown.Text.size());
  const TColourScheme& scheme = Scheme();
  const QColor background = Background();
  PaintCells(painter, line.Shown, index, y, firstColumn, lastColumn, [&](int i) {
    TLineAttr attr{scheme.Text, background, 0};
    if (i < length) {
      const TRtfFormat& format = Document().Format(line.Formats[static_cast<size_t>(i)]);
      if (format.Color) attr.FC = scheme.Shown(*format.Color);
      attr.Style = (format.Bold ? fsBold : 0) | (format.Italic ? fsItalic : 0) | (format.Underline ? fsUnderline : 0);
    }
    return attr;
  });
}

void TRichLinesEdit::StatusChanged() {
  if (OnChangeStatus) OnChangeStatus();
}
