// Memo text to lines and back.
#include "app/MemoLines.h"

#include "controls/TextCodec.h"

TStringList MemoLines(const QPlainTextEdit& memo) {
  QString text = memo.toPlainText();
  TStringList lines;
  if (text.isEmpty()) return lines;
  if (text.endsWith(u'\n')) text.chop(1);
  const TTextCodec codec = TTextCodec::Ansi();
  for (const QString& line : text.split(u'\n')) lines.push_back(codec.Encode(line));
  return lines;
}

void SetMemoLines(QPlainTextEdit& memo, const TStringList& lines) {
  const TTextCodec codec = TTextCodec::Ansi();
  QStringList decoded;
  decoded.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) decoded.push_back(codec.Decode(line));
  // Every line ends with a line break, so an empty last line survives the
  // round trip.
  memo.setPlainText(decoded.isEmpty() ? QString() : decoded.join(u'\n') + u'\n');
}
