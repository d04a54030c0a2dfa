/*
 * Holds the lines of a rich text whose unedited lines stay in a loaded TRichSource and whose
 * edited lines live in own_. Each line index maps through slots_ to a slot: a value below kOwn is
 * a line number of the source, decoded on demand and cached in shown_; a value of kOwn or more
 * indexes own_, and freed own slots wait in free_ for reuse. Formats are numbered by their place
 * in formats_, with number 0 the default TRtfFormat, so each character carries a 16-bit number
 * instead of a whole format. Load must come first for a source to be read, Replace moves every
 * edited line into own_, and widest_ tracks the widest line in columns for scrolling.
 */
#include "controls/RichLines.h"

#include <algorithm>

namespace {

// Lines of a text held elsewhere kept as characters at most, for a few
// screens; scrolling further starts afresh.
constexpr size_t kShownLines = 1024;
// Lines loaded between two reports of the progress.
constexpr size_t kLoadStep = 16384;

}  // namespace

TRichLines::TRichLines() : formats_{TRtfFormat()}, slots_{kOwn}, own_{TLine()} {}

bool TRichLines::Load(std::unique_ptr<const TRichSource> source, const TTextCodec& codec, const TTabStops& tabs,
                      const TLoadProgress& progress) {
  codec_ = codec;
  tabs_ = tabs;
  source_ = std::move(source);
  formats_.assign(1, TRtfFormat());
  own_.clear();
  free_.clear();
  shown_.clear();
  const size_t count = source_->Count();
  slots_.resize(count);
  // Every line starts as its own source line.
  for (size_t i = 0; i < count; ++i) slots_[i] = static_cast<uint32_t>(i);
  // A code page of several bytes per character is measured in bytes: at
  // worst the text scrolls a little further than it reaches.
  const bool utf8 = codec.CodePage() == "UTF-8";
  widest_ = 0;
  bool loaded = true;
  for (size_t i = 0; i < count && loaded; ++i) {
    // Progress is reported every 16384 lines. For 50000 lines that is 0, 32, 65 and 98 percent,
    // then 100; a false answer cancels.
    if (i % kLoadStep == 0 && progress) loaded = progress(static_cast<int>(i * 100 / count));
    widest_ = std::max(widest_, ColumnsOfBytes(source_->Text(i), utf8, tabs));
  }
  if (loaded && progress) loaded = progress(100);
  // A cancelled load drops the source and leaves one empty own line.
  if (!loaded) {
    source_.reset();
    slots_.clear();
    widest_ = 0;
  }
  if (slots_.empty()) {
    slots_.push_back(kOwn);
    own_.emplace_back();
  }
  return loaded;
}

// A linear search, so an existing format keeps its number.
uint16_t TRichLines::Number(const TRtfFormat& format) const {
  const auto found = std::find(formats_.begin(), formats_.end(), format);
  if (found != formats_.end()) return static_cast<uint16_t>(found - formats_.begin());
  // Numbers 0..65535 are all in use once formats_ holds 65536 entries; a new format then takes the
  // first with the same colour, else 0.
  if (formats_.size() > UINT16_MAX) {
    // No text shows that many formats; past them a character keeps at
    // least its colour.
    const auto sameColour = std::find_if(formats_.begin(), formats_.end(),
                                         [&](const TRtfFormat& known) { return known.Color == format.Color; });
    return static_cast<uint16_t>(sameColour == formats_.end() ? 0 : sameColour - formats_.begin());
  }
  formats_.push_back(format);
  return static_cast<uint16_t>(formats_.size() - 1);
}

TRichLines::TLine TRichLines::Decoded(const TRtfLine& line) const {
  TLine decoded;
  for (const TRtfRun& run : line.Runs) {
    if (run.Text.empty()) continue;
    const QString text = codec_.Decode(run.Text);
    decoded.Shown.Text += text;
    // One number per UTF-16 unit of the decoded text keeps Formats as long as Text; decoding may
    // add entries to formats_.
    decoded.Formats.insert(decoded.Formats.end(), static_cast<size_t>(text.size()), Number(run.Format));
  }
  // Columns expands tabs only for lines that have them.
  decoded.Shown.Tabs = decoded.Shown.Text.contains(u'\t');
  decoded.Mark = Number(line.Mark);
  return decoded;
}

const TRichLines::TLine* TRichLines::Held(int index) const {
  const uint32_t slot = slots_[static_cast<size_t>(index)];
  // Own lines are always held; a source line is held only once decoded into shown_, otherwise
  // nothing.
  if (slot >= kOwn) return &own_[slot - kOwn];
  const auto found = shown_.find(slot);
  return found == shown_.end() ? nullptr : &found->second;
}

const TRichLines::TLine& TRichLines::Line(int index) const {
  if (const TLine* held = Held(index)) return *held;
  const uint32_t slot = slots_[static_cast<size_t>(index)];
  // Decodes and caches the line; the cache lasts until Trim or Load clears shown_.
  return shown_.emplace(slot, Decoded(source_->Line(slot))).first->second;
}

// Decodes into scratch without caching, so bulk reads such as Text, Between and Replace leave
// shown_ alone; the result is valid while scratch is unchanged.
const TRichLines::TLine& TRichLines::Line(int index, TLine& scratch) const {
  if (const TLine* held = Held(index)) return *held;
  scratch = Decoded(source_->Line(slots_[static_cast<size_t>(index)]));
  return scratch;
}

QString TRichLines::Text(int index) const {
  TLine scratch;
  return Line(index, scratch).Shown.Text;
}

void TRichLines::Trim() const {
  // The whole cache is dropped once past 1024 lines; later reads decode again.
  if (shown_.size() > kShownLines) shown_.clear();
}

TRtfFormat TRichLines::FirstFormat(int index) const {
  const uint32_t slot = slots_[static_cast<size_t>(index)];
  if (slot < kOwn) return source_->FirstFormat(slot);
  const TLine& line = own_[slot - kOwn];
  // An empty own line falls back to its Mark.
  return formats_[line.Formats.empty() ? line.Mark : line.Formats.front()];
}

TRtfLine TRichLines::Bytes(int index, const std::function<std::string(const QString&)>& encode) const {
  const uint32_t slot = slots_[static_cast<size_t>(index)];
  TRtfLine bytes;
  // Source lines go back as their stored bytes, with no decoding.
  if (slot < kOwn) {
    TRtfLine loaded = source_->Line(slot);
    // Runs of one format are one, as they show.
    for (TRtfRun& run : loaded.Runs) {
      if (run.Text.empty()) continue;
      if (!bytes.Runs.empty() && bytes.Runs.back().Format == run.Format) bytes.Runs.back().Text += run.Text;
      else bytes.Runs.push_back(std::move(run));
    }
    bytes.Mark = loaded.Mark;
    return bytes;
  }
  const TLine& line = own_[slot - kOwn];
  const QString& text = line.Shown.Text;
  // Characters with one format number are encoded together: "abc" with formats 0, 0, 3 gives runs
  // "ab" and "c".
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = start + 1;
    while (end < text.size() && line.Formats[static_cast<size_t>(end)] == line.Formats[static_cast<size_t>(start)]) ++end;
    bytes.Runs.push_back({encode(text.mid(start, end - start)), formats_[line.Formats[static_cast<size_t>(start)]]});
    start = end;
  }
  bytes.Mark = formats_[line.Mark];
  return bytes;
}

// From is inclusive and to exclusive. Each line break becomes '\n' carrying the next line's Mark,
// which Replace reads back as the Mark of the line it starts.
TTextPiece TRichLines::Between(TTextPos from, TTextPos to) const {
  TTextPiece piece;
  TLine scratch;
  for (int l = from.Line; l <= to.Line; ++l) {
    const TLine& line = Line(l, scratch);
    const int start = l == from.Line ? from.Index : 0;
    const int end = l == to.Line ? to.Index : static_cast<int>(line.Shown.Text.size());
    if (l > from.Line) {
      piece.Text += u'\n';
      piece.Formats.push_back(line.Mark);
    }
    piece.Text += QStringView(line.Shown.Text).mid(start, end - start);
    piece.Formats.insert(piece.Formats.end(), line.Formats.begin() + start, line.Formats.begin() + end);
  }
  return piece;
}

TTextPos TRichLines::Replace(TTextPos from, TTextPos to, const TTextPiece& piece) {
  TLine scratch;
  const TLine& first = Line(from.Line, scratch);
  TLine head;
  head.Shown.Text = first.Shown.Text.left(from.Index);
  head.Formats.assign(first.Formats.begin(), first.Formats.begin() + from.Index);
  head.Mark = piece.Mark.value_or(first.Mark);
  // The head is built before this call because both calls may return the same scratch, which this
  // one overwrites.
  const TLine& last = Line(to.Line, scratch);
  const QString tailText = last.Shown.Text.mid(to.Index);
  const std::vector<uint16_t> tailFormats(last.Formats.begin() + to.Index, last.Formats.end());

  // The new lines: the head and the piece up to its first "\n", then a line
  // for each further one, the last with the tail.
  std::vector<TLine> lines{std::move(head)};
  for (qsizetype i = 0; i < piece.Text.size(); ++i) {
    // Without formats every character takes format 0; otherwise the piece has one format per
    // character.
    const uint16_t format = piece.Formats.empty() ? 0 : piece.Formats[static_cast<size_t>(i)];
    if (piece.Text[i] == u'\n') {
      lines.emplace_back().Mark = format;
      continue;
    }
    lines.back().Shown.Text += piece.Text[i];
    lines.back().Formats.push_back(format);
  }
  const TTextPos end{from.Line + static_cast<int>(lines.size()) - 1, static_cast<int>(lines.back().Shown.Text.size())};
  lines.back().Shown.Text += tailText;
  lines.back().Formats.insert(lines.back().Formats.end(), tailFormats.begin(), tailFormats.end());

  // The edited lines' places are taken again, so that typing on a line
  // keeps one copy of it.
  for (int l = from.Line; l <= to.Line; ++l) {
    const uint32_t slot = slots_[static_cast<size_t>(l)];
    // Source slots are not freed; only own lines go back to free_ for reuse.
    if (slot < kOwn) continue;
    own_[slot - kOwn] = TLine();
    free_.push_back(slot);
  }
  std::vector<uint32_t> placed;
  for (TLine& line : lines) {
    line.Shown.Tabs = line.Shown.Text.contains(u'\t');
    // widest_ only grows; removing a wide line does not shrink it.
    widest_ = std::max(widest_, Columns(line));
    if (free_.empty()) {
      free_.push_back(kOwn + static_cast<uint32_t>(own_.size()));
      own_.emplace_back();
    }
    placed.push_back(free_.back());
    own_[free_.back() - kOwn] = std::move(line);
    free_.pop_back();
  }
  // The edited lines' slots are replaced by the new ones, so later line indices shift by the
  // difference in count.
  slots_.erase(slots_.begin() + from.Line, slots_.begin() + to.Line + 1);
  slots_.insert(slots_.begin() + from.Line, placed.begin(), placed.end());
  return end;
}

int TRichLines::Columns(const TLine& line) const {
  // Without tabs the width is the number of UTF-16 units.
  return line.Shown.Tabs ? ColumnsOfText(line.Shown.Text, tabs_) : static_cast<int>(line.Shown.Text.size());
}

