// Conditional compilation: recognising the directives in a skipped comment
// and passing over the raw text of a branch that is not taken.
#include "parser/Conditionals.h"

#include <algorithm>
#include <map>

#include "base/AsciiCase.h"

namespace {

// Whether Text begins with Word (given in capitals), letter case aside.
bool BeginsWith(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (ascii::ToUpper(text[i]) != word[i]) return false;
  return true;
}

// Everything between the directive word and the closing brace, in capitals:
// leading and trailing characters 1..32 and trailing braces removed.
std::string DirectiveSymbol(std::string_view directive, size_t wordLength) {
  std::string_view s = directive.substr(std::min(wordLength, directive.size()));
  auto blank = [](char c) { return c >= 1 && c <= 32; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '}')) s.remove_suffix(1);
  return ascii::Upper(s);
}

// Advances to the next "}" and past it; false when the text ends first.
bool PassDirective(TCoCoScanner& s) {
  s.AdvanceUntil([](char c) { return c == '}'; });
  if (s.Ch == '\0') return false;
  s.NextCh();
  return true;
}

// Passes over raw text up to the {$ENDIF} that closes the branch, or, when
// ElseEnds (a branch whose condition failed), to an {$ELSE} of its own level.
// Nothing in between is tokenised: every "{" is examined as a directive.
void SkipBranch(TOp4Scanner& s, bool elseEnds) {
  int nesting = 1;
  for (;;) {
    s.AdvanceToBrace();
    if (s.Ch == '\0') return;
    const std::string_view head = s.GetString(s.Pos, 8);
    if (BeginsWith(head, "{$IFDEF") || BeginsWith(head, "{$IFNDEF") || BeginsWith(head, "{$IFOPT")) {
      if (!PassDirective(s)) return;
      ++nesting;
    } else if (BeginsWith(head, "{$ENDIF")) {
      if (!PassDirective(s)) return;
      if (--nesting == 0) return;
    } else if (elseEnds && BeginsWith(head, "{$ELSE")) {
      if (!PassDirective(s)) return;
      if (nesting == 1) return;
    } else {
      s.NextCh();
    }
  }
}

}  // namespace

TDefines::TDefines(const std::vector<std::string>& symbols) {
  for (const std::string& symbol : symbols) Append(symbol);
}

bool TDefines::Contains(std::string_view symbol) const {
  return index_.count(ascii::Upper(symbol)) != 0;
}

void TDefines::Append(std::string symbol) {
  index_[ascii::Upper(symbol)].push_back(entries_.size());
  entries_.push_back({std::move(symbol), true});
  ++live_;
  version_ = ++lastVersion_;
}

bool TDefines::Add(std::string symbol) {
  if (Contains(symbol)) return false;
  Append(std::move(symbol));
  return true;
}

bool TDefines::Remove(std::string_view symbol) {
  const auto it = index_.find(ascii::Upper(symbol));
  if (it == index_.end()) return false;
  TEntry& entry = entries_[it->second.front()];
  entry.Live = false;
  entry.Symbol.clear();
  it->second.erase(it->second.begin());
  if (it->second.empty()) index_.erase(it);
  --live_;
  version_ = ++lastVersion_;
  if (entries_.size() > 2 * live_ + 16) Compact();
  return true;
}

std::vector<std::string> TDefines::Symbols() const {
  std::vector<std::string> symbols;
  symbols.reserve(live_);
  for (const TEntry& entry : entries_)
    if (entry.Live) symbols.push_back(entry.Symbol);
  return symbols;
}

void TDefines::Compact() {
  const std::vector<std::string> symbols = Symbols();
  const uint64_t version = version_;
  entries_.clear();
  index_.clear();
  live_ = 0;
  for (const std::string& symbol : symbols) Append(symbol);
  version_ = version;
}

TDirectiveAct ObeyDirective(TOp4Scanner& scanner, TDefines& defines) {
  // The list normally holds just the comment skipped last: read it in place.
  std::string joined;
  std::string_view d;
  if (scanner.CommentCount() == 1) {
    const TCommentNode node = scanner.Comments.back();
    d = scanner.GetString(node.Start, node.End - node.Start + 1);
    scanner.ClearComments();
  } else {
    joined = scanner.GetComments();
    d = joined;
  }

  if (!d.starts_with("{$")) return {};  // an ordinary comment: the common case
  TDirectiveAct act;
  if (BeginsWith(d, "{$DEFINE")) {
    act = {TDirectiveAct::Define, false, DirectiveSymbol(d, 8)};
    defines.Add(act.Symbol);
  } else if (BeginsWith(d, "{$UNDEF")) {
    act = {TDirectiveAct::Undef, false, DirectiveSymbol(d, 7)};
    defines.Remove(act.Symbol);
  } else if (BeginsWith(d, "{$IFDEF") || BeginsWith(d, "{$IFOPT")) {
    act.Symbol = DirectiveSymbol(d, 7);
    act.Kind = TDirectiveAct::Test;
    act.Defined = defines.Contains(act.Symbol);
    if (!act.Defined) SkipBranch(scanner, true);
  } else if (BeginsWith(d, "{$IFNDEF")) {
    act.Symbol = DirectiveSymbol(d, 8);
    act.Kind = TDirectiveAct::Test;
    act.Defined = defines.Contains(act.Symbol);
    if (act.Defined) SkipBranch(scanner, true);
  } else if (BeginsWith(d, "{$ELSE")) {
    // Reached only while the branch before it was taken.
    SkipBranch(scanner, false);
  }
  return act;
}

bool ReplayDirectiveActs(const TDirectiveAct* first, const TDirectiveAct* last, TDefines& defines) {
  const uint64_t before = defines.Version();
  // The changes made so far: the symbol, and whether the act added it
  // (else it removed an entry).
  std::vector<std::pair<std::string_view, bool>> made;
  for (const TDirectiveAct* act = first; act != last; ++act) {
    if (act->Kind == TDirectiveAct::Test && defines.Contains(act->Symbol) != act->Defined) {
      for (auto undo = made.rbegin(); undo != made.rend(); ++undo) {
        if (undo->second) defines.Remove(undo->first);
        else defines.Append(std::string(undo->first));
      }
      defines.RestoreVersion(before);
      return false;
    }
    if (act->Kind == TDirectiveAct::Define && defines.Add(act->Symbol)) made.emplace_back(act->Symbol, true);
    if (act->Kind == TDirectiveAct::Undef && defines.Remove(act->Symbol)) made.emplace_back(act->Symbol, false);
  }
  // Acts that added and removed the same symbols leave the list as it was:
  // say so, so that it is known to be unchanged.
  std::map<std::string_view, int> net;
  for (const auto& [symbol, added] : made) net[symbol] += added ? 1 : -1;
  if (std::all_of(net.begin(), net.end(), [](const auto& n) { return n.second == 0; })) defines.RestoreVersion(before);
  return true;
}
