// The line store of the text document: one slot per line in a gap buffer,
// saying where the line came from and, once it is edited, where its
// characters are held. The gap sits where the last edit was, so an edit
// moves only the slots between it and the edit before, and at most the
// whole table once; a line that was loaded and not edited costs its slot
// alone. Characters of edited lines are held in places that a line given
// up frees for the next one.
#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A line as the controls show it.
struct TShownLine {
  QString Text;
  bool Tabs = false;
};

// A line as characters: what a view shows and an edit changes. Text with
// formats has one format number per character, and the format of the
// line's end, which the line shows while it is empty. A line that no
// longer stands for a line of its source (one the undo gives back after a
// save) keeps the end it had in the file it came from.
struct TTextLine {
  TShownLine Shown;
  std::vector<uint16_t> Formats;
  uint16_t Mark = 0;
  std::string End;
};

// One line of the store.
struct TLineSlot {
  // Source of a line typed in, which came from no line of the source.
  static constexpr uint32_t kTyped = UINT32_MAX;
  // Held of a line read from its source, with kMarked and a colour in the
  // low 24 bits when it is marked with that colour.
  static constexpr uint32_t kLoaded = 0x80000000u;
  static constexpr uint32_t kMarked = 0x01000000u;

  // The line of the source it was loaded or edited from, or kTyped.
  uint32_t Source = kTyped;
  // The index of its characters among the held lines, or kLoaded.
  uint32_t Held = kLoaded;

  static TLineSlot Loaded(uint32_t source) { return {source, kLoaded}; }
  bool IsHeld() const { return Held < kLoaded; }
  // The colour (0xRRGGBB) a loaded line is marked with.
  bool Marked() const { return !IsHeld() && (Held & kMarked) != 0; }
  uint32_t Colour() const { return Held & 0xFFFFFFu; }
  void Mark(uint32_t rgb) { Held = kLoaded | kMarked | (rgb & 0xFFFFFFu); }
};

// A vector with a gap where the last change was: a change next to it moves
// nothing, and a change elsewhere moves the elements between the two.
template <class T>
class TGapVector {
 public:
  size_t size() const { return body_.size() - gap_; }
  const T& operator[](size_t i) const { return body_[i < at_ ? i : i + gap_]; }
  T& operator[](size_t i) { return body_[i < at_ ? i : i + gap_]; }

  void assign(std::vector<T> items) {
    body_ = std::move(items);
    at_ = body_.size();
    gap_ = 0;
  }

  // Replaces Count elements from At by Items; the replaced ones are
  // appended to Out when given.
  void replace(size_t at, size_t count, std::span<const T> items, std::vector<T>* out = nullptr) {
    MoveGap(at);
    if (out) out->insert(out->end(), body_.begin() + at_ + gap_, body_.begin() + at_ + gap_ + count);
    gap_ += count;  // the replaced elements join the gap
    if (items.size() > gap_) Grow(items.size());
    std::copy(items.begin(), items.end(), body_.begin() + at_);
    at_ += items.size();
    gap_ -= items.size();
  }

 private:
  void MoveGap(size_t at) {
    if (at < at_) {
      std::move_backward(body_.begin() + at, body_.begin() + at_, body_.begin() + at_ + gap_);
    } else if (at > at_) {
      std::move(body_.begin() + at_ + gap_, body_.begin() + at + gap_, body_.begin() + at_);
    }
    at_ = at;
  }

  // Widens the gap to hold Needed elements and some to spare: the one move
  // of the whole table, now and then.
  void Grow(size_t needed) {
    const size_t gap = needed + size() / 8 + 64;
    std::vector<T> body;
    body.reserve(size() + gap);
    body.insert(body.end(), body_.begin(), body_.begin() + at_);
    body.resize(at_ + gap);
    body.insert(body.end(), body_.begin() + at_ + gap_, body_.end());
    body_ = std::move(body);
    gap_ = gap;
  }

  std::vector<T> body_;
  size_t at_ = 0;   // where the gap starts
  size_t gap_ = 0;  // its length
};

// The slots of every line and the characters of the edited ones.
class TLineStore {
 public:
  size_t Count() const { return slots_.size(); }
  const TLineSlot& Slot(size_t line) const { return slots_[line]; }
  TLineSlot& Slot(size_t line) { return slots_[line]; }

  // Count lines read from lines 0 to Count - 1 of a source; nothing held.
  void Reset(size_t count);
  // Replaces Count slots from Line by Inserted; the slots replaced are
  // appended to Out.
  void Replace(size_t line, size_t count, std::span<const TLineSlot> inserted, std::vector<TLineSlot>& out) {
    slots_.replace(line, count, inserted, &out);
  }

  // Holds Line's characters in a free place; returns its index.
  uint32_t Hold(TTextLine line);
  const TTextLine& Held(uint32_t index) const { return held_[index]; }
  TTextLine& Held(uint32_t index) { return held_[index]; }
  // The place of a line no slot stands for any more is free again.
  void Release(const TLineSlot& slot);
  size_t HeldCount() const { return held_.size() - free_.size(); }

 private:
  TGapVector<TLineSlot> slots_;
  std::vector<TTextLine> held_;
  std::vector<uint32_t> free_;
};
