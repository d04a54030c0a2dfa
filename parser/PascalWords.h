// The words of Object Pascal that a part of the system tells apart from
// identifiers, in one table: the scanner's keywords, the words a source pane
// shows bold and the word lists of the RTF converter. Each user derives its
// set from the table at compile time, so one row says all about a word.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parser/TokenKinds.h"

// The sets a word may belong to besides the scanner's keywords, which are
// the rows with a token kind.
enum TWordSet : uint8_t {
  wsBold = 1 << 0,             // shown bold in a source pane
  wsRtfReserved = 1 << 1,      // a reserved word of the RTF converter,
  wsRtfDirective = 1 << 2,     // ... yet plain outside property declarations
  wsRtfAlwaysPlain = 1 << 3,   // ... and inside them too
  wsRtfEndsProperty = 1 << 4,  // ends a property declaration for the converter
};

struct TPascalWord {
  std::string_view Text;  // in capitals
  int32_t Kind;           // the scanner's keyword kind; tkIdent for a word it reads as a name
  uint8_t Sets;           // TWordSet flags

  // A keyword of the scanner, spelled as its token kind is.
  constexpr TPascalWord(TTokenKind kind, unsigned sets)
      : Text(TokenSpelling(kind)), Kind(kind), Sets(static_cast<uint8_t>(sets)) {}
  // A word the scanner reads as a name.
  constexpr TPascalWord(std::string_view text, unsigned sets)
      : Text(text), Kind(tkIdent), Sets(static_cast<uint8_t>(sets)) {}

  constexpr bool IsKeyword() const { return Kind != tkIdent; }
};

// In alphabetical order, each word once. A row names a keyword of the
// scanner by its token kind and any other word by its text.
inline constexpr TPascalWord kPascalWords[] = {
    {kwAbsolute,        wsRtfReserved},
    {kwAbstract,        wsRtfReserved},
    {kwAnd,             wsBold | wsRtfReserved},
    {kwAnsistring,      0},
    {kwArray,           wsBold | wsRtfReserved},
    {"AS",              wsBold | wsRtfReserved},
    {kwAsm,             wsBold | wsRtfReserved},
    {kwAssembler,       wsRtfReserved},
    {kwAutomated,       wsRtfReserved | wsRtfDirective},
    {kwBegin,           wsBold | wsRtfReserved},
    {kwCase,            wsBold | wsRtfReserved},
    {kwCdecl,           wsRtfReserved},
    {kwClass,           wsBold | wsRtfReserved},
    {kwConst,           wsBold | wsRtfReserved},
    {kwConstructor,     wsBold | wsRtfReserved},
    {kwContains,        0},
    {kwDefault,         wsRtfReserved},
    {kwDestructor,      wsBold | wsRtfReserved},
    {kwDispid,          wsRtfReserved},
    {kwDispinterface,   wsBold | wsRtfReserved},
    {kwDiv,             wsBold | wsRtfReserved},
    {"DO",              wsBold | wsRtfReserved},
    {"DOWNTO",          wsBold | wsRtfReserved},
    {kwDynamic,         wsRtfReserved},
    {"ELSE",            wsBold | wsRtfReserved},
    {kwEnd,             wsBold | wsRtfReserved | wsRtfEndsProperty},
    {kwExcept,          wsBold | wsRtfReserved},
    {kwExport,          wsRtfReserved},
    {kwExports,         wsBold | wsRtfReserved},
    {kwExternal,        wsRtfReserved},
    {kwFar,             wsRtfReserved},
    {kwFile,            wsBold | wsRtfReserved},
    {kwFinalization,    wsBold | wsRtfReserved},
    {kwFinally,         wsBold | wsRtfReserved},
    {"FOR",             wsBold | wsRtfReserved},
    {kwForward,         wsRtfReserved},
    {kwFunction,        wsBold | wsRtfReserved | wsRtfEndsProperty},
    {"GOTO",            wsBold | wsRtfReserved},
    {"IF",              wsBold | wsRtfReserved},
    {kwImplementation,  wsBold | wsRtfReserved},
    {kwImplements,      0},
    {kwIn,              wsBold | wsRtfReserved},
    {kwIndex,           wsRtfReserved | wsRtfDirective},
    {"INHERITED",       wsBold | wsRtfReserved},
    {kwInitialization,  wsBold | wsRtfReserved},
    {"INLINE",          wsBold | wsRtfReserved},
    {kwInterface,       wsBold | wsRtfReserved},
    {kwIs,              wsBold | wsRtfReserved},
    {kwLabel,           wsBold | wsRtfReserved},
    {kwLibrary,         wsBold | wsRtfReserved},
    {kwMessage,         wsRtfReserved},
    {kwMod,             wsBold | wsRtfReserved},
    {kwName,            wsRtfReserved | wsRtfDirective | wsRtfAlwaysPlain},
    {kwNear,            wsRtfReserved},
    {kwNil,             wsBold | wsRtfReserved},
    {kwNodefault,       wsRtfReserved | wsRtfDirective},
    {kwNot,             wsBold | wsRtfReserved},
    {kwObject,          wsBold | wsRtfReserved},
    {kwOf,              wsBold | wsRtfReserved},
    {kwOr,              wsBold | wsRtfReserved},
    {kwOut,             wsBold | wsRtfReserved},
    {kwOverload,        0},
    {kwOverride,        wsRtfReserved},
    {kwPackage,         0},
    {kwPacked,          wsBold | wsRtfReserved},
    {kwPascal,          wsRtfReserved},
    {kwPrivate,         wsRtfReserved | wsRtfEndsProperty},
    {kwProcedure,       wsBold | wsRtfReserved | wsRtfEndsProperty},
    {kwProgram,         wsBold | wsRtfReserved},
    {kwProperty,        wsBold | wsRtfReserved},
    {kwProtected,       wsRtfReserved | wsRtfEndsProperty},
    {kwPublic,          wsRtfReserved | wsRtfEndsProperty},
    {kwPublished,       wsRtfReserved | wsRtfEndsProperty},
    {"RAISE",           wsBold | wsRtfReserved},
    {kwRead,            wsRtfReserved | wsRtfDirective},
    {kwReadonly,        wsRtfReserved | wsRtfDirective},
    {kwRecord,          wsBold | wsRtfReserved},
    {kwRegister,        wsRtfReserved},
    {kwReintroduce,     0},
    {"REPEAT",          wsBold | wsRtfReserved},
    {kwRequires,        0},
    {kwResident,        wsRtfReserved | wsRtfDirective | wsRtfAlwaysPlain},
    {kwResourcestring,  wsBold | wsRtfReserved},
    {kwSafecall,        wsRtfReserved},
    {kwSet,             wsBold | wsRtfReserved},
    {kwShl,             wsBold | wsRtfReserved},
    {kwShortstring,     0},
    {kwShr,             wsBold | wsRtfReserved},
    {kwStdcall,         wsRtfReserved},
    {kwStored,          wsRtfReserved | wsRtfDirective},
    {kwString,          wsBold | wsRtfReserved},
    {"STRINGRESOURCE",  wsRtfReserved | wsRtfDirective | wsRtfAlwaysPlain},
    {"THEN",            wsBold | wsRtfReserved},
    {kwThreadvar,       wsBold | wsRtfReserved},
    {"TO",              wsBold | wsRtfReserved},
    {kwTry,             wsBold | wsRtfReserved},
    {kwType,            wsBold | wsRtfReserved},
    {kwUnit,            wsBold | wsRtfReserved},
    {"UNTIL",           wsBold | wsRtfReserved},
    {kwUses,            wsBold | wsRtfReserved},
    {kwVar,             wsBold | wsRtfReserved},
    {kwVirtual,         wsRtfReserved},
    {"WHILE",           wsBold | wsRtfReserved},
    {kwWidestring,      0},
    {"WITH",            wsBold | wsRtfReserved},
    {kwWrite,           wsRtfReserved | wsRtfDirective},
    {kwWriteonly,       wsRtfReserved | wsRtfDirective},
    {kwXor,             wsBold | wsRtfReserved},
};

namespace pascal_words_detail {
template <class Pred>
constexpr size_t Count(Pred in) {
  return static_cast<size_t>(std::ranges::count_if(kPascalWords, in));
}

template <size_t N, class Pred>
constexpr std::array<std::string_view, N> Select(Pred in) {
  std::array<std::string_view, N> words{};
  size_t n = 0;
  for (const TPascalWord& word : kPascalWords)
    if (in(word)) words[n++] = word.Text;
  return words;
}

constexpr bool IsCapitals(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

constexpr bool IsKeywordSpelling(std::string_view text) {
  return std::ranges::any_of(kKeywords.Words, [text](const auto& word) { return word.Text == text; });
}
}  // namespace pascal_words_detail

// The words in any of the sets of Set (TWordSet flags), in capitals and
// sorted, so that a user finds a word by binary search.
template <unsigned Set>
constexpr auto WordsIn() {
  constexpr auto in = [](const TPascalWord& word) { return (word.Sets & Set) != 0; };
  return pascal_words_detail::Select<pascal_words_detail::Count(in)>(in);
}

// The rows with a token kind, sorted: the keywords of the scanner.
inline constexpr auto kKeywordWords = [] {
  constexpr auto in = [](const TPascalWord& word) { return word.IsKeyword(); };
  return pascal_words_detail::Select<pascal_words_detail::Count(in)>(in);
}();

static_assert(std::ranges::adjacent_find(kPascalWords, [](const TPascalWord& a, const TPascalWord& b) {
                return a.Text >= b.Text;
              }) == std::end(kPascalWords),
              "the words are in alphabetical order, each once");
static_assert(std::ranges::all_of(kPascalWords, [](const TPascalWord& word) {
                return pascal_words_detail::IsCapitals(word.Text) &&
                       word.IsKeyword() == pascal_words_detail::IsKeywordSpelling(word.Text);
              }),
              "a word is in capitals, and has a token kind exactly when the scanner knows it");
static_assert(kKeywordWords.size() == TKeywordTable::kCount, "every keyword of the scanner has a row");
static_assert(std::ranges::all_of(kPascalWords, [](const TPascalWord& word) {
                const bool directive = word.Sets & wsRtfDirective;
                return (!directive || (word.Sets & wsRtfReserved)) &&
                       (!(word.Sets & wsRtfAlwaysPlain) || directive) &&
                       (!(word.Sets & wsRtfEndsProperty) || (word.Sets & wsRtfReserved));
              }),
              "the converter's directives and the words ending a property are reserved words of it");
