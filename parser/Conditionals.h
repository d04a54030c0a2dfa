// Conditional compilation: the directives {$DEFINE}, {$UNDEF}, {$IFDEF},
// {$IFNDEF}, {$IFOPT}, {$ELSE} and {$ENDIF}, obeyed against a symbol list
// while the text is scanned, so that a branch whose condition fails is
// skipped before the scanner sees it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parser/Op4Scanner.h"

// The symbols that count as defined, in the order they were added; they
// match without regard to ASCII letter case. Found through an index of the
// upper-cased names, so a text that defines many symbols stays linear.
class TDefines {
 public:
  TDefines() = default;
  // A caller's list, entries as given (one name may stand twice).
  TDefines(const std::vector<std::string>& symbols);

  bool Contains(std::string_view symbol) const;
  // Appends Symbol when no entry matches it; true when it was appended.
  bool Add(std::string symbol);
  // Removes the first entry that matches Symbol; true when there was one.
  bool Remove(std::string_view symbol);
  // Appends Symbol even when an entry matches it.
  void Append(std::string symbol);
  // Names the list's contents: every entry added or removed gives a value
  // never used before, so a list that shows a version read earlier holds
  // the same symbols as then. Never 0.
  uint64_t Version() const { return version_; }
  // Names the contents by an earlier version again: only for a list whose
  // changes since then have cancelled out (the same symbols, each as many
  // times; their order does not count).
  void RestoreVersion(uint64_t version) { version_ = version; }

  // The entries in list order.
  std::vector<std::string> Symbols() const;

 private:
  void Compact();

  // Removed entries stay as empty slots until they outnumber the others.
  struct TEntry {
    std::string Symbol;
    bool Live = true;
  };
  std::vector<TEntry> entries_;
  // Upper-cased name -> slots of its live entries, first in list order first.
  std::unordered_map<std::string, std::vector<size_t>> index_;
  size_t live_ = 0;
  uint64_t version_ = 1;
  uint64_t lastVersion_ = 1;  // the highest version given so far
};

// What obeying one directive read or changed in the symbol list, so that
// the same scan can be repeated later without scanning the text again.
struct TDirectiveAct {
  enum TKind : uint8_t { None, Define, Undef, Test };
  TKind Kind = None;
  bool Defined = false;  // Test: whether Symbol was defined when it was tested
  std::string Symbol;    // upper-cased
};

// Called right after Scanner has skipped and recorded a comment: takes the
// comment list (emptying it) and obeys the directive the comment holds.
// After a failed condition or an {$ELSE}, the skipped branch has been passed
// over and Scanner stands after the directive that ended it. Returns what
// the directive did with the symbols ({$ELSE} and other comments: None).
TDirectiveAct ObeyDirective(TOp4Scanner& scanner, TDefines& defines);

// Repeats the acts of one earlier scan on Defines: true, with the changes
// made, when every test finds its symbol as it found it then; otherwise
// false with Defines holding the symbols it held (an entry taken out and
// put back stands last), since scanning that text again would now take
// another branch.
bool ReplayDirectiveActs(const TDirectiveAct* first, const TDirectiveAct* last, TDefines& defines);
