// The line diff as it was before its runs were found through classes of
// equal windows: the longest run of a range found by sampling one record
// of every L for runs of L or more, narrowing L. It gives the same maps as
// the diagonal walk of LineDiffReference.h in time near the length of the
// files where their common runs are long, but grows with the square of the
// lines where they are short and many. The tests and the benchmark compare
// the line diff with it where the diagonal walk would take too long.
#pragma once

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "windowlogic/LineDiff.h"

namespace sampling {

namespace detail {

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
};

// Finds the longest common run of two ranges. A run of length L or more
// contains one of every L-th record of the A range, so only those records
// are looked up among the B positions of their key. The search narrows the
// bounds of the longest length: a pass at stride T sees every run of T or
// more, and when none reaches T, the longest is below T. Once the upper
// bound is known to be reached, only the first run in walk order of that
// length is wanted, and each sampled record stops at its nearest one.
class TRunFinder {
 public:
  TRunFinder(const TTokens& a, const TTokens& b) : a_(a), b_(b) {
    byKey_.resize(b.size());
    for (size_t j = 0; j < b.size(); ++j) byKey_[j] = static_cast<int32_t>(j);
    std::sort(byKey_.begin(), byKey_.end(), [&b](int32_t x, int32_t y) {
      return std::tie(b[x].Key, x) < std::tie(b[y].Key, y);
    });
    keySlice_.resize(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      const auto [first, last] = std::equal_range(byKey_.begin(), byKey_.end(), a[i].Key, KeyLess{&b});
      keySlice_[i] = {first, last};
    }
  }

  // No run of the ranges is longer than Bound.
  TRun Find(const TRanges& r, int32_t bound) const {
    int32_t ceiling = std::min({bound, r.CountA(), r.CountB()});  // no run is longer
    int32_t floor = 0;                                             // some run is this long
    bool first = true;
    while (ceiling > floor) {
      // The bound handed down is often reached again, so it is tried first.
      const int32_t stride = first ? ceiling : std::max(floor + 1, (ceiling + 1) / 2);
      first = false;
      if (stride == ceiling) {
        const TRun run = FirstRunOfLength(r, ceiling, floor);
        if (run.Len > 0) return run;
        --ceiling;
      } else {
        const TRun best = LongestThroughSamples(r, stride);
        if (best.Len >= stride) return best;
        floor = std::max(floor, best.Len);
        ceiling = stride - 1;
      }
    }
    return ceiling > 0 ? FirstRunOfLength(r, ceiling, floor) : TRun{};
  }

 private:
  using TPositions = std::vector<int32_t>::const_iterator;

  // Orders B positions by key, for searching the slice of one key.
  struct KeyLess {
    const TTokens* b;
    bool operator()(int32_t j, uint32_t key) const { return (*b)[j].Key < key; }
    bool operator()(uint32_t key, int32_t j) const { return key < (*b)[j].Key; }
  };

  // Where the diagonal walk meets a run: diagonals at B offsets 0, 1, 2...
  // first, then those at A offsets 1, 2...; along a diagonal by position.
  struct TWalkOrder {
    bool BelowDiagonal;
    int32_t Distance;
    int32_t A;
    auto operator<=>(const TWalkOrder&) const = default;
  };

  static int32_t Diagonal(const TRanges& r, int32_t i, int32_t j) { return (j - r.LoB) - (i - r.LoA); }

  static TWalkOrder WalkOrder(const TRanges& r, const TRun& run) {
    const int32_t d = Diagonal(r, run.A, run.B);
    return {d < 0, d < 0 ? -d : d, run.A};
  }

  bool Same(int32_t i, int32_t j) const { return a_[i].Key == b_[j].Key; }

  // The B positions in the range that hold the key of A[I], ascending.
  std::pair<TPositions, TPositions> Matches(const TRanges& r, int32_t i) const {
    const auto [begin, end] = keySlice_[i];
    const TPositions first = std::lower_bound(begin, end, r.LoB);
    return {first, std::upper_bound(first, end, r.HiB)};
  }

  // The maximal run through the pair (I, J), going back at most Back records.
  TRun RunThrough(const TRanges& r, int32_t i, int32_t j, int32_t maxBack) const {
    const int32_t limit = std::min({i - r.LoA, j - r.LoB, maxBack});
    int32_t back = 0;
    while (back < limit && Same(i - back - 1, j - back - 1)) ++back;
    int32_t ahead = 1;
    while (i + ahead <= r.HiA && j + ahead <= r.HiB && Same(i + ahead, j + ahead)) ++ahead;
    return {i - back, j - back, back + ahead};
  }

  // Every maximal run through an A record at offset Stride - 1, 2 * Stride -
  // 1, ... of the range, each extended once, from the first such record;
  // the longest, first in walk order among equals.
  TRun LongestThroughSamples(const TRanges& r, int32_t stride) const {
    TRun best;
    for (int32_t i = r.LoA + stride - 1; i <= r.HiA; i += stride) {
      const auto [first, last] = Matches(r, i);
      for (TPositions j = first; j != last; ++j) {
        const TRun run = RunThrough(r, i, *j, stride);
        if (*j - run.B == stride) continue;  // met already through the record a stride earlier
        if (run.Len > best.Len || (run.Len == best.Len && WalkOrder(r, run) < WalkOrder(r, best)))
          best = run;
      }
    }
    return best;
  }

  // With no run longer than Len: the first run of length Len in walk order,
  // or none. Floor is raised to the longest run met on the way.
  TRun FirstRunOfLength(const TRanges& r, int32_t len, int32_t& floor) const {
    TRun best;
    // Whether a run on the diagonal of (I, J) can still come before the best:
    // rows come in order, so another run on the best's diagonal lies after it.
    auto mayComeFirst = [&](int32_t i, int32_t j) {
      if (best.Len == 0) return true;
      const int32_t d = Diagonal(r, i, j);
      const TWalkOrder order = WalkOrder(r, best);
      return std::pair(d < 0, d < 0 ? -d : d) < std::pair(order.BelowDiagonal, order.Distance);
    };
    auto consider = [&](int32_t i, int32_t j) {
      const TRun run = RunThrough(r, i, j, len);
      floor = std::max(floor, run.Len);
      if (run.Len < len) return false;
      if (best.Len == 0 || WalkOrder(r, run) < WalkOrder(r, best)) best = run;
      return true;
    };
    for (int32_t i = r.LoA + len - 1; i <= r.HiA; i += len) {
      const auto [first, last] = Matches(r, i);
      // The row's diagonals in walk order: from the main one rightwards,
      // then leftwards; the first run of the row is its best.
      const TPositions onDiagonal = std::lower_bound(first, last, r.LoB + (i - r.LoA));
      bool found = false;
      for (TPositions j = onDiagonal; !found && j != last && mayComeFirst(i, *j); ++j)
        found = consider(i, *j);
      for (TPositions j = onDiagonal; !found && j != first && mayComeFirst(i, *(j - 1)); --j)
        found = consider(i, *(j - 1));
    }
    return best;
  }

  const TTokens& a_;
  const TTokens& b_;
  std::vector<int32_t> byKey_;                             // B positions by key, then position
  std::vector<std::pair<TPositions, TPositions>> keySlice_;  // per A record: its key's part of byKey_
};

// Left part, common run, right part, in map order: the work is kept on a
// stack of its own, so the depth of the split never reaches the call stack.
struct TTask {
  bool EmitRun;  // write the common run B[LoB..HiB] instead of splitting
  TRanges Ranges;
  int32_t Bound;
};

inline void CompareTokenRanges(const TTokens& a, const TTokens& b, TDiffTokens& map) {
  const TRunFinder finder(a, b);
  const auto na = static_cast<int32_t>(a.size());
  const auto nb = static_cast<int32_t>(b.size());
  std::vector<TTask> stack{{false, {0, na - 1, 0, nb - 1}, std::min(na, nb)}};
  while (!stack.empty()) {
    const TTask task = stack.back();
    stack.pop_back();
    const TRanges& r = task.Ranges;
    if (task.EmitRun) {
      for (int32_t j = r.LoB; j <= r.HiB; ++j) map.push_back({lmBoth, b[j].Index});
      continue;
    }
    const TRun run = finder.Find(r, task.Bound);
    if (run.Len > 0) {
      stack.push_back({false, {run.A + run.Len, r.HiA, run.B + run.Len, r.HiB}, run.Len});
      stack.push_back({true, {run.A, run.A + run.Len - 1, run.B, run.B + run.Len - 1}, 0});
      stack.push_back({false, {r.LoA, run.A - 1, r.LoB, run.B - 1}, run.Len});
    } else {
      for (int32_t i = r.LoA; i <= r.HiA; ++i) map.push_back({lmFirst, a[i].Index});
      for (int32_t j = r.LoB; j <= r.HiB; ++j) map.push_back({lmSecond, b[j].Index});
    }
  }
}

}  // namespace detail

inline void CompareTokens(TTokens& a, TTokens& b, TDiffTokens& map) {
  map.clear();
  map.reserve(a.size() + b.size());
  detail::CompareTokenRanges(a, b, map);
  for (TLineRec& rec : a) rec.Changed = false;
  for (TLineRec& rec : b) rec.Changed = false;
  for (const TLineMapRec& entry : map) {
    if (entry.Kind == lmFirst) SetTokenChanged(a, entry.Index);
    else if (entry.Kind == lmSecond) SetTokenChanged(b, entry.Index);
  }
}

}  // namespace sampling
