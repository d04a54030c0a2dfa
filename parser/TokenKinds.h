// The numbered token kinds of Object Pascal and the keyword table. One list
// defines them; the enum, the spellings and the keyword lookup derive from it.
// parser/PascalWords.h names these keywords among the other words of Pascal
// that the source panes and the RTF converter set apart.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// X(name, number, spelling): a keyword's spelling is its word in capitals,
// a symbol's its characters, a token class has none.
#define QUARNEL_TOKEN_KINDS(X)                                               \
  X(tkEOF, 0, "") X(tkLBrack, 1, "[") X(tkRBrack, 2, "]")                    \
  X(tkIdent, 3, "") X(tkInteger, 4, "") X(tkReal, 5, "") X(tkString, 6, "")  \
  X(tkChar, 7, "") X(kwProgram, 8, "PROGRAM") X(tkLParen, 9, "(")            \
  X(tkRParen, 10, ")") X(tkSemicolon, 11, ";") X(tkPeriod, 12, ".")          \
  X(kwUnit, 13, "UNIT") X(kwPackage, 14, "PACKAGE") X(kwEnd, 15, "END")      \
  X(kwRequires, 16, "REQUIRES") X(kwContains, 17, "CONTAINS")                \
  X(kwLibrary, 18, "LIBRARY") X(kwBegin, 19, "BEGIN")                        \
  X(kwExports, 20, "EXPORTS") X(tkComma, 21, ",") X(kwIndex, 22, "INDEX")    \
  X(kwName, 23, "NAME") X(kwResident, 24, "RESIDENT") X(kwUses, 25, "USES")  \
  X(kwIn, 26, "IN") X(kwInterface, 27, "INTERFACE")                          \
  X(kwImplementation, 28, "IMPLEMENTATION") X(kwLabel, 29, "LABEL")          \
  X(kwConst, 30, "CONST") X(kwResourcestring, 31, "RESOURCESTRING")          \
  X(tkEqual, 32, "=") X(tkPlus, 33, "+") X(tkColon, 34, ":")                 \
  X(kwType, 35, "TYPE") X(kwFile, 36, "FILE") X(kwClass, 37, "CLASS")        \
  X(kwOf, 38, "OF") X(tkDotDot, 39, "..") X(kwShortstring, 40, "SHORTSTRING") \
  X(kwAnsistring, 41, "ANSISTRING") X(kwWidestring, 42, "WIDESTRING")        \
  X(kwString, 43, "STRING") X(kwPacked, 44, "PACKED") X(kwArray, 45, "ARRAY") \
  X(kwRecord, 46, "RECORD") X(kwCase, 47, "CASE") X(kwSet, 48, "SET")        \
  X(tkCaret, 49, "^") X(kwObject, 50, "OBJECT") X(kwFunction, 51, "FUNCTION") \
  X(kwProcedure, 52, "PROCEDURE") X(kwVar, 53, "VAR")                        \
  X(kwThreadvar, 54, "THREADVAR") X(kwAbsolute, 55, "ABSOLUTE")              \
  X(tkGreater, 56, ">") X(tkLess, 57, "<") X(tkLessEqual, 58, "<=")          \
  X(tkGreaterEqual, 59, ">=") X(tkNotEqual, 60, "<>") X(kwIs, 61, "IS")      \
  X(tkMinus, 62, "-") X(kwOr, 63, "OR") X(kwXor, 64, "XOR") X(tkStar, 65, "*") \
  X(tkSlash, 66, "/") X(kwDiv, 67, "DIV") X(kwMod, 68, "MOD")                \
  X(kwAnd, 69, "AND") X(kwShl, 70, "SHL") X(kwShr, 71, "SHR")                \
  X(kwAsm, 72, "ASM") X(kwTry, 73, "TRY") X(kwExcept, 74, "EXCEPT")          \
  X(kwFinally, 75, "FINALLY") X(kwConstructor, 76, "CONSTRUCTOR")            \
  X(kwDestructor, 77, "DESTRUCTOR") X(kwForward, 78, "FORWARD")              \
  X(kwExternal, 79, "EXTERNAL") X(kwOut, 80, "OUT") X(kwCdecl, 81, "CDECL")  \
  X(kwRegister, 82, "REGISTER") X(kwPascal, 83, "PASCAL")                    \
  X(kwSafecall, 84, "SAFECALL") X(kwStdcall, 85, "STDCALL")                  \
  X(kwAssembler, 86, "ASSEMBLER") X(kwVirtual, 87, "VIRTUAL")                \
  X(kwDynamic, 88, "DYNAMIC") X(kwMessage, 89, "MESSAGE")                    \
  X(kwOverride, 90, "OVERRIDE") X(kwOverload, 91, "OVERLOAD")                \
  X(kwReintroduce, 92, "REINTRODUCE") X(kwNear, 93, "NEAR") X(kwFar, 94, "FAR") \
  X(kwExport, 95, "EXPORT") X(kwDispid, 96, "DISPID")                        \
  X(kwAbstract, 97, "ABSTRACT") X(kwInitialization, 98, "INITIALIZATION")    \
  X(kwFinalization, 99, "FINALIZATION") X(kwProperty, 100, "PROPERTY")       \
  X(kwPublic, 101, "PUBLIC") X(kwProtected, 102, "PROTECTED")                \
  X(kwPrivate, 103, "PRIVATE") X(kwPublished, 104, "PUBLISHED")              \
  X(kwAutomated, 105, "AUTOMATED") X(kwRead, 106, "READ")                    \
  X(kwReadonly, 107, "READONLY") X(kwWrite, 108, "WRITE")                    \
  X(kwWriteonly, 109, "WRITEONLY") X(kwStored, 110, "STORED")                \
  X(kwDefault, 111, "DEFAULT") X(kwNodefault, 112, "NODEFAULT")              \
  X(kwImplements, 113, "IMPLEMENTS") X(kwDispinterface, 114, "DISPINTERFACE") \
  X(kwNil, 115, "NIL") X(kwNot, 116, "NOT") X(tkAt, 117, "@") X(tkNoSym, 118, "")

enum TTokenKind : int32_t {
#define QUARNEL_TOKEN_ENUM(name, number, spelling) name = number,
  QUARNEL_TOKEN_KINDS(QUARNEL_TOKEN_ENUM)
#undef QUARNEL_TOKEN_ENUM
};

inline constexpr int32_t kTokenKindCount = 119;

namespace token_kinds_detail {
struct TSpelling {
  int32_t Kind;
  std::string_view Text;
};
inline constexpr TSpelling kAll[] = {
#define QUARNEL_TOKEN_ROW(name, number, spelling) {number, spelling},
    QUARNEL_TOKEN_KINDS(QUARNEL_TOKEN_ROW)
#undef QUARNEL_TOKEN_ROW
};
constexpr bool IsWord(std::string_view s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }
}  // namespace token_kinds_detail

static_assert(std::size(token_kinds_detail::kAll) == kTokenKindCount);
static_assert([] {
  for (int32_t k = 0; k < kTokenKindCount; ++k)
    if (token_kinds_detail::kAll[k].Kind != k) return false;
  return true;
}(), "token kinds must be numbered 0 to 118 in order");

// The spelling of a kind: its keyword or symbol, empty for a token class.
constexpr std::string_view TokenSpelling(int32_t kind) {
  return kind >= 0 && kind < kTokenKindCount ? token_kinds_detail::kAll[kind].Text : std::string_view();
}

// The keyword table, with a perfect hash for the lookup: a word's length and
// its first eight letters select one of 512 slots, and no two keywords share
// one, so a scanned word is compared with one keyword at most.
struct TKeywordTable {
  static constexpr int32_t kCount = [] {
    int32_t n = 0;
    for (const auto& s : token_kinds_detail::kAll) n += token_kinds_detail::IsWord(s.Text);
    return n;
  }();
  static constexpr int32_t kMaxLength = 14;  // IMPLEMENTATION, INITIALIZATION, RESOURCESTRING
  static constexpr int kSlotBits = 9;
  // An odd multiplier under which the 91 keywords fall into distinct slots.
  static constexpr uint64_t kMultiplier = 0x9D8920982D3FE297;

  // The slot of a word of Length letters whose first eight (or fewer),
  // in small letters and zero-padded, are the bytes of Head, the first in
  // the low-order byte.
  static constexpr uint32_t Slot(uint64_t head, int32_t length) {
    return static_cast<uint32_t>(((head ^ static_cast<uint64_t>(length)) * kMultiplier) >> (64 - kSlotBits));
  }

  // Sixteen bytes as two words, the first byte in the low-order byte of
  // the first; aligned, so that a vector instruction can read it in place.
  struct alignas(16) TBytes16 {
    uint64_t Head = 0;
    uint64_t Tail = 0;
  };

  std::array<token_kinds_detail::TSpelling, kCount> Words{};  // in kind order
  std::array<uint8_t, 1 << kSlotBits> KindBySlot{};            // the keyword's kind, or 0
  // For a comparison sixteen bytes at a time, by slot, so that the
  // comparison need not wait for the kind: the keyword's spelling in small
  // letters, zero-padded (zeros in an empty slot); and by length up to
  // sixteen, the masks that keep a word's bytes.
  std::array<TBytes16, 1 << kSlotBits> SpellingBySlot{};
  std::array<TBytes16, 17> MaskByLength{};
  bool Perfect = true;  // no two words share a slot
};

inline constexpr TKeywordTable kKeywords = [] {
  TKeywordTable t;
  int32_t n = 0;
  for (const auto& s : token_kinds_detail::kAll) {
    if (!token_kinds_detail::IsWord(s.Text)) continue;
    t.Words[n++] = s;
    const auto length = static_cast<int32_t>(s.Text.size());
    std::array<uint64_t, 2> folded{};
    for (int32_t i = 0; i < length && i < 16; ++i)
      folded[i / 8] |= uint64_t{static_cast<unsigned char>(s.Text[i] | 0x20)} << (i % 8 * 8);
    const uint32_t slot = TKeywordTable::Slot(folded[0], length);
    if (t.KindBySlot[slot] != 0 || length > TKeywordTable::kMaxLength) t.Perfect = false;
    t.KindBySlot[slot] = static_cast<uint8_t>(s.Kind);
    t.SpellingBySlot[slot] = {folded[0], folded[1]};
  }
  for (int32_t length = 0; length <= 16; ++length) {
    TKeywordTable::TBytes16& mask = t.MaskByLength[length];
    for (int32_t i = 0; i < length; ++i) (i < 8 ? mask.Head : mask.Tail) |= uint64_t{0xFF} << (i % 8 * 8);
  }
  return t;
}();

static_assert(kKeywords.Perfect, "every keyword needs a slot of its own and at most kMaxLength letters");
static_assert(TKeywordTable::kCount == 91, "the keyword table holds 91 words");
