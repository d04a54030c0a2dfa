// The text document: lines read from their source until edited, edits as
// swaps of line slots that the undo swaps back, and the format table of
// text with formats.
#include "controls/editor/TextDocument.h"

#include <algorithm>
#include <utility>

namespace {

// Loaded lines kept as characters at most, for a few screens; scrolling
// further starts afresh.
constexpr size_t kDecodedLines = 1024;

// The key of a format's colour for the table of formats by colour.
uint32_t ColourKey(const TRtfFormat& format) { return format.Color ? *format.Color : 0x1000000u; }

// A loaded line that MarkLines has coloured carries that colour in its slot, and it overrides the
// colour of every run format taken from the source; an unmarked slot leaves the format as the
// source gives it.
TRtfFormat WithColour(TRtfFormat format, const TLineSlot& slot) {
  if (slot.Marked()) format.Color = slot.Colour();
  return format;
}

}  // namespace

// Only the part after the last "\n" lies on the end line. Example: from {2,5} with "ab" ends at
// {2,7}; with "ab\ncd" there is one break, so the line is 3 and the index is 5 - 2 - 1 = 2.
TTextPos EndOf(TTextPos from, const QString& text) {
  const qsizetype breaks = text.count(u'\n');
  if (breaks == 0) return {from.Line, from.Index + static_cast<int>(text.size())};
  return {from.Line + static_cast<int>(breaks), static_cast<int>(text.size() - text.lastIndexOf(u'\n') - 1)};
}

// Runs of length 0 are skipped; a line with no bytes, or only empty runs, falls back to the format
// of its line end.
TRtfFormat TLineSource::FirstFormat(size_t k) const {
  std::vector<TSourceRun> runs;
  Runs(k, runs);
  for (const TSourceRun& run : runs)
    if (run.Length > 0) return run.Format;
  return Mark(k);
}

// --- TLineStore ---

void TLineStore::Reset(size_t count) {
  // Every slot becomes source line i, loaded and not held. All held lines and free indices go with
  // it, including any the undo still points to, so Load clears the undo before calling this.
  std::vector<TLineSlot> loaded(count);
  for (size_t i = 0; i < count; ++i) loaded[i] = TLineSlot::Loaded(static_cast<uint32_t>(i));
  slots_.assign(std::move(loaded));
  held_.clear();
  free_.clear();
}

// A freed index is reused (last freed first) before held_ grows; the returned index is what a slot
// stores as Held.
uint32_t TLineStore::Hold(TTextLine line) {
  if (free_.empty()) {
    held_.push_back(std::move(line));
    return static_cast<uint32_t>(held_.size() - 1);
  }
  const uint32_t index = free_.back();
  free_.pop_back();
  held_[index] = std::move(line);
  return index;
}

// A loaded slot holds nothing. A held line is emptied to give back its memory, and its index
// becomes reusable by Hold.
void TLineStore::Release(const TLineSlot& slot) {
  if (!slot.IsHeld()) return;
  held_[slot.Held] = TTextLine();
  free_.push_back(slot.Held);
}

// --- TTextDocument: loading and listeners ---

TTextDocument::TTextDocument() : codec_(TTextCodec::Ansi()), formats_{TRtfFormat()} {
  // Number 0 is always the default format, both by format and by colour, so a line with no formats
  // reads as format 0.
  numbers_.emplace(TRtfFormat(), 0);
  byColour_.emplace(ColourKey(TRtfFormat()), 0);
  // The store starts with one typed, empty line, which keeps the rule that a text has at least one
  // line.
  store_.Reset(0);
  const TLineSlot empty{TLineSlot::kTyped, store_.Hold(TTextLine())};
  std::vector<TLineSlot> none;
  store_.Replace(0, 0, {&empty, 1}, none);
}

// Listeners are not owned; each must be removed before it is destroyed.
void TTextDocument::AddListener(TTextListener* listener) { listeners_.push_back(listener); }

// Every copy of Listener is removed, not just the first.
void TTextDocument::RemoveListener(TTextListener* listener) { std::erase(listeners_, listener); }

void TTextDocument::Notify(const TTextChange& change) {
  for (TTextListener* listener : listeners_) listener->TextChanged(change);
}

void TTextDocument::NotifyChanging(TTextPos from, TTextPos to, TTextPos newEnd) {
  const TTextChange change{from.Line, to.Line - from.Line + 1, newEnd.Line - from.Line + 1, true, from, to, newEnd};
  for (TTextListener* listener : listeners_) listener->TextChanging(change);
}

void TTextDocument::NotifyReplaced() {
  for (TTextListener* listener : listeners_) listener->TextReplaced();
}

void TTextDocument::NotifyModified(bool wasModified) {
  // Listeners hear only when the flag actually flips, not on every edit.
  if (wasModified == Modified()) return;
  for (TTextListener* listener : listeners_) listener->ModifiedChanged();
}

void TTextDocument::Load(std::shared_ptr<const TLineSource> source, const TTextCodec& codec, bool formats) {
  // Modified depends on cleanAt_ and the undo, so it must be read before they are reset.
  // Afterwards cleanAt_ 0 against an empty undo reads as unmodified.
  const bool wasModified = Modified();
  undo_.clear();
  undone_ = 0;
  joinNext_ = false;
  cleanAt_ = 0;
  source_ = std::move(source);
  codec_ = codec;
  formatted_ = formats || (source_ && source_->HasFormats());
  // Format numbers from before the load lose their meaning here; the table starts again from the
  // default format.
  formats_.assign(1, TRtfFormat());
  numbers_.clear();
  numbers_.emplace(TRtfFormat(), 0);
  byColour_.clear();
  byColour_.emplace(ColourKey(TRtfFormat()), 0);
  // decoded_ is keyed by source line, so entries from the old source would show the wrong text.
  decoded_.clear();
  store_.Reset(source_ ? source_->Count() : 0);
  // An empty source still gives the one typed empty line.
  if (store_.Count() == 0) {
    const TLineSlot empty{TLineSlot::kTyped, store_.Hold(TTextLine())};
    std::vector<TLineSlot> none;
    store_.Replace(0, 0, {&empty, 1}, none);
  }
  NotifyReplaced();
  NotifyModified(wasModified);
}

// --- The lines ---

TLineOrigin TTextDocument::Origin(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  // A typed line answers the default origin; a held line with a source line counts as edited, and
  // a slot that is not held counts as loaded.
  if (slot.Source == TLineSlot::kTyped) return {};
  return {slot.IsHeld() ? TLineOrigin::TKind::Edited : TLineOrigin::TKind::Loaded, slot.Source};
}

std::optional<std::string_view> TTextDocument::LoadedBytes(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  if (slot.IsHeld()) return std::nullopt;
  return source_->Bytes(slot.Source);
}

std::string_view TTextDocument::Bytes(int line, const std::function<std::string(const QString&)>& encode,
                                      std::string& scratch) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  // A loaded line's view points into the source, with no copy made.
  if (!slot.IsHeld()) return source_->Bytes(slot.Source);
  const QString& text = store_.Held(slot.Held).Shown.Text;
  // Characters edited back to what the line was loaded with are its bytes.
  if (slot.Source != TLineSlot::kTyped && codec_.Decode(source_->Bytes(slot.Source)) == text)
    return source_->Bytes(slot.Source);
  // The view returned points into Scratch and holds only while Scratch is unchanged.
  scratch = encode(text);
  return scratch;
}

// The runs of a loaded line: a source without formats gives one run of the
// default format.
void TTextDocument::RunsOf(const TLineSlot& slot, std::string_view bytes, std::vector<TSourceRun>& runs) const {
  source_->Runs(slot.Source, runs);
  // A source without formats fills no runs, so the whole line becomes one default run; an empty
  // line gets no run.
  if (runs.empty() && !bytes.empty()) runs.push_back({static_cast<uint32_t>(bytes.size()), {}});
}

TTextLine TTextDocument::Decoded(const TLineSlot& slot) const {
  TTextLine line;
  const std::string_view bytes = source_->Bytes(slot.Source);
  // Without formats Formats stays empty, and every character reads as format 0.
  if (!formatted_) {
    line.Shown.Text = codec_.Decode(bytes);
  } else {
    std::vector<TSourceRun> runs;
    RunsOf(slot, bytes, runs);
    size_t at = 0;
    for (const TSourceRun& run : runs) {
      if (run.Length == 0) continue;
      // Each run is decoded on its own, and every character it gives takes the run's format
      // number, coloured by the slot's mark.
      const QString text = codec_.Decode(bytes.substr(at, run.Length));
      at += run.Length;
      line.Shown.Text += text;
      line.Formats.insert(line.Formats.end(), static_cast<size_t>(text.size()), Number(WithColour(run.Format, slot)));
    }
    line.Mark = Number(WithColour(source_->Mark(slot.Source), slot));
  }
  line.Shown.Tabs = line.Shown.Text.contains(u'\t');
  return line;
}

const TTextLine& TTextDocument::Line(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  // A held line is returned from the store. A loaded one is decoded once and cached; a reference
  // into the node-based map survives later insertions but not decoded_.clear() (Trim, MarkLines,
  // SwapFormats, Rebase, Load).
  if (slot.IsHeld()) return store_.Held(slot.Held);
  const auto found = decoded_.find(slot.Source);
  if (found != decoded_.end()) return found->second;
  return decoded_.emplace(slot.Source, Decoded(slot)).first->second;
}

QString TTextDocument::Text(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  if (slot.IsHeld()) return store_.Held(slot.Held).Shown.Text;
  const auto found = decoded_.find(slot.Source);
  if (found != decoded_.end()) return found->second.Shown.Text;
  // This returns a copy and caches nothing, unlike Line.
  return formatted_ ? Decoded(slot).Shown.Text : codec_.Decode(source_->Bytes(slot.Source));
}

int TTextDocument::UnitsOf(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  if (slot.IsHeld()) return static_cast<int>(store_.Held(slot.Held).Shown.Text.size());
  const auto found = decoded_.find(slot.Source);
  if (found != decoded_.end()) return static_cast<int>(found->second.Shown.Text.size());
  const std::string_view bytes = source_->Bytes(slot.Source);
  // In a Latin-1 code page one byte is one UTF-16 unit, so the length is the byte count and
  // nothing is decoded.
  if (codec_.IsLatin1()) return static_cast<int>(bytes.size());
  return static_cast<int>(formatted_ ? Decoded(slot).Shown.Text.size() : codec_.Decode(bytes).size());
}

void TTextDocument::Trim() const {
  // The cache is dropped whole once it passes kDecodedLines, not trimmed line by line.
  if (decoded_.size() > kDecodedLines) decoded_.clear();
}

// --- Formats ---

uint16_t TTextDocument::Number(const TRtfFormat& format) const {
  const auto found = numbers_.find(format);
  if (found != numbers_.end()) return found->second;
  // A size over UINT16_MAX means numbers 0 to 65,535 are all used. byColour_ keeps the first
  // format registered for each colour, because emplace never overwrites, and 0 is used when the
  // colour is new.
  if (formats_.size() > UINT16_MAX) {
    // No text shows that many formats; past them a character keeps at
    // least its colour.
    const auto sameColour = byColour_.find(ColourKey(format));
    return sameColour == byColour_.end() ? 0 : sameColour->second;
  }
  const auto number = static_cast<uint16_t>(formats_.size());
  formats_.push_back(format);
  numbers_.emplace(format, number);
  byColour_.emplace(ColourKey(format), number);
  return number;
}

uint16_t TTextDocument::Recoloured(uint16_t number, uint32_t rgb) const {
  // Bold, italic and underline stay the same; only the colour changes, and the result is numbered
  // like any other format.
  TRtfFormat format = formats_[number];
  format.Color = rgb;
  return Number(format);
}

TRtfFormat TTextDocument::FirstFormat(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  if (!slot.IsHeld()) {
    // A non-empty loaded line without source formats is one default run, coloured by its mark.
    if (!source_->HasFormats() && !source_->Bytes(slot.Source).empty()) return WithColour({}, slot);
    return WithColour(source_->FirstFormat(slot.Source), slot);
  }
  const TTextLine& held = store_.Held(slot.Held);
  // A held line's first character's format, or its line end's when it has no per-character
  // formats.
  return formats_[held.Formats.empty() ? held.Mark : held.Formats.front()];
}

TRtfLine TTextDocument::RtfLine(int line, const std::function<std::string(const QString&)>& encode) const {
  TRtfLine result;
  auto add = [&result](std::string text, const TRtfFormat& format) {
    // Empty text is dropped, and text of the same format as the last run is appended to it.
    if (text.empty()) return;
    // Runs of one format are one, as they show.
    if (!result.Runs.empty() && result.Runs.back().Format == format) result.Runs.back().Text += text;
    else result.Runs.push_back({std::move(text), format});
  };
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  // Loaded bytes are already in the code page, so the runs are copied as bytes and Encode is not
  // called.
  if (!slot.IsHeld()) {
    const std::string_view bytes = source_->Bytes(slot.Source);
    std::vector<TSourceRun> runs;
    RunsOf(slot, bytes, runs);
    size_t at = 0;
    for (const TSourceRun& run : runs) {
      add(std::string(bytes.substr(at, run.Length)), WithColour(run.Format, slot));
      at += run.Length;
    }
    result.Mark = WithColour(formatted_ ? source_->Mark(slot.Source) : TRtfFormat(), slot);
    return result;
  }
  const TTextLine& held = store_.Held(slot.Held);
  const QString& text = held.Shown.Text;
  auto formatAt = [&held](qsizetype i) { return held.Formats.empty() ? 0 : held.Formats[static_cast<size_t>(i)]; };
  // Characters of one format are encoded together. Example: "abC" with formats 1,1,2 gives "ab" in
  // format 1 and "C" in format 2.
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = start + 1;
    while (end < text.size() && formatAt(end) == formatAt(start)) ++end;
    add(encode(text.mid(start, end - start)), formats_[formatAt(start)]);
    start = end;
  }
  result.Mark = formats_[held.Mark];
  return result;
}

// --- Editing ---

TTextPiece TTextDocument::Between(TTextPos from, TTextPos to) const {
  TTextPiece piece;
  for (int l = from.Line; l <= to.Line; ++l) {
    const TTextLine& line = Line(l);
    const int start = l == from.Line ? from.Index : 0;
    const int end = l == to.Line ? to.Index : static_cast<int>(line.Shown.Text.size());
    if (l > from.Line) {
      piece.Text += u'\n';
      if (formatted_) piece.Formats.push_back(line.Mark);
    }
    piece.Text += QStringView(line.Shown.Text).mid(start, end - start);
    if (formatted_) piece.Formats.insert(piece.Formats.end(), line.Formats.begin() + start, line.Formats.begin() + end);
  }
  return piece;
}

TTextPos TTextDocument::Replace(TTextPos from, TTextPos to, const TTextPiece& piece, const TSelectionState& before,
                                bool typed) {
  // An empty edit makes no undo step and tells no listener.
  if (from == to && piece.Text.isEmpty()) return to;
  // Listeners must hear this while the text is still as it was, before any slot changes.
  NotifyChanging(from, to, EndOf(from, piece.Text));
  const bool wasModified = Modified();
  // These are copies, not references: Hold may reallocate the store's lines and Trim-like clears
  // drop cached ones.
  const TTextLine first = Line(from.Line);
  const TTextLine last = to.Line == from.Line ? first : Line(to.Line);
  auto formatOf = [&](const TTextLine& line, qsizetype i) { return line.Formats.empty() ? 0 : line.Formats[static_cast<size_t>(i)]; };

  // The new lines: the head of From's line and the piece up to its first
  // "\n", then a line for each further one, the last with the tail of To's.
  std::vector<TTextLine> lines(1);
  lines[0].Shown.Text = first.Shown.Text.left(from.Index);
  if (formatted_) lines[0].Formats.assign(first.Formats.begin(), first.Formats.begin() + from.Index);
  lines[0].Mark = first.Mark;
  for (qsizetype i = 0; i < piece.Text.size(); ++i) {
    const uint16_t format = piece.Formats.empty() ? 0 : piece.Formats[static_cast<size_t>(i)];
    if (piece.Text[i] == u'\n') {
      lines.emplace_back().Mark = format;
      continue;
    }
    lines.back().Shown.Text += piece.Text[i];
    if (formatted_) lines.back().Formats.push_back(format);
  }
  const int n = static_cast<int>(lines.size()) - 1;
  const TTextPos end{from.Line + n, static_cast<int>(lines.back().Shown.Text.size())};
  lines.back().Shown.Text += QStringView(last.Shown.Text).mid(to.Index);
  if (formatted_)
    for (qsizetype i = to.Index; i < last.Shown.Text.size(); ++i) lines.back().Formats.push_back(formatOf(last, i));

  // A line whose characters are those of From's or To's line stays that
  // line, with its origin: Enter at the end of a line or at its start, a
  // line joined with an empty one. Its slot is kept unless the piece gives
  // its line end another format.
  const bool pieceEmpty = piece.Text.isEmpty();
  // Enter at the end of "abc" (piece "\n", index 3): headWhole and a leading "\n" make sameFirst,
  // so only the new line is added. Enter at index 0 makes sameLast instead; on an empty line
  // sameFirst wins, because sameLast excludes it.
  const bool headWhole = from.Index == first.Shown.Text.size();
  const bool tailWhole = to.Index == 0;
  // Joining two lines with nothing typed keeps a slot only when one of the lines is empty: the
  // later one (sameFirst) or the earlier one (sameLast).
  const bool joined = n == 0 && from.Line < to.Line && pieceEmpty;
  const bool sameFirst = n == 0 ? joined && headWhole && to.Index == last.Shown.Text.size()
                                : headWhole && piece.Text.front() == u'\n';
  const bool sameLast = n == 0 ? joined && !sameFirst && from.Index == 0 && tailWhole
                               : tailWhole && piece.Text.back() == u'\n' && !(sameFirst && from.Line == to.Line);
  const bool keepFirst = sameFirst;
  // The first line keeps its line end's format unchanged; the last one keeps its slot only when
  // its new line end format matches.
  const bool keepLast = sameLast && (!formatted_ || lines[static_cast<size_t>(n)].Mark == last.Mark);
  const TLineSlot firstSlot = store_.Slot(static_cast<size_t>(from.Line));
  const TLineSlot lastSlot = store_.Slot(static_cast<size_t>(to.Line));
  const int oldFirst = from.Line + (keepFirst ? 1 : 0);
  const int oldEnd = to.Line + 1 - (keepLast ? 1 : 0);
  const int newFirst = keepFirst ? 1 : 0;
  const int newEnd = n + 1 - (keepLast ? 1 : 0);

  // Each source line stands for one line at most: a new line with To's
  // characters stands for To's line, then the line edited at From for
  // From's, and the line edited at To for To's.
  const bool oneLine = from.Line == to.Line;
  // On one line, a kept slot has already used that line's origin, so neither free flag is set.
  bool firstFree = !keepFirst && !(oneLine && keepLast);
  bool lastFree = !keepLast && !(oneLine && keepFirst);
  std::vector<uint32_t> sourceOf(lines.size(), TLineSlot::kTyped);
  std::vector<bool> taken(lines.size(), false);
  // Taking an origin also carries the old line's kept End. On one line the first take uses the
  // only origin, so the other new line is typed.
  auto take = [&](size_t line, const TLineSlot& slot, const TTextLine& was, bool& free) {
    if (!free || taken[line]) return;
    taken[line] = true;
    sourceOf[line] = slot.Source;
    lines[line].End = was.End;
    free = false;
    if (oneLine) firstFree = lastFree = false;
  };
  // The new last line holding To's characters takes To's origin before From's line can.
  if (sameLast) take(static_cast<size_t>(n), lastSlot, last, lastFree);
  take(0, firstSlot, first, firstFree);
  take(static_cast<size_t>(n), lastSlot, last, lastFree);
  std::vector<TLineSlot> made;
  made.reserve(static_cast<size_t>(std::max(0, newEnd - newFirst)));
  // Kept lines stay in the store as they are; only the new and changed lines are held.
  for (int i = newFirst; i < newEnd; ++i) {
    TTextLine& line = lines[static_cast<size_t>(i)];
    line.Shown.Tabs = line.Shown.Text.contains(u'\t');
    made.push_back({sourceOf[static_cast<size_t>(i)], store_.Hold(std::move(line))});
  }

  std::vector<TLineSlot> replaced;
  // The replaced slots stay held, now by the undo step.
  store_.Replace(static_cast<size_t>(oldFirst), static_cast<size_t>(oldEnd - oldFirst), made, replaced);
  const int inserted = static_cast<int>(made.size());
  const int removed = static_cast<int>(replaced.size());

  // A typed character right after the ones typed before joins their step,
  // so that one undo takes back what was typed in one go. The line it
  // replaces is one that step made, which nothing else holds.
  const bool join = !joinNext_ && typed && from == to && !piece.Text.contains(u'\n') && undone_ == 0 && !undo_.empty() &&
                    (!cleanAt_ || *cleanAt_ != undo_.size()) && undo_.back().Typed && !undo_.back().FormatsOnly &&
                    undo_.back().NewEnd == from && inserted == removed;
  if (join) {
    // The replaced line was made by the step being extended, so it is released now; that step's
    // Held still keeps the original line.
    ReleaseAll(replaced);
    undo_.back().NewEnd = end;
  } else {
    DropRedo();
    // A clean point inside the dropped redo steps can no longer be reached, so the text stays
    // modified until SetModified.
    if (cleanAt_ && *cleanAt_ > undo_.size()) cleanAt_.reset();
    TStep step;
    step.Line = oldFirst;
    step.Count = inserted;
    step.Held = std::move(replaced);
    step.From = from;
    step.To = to;
    step.NewEnd = end;
    step.Before = before;
    step.Typed = typed && !piece.Text.contains(u'\n');
    step.Joined = joinNext_;
    undo_.push_back(std::move(step));
  }
  // A request to join next is used up by this edit; the Joined step is undone and redone together
  // with the one before.
  joinNext_ = false;
  Notify({oldFirst, removed, inserted, true, from, to, end});
  NotifyModified(wasModified);
  return end;
}

void TTextDocument::MarkLines(int first, int last, uint32_t rgb, const TSelectionState& before) {
  // An empty range makes no step.
  if (first > last) return;
  const bool wasModified = Modified();
  TStep step;
  step.Line = first;
  step.Count = last - first + 1;
  step.FormatsOnly = true;
  step.Before = before;
  step.Held.reserve(static_cast<size_t>(step.Count));
  for (int l = first; l <= last; ++l) {
    TLineSlot& slot = store_.Slot(static_cast<size_t>(l));
    // The slot is saved before the colour is set, so the step keeps the old colour.
    step.Held.push_back(slot);
    // A loaded line stays loaded; only its slot records the colour.
    if (!slot.IsHeld()) {
      slot.Mark(rgb);
      continue;
    }
    // An edited line's characters take the colour each.
    TTextLine& line = store_.Held(slot.Held);
    TTextLine formats;
    formats.Formats = line.Formats;
    formats.Mark = line.Mark;
    step.Formats.emplace_back(l - first, std::move(formats));
    for (uint16_t& format : line.Formats) format = Recoloured(format, rgb);
    line.Mark = Recoloured(line.Mark, rgb);
  }
  // Cached decodes carry the old colours.
  decoded_.clear();
  DropRedo();
  if (cleanAt_ && *cleanAt_ > undo_.size()) cleanAt_.reset();
  undo_.push_back(std::move(step));
  // Line counts are unchanged, and Places is false: no text moved.
  Notify({first, last - first + 1, last - first + 1, false, {}, {}, {}});
  NotifyModified(wasModified);
}

// --- Undo ---

void TTextDocument::ReleaseAll(std::vector<TLineSlot>& held) {
  // Every held line goes back to the store and Held is emptied.
  for (const TLineSlot& slot : held) store_.Release(slot);
  held.clear();
}

void TTextDocument::DropRedo() {
  // An undone step holds the lines it had made, which nothing else does.
  for (size_t i = undo_.size() - undone_; i < undo_.size(); ++i)
    if (!undo_[i].FormatsOnly) ReleaseAll(undo_[i].Held);
  undo_.resize(undo_.size() - undone_);
  undone_ = 0;
}

// Applying the step puts Held at Line and keeps what was there, so a second call restores the
// first. Example: an edit that removed 1 line and made 2 has Count 2 and Held 1; undoing it gives
// Count 1 and Held 2.
void TTextDocument::Swap(TStep& step) {
  std::vector<TLineSlot> out;
  store_.Replace(static_cast<size_t>(step.Line), static_cast<size_t>(step.Count), step.Held, out);
  step.Count = static_cast<int>(step.Held.size());
  step.Held = std::move(out);
}

void TTextDocument::SwapFormats(TStep& step) {
  // Formats holds only the held lines, in line order as MarkLines saved them, so the iterator
  // moves on only for held lines.
  auto formats = step.Formats.begin();
  for (int i = 0; i < step.Count; ++i) {
    TLineSlot& slot = store_.Slot(static_cast<size_t>(step.Line + i));
    if (!slot.IsHeld()) {
      // For a loaded line only the Held field is exchanged with the slot MarkLines saved, and a
      // second call swaps it back.
      std::swap(slot.Held, step.Held[static_cast<size_t>(i)].Held);
      continue;
    }
    TTextLine& line = store_.Held(slot.Held);
    std::swap(line.Formats, formats->second.Formats);
    std::swap(line.Mark, formats->second.Mark);
    ++formats;
  }
  decoded_.clear();
}

std::optional<TSelectionState> TTextDocument::Undo() {
  joinNext_ = false;
  std::optional<TSelectionState> before = UndoStep();
  while (before && undone_ < undo_.size() && undo_[undo_.size() - undone_].Joined) before = UndoStep();
  return before;
}

std::optional<TTextPos> TTextDocument::Redo() {
  joinNext_ = false;
  std::optional<TTextPos> end = RedoStep();
  while (end && CanRedo() && undo_[undo_.size() - undone_].Joined) end = RedoStep();
  return end;
}

std::optional<TSelectionState> TTextDocument::UndoStep() {
  if (!CanUndo()) return std::nullopt;
  const bool wasModified = Modified();
  TStep& step = undo_[undo_.size() - undone_ - 1];
  // For an undo the change runs in reverse: From to NewEnd becomes From to To.
  if (!step.FormatsOnly) NotifyChanging(step.From, step.NewEnd, step.To);
  ++undone_;
  if (step.FormatsOnly) {
    SwapFormats(step);
    Notify({step.Line, step.Count, step.Count, false, {}, {}, {}});
  } else {
    const int removed = step.Count;
    Swap(step);
    Notify({step.Line, removed, step.Count, true, step.From, step.NewEnd, step.To});
  }
  NotifyModified(wasModified);
  return step.Before;
}

std::optional<TTextPos> TTextDocument::RedoStep() {
  if (!CanRedo()) return std::nullopt;
  const bool wasModified = Modified();
  TStep& step = undo_[undo_.size() - undone_];
  if (!step.FormatsOnly) NotifyChanging(step.From, step.To, step.NewEnd);
  --undone_;
  if (step.FormatsOnly) {
    SwapFormats(step);
    Notify({step.Line, step.Count, step.Count, false, {}, {}, {}});
    NotifyModified(wasModified);
    // A marking step moves no text, so the caret saved before it is returned as the end.
    return step.Before.Caret;
  }
  const int removed = step.Count;
  Swap(step);
  Notify({step.Line, removed, step.Count, true, step.From, step.To, step.NewEnd});
  NotifyModified(wasModified);
  return step.NewEnd;
}

// Example: cleanAt_ 3 with 4 steps, 1 of them undone, is position 3, so the text is unmodified.
bool TTextDocument::Modified() const { return !cleanAt_ || *cleanAt_ != undo_.size() - undone_; }

void TTextDocument::SetModified(bool value) {
  const bool wasModified = Modified();
  // Setting the text modified leaves no clean position; setting it unmodified makes the current
  // position clean.
  cleanAt_ = value ? std::nullopt : std::optional<size_t>(undo_.size() - undone_);
  NotifyModified(wasModified);
}

void TTextDocument::Rebase(std::shared_ptr<const TLineSource> source,
                           const std::function<std::string_view(uint32_t)>& oldEnd) {
  // A line of the old source becomes characters, typed in but with the end
  // it had there.
  auto unsource = [&](TLineSlot& slot) {
    // A step's slots point into the old source, so they are decoded while source_ is still the old
    // one.
    if (!slot.IsHeld()) slot.Held = store_.Hold(Decoded(slot));
    if (slot.Source != TLineSlot::kTyped) store_.Held(slot.Held).End = oldEnd(slot.Source);
    slot.Source = TLineSlot::kTyped;
  };
  for (TStep& step : undo_)
    if (!step.FormatsOnly) std::for_each(step.Held.begin(), step.Held.end(), unsource);
  decoded_.clear();
  // Line i of the text is taken to be line i of the new source. Lines within its count become
  // loaded, and their characters are released.
  const auto count = std::min(store_.Count(), source->Count());
  for (size_t i = 0; i < store_.Count(); ++i) {
    TLineSlot& slot = store_.Slot(i);
    if (i < count) {
      store_.Release(slot);
      slot = TLineSlot::Loaded(static_cast<uint32_t>(i));
    } else {
      // Lines past the new source's end stay as characters, typed, with their old ends.
      unsource(slot);
    }
  }
  source_ = std::move(source);
}

std::string_view TTextDocument::KeptEnd(int line) const {
  const TLineSlot& slot = store_.Slot(static_cast<size_t>(line));
  // A loaded line has no kept end; a held one gives its End, which is empty unless Rebase or an
  // edit's origin set it.
  return slot.IsHeld() ? std::string_view(store_.Held(slot.Held).End) : std::string_view();
}

// --- Lines picked from documents ---

namespace {

class TPickedLinesSource : public TLineSource {
 public:
  TPickedLinesSource(const std::vector<TPickedLine>& rows, const TTextCodec& codec) {
    rows_.reserve(rows.size());
    for (const TPickedLine& row : rows) {
      const TTextDocument& document = *row.Document;
      const std::optional<std::string_view> loaded = document.LoadedBytes(row.Line);
      // Bytes are shared only for a loaded line in the same code page, which needs no re-encoding.
      // A shared line is read from its document's source at its original line, and sources_ keeps
      // that source alive.
      if (loaded && document.Codec().CodePage() == codec.CodePage()) {
        rows_.push_back({SourceIndex(document.Source()), static_cast<uint32_t>(document.Origin(row.Line).Line)});
      } else {
        // Any other line is encoded now from its current characters, so later edits to the
        // document do not change it.
        rows_.push_back({kCopied, static_cast<uint32_t>(copied_.size())});
        copied_.push_back(codec.Encode(document.Text(row.Line)));
      }
    }
  }
  size_t Count() const override { return rows_.size(); }
  std::string_view Bytes(size_t k) const override {
    const TRow& row = rows_[k];
    return row.Source == kCopied ? std::string_view(copied_[row.Line]) : sources_[row.Source]->Bytes(row.Line);
  }

 private:
  // No real index into sources_ can reach UINT32_MAX, so it marks a copied row.
  static constexpr uint32_t kCopied = UINT32_MAX;
  struct TRow {
    uint32_t Source;  // an index into sources_, or kCopied
    uint32_t Line;    // the line there, or the index into copied_
  };
  // A linear search keeps one entry per distinct source.
  uint32_t SourceIndex(const std::shared_ptr<const TLineSource>& source) {
    const auto found = std::find(sources_.begin(), sources_.end(), source);
    if (found != sources_.end()) return static_cast<uint32_t>(found - sources_.begin());
    sources_.push_back(source);
    return static_cast<uint32_t>(sources_.size() - 1);
  }

  std::vector<std::shared_ptr<const TLineSource>> sources_;
  std::vector<TRow> rows_;
  std::vector<std::string> copied_;
};

}  // namespace

std::shared_ptr<const TLineSource> PickLines(const std::vector<TPickedLine>& rows, const TTextCodec& codec) {
  return std::make_shared<TPickedLinesSource>(rows, codec);
}
