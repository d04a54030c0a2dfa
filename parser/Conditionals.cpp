// Conditional compilation: recognising the directives in a skipped comment
// and passing over the raw text of a branch that is not taken.
#include "parser/Conditionals.h"

#include <algorithm>

#include "support/AsciiCase.h"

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

bool IsDefined(const TDefines& defines, std::string_view symbol) {
  return std::any_of(defines.begin(), defines.end(),
                     [&](const std::string& d) { return ascii::Equal(d, symbol); });
}

void ObeyDirective(TOp4Scanner& scanner, TDefines& defines) {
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

  if (!d.starts_with("{$")) return;  // an ordinary comment: the common case
  if (BeginsWith(d, "{$DEFINE")) {
    std::string symbol = DirectiveSymbol(d, 8);
    if (!IsDefined(defines, symbol)) defines.push_back(std::move(symbol));
  } else if (BeginsWith(d, "{$UNDEF")) {
    const std::string symbol = DirectiveSymbol(d, 7);
    const auto it = std::find_if(defines.begin(), defines.end(),
                                 [&](const std::string& e) { return ascii::Equal(e, symbol); });
    if (it != defines.end()) defines.erase(it);
  } else if (BeginsWith(d, "{$IFDEF") || BeginsWith(d, "{$IFOPT")) {
    if (!IsDefined(defines, DirectiveSymbol(d, 7))) SkipBranch(scanner, true);
  } else if (BeginsWith(d, "{$IFNDEF")) {
    if (IsDefined(defines, DirectiveSymbol(d, 8))) SkipBranch(scanner, true);
  } else if (BeginsWith(d, "{$ELSE")) {
    // Reached only while the branch before it was taken.
    SkipBranch(scanner, false);
  }
}
