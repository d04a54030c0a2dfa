// The pane's lines: the file's own bytes for every line the user has not
// edited, characters for the others. Reading and saving keep the bytes of
// the file; the colouring's state at each line start is worked out as far as
// painting needs it.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/Exceptions.h"
#include "controls/SourceEditor.h"
#include "platform/CodePages.h"
#include "platform/FileReading.h"
#include "platform/ReplaceFile.h"

namespace {

// Whether the colouring's state can be read from the bytes of Codec's text:
// true unless a byte of some multi-byte character looks like one of the
// ASCII characters the state depends on.
bool ScansAsBytes(const TTextCodec& codec) {
  if (codec.IsLatin1() || SameCodePage(codec.CodePage(), "UTF-8")) return true;
  static std::map<std::string, bool> known;
  const auto found = known.find(codec.CodePage());
  if (found != known.end()) return found->second;
  bool bytes = true;
  for (int lead = 0x80; lead < 0x100 && bytes; ++lead) {
    for (const char trail : {'{', '}', '(', '*', ')', '/', '\'', '$'}) {
      const char pair[] = {static_cast<char>(lead), trail};
      QString text;
      if (codec.TryDecode(std::string_view(pair, 2), text) && text.size() == 1) {
        bytes = false;
        break;
      }
    }
  }
  known.emplace(codec.CodePage(), bytes);
  return bytes;
}

// Lines of a text with CR LF, LF or CR line ends; a line end at the very end
// starts no further line.
std::vector<QString> SplitLines(const QString& text) {
  std::vector<QString> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.push_back(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size() || lines.empty()) lines.push_back(text.mid(start));
  return lines;
}

}  // namespace

// --- TEditorLines ---

int TEditorLines::Count() const {
  if (Held() == 1 && !oneEmptyLine_ && Shown(0).isEmpty()) return 0;
  return Held();
}

std::optional<std::string_view> TEditorLines::ReadLine(int index) const {
  const uint32_t slot = slots_[static_cast<size_t>(index)];
  if (slot >= kOwn) return std::nullopt;
  return read_.Line(slot);
}

QString TEditorLines::Shown(int index) const {
  if (const auto bytes = ReadLine(index)) return codec_.Decode(*bytes);
  return own_[slots_[static_cast<size_t>(index)] - kOwn];
}

std::string TEditorLines::Bytes(int index) const {
  if (const auto bytes = ReadLine(index)) return std::string(*bytes);
  return codec_.Encode(own_[slots_[static_cast<size_t>(index)] - kOwn]);
}

std::string TEditorLines::Get(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return Bytes(index);
}

void TEditorLines::ForEachLine(const std::function<void(int index)>& visit) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) visit(i);
}

std::string TEditorLines::Text() const {
  std::string text;
  text.reserve(read_.Bytes().size() + 2 * slots_.size());
  ForEachLine([&](int i) {
    if (const auto bytes = ReadLine(i)) {
      text += *bytes;
    } else {
      text += Bytes(i);
    }
    text += "\r\n";
  });
  return text;
}

void TEditorLines::SetText(const std::string& text) {
  QString decoded;
  SetCodec(TTextCodec::For(text, decoded));
  std::vector<QString> lines = SplitLines(decoded);
  // A text of one line end is one empty line; an empty text none.
  const bool oneEmptyLine = lines.size() == 1 && lines.front().isEmpty() && !text.empty();
  ReplaceAll({}, std::move(lines), oneEmptyLine);
}

void TEditorLines::SetCodec(const TTextCodec& codec) {
  codec_ = codec;
  byteScan_ = ScansAsBytes(codec_);
  utf8_ = SameCodePage(codec_.CodePage(), "UTF-8");
}

void TEditorLines::Add(const std::string& line) {
  const bool empty = Count() == 0;
  if (empty) slots_.clear();
  Append(codec_.Decode(line));
  oneEmptyLine_ = empty && line.empty();
  editor_.ClearUndo();
  editor_.TextChanged();
}

void TEditorLines::Append(QString line) {
  slots_.push_back(kOwn + static_cast<uint32_t>(own_.size()));
  own_.push_back(std::move(line));
  if (widest_) widest_ = std::max(*widest_, Columns(Held() - 1));
}

void TEditorLines::Clear() { ReplaceAll({}, {}, false); }

void TEditorLines::BeginUpdate() {
  if (updateCount_++ == 0) editor_.viewport()->setUpdatesEnabled(false);
}

void TEditorLines::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  editor_.viewport()->setUpdatesEnabled(true);
  editor_.UpdateScrollRanges();
  editor_.Invalidate();
}

void TEditorLines::LoadFromFile(const std::string& fileName) {
  const TFileContent file = ReadRegularFile(fileName);
  const TFileStamp stamp = FileStampAfterRead(fileName, file.View());
  TTextFileLines read{std::string(file.View())};
  // The byte-order mark is no character of the text; the save writes it back.
  SetCodec(TTextCodec::For(read.Bytes()));
  const bool oneEmptyLine = read.Count() == 1 && read.Line(0).empty();
  ReplaceAll(std::move(read), {}, oneEmptyLine);
  stamp_ = stamp;
}

TLineEndedText TEditorLines::WithEnds(const std::function<std::string(int index)>& bytesOf) const {
  TLineEndedText text;
  text.Bom = read_.Bom();
  ForEachLine([&](int i) { text.Lines.push_back(bytesOf(i)); });
  text.Ends = LineEndsFor(read_.Split(), text.Lines);
  return text;
}

TLineEndedText TEditorLines::LinesWithEnds() const {
  return WithEnds([this](int i) { return Bytes(i); });
}

TTextFileLines TEditorLines::FileLines() const {
  bool unchanged = own_.empty() && static_cast<size_t>(Count()) == read_.Count();
  for (size_t i = 0; unchanged && i < read_.Count(); ++i) unchanged = slots_[i] == i;
  return unchanged ? read_ : TTextFileLines::FromLines(LinesWithEnds());
}

void TEditorLines::SaveToFile(const std::string& fileName) {
  // A name that cannot take a file, or a file the user may not write, is
  // refused before anything is written.
  if (const std::string refusal = ReplaceRefusal(fileName); !refusal.empty())
    throw EFCreateError("Cannot create file " + fileName + ": " + refusal);
  TLineEndedText saved = WithEnds([&](int i) {
    const auto bytes = ReadLine(i);
    return bytes ? std::string(*bytes) : codec_.EncodeForSave(Shown(i), i, fileName);
  });
  std::string content = JoinTextLines(saved);
  stamp_ = ReplaceFileContent(fileName, content);
  // The saved lines are the file's now; the text stays as it is.
  saved = {};
  read_ = TTextFileLines(std::move(content));
  const size_t held = slots_.size();
  own_.clear();
  slots_.resize(read_.Count());
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i] = static_cast<uint32_t>(i);
  // An empty text keeps the empty line the caret stands on.
  if (held == 1 && slots_.empty()) Append(QString());
}

void TEditorLines::ReplaceAll(TTextFileLines read, std::vector<QString> lines, bool oneEmptyLine) {
  read_ = std::move(read);
  stamp_ = {};
  own_ = std::move(lines);
  const size_t count = read_.Count();
  slots_.resize(count + own_.size());
  for (size_t i = 0; i < count; ++i) slots_[i] = static_cast<uint32_t>(i);
  for (size_t i = 0; i < own_.size(); ++i) slots_[count + i] = kOwn + static_cast<uint32_t>(i);
  oneEmptyLine_ = oneEmptyLine;
  states_.clear();
  widest_.reset();
  editor_.Reset();
}

TTextPos TEditorLines::Replace(TTextPos from, TTextPos to, const QString& text) {
  if (slots_.empty()) Append(QString());
  const QString first = Shown(from.Line);
  const QString last = to.Line == from.Line ? first : Shown(to.Line);
  QStringList parts = text.split(u'\n');
  const QString tail = last.mid(to.Index);
  parts.front().prepend(first.left(from.Index));
  const TTextPos end{from.Line + static_cast<int>(parts.size()) - 1, static_cast<int>(parts.back().size())};
  parts.back().append(tail);

  // The replaced lines' characters go; the first line's place in own_ is
  // taken again, so that typing on a line does not pile up copies of it.
  std::vector<uint32_t> replaced(slots_.begin() + from.Line, slots_.begin() + to.Line + 1);
  for (const uint32_t slot : replaced)
    if (slot >= kOwn) own_[slot - kOwn] = QString();
  std::vector<uint32_t> added;
  added.reserve(static_cast<size_t>(parts.size()));
  for (qsizetype p = 0; p < parts.size(); ++p) {
    if (p == 0 && replaced.front() >= kOwn) {
      own_[replaced.front() - kOwn] = parts[p];
      added.push_back(replaced.front());
    } else {
      added.push_back(kOwn + static_cast<uint32_t>(own_.size()));
      own_.push_back(parts[p]);
    }
  }
  slots_.erase(slots_.begin() + from.Line, slots_.begin() + to.Line + 1);
  slots_.insert(slots_.begin() + from.Line, added.begin(), added.end());

  if (states_.size() > static_cast<size_t>(from.Line) + 1) states_.resize(static_cast<size_t>(from.Line) + 1);
  if (widest_)
    for (int line = from.Line; line <= end.Line; ++line) widest_ = std::max(*widest_, Columns(line));
  return end;
}

QString TEditorLines::Between(TTextPos from, TTextPos to) const {
  if (slots_.empty()) return {};
  if (from.Line == to.Line) return Shown(from.Line).mid(from.Index, to.Index - from.Index);
  QString text = Shown(from.Line).mid(from.Index);
  for (int line = from.Line + 1; line < to.Line; ++line) text += u'\n' + Shown(line);
  text += u'\n' + Shown(to.Line).left(to.Index);
  return text;
}

TLineState TEditorLines::StartState(int index) const {
  if (states_.empty()) states_.push_back(TLineState::Code);
  std::vector<TColourRun> runs;
  while (states_.size() <= static_cast<size_t>(index)) {
    const int line = static_cast<int>(states_.size()) - 1;
    const auto bytes = byteScan_ ? ReadLine(line) : std::nullopt;
    runs.clear();
    states_.push_back(bytes ? PascalLineEndState(*bytes, states_.back())
                            : ColourPascalLine(Shown(line), states_.back(), runs));
  }
  return states_[static_cast<size_t>(index)];
}

int TEditorLines::Columns(int index) const {
  const auto bytes = byteScan_ ? ReadLine(index) : std::nullopt;
  if (bytes) return ColumnsOfBytes(*bytes, utf8_, editor_.tabs_);
  return ColumnsOfText(Shown(index), editor_.tabs_);
}

int TEditorLines::WidestColumns() const {
  if (!widest_) {
    int widest = 0;
    for (int i = 0; i < Held(); ++i) widest = std::max(widest, Columns(i));
    widest_ = widest;
  }
  return *widest_;
}
