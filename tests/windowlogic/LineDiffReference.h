// The line diff written the straightforward way: every diagonal of the two
// ranges is walked for the longest common run, and the parts left and right
// of it are compared recursively into maps of their own. The fast version
// must give exactly the same maps and flags; tests and the benchmark compare
// against this one.
#pragma once

#include <algorithm>

#include "windowlogic/LineDiff.h"

namespace reference {

class TLineDiff {
 public:
  TLineDiff(TTokens& a, TTokens& b) : a_(a), b_(b) {}

  void Compare(TDiffTokens& map) {
    map = CompareTokenRange(0, static_cast<int>(a_.size()) - 1, 0, static_cast<int>(b_.size()) - 1);
    for (TLineRec& rec : a_) rec.Changed = false;
    for (TLineRec& rec : b_) rec.Changed = false;
    for (const TLineMapRec& entry : map) {
      if (entry.Kind == lmFirst) SetTokenChanged(a_, entry.Index);
      else if (entry.Kind == lmSecond) SetTokenChanged(b_, entry.Index);
    }
  }

 private:
  struct TState {
    int LoA, HiA, LoB, HiB;
    int BestLen = 0, BestA = 0, BestB = 0;
  };

  TDiffTokens CompareTokenRange(int loA, int hiA, int loB, int hiB) {
    TState s{loA, hiA, loB, hiB};
    FindLongestRun(s);
    TDiffTokens map;
    if (s.BestLen > 0) {
      const TDiffTokens left = CompareTokenRange(loA, s.BestA - 1, loB, s.BestB - 1);
      const TDiffTokens right = CompareTokenRange(s.BestA + s.BestLen, hiA, s.BestB + s.BestLen, hiB);
      map = left;
      for (int k = 0; k < s.BestLen; ++k) map.push_back({lmBoth, b_[s.BestB + k].Index});
      map.insert(map.end(), right.begin(), right.end());
    } else {
      for (int i = loA; i <= hiA; ++i) map.push_back({lmFirst, a_[i].Index});
      for (int j = loB; j <= hiB; ++j) map.push_back({lmSecond, b_[j].Index});
    }
    return map;
  }

  void FindLongestRun(TState& s) const {
    const int na = s.HiA - s.LoA + 1;
    const int nb = s.HiB - s.LoB + 1;
    for (int k = 0; k < nb; ++k) {
      const int l = std::min(na, nb - k);
      if (l <= s.BestLen) break;
      ScanDiagonal(s, 0, k, l);
    }
    for (int k = 1; k < na; ++k) {
      const int l = std::min(na - k, nb);
      if (l <= s.BestLen) break;
      ScanDiagonal(s, k, 0, l);
    }
  }

  void ScanDiagonal(TState& s, int offsetA, int offsetB, int length) const {
    int i = s.LoA + offsetA;
    int j = s.LoB + offsetB;
    int run = 0;
    for (int step = 0; step < length; ++step, ++i, ++j) {
      if (a_[i].Key == b_[j].Key) {
        ++run;
        continue;
      }
      if (run > s.BestLen) Take(s, run, i, j);
      run = 0;
    }
    if (run > s.BestLen) Take(s, run, i, j);
  }

  static void Take(TState& s, int run, int i, int j) {
    s.BestLen = run;
    s.BestA = i - run;
    s.BestB = j - run;
  }

  TTokens& a_;
  TTokens& b_;
};

inline void CompareTokens(TTokens& a, TTokens& b, TDiffTokens& map) { TLineDiff(a, b).Compare(map); }

}  // namespace reference
