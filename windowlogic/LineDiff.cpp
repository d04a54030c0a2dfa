// The line diff. The longest common run of two ranges is found through
// classes of equal windows of keys rather than by walking every diagonal,
// and the runs of that length are kept for the parts the range splits into,
// so that whole files compare in time near their length at any density of
// changes. The run chosen among equally long ones is the one the diagonal
// walk would choose.
#include "windowlogic/LineDiff.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <span>

#include "base/AsciiCase.h"
#include "support/Crc1632.h"

uint32_t LineCrc(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  if (s.empty()) return 0xFFFFFFFF;

  enum { kCode, kString, kComment } state = kCode;
  // The key's bytes go through the register a buffer at a time.
  uint32_t crc = 0xFFFFFFFF;
  char buffer[256];
  int32_t used = 0;
  for (const char ch : s) {
    switch (state) {
      case kCode:
        if (ch == '\'') state = kString;
        else if (ch == '{') state = kComment;
        else if (ch == '\t' || ch == ' ') continue;
        break;
      case kString:
        if (ch == '\'') state = kCode;
        break;
      case kComment:
        if (ch == '}') state = kCode;
        break;
    }
    buffer[used++] = ascii::ToUpper(ch);
    if (used == static_cast<int32_t>(sizeof buffer)) {
      Crc32Update(buffer, used, crc);
      used = 0;
    }
  }
  Crc32Update(buffer, used, crc);
  return crc;
}

namespace {

template <class Line>
TTokens KeysOf(int32_t lineCount, const Line& line, int32_t first, int32_t last) {
  TTokens records;
  if (first < 0) return records;
  const int32_t end = std::min(last, lineCount - 1);
  if (end >= first) records.reserve(static_cast<size_t>(end - first) + 1);
  for (int32_t i = first; i <= end; ++i) records.push_back({LineCrc(line(i)), i, false});
  return records;
}

}  // namespace

TTokens LineKeys(const std::vector<std::string_view>& lines, int32_t first, int32_t last) {
  return KeysOf(static_cast<int32_t>(lines.size()), [&lines](int32_t i) { return lines[static_cast<size_t>(i)]; },
                first, last);
}

TTokens LineKeys(int32_t lineCount, const TLineReader& line, int32_t first, int32_t last) {
  return KeysOf(lineCount, line, first, last);
}

namespace {

using TKeys = std::vector<uint32_t>;
using TPositions = std::span<const int32_t>;

// Windows up to this many keys are put in classes of their own; a longer
// run is found through the windows of this length it holds.
constexpr int32_t kWindow = 8;
// Ranges of at most this many pairs of records are searched diagonal by
// diagonal.
constexpr int64_t kDirectPairs = 4096;
// Beyond every diagonal of two ranges.
constexpr int64_t kAllDiagonals = std::numeric_limits<int32_t>::max();

struct TRun {
  int32_t A = 0;  // start in the first sequence
  int32_t B = 0;  // start in the second sequence
  int32_t Len = 0;
};

// Inclusive index ranges of both sequences; an empty range has Hi = Lo - 1.
struct TRanges {
  int32_t LoA, HiA, LoB, HiB;
  int32_t CountA() const { return HiA - LoA + 1; }
  int32_t CountB() const { return HiB - LoB + 1; }
  // The diagonal through the first records of both, as B - A.
  int32_t Diagonal() const { return LoB - LoA; }
};

// Where the diagonal walk meets the diagonal of the pair (A, B): diagonals
// at B offsets 0, 1, 2... first, then those at A offsets 1, 2...; along a
// diagonal it goes by position.
std::pair<bool, int64_t> WalkOrder(const TRanges& r, int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(b) - a - r.Diagonal();
  return {d < 0, d < 0 ? -d : d};
}

// The windows of Width keys within two ranges, put in classes of equal
// windows: for each window of the A range, the positions of the B range
// whose window equals it, ascending.
class TWindowIndex {
 public:
  TWindowIndex(const TKeys& a, const TKeys& b, int32_t width, const TRanges& r)
      : ranges_(r), firstA_(r.LoA) {
    const int32_t windowsB = std::max(0, r.CountB() - width + 1);
    const int32_t windowsA = std::max(0, r.CountA() - width + 1);
    TClassTable table(b, width, windowsB);
    std::vector<int32_t> classOfB(static_cast<size_t>(windowsB));
    for (int32_t k = 0; k < windowsB; ++k) classOfB[k] = table.Add(r.LoB + k);
    // B positions by class, ascending within a class.
    classStart_.assign(table.Count() + 1, 0);
    for (const int32_t c : classOfB) ++classStart_[c + 1];
    for (size_t c = 1; c < classStart_.size(); ++c) classStart_[c] += classStart_[c - 1];
    byClass_.resize(static_cast<size_t>(windowsB));
    std::vector<int32_t> next(classStart_.begin(), classStart_.end() - 1);
    for (int32_t k = 0; k < windowsB; ++k) byClass_[next[classOfB[k]]++] = r.LoB + k;
    classOfA_.resize(static_cast<size_t>(windowsA));
    for (int32_t k = 0; k < windowsA; ++k) classOfA_[k] = table.Find(a, r.LoA + k);
  }

  // Whether the index serves the windows of R.
  bool Covers(const TRanges& r) const {
    return r.LoA >= ranges_.LoA && r.HiA <= ranges_.HiA && r.LoB >= ranges_.LoB && r.HiB <= ranges_.HiB;
  }

  // The B positions in [Lo, Hi] whose window equals A's window at I.
  TPositions Equal(int32_t i, int32_t lo, int32_t hi) const {
    const int32_t k = i - firstA_;
    if (k < 0 || k >= static_cast<int32_t>(classOfA_.size()) || classOfA_[k] < 0 || hi < lo) return {};
    const auto begin = byClass_.begin() + classStart_[classOfA_[k]];
    const auto end = byClass_.begin() + classStart_[classOfA_[k] + 1];
    const auto first = std::lower_bound(begin, end, lo);
    return {first, std::upper_bound(first, end, hi)};
  }

 private:
  // Classes of B's windows by an open-addressing table of their hashes;
  // windows whose hashes agree are compared key by key, so that windows
  // only alike in their hashes never share a class.
  class TClassTable {
   public:
    TClassTable(const TKeys& b, int32_t width, int32_t windows)
        : b_(b), width_(width), slots_(std::bit_ceil(static_cast<size_t>(windows) * 3 / 2 + 16)) {}

    int32_t Add(int32_t j) {
      const uint64_t hash = Hash(b_, j);
      TSlot* slot = Probe(b_, j, hash);
      if (slot->Class < 0) {
        *slot = {static_cast<uint32_t>(hash >> 32), static_cast<int32_t>(first_.size())};
        first_.push_back(j);
      }
      return slot->Class;
    }

    // The class of the window of Keys at I, or -1.
    int32_t Find(const TKeys& keys, int32_t i) { return Probe(keys, i, Hash(keys, i))->Class; }

    size_t Count() const { return first_.size(); }

   private:
    struct TSlot {
      uint32_t Check = 0;  // the hash's high half
      int32_t Class = -1;  // -1: free
    };

    // The slot of the window's class, or the free slot where it would go.
    TSlot* Probe(const TKeys& keys, int32_t at, uint64_t hash) {
      const size_t mask = slots_.size() - 1;
      for (size_t k = hash & mask;; k = (k + 1) & mask) {
        TSlot& slot = slots_[k];
        if (slot.Class < 0 || (slot.Check == hash >> 32 && Same(keys, at, first_[slot.Class]))) return &slot;
      }
    }
    uint64_t Hash(const TKeys& keys, int32_t at) const {
      uint64_t h = 0;
      for (int32_t k = 0; k < width_; ++k) h = (h ^ keys[at + k]) * 0x9E3779B97F4A7C15ull;
      return h ^ h >> 29;
    }
    bool Same(const TKeys& keys, int32_t at, int32_t j) const {
      return std::equal(keys.begin() + at, keys.begin() + at + width_, b_.begin() + j);
    }

    const TKeys& b_;
    int32_t width_;
    std::vector<TSlot> slots_;
    std::vector<int32_t> first_;  // per class: its first B position
  };

  TRanges ranges_;
  int32_t firstA_;
  std::vector<int32_t> classOfA_;    // from firstA_ on; -1 where no window of B equals it
  std::vector<int32_t> classStart_;  // class c owns byClass_[classStart_[c] .. classStart_[c + 1])
  std::vector<int32_t> byClass_;
};

// The hashes of a sequence's windows of one length, one after the other,
// modulo the prime 2^61 - 1. Equal windows hash alike; unequal ones almost
// never do, and whatever a hash suggests is checked against the keys
// before it is used.
class TRollingHash {
 public:
  TRollingHash(const TKeys& keys, int32_t len) : keys_(keys), len_(len), outgoing_(1) {
    for (int32_t k = 0; k < len; ++k) outgoing_ = Multiply(outgoing_, kBase);
  }

  // The hash of the window at At; the next call may be for At + 1 only.
  uint64_t Window(int32_t at) {
    if (at != next_) {
      hash_ = 0;
      for (int32_t k = at; k < at + len_; ++k) hash_ = Add(Multiply(hash_, kBase), keys_[k] + uint64_t{1});
    } else {
      hash_ = Add(Multiply(hash_, kBase), keys_[at + len_ - 1] + uint64_t{1});
      hash_ = Add(hash_, kModulus - Multiply(keys_[at - 1] + uint64_t{1}, outgoing_));
    }
    next_ = at + 1;
    return hash_;
  }

 private:
  static constexpr uint64_t kModulus = (uint64_t{1} << 61) - 1;
  static constexpr uint64_t kBase = 0x1F3D5B79A2C4E687ull % kModulus;

  static uint64_t Add(uint64_t x, uint64_t y) {
    const uint64_t sum = x + y;
    return sum >= kModulus ? sum - kModulus : sum;
  }
  static uint64_t Multiply(uint64_t x, uint64_t y) {
    const unsigned __int128 product = static_cast<unsigned __int128>(x) * y;
    const uint64_t folded = static_cast<uint64_t>(product & kModulus) + static_cast<uint64_t>(product >> 61);
    return folded >= kModulus ? folded - kModulus : folded;
  }

  const TKeys& keys_;
  int32_t len_;
  uint64_t outgoing_;  // the base to the power Len, the weight of the key leaving the window
  int32_t next_ = -1;
  uint64_t hash_ = 0;
};

// Maxima over a sequence, for finding the nearest element at or above a
// value to the left or the right of a position.
class TMaxTree {
 public:
  explicit TMaxTree(const std::vector<int32_t>& values)
      : size_(std::bit_ceil(std::max<size_t>(values.size(), 1))), max_(2 * size_, kNone) {
    std::copy(values.begin(), values.end(), max_.begin() + static_cast<ptrdiff_t>(size_));
    for (size_t node = size_ - 1; node > 0; --node) max_[node] = std::max(max_[2 * node], max_[2 * node + 1]);
  }

  // The first position at or after From whose value is at least X, or -1.
  int64_t FirstFrom(size_t from, int32_t x) const { return FirstFrom(1, 0, size_, from, x); }
  // The last position before End whose value is at least X, or -1.
  int64_t LastBefore(size_t end, int32_t x) const { return LastBefore(1, 0, size_, end, x); }

 private:
  static constexpr int32_t kNone = std::numeric_limits<int32_t>::min();

  int64_t FirstFrom(size_t node, size_t lo, size_t hi, size_t from, int32_t x) const {
    if (hi <= from || max_[node] < x) return -1;
    if (hi - lo == 1) return static_cast<int64_t>(lo);
    const size_t mid = (lo + hi) / 2;
    const int64_t left = FirstFrom(2 * node, lo, mid, from, x);
    return left >= 0 ? left : FirstFrom(2 * node + 1, mid, hi, from, x);
  }

  int64_t LastBefore(size_t node, size_t lo, size_t hi, size_t end, int32_t x) const {
    if (lo >= end || max_[node] < x) return -1;
    if (hi - lo == 1) return static_cast<int64_t>(lo);
    const size_t mid = (lo + hi) / 2;
    const int64_t right = LastBefore(2 * node + 1, mid, hi, end, x);
    return right >= 0 ? right : LastBefore(2 * node, lo, mid, end, x);
  }

  size_t size_;
  std::vector<int32_t> max_;
};

// Every run of one length in a range where none is longer, or those on a
// band of diagonals around the range's own, kept for the parts the range
// splits into: a part's first run of that length in walk order is then
// found without searching the part again. A band does not know the runs
// beyond it, only whether there may be any.
class TRunSet {
 public:
  struct TStart {
    int32_t A, B;
    int32_t Diagonal() const { return B - A; }
  };
  struct TBand {
    int64_t Low, High;           // diagonals held, as B - A
    bool BeyondLow, BeyondHigh;  // whether the range may have runs below Low, above High
  };
  enum TOutcome { kFound, kNone, kUnknown };

  // Starts come row by row, each row's by column.
  TRunSet(int32_t len, TBand band, std::vector<TStart> starts)
      : len_(len), band_(band), starts_(ByDiagonal(std::move(starts))) {
    std::vector<int32_t> maxA((starts_.size() + kBlock - 1) / kBlock, std::numeric_limits<int32_t>::min());
    std::vector<int32_t> maxB(maxA);
    for (size_t k = 0; k < starts_.size(); ++k) {
      maxA[k / kBlock] = std::max(maxA[k / kBlock], starts_[k].A);
      maxB[k / kBlock] = std::max(maxB[k / kBlock], starts_[k].B);
    }
    blocksA_ = std::make_unique<TMaxTree>(maxA);
    blocksB_ = std::make_unique<TMaxTree>(maxB);
  }

  int32_t Len() const { return len_; }

  // The first run of the set's length in walk order that lies inside R,
  // a part of the range the set was made for; kNone when R holds none.
  TOutcome First(const TRanges& r, TRun& run) const {
    const int32_t lastA = r.HiA - len_ + 1;  // the last start that leaves room for a run
    const int32_t lastB = r.HiB - len_ + 1;
    if (lastA < r.LoA || lastB < r.LoB) return kNone;
    const int64_t diagonal = r.Diagonal();
    if (diagonal < band_.Low || diagonal > band_.High) return kUnknown;
    // Diagonals from R's own upwards: the first start at or below row LoA.
    const size_t firstAbove = DiagonalStart(diagonal);
    for (int64_t k = FirstWithA(firstAbove, r.LoA); k >= 0;) {
      const TStart& s = starts_[k];
      if (static_cast<int64_t>(r.LoA) + s.Diagonal() > lastB) break;  // so are those further right
      if (s.A <= lastA && s.B <= lastB) return Take(s, run);
      k = FirstWithA(DiagonalStart(static_cast<int64_t>(s.Diagonal()) + 1), r.LoA);
    }
    if (band_.BeyondHigh) return kUnknown;
    // Diagonals below it, nearest first: the first start at or right of column LoB.
    for (int64_t k = LastWithB(firstAbove, r.LoB); k >= 0;) {
      const int32_t d = starts_[k].Diagonal();
      if (static_cast<int64_t>(r.LoB) - d > lastA) break;  // so are those further left
      const auto block = starts_.begin() + static_cast<ptrdiff_t>(DiagonalStart(d));
      const TStart& s = *std::lower_bound(block, starts_.begin() + k + 1, r.LoB,
                                          [](const TStart& x, int32_t b) { return x.B < b; });
      if (s.A <= lastA && s.B <= lastB) return Take(s, run);
      k = LastWithB(static_cast<size_t>(block - starts_.begin()), r.LoB);
    }
    return band_.BeyondLow ? kUnknown : kNone;
  }

 private:
  // Starts are searched a block at a time through the maxima of blocks.
  static constexpr size_t kBlock = 64;

  // The starts ordered by diagonal, then row, as the walk meets them.
  static std::vector<TStart> ByDiagonal(std::vector<TStart> starts) {
    if (starts.empty()) return starts;
    const auto [low, high] = std::minmax_element(starts.begin(), starts.end(), [](const TStart& x, const TStart& y) {
      return x.Diagonal() < y.Diagonal();
    });
    const size_t range = static_cast<size_t>(high->Diagonal() - low->Diagonal()) + 1;
    const int32_t first = low->Diagonal();
    // A counting sort by diagonal keeps each diagonal's rows in order.
    std::vector<size_t> next(range + 1, 0);
    for (const TStart& s : starts) ++next[s.Diagonal() - first + 1];
    for (size_t d = 1; d <= range; ++d) next[d] += next[d - 1];
    std::vector<TStart> sorted(starts.size());
    for (const TStart& s : starts) sorted[next[s.Diagonal() - first]++] = s;
    return sorted;
  }

  // The first start on the diagonal or above it.
  size_t DiagonalStart(int64_t diagonal) const {
    return static_cast<size_t>(
        std::lower_bound(starts_.begin(), starts_.end(), diagonal,
                         [](const TStart& x, int64_t d) { return x.Diagonal() < d; }) -
        starts_.begin());
  }

  // The first start at or after From in row A or below, or -1.
  int64_t FirstWithA(size_t from, int32_t a) const {
    for (size_t k = from; k < starts_.size() && k % kBlock != 0; ++k)
      if (starts_[k].A >= a) return static_cast<int64_t>(k);
    const int64_t block = blocksA_->FirstFrom((from + kBlock - 1) / kBlock, a);
    if (block < 0) return -1;
    for (size_t k = static_cast<size_t>(block) * kBlock;; ++k)
      if (starts_[k].A >= a) return static_cast<int64_t>(k);
  }

  // The last start before End in column B or right of it, or -1.
  int64_t LastWithB(size_t end, int32_t b) const {
    for (size_t k = end; k > 0 && k % kBlock != 0; --k)
      if (starts_[k - 1].B >= b) return static_cast<int64_t>(k - 1);
    const int64_t block = blocksB_->LastBefore(end / kBlock, b);
    if (block < 0) return -1;
    for (size_t k = static_cast<size_t>(block + 1) * kBlock;; --k)
      if (k <= starts_.size() && starts_[k - 1].B >= b) return static_cast<int64_t>(k - 1);
  }

  TOutcome Take(const TStart& s, TRun& run) const {
    run = {s.A, s.B, len_};
    return kFound;
  }

  int32_t len_;
  TBand band_;
  std::vector<TStart> starts_;  // by diagonal, then row
  std::unique_ptr<TMaxTree> blocksA_, blocksB_;  // maxima of rows, of columns, by block of starts
};

using TRunSetPtr = std::shared_ptr<const TRunSet>;

// Finds the longest common run of two ranges, first in walk order among the
// longest. A range's longest length is found from the windows of keys: a
// run of L <= kWindow records is a pair of equal windows of L keys, and a
// longer one holds a window of kWindow keys at one of every L - kWindow + 1
// records of the A range. The runs of that length then make a set that the
// parts of the range search before anything else, since their longest runs
// are often as long.
class TRunFinder {
 public:
  TRunFinder(const TTokens& a, const TTokens& b) {
    a_.reserve(a.size());
    for (const TLineRec& rec : a) a_.push_back(rec.Key);
    b_.reserve(b.size());
    for (const TLineRec& rec : b) b_.push_back(rec.Key);
  }

  // No run of the ranges is longer than Bound; Set, when given, holds the
  // runs of a range that holds these. Set becomes what the parts of R may
  // search.
  TRun Find(const TRanges& r, int32_t bound, TRunSetPtr& set) {
    int32_t ceiling = std::min({bound, r.CountA(), r.CountB()});  // no run is longer
    if (ceiling <= 0) return {};
    if (static_cast<int64_t>(r.CountA()) * r.CountB() <= kDirectPairs) {
      set.reset();
      return DirectScan(r);
    }
    if (set && set->Len() == ceiling) {
      TRun run;
      const TRunSet::TOutcome outcome = set->First(r, run);
      if (outcome == TRunSet::kFound) return run;
      if (outcome == TRunSet::kNone) --ceiling;
    }
    for (int32_t len = LongestLength(r, ceiling); len > 0; len = LongestLength(r, len - 1)) {
      set = CollectRuns(r, len);
      TRun run;
      const TRunSet::TOutcome outcome = set->First(r, run);
      if (outcome == TRunSet::kFound) return run;
      if (outcome == TRunSet::kUnknown) run = FirstRunOfLength(r, len);  // beyond the band
      if (run.Len > 0) return run;
      // None: the length came from windows whose hashes agree by chance.
    }
    set.reset();
    return {};
  }

 private:
  bool Same(int32_t i, int32_t j) const { return a_[i] == b_[j]; }

  // The windows of Width keys for R. Those of kWindow keys, which every
  // search for long runs reads, are indexed over the whole sequences; the
  // shorter ones over a range that holds R, which its parts then share, so
  // that small ranges far down the split cost no more than their size.
  const TWindowIndex& Windows(int32_t width, const TRanges& r) {
    if (width == kWindow) {
      if (!long_) long_ = std::make_unique<TWindowIndex>(a_, b_, width, TRanges{0, Last(a_), 0, Last(b_)});
      return *long_;
    }
    if (!short_ || shortWidth_ != width || !short_->Covers(r)) {
      short_.reset();  // before the next one takes its room
      short_ = std::make_unique<TWindowIndex>(a_, b_, width, r);
      shortWidth_ = width;
    }
    return *short_;
  }

  static int32_t Last(const TKeys& keys) { return static_cast<int32_t>(keys.size()) - 1; }

  // The maximal run through the pair (I, J), going back at most MaxBack
  // records; Back tells how far it went.
  TRun RunThrough(const TRanges& r, int32_t i, int32_t j, int32_t maxBack, int32_t& back) const {
    const int32_t limit = std::min({i - r.LoA, j - r.LoB, maxBack});
    back = 0;
    while (back < limit && Same(i - back - 1, j - back - 1)) ++back;
    int32_t ahead = 1;
    while (i + ahead <= r.HiA && j + ahead <= r.HiB && Same(i + ahead, j + ahead)) ++ahead;
    return {i - back, j - back, back + ahead};
  }

  // The runs of Len or more records, each met once, longer than kWindow
  // and on diagonals from Low to High: Visit(run) for the maximal run
  // through each window of kWindow keys at one of every Len - kWindow + 1
  // records of the A range. False, part-way, once the windows followed and
  // the records compared use up Budget, which is lowered by their number (a
  // text made of a few lines repeated has many).
  template <class Visit>
  bool ForEachLongRun(const TRanges& r, int32_t len, int64_t low, int64_t high, int64_t& budget,
                      const Visit& visit) {
    const TWindowIndex& windows = Windows(kWindow, r);
    const int32_t stride = len - kWindow + 1;
    for (int32_t i = r.LoA; i <= r.HiA - kWindow + 1; i += stride) {
      const auto [first, last] = Band(i, low, high, r.LoB, r.HiB - kWindow + 1);
      const TPositions equal = windows.Equal(i, first, last);
      budget -= static_cast<int64_t>(equal.size()) + 1;
      for (const int32_t j : equal) {
        if (budget < 0) return false;
        int32_t back = 0;
        const TRun run = RunThrough(r, i, j, stride, back);
        budget -= run.Len;
        if (back < stride) visit(run);  // else met through the window a stride earlier
      }
    }
    return true;
  }

  // The columns of row I on the diagonals from Low to High, within [Lo, Hi]
  // (an empty range when none is).
  static std::pair<int32_t, int32_t> Band(int32_t i, int64_t low, int64_t high, int32_t lo, int32_t hi) {
    return {static_cast<int32_t>(std::clamp<int64_t>(i + low, lo, hi + int64_t{1})),
            static_cast<int32_t>(std::clamp<int64_t>(i + high, lo - int64_t{1}, hi))};
  }

  // Whether the ranges may have a common run of Len records: certainly when
  // they have one, and almost never when they have none, by the hashes of
  // their windows of that length.
  bool MayHaveRunOf(const TRanges& r, int32_t len) const {
    const int32_t windowsB = r.CountB() - len + 1;
    std::vector<uint64_t> table(std::bit_ceil(static_cast<size_t>(windowsB) * 3 / 2 + 16), kFree);
    const size_t mask = table.size() - 1;
    auto slotOf = [&table, mask](uint64_t hash) {
      size_t slot = (hash * 0x9E3779B97F4A7C15ull) >> 24 & mask;
      while (table[slot] != kFree && table[slot] != hash) slot = (slot + 1) & mask;
      return slot;
    };
    TRollingHash hashB(b_, len);
    for (int32_t j = r.LoB; j <= r.HiB - len + 1; ++j) {
      const uint64_t hash = hashB.Window(j);
      table[slotOf(hash)] = hash;
    }
    TRollingHash hashA(a_, len);
    for (int32_t i = r.LoA; i <= r.HiA - len + 1; ++i) {
      const uint64_t hash = hashA.Window(i);
      if (table[slotOf(hash)] == hash) return true;
    }
    return false;
  }

  // The length of the longest common run, none being longer than Ceiling
  // (or, very rarely, a length that two windows' hashes agree on). The
  // bounds of the longest length narrow: a pass at Len sees every run of Len
  // or more, and when none reaches Len, the longest is below it. Where the
  // passes would follow too many windows, the hashes of windows decide.
  int32_t LongestLength(const TRanges& r, int32_t ceiling) {
    int32_t floor = 0;  // some run is this long
    int64_t budget = 4 * (static_cast<int64_t>(r.CountA()) + r.CountB());
    bool first = true;
    while (ceiling > floor && ceiling > kWindow) {
      // The bound handed down is often reached again, so it is tried first.
      const int32_t len = first ? ceiling : std::max({floor + 1, (ceiling + 1) / 2, kWindow + 1});
      first = false;
      int32_t longest = 0;
      const bool done = ForEachLongRun(r, len, -kAllDiagonals, kAllDiagonals, budget,
                                       [&longest](const TRun& run) { longest = std::max(longest, run.Len); });
      floor = std::max(floor, longest);
      if (!done) break;
      if (longest >= len) return longest;
      ceiling = len - 1;
    }
    while (ceiling > floor) {
      const int32_t len = (floor + ceiling + 1) / 2;
      if (MayHaveRunOf(r, len)) floor = len;
      else ceiling = len - 1;
    }
    return floor;
  }

  // The runs of Len, the longest length of the ranges, whose diagonals lie
  // in Band, and whether there are any beyond it (for runs of more than
  // kWindow, whether windows of kWindow keys meet beyond it); false when
  // there are more than Room, or more work to find them than that.
  bool CollectBand(const TRanges& r, int32_t len, TRunSet::TBand& band, size_t room,
                   std::vector<TRunSet::TStart>& starts) {
    starts.clear();
    band.BeyondLow = band.BeyondHigh = false;
    // Windows to follow and records to compare.
    int64_t work = static_cast<int64_t>(std::min<size_t>(room, std::numeric_limits<int64_t>::max()));
    const int32_t width = std::min(len, kWindow);
    const TWindowIndex& windows = Windows(width, r);
    const int32_t stride = len - width + 1;
    for (int32_t i = r.LoA; i <= r.HiA - width + 1; i += stride) {
      const TPositions equal = windows.Equal(i, r.LoB, r.HiB - width + 1);
      const auto low = std::lower_bound(equal.begin(), equal.end(), i + band.Low);
      const auto high = std::upper_bound(low, equal.end(), i + band.High);
      band.BeyondLow |= low != equal.begin();
      band.BeyondHigh |= high != equal.end();
      if (len <= kWindow) {
        if (starts.size() + static_cast<size_t>(high - low) > room) return false;
        for (auto j = low; j != high; ++j) starts.push_back({i, *j});
        continue;
      }
      work -= high - low;
      for (auto j = low; j != high; ++j) {
        if (work < 0) return false;
        int32_t back = 0;
        const TRun run = RunThrough(r, i, *j, stride, back);
        work -= run.Len;
        if (back == stride || run.Len < len) continue;  // met a stride earlier, or too short
        if (starts.size() == room) return false;
        starts.push_back({run.A, run.B});
      }
    }
    return true;
  }

  // The runs of Len, the longest length of the ranges: all of them, or
  // those of a band of diagonals around the ranges' own when there are too
  // many to keep.
  TRunSetPtr CollectRuns(const TRanges& r, int32_t len) {
    const size_t room = static_cast<size_t>(r.CountA()) + r.CountB();
    int64_t width = kAllDiagonals;
    std::vector<TRunSet::TStart> starts;
    TRunSet::TBand band;
    for (;;) {
      band.Low = r.Diagonal() - width;
      band.High = r.Diagonal() + width;
      // The ranges' own diagonal is always kept: it holds at most a start
      // per record.
      if (CollectBand(r, len, band, width == 0 ? std::numeric_limits<size_t>::max() : room, starts)) break;
      width = width == kAllDiagonals ? static_cast<int64_t>(room / 8) : width / 4;
    }
    if (width == kAllDiagonals) band.BeyondLow = band.BeyondHigh = false;  // the band holds every diagonal
    return std::make_shared<const TRunSet>(len, band, std::move(starts));
  }

  // With no run longer than Len: the first run of length Len in walk order,
  // or none. Each row's runs are met in walk order, from its main diagonal
  // rightwards, then leftwards; rows come in order, so a row's later runs
  // and later rows' runs on the best one's diagonal come after it.
  TRun FirstRunOfLength(const TRanges& r, int32_t len) {
    TRun best;
    auto comesFirst = [&](int32_t i, int32_t j) {
      return best.Len == 0 || WalkOrder(r, i, j) < WalkOrder(r, best.A, best.B);
    };
    auto bestOnMainDiagonal = [&] { return best.Len > 0 && best.B - best.A == r.Diagonal(); };
    const int32_t width = std::min(len, kWindow);
    const TWindowIndex& windows = Windows(width, r);
    const int32_t stride = len - width + 1;
    for (int32_t i = r.LoA; i <= r.HiA - width + 1 && !bestOnMainDiagonal(); i += stride) {
      const TPositions equal = windows.Equal(i, r.LoB, r.HiB - width + 1);
      auto consider = [&](int32_t j) {
        int32_t back = 0;
        const TRun run = len <= kWindow ? TRun{i, j, len} : RunThrough(r, i, j, stride, back);
        if (run.Len < len || back == stride) return false;
        best = run;
        return true;
      };
      const auto onDiagonal = std::lower_bound(equal.begin(), equal.end(), i + r.Diagonal());
      bool found = false;
      for (auto j = onDiagonal; !found && j != equal.end() && comesFirst(i, *j); ++j) found = consider(*j);
      for (auto j = onDiagonal; !found && j != equal.begin() && comesFirst(i, *(j - 1)); --j)
        found = consider(*(j - 1));
    }
    return best;
  }

  // The diagonal walk itself, for ranges too small for anything else.
  TRun DirectScan(const TRanges& r) const {
    TRun best;
    auto scan = [&](int32_t i, int32_t j, int32_t length) {
      int32_t run = 0;
      for (int32_t step = 0; step < length; ++step, ++i, ++j) {
        if (Same(i, j)) {
          ++run;
          continue;
        }
        if (run > best.Len) best = {i - run, j - run, run};
        run = 0;
      }
      if (run > best.Len) best = {i - run, j - run, run};
    };
    const int32_t na = r.CountA();
    const int32_t nb = r.CountB();
    for (int32_t k = 0; k < nb && std::min(na, nb - k) > best.Len; ++k) scan(r.LoA, r.LoB + k, std::min(na, nb - k));
    for (int32_t k = 1; k < na && std::min(na - k, nb) > best.Len; ++k) scan(r.LoA + k, r.LoB, std::min(na - k, nb));
    return best;
  }

  static constexpr uint64_t kFree = ~uint64_t{0};  // no hash is this

  TKeys a_, b_;
  std::unique_ptr<TWindowIndex> long_;   // windows of kWindow keys, made when first needed
  std::unique_ptr<TWindowIndex> short_;  // shorter ones, of the last range that needed them
  int32_t shortWidth_ = 0;
};

// Left part, common run, right part, in map order: the work is kept on a
// stack of its own, so the depth of the split never reaches the call stack.
struct TTask {
  bool EmitRun;  // write the common run B[LoB..HiB] instead of splitting
  TRanges Ranges;
  int32_t Bound;
  TRunSetPtr Runs;  // runs of length Bound of a range that holds these
};

// False when Stop was requested before the map was complete.
bool CompareTokenRanges(const TTokens& a, const TTokens& b, TDiffTokens& map, const std::stop_token& stop) {
  TRunFinder finder(a, b);
  const auto na = static_cast<int32_t>(a.size());
  const auto nb = static_cast<int32_t>(b.size());
  std::vector<TTask> stack;
  stack.push_back({false, {0, na - 1, 0, nb - 1}, std::min(na, nb), nullptr});
  while (!stack.empty()) {
    if (stop.stop_requested()) return false;
    TTask task = std::move(stack.back());
    stack.pop_back();
    const TRanges& r = task.Ranges;
    if (task.EmitRun) {
      for (int32_t j = r.LoB; j <= r.HiB; ++j) map.push_back({lmBoth, b[j].Index});
      continue;
    }
    TRunSetPtr runs = std::move(task.Runs);
    const TRun run = finder.Find(r, task.Bound, runs);
    if (run.Len > 0) {
      if (runs && runs->Len() != run.Len) runs.reset();
      stack.push_back({false, {run.A + run.Len, r.HiA, run.B + run.Len, r.HiB}, run.Len, runs});
      stack.push_back({true, {run.A, run.A + run.Len - 1, run.B, run.B + run.Len - 1}, 0, nullptr});
      stack.push_back({false, {r.LoA, run.A - 1, r.LoB, run.B - 1}, run.Len, std::move(runs)});
    } else {
      for (int32_t i = r.LoA; i <= r.HiA; ++i) map.push_back({lmFirst, a[i].Index});
      for (int32_t j = r.LoB; j <= r.HiB; ++j) map.push_back({lmSecond, b[j].Index});
    }
  }
  return true;
}

void MarkChangedTokens(TTokens& a, TTokens& b, const TDiffTokens& map) {
  for (TLineRec& rec : a) rec.Changed = false;
  for (TLineRec& rec : b) rec.Changed = false;
  for (const TLineMapRec& entry : map) {
    if (entry.Kind == lmFirst) SetTokenChanged(a, entry.Index);
    else if (entry.Kind == lmSecond) SetTokenChanged(b, entry.Index);
  }
}

}  // namespace

void SetTokenChanged(TTokens& records, int32_t lineIndex) {
  const auto it = std::lower_bound(records.begin(), records.end(), lineIndex,
                                   [](const TLineRec& rec, int32_t index) { return rec.Index < index; });
  if (it != records.end() && it->Index == lineIndex) it->Changed = true;
}

void CompareTokens(TTokens& a, TTokens& b, TDiffTokens& map) { CompareTokens(a, b, map, std::stop_token()); }

bool CompareTokens(TTokens& a, TTokens& b, TDiffTokens& map, std::stop_token stop) {
  map.clear();
  map.reserve(a.size() + b.size());
  if (!CompareTokenRanges(a, b, map, stop)) {
    map.clear();
    return false;
  }
  MarkChangedTokens(a, b, map);
  return true;
}
