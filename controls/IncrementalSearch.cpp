// Prefix search over the items of a combo box.
#include "controls/IncrementalSearch.h"

#include <algorithm>

// The one comparison of the search: case-insensitive, negative when A sorts before B and zero when
// they are equal.
int CompareText(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive); }

int FindItemByPrefix(const QStringList& items, QStringView term, bool sorted) {
  const qsizetype length = term.size();
  // Compares Term with only the first length characters of item i, so zero means the item begins
  // with Term; an item shorter than Term compares by its whole text.
  auto cmp = [&](int i) { return CompareText(term, QStringView(items[i]).left(length)); };
  const int count = static_cast<int>(items.size());
  if (!sorted) {
    for (int i = 0; i < count; ++i)
      if (cmp(i) == 0) return i;
    return -1;
  }
  // In a sorted list, a Term that sorts before the first item's prefix or after the last item's
  // prefix can match nothing.
  if (count == 0 || cmp(0) < 0 || cmp(count - 1) > 0) return -1;
  if (cmp(0) == 0) return 0;
  int found = -1;
  int lo = 0;
  int hi = count - 1;
  if (cmp(hi) == 0) {
    found = hi;
  } else {
    // The loop holds cmp(lo) > 0 and cmp(hi) < 0, and stops when lo and hi are neighbours with no
    // match between them.
    for (int mid = hi / 2; hi - lo != 1; mid = (hi + lo) / 2) {
      const int c = cmp(mid);
      if (c == 0) {
        found = mid;
        break;
      }
      (c < 0 ? hi : lo) = mid;
    }
  }
  // The bisection may land on any of several matches: go back to the first.
  while (found > 0 && cmp(found - 1) == 0) --found;
  return found;
}

TEditSearch EditSearchTerm(const QString& text, int selStart, int selEnd, QChar typed, bool backspace) {
  QString before = text.left(selStart);
  const QString after = text.mid(selEnd);
  if (backspace) {
    before.chop(1);
    // Example: text "abc" with [2, 3) selected gives the term "a" and SelectFrom 1; at selStart 0,
    // chop leaves the empty head alone and SelectFrom stays 0.
    return {before + after, std::max(0, selStart - 1)};
  }
  return {before + typed + after, selStart + 1};
}
