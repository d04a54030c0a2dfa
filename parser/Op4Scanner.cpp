// The Object Pascal scanner: the character map, the start-state table, the
// token state machine, keyword lookup and the three comment forms.
#include "parser/Op4Scanner.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/AsciiCase.h"
#include "support/Crc1632.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
constexpr bool IsIdentChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || c == '_'; }

constexpr unsigned char kCtrlZ = 26;

// How a byte reads: upper-cased in ASCII; Ctrl-Z reads as the end of the text.
constexpr char ReadByte(int b) { return b == kCtrlZ ? '\0' : static_cast<char>(ascii::kUpper[b]); }

// Classes of characters that the scanner passes over in runs. None holds a
// line end, so a run counts no line. A byte is in the classes of the
// character it reads as, so the table serves for bytes and characters alike.
enum TCharClass : uint8_t {
  kIdentPart = 1,    // letters, digits and "_"
  kBlank = 2,        // blank, tab, #11 and #12: white space that ends no line
  kLineText = 4,     // anything but a line end and #0
  kBraceText = 8,    // the same, but not "}"
  kStarText = 16,    // the same, but not "*"
  kStringText = 32,  // anything but a line end and the quote; #0 too
  kCommentOpen = 64, // "{", "/" and "(", which may open a comment
  kBranchText = 128, // anything but a line end, #0 and "{"
};

constexpr std::array<uint8_t, 256> kCharClass = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const char c = ReadByte(b);
    const bool lineEnd = c == '\r' || c == '\n';
    uint8_t classes = 0;
    if (IsIdentChar(c)) classes |= kIdentPart;
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f') classes |= kBlank;
    if (!lineEnd && c != '\0') classes |= kLineText;
    if (!lineEnd && c != '\0' && c != '}') classes |= kBraceText;
    if (!lineEnd && c != '\0' && c != '*') classes |= kStarText;
    if (!lineEnd && c != '\'') classes |= kStringText;
    if (c == '{' || c == '/' || c == '(') classes |= kCommentOpen;
    if (!lineEnd && c != '\0' && c != '{') classes |= kBranchText;
    t[b] = classes;
  }
  return t;
}();

constexpr bool InClass(char c, uint8_t cls) { return (kCharClass[static_cast<unsigned char>(c)] & cls) != 0; }

// The kind of each start state that stops after its first character
// whatever follows; 0 for the others.
constexpr std::array<int32_t, stNoSym + 1> kSingleCharKind = [] {
  std::array<int32_t, stNoSym + 1> k{};
  k[stLBrack] = tkLBrack;
  k[stRBrack] = tkRBrack;
  k[stLParen] = tkLParen;
  k[stRParen] = tkRParen;
  k[stSemicolon] = tkSemicolon;
  k[stComma] = tkComma;
  k[stEqual] = tkEqual;
  k[stPlus] = tkPlus;
  k[stColon] = tkColon;
  k[stCaret] = tkCaret;
  k[stMinus] = tkMinus;
  k[stStar] = tkStar;
  k[stSlash] = tkSlash;
  k[stAt] = tkAt;
  k[stNoSym] = tkNoSym;
  return k;
}();

// The sixteen bytes at P as two words, the first byte in the low-order
// byte of the first.
inline std::array<uint64_t, 2> LoadWords(const unsigned char* p) {
  std::array<uint64_t, 2> w;
  std::memcpy(w.data(), p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    w[0] = __builtin_bswap64(w[0]);
    w[1] = __builtin_bswap64(w[1]);
  }
  return w;
}

// No keyword has fewer than two letters, so a word of one letter needs no
// test of its own: its only byte, with the bit 0x20 set, is no keyword's.
static_assert([] {
  for (const auto& word : kKeywords.Words)
    if (word.Text.size() < 2) return false;
  return true;
}());

// The keyword kind of the identifier whose first sixteen bytes are W (the
// first in the low-order byte of W[0]; the bytes past the word may be
// anything), or tkIdent. Length is the word's length, or 16 for a longer
// word: such a word matches no keyword anyway, as every keyword is
// shorter than sixteen and zero-padded there, where the word has a letter.
// Inlined into the scanning loop, where it runs once per identifier. No
// branch on the word: a keyword is no rarer than another identifier, and
// a word longer than any keyword no rarer than a short one, so a guess
// would often be wrong.
[[gnu::always_inline]] inline int32_t KeywordKindOfWords(const std::array<uint64_t, 2>& w, int32_t length) {
  static_assert(TKeywordTable::kMaxLength < 16);
  // Setting the bit 0x20 makes a capital small, turns no digit or "_" into
  // a letter and no byte into zero; the bytes past the word are cleared,
  // as the spellings are padded with zeros.
  constexpr uint64_t kFold = 0x2020202020202020;
  const uint64_t head = (w[0] | kFold) & kKeywords.MaskByLength[length].Head;
  const uint64_t tail = (w[1] | kFold) & kKeywords.MaskByLength[length].Tail;
  const uint32_t slot = TKeywordTable::Slot(head, length);
  // An empty slot has zeros, which no word matches.
  const TKeywordTable::TBytes16& spelling = kKeywords.SpellingBySlot[slot];
  const uint64_t differs = (head ^ spelling.Head) | (tail ^ spelling.Tail);
  const int32_t kind = kKeywords.KindBySlot[slot];
  // g++ makes the selection a conditional move in the scanning loops (a
  // mask and an empty asm would force it, in more steps).
  return differs == 0 ? kind : int32_t{tkIdent};
}

#ifdef __SSE2__
// KeywordKindOfWords for sixteen bytes at hand in a vector register: the
// fold, the mask and the comparison each take one step for all sixteen.
[[gnu::always_inline]] inline int32_t KeywordKindOfVector(__m128i v, int32_t length) {
  const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(&kKeywords.MaskByLength[length]));
  const __m128i word = _mm_and_si128(_mm_or_si128(v, _mm_set1_epi8(0x20)), mask);
  const uint32_t slot = TKeywordTable::Slot(static_cast<uint64_t>(_mm_cvtsi128_si64(word)), length);
  const __m128i spelling = _mm_load_si128(reinterpret_cast<const __m128i*>(&kKeywords.SpellingBySlot[slot]));
  const bool same = _mm_movemask_epi8(_mm_cmpeq_epi8(word, spelling)) == 0xFFFF;
  const int32_t kind = kKeywords.KindBySlot[slot];
  return same ? kind : int32_t{tkIdent};
}
#endif

// The keyword kind of the identifier of Length bytes at Word, of which
// Available bytes lie inside the text, or tkIdent.
[[gnu::always_inline]] inline int32_t KeywordKind(const unsigned char* word, int32_t length, int32_t available) {
  const int32_t compared = length < 16 ? length : 16;
  if (available >= 16) return KeywordKindOfWords(LoadWords(word), compared);
  // Near the end of the text: byte by byte, as a copy of a length known
  // only now would be a call, and Get makes none on its common path.
  std::array<uint64_t, 2> w = {0, 0};
  for (int32_t i = 0; i < compared; ++i) w[i / 8] |= uint64_t{word[i]} << (i % 8 * 8);
  return KeywordKindOfWords(w, compared);
}

// The scanning state in which a token starts, by its first character.
constexpr std::array<uint8_t, 256> MakeStartState() {
  std::array<uint8_t, 256> s{};
  s.fill(stNoSym);
  s[0] = stEnd;
  for (int c = 'A'; c <= 'Z'; ++c) s[c] = stIdent;
  s['_'] = stIdent;
  for (int c = '0'; c <= '9'; ++c) s[c] = stDigits;
  const std::pair<char, TScanState> others[] = {
      {'$', stHexStart}, {'#', stCharStart}, {'\'', stString},  {'(', stLParen},
      {')', stRParen},   {';', stSemicolon}, {'.', stPeriod},    {',', stComma},
      {'=', stEqual},    {'+', stPlus},      {':', stColon},     {'^', stCaret},
      {'>', stGreater},  {'<', stLess},      {'-', stMinus},     {'*', stStar},
      {'/', stSlash},    {'@', stAt},        {'[', stLBrack},    {']', stRBrack}};
  for (const auto& [c, state] : others) s[static_cast<unsigned char>(c)] = state;
  return s;
}

// What Get does at a character (a byte, or the character it reads as):
// the kind of a token that is an identifier (tkIdent) or this character
// alone; pass over a blank, a line end or a comment; look whether "/" or
// "(" opens a comment; scan a short token of another kind; or leave all to
// GetAny.
enum TLead : uint8_t {
  kLeadAny = 0,
  kLeadBlank = 128,
  kLeadLineEnd,
  kLeadComment,  // "{", or "//" and "(*" as MayOpenLead finds them
  kLeadMayOpen,  // "/" or "("
  kLeadDigit,    // an integer, unless a fraction or an exponent follows
  kLeadQuote,    // a string on one line without a doubled quote
  kLeadPair,     // ".", "<" or ">", which a second character may join
  kLeadDollar,   // a hexadecimal integer
  kLeadHash,     // a character code, decimal or hexadecimal
};
static_assert(kTokenKindCount <= kLeadBlank, "a lead is either a token kind or one of the steps above");

constexpr std::array<uint8_t, 256> kLead = [] {
  constexpr std::array<uint8_t, 256> start = MakeStartState();
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const char c = ReadByte(b);
    const int state = start[static_cast<unsigned char>(c)];
    if (InClass(c, kBlank)) t[b] = kLeadBlank;
    else if (c == '\r' || c == '\n') t[b] = kLeadLineEnd;
    else if (c == '/' || c == '(') t[b] = kLeadMayOpen;
    else if (c == '{') t[b] = kLeadComment;
    else if (IsDigit(c)) t[b] = kLeadDigit;
    else if (c == '\'') t[b] = kLeadQuote;
    else if (c == '.' || c == '<' || c == '>') t[b] = kLeadPair;
    else if (c == '$') t[b] = kLeadDollar;
    else if (c == '#') t[b] = kLeadHash;
    else if (state == stIdent) t[b] = tkIdent;
    else t[b] = static_cast<uint8_t>(kSingleCharKind[state]);
  }
  return t;
}();

// The character before for CountLineEnd where the cursor moves from a
// character that is no line end: the last one of a token or of a run.
constexpr char kNoCR = '\0';

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of W (eight bytes of text, the first in the
// low-order byte) that may lie outside class Cls; the lowest one is exact.
// Bytes below 32 are suspect, since they may be line ends or #0.
template <uint8_t Cls>
uint64_t Suspects(uint64_t w) {
  auto below = [w](uint64_t n) { return (w - n * kEachByte) & ~w & kHighBits; };
  auto equal = [w](char c) {
    const uint64_t x = w ^ (static_cast<unsigned char>(c) * kEachByte);
    return (x - kEachByte) & ~x & kHighBits;
  };
  if constexpr (Cls == kLineText) {
    return below(32);
  } else if constexpr (Cls == kBraceText) {
    return below(32) | equal('}');
  } else if constexpr (Cls == kStarText) {
    return below(32) | equal('*');
  } else if constexpr (Cls == kBranchText) {
    return below(32) | equal('{');
  } else {
    static_assert(Cls == kStringText);
    return below(32) | equal('\'');
  }
}

#ifdef __SSE2__
// A bit for each of the sixteen bytes at P that may lie outside class Cls,
// as Suspects has it, but exact for every byte.
template <uint8_t Cls>
uint32_t Suspects16(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto equal = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // Unsigned: a byte is below 32 when its maximum with 31 is 31.
  const __m128i below32 = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(31)), _mm_set1_epi8(31));
  __m128i suspects;
  if constexpr (Cls == kLineText) {
    suspects = below32;
  } else if constexpr (Cls == kBraceText) {
    suspects = _mm_or_si128(below32, equal('}'));
  } else if constexpr (Cls == kStarText) {
    suspects = _mm_or_si128(below32, equal('*'));
  } else if constexpr (Cls == kBranchText) {
    suspects = _mm_or_si128(below32, equal('{'));
  } else {
    static_assert(Cls == kStringText);
    suspects = _mm_or_si128(below32, equal('\''));
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(suspects));
}
#endif

// The first position from Pos on (Len at most) where a byte is not vouched
// for by the word test, eight bytes a step: for a processor without the
// sixteen-byte steps of RunEnd. Out of line: short runs never come here.
template <uint8_t Cls>
[[gnu::noinline]] int32_t PassWords(const unsigned char* text, int32_t pos, int32_t len) {
  while (len - pos >= 8) {
    uint64_t word;
    std::memcpy(&word, text + pos, sizeof word);
    const uint64_t suspects = Suspects<Cls>(word);
    if (suspects != 0) return pos + std::countr_zero(suspects) / 8;
    pos += 8;
  }
  return pos;
}

#ifdef __SSE2__
// All ones in each byte of X in the range [From, From + Count). A byte is
// in it when, moved by From + 128, it lands below -128 + Count: one signed
// compare for the whole range.
inline __m128i InRange(__m128i x, int from, int count) {
  const __m128i moved = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(from + 128)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(count - 128)));
}

// All ones in each byte of X outside that range: the complement of
// InRange, in one compare of the moved byte against the constant. The
// empty asm hides the constant, since the compiler would otherwise turn
// the compare round and negate its result in a second step.
inline __m128i OutOfRange(__m128i x, int from, int count) {
  const __m128i moved = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(from + 128)));
  __m128i last = _mm_set1_epi8(static_cast<char>(count - 129));
#ifdef __GNUC__
  __asm__("" : "+x"(last));
#endif
  return _mm_cmpgt_epi8(moved, last);
}

// A bit for each of the sixteen bytes of V that is no letter, digit or "_":
// the bytes that end an identifier.
inline uint32_t OtherThanIdentBytes(__m128i v) {
  const __m128i notLetter = OutOfRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);  // 0x20 folds the case
  const __m128i notDigit = OutOfRange(v, '0', 10);
  const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(underscore, _mm_and_si128(notLetter, notDigit))));
}

inline uint32_t OtherThanIdentBytes(const unsigned char* p) {
  return OtherThanIdentBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#endif

// The first position from Pos on (Len at most) that holds no blank; tabs
// and the rarer blanks end a step of sixteen and are looked at alone.
inline int32_t BlankRunEnd(const unsigned char* text, int32_t pos, int32_t len) {
#ifdef __SSE2__
  while (len - pos >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
    const uint32_t others = ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) & 0xFFFF;
    if (others != 0) return pos + std::countr_zero(others);
    pos += 16;
  }
#endif
  while (pos < len && InClass(static_cast<char>(text[pos]), kBlank)) ++pos;
  return pos;
}

// The first position from Pos on (Len at most) whose byte is not in Cls;
// for string text, where sixteen bytes are tested at a time, the first
// byte that may not be (a control byte stops the run, and the caller looks
// at it again). Identifiers, string text and comment text are tested
// sixteen bytes at a time where the processor can, from the first byte and
// without a call: one test finds the end of most of them, and Get, which
// scans the first two, keeps its values in registers across them, with no
// call to save them for. Without those steps, runs other than identifiers
// are vouched for eight bytes at a time after their first two bytes, and
// identifiers are read a byte at a time. Inlined, since it runs once or
// twice for every token.
template <uint8_t Cls>
[[gnu::always_inline]] inline int32_t RunEnd(const unsigned char* text, int32_t pos, int32_t len) {
#ifdef __SSE2__
  constexpr bool kCommentText = Cls == kLineText || Cls == kBraceText || Cls == kStarText || Cls == kBranchText;
  constexpr bool kInlineSteps = Cls == kIdentPart || Cls == kStringText || kCommentText;
  if constexpr (kInlineSteps) {
    while (len - pos >= 16) {
      uint32_t others;
      if constexpr (Cls == kIdentPart) others = OtherThanIdentBytes(text + pos);
      else others = Suspects16<Cls>(text + pos);
      if (others == 0) {
        pos += 16;
        continue;
      }
      pos += std::countr_zero(others);
      // A control byte in comment text (a tab) is suspect but in the run.
      if (!kCommentText || !InClass(static_cast<char>(text[pos]), Cls)) return pos;
      ++pos;
    }
  }
#else
  constexpr bool kInlineSteps = false;
#endif
  constexpr bool kByWords = !kInlineSteps && Cls != kIdentPart && std::endian::native == std::endian::little;
  for (;;) {
    if (pos >= len || !InClass(static_cast<char>(text[pos]), Cls)) return pos;
    ++pos;
    if constexpr (kByWords) {
      if (pos >= len || !InClass(static_cast<char>(text[pos]), Cls)) return pos;
      pos = PassWords<Cls>(text, pos + 1, len);
    }
  }
}

#ifdef __SSE2__
// The token checksum's register (without final inversion) of the first
// Length bytes of V (1 to 15) upper-cased in ASCII: the bytes are at hand
// here, where the parser would read them again.
inline uint32_t UpperRegister16(__m128i v, int32_t length) {
  const __m128i upper = _mm_sub_epi8(v, _mm_and_si128(InRange(v, 'a', 26), _mm_set1_epi8(0x20)));
  const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(upper));
  const auto high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(upper, upper)));
  if (length <= 8) return Crc32UpdateWord(0xFFFFFFFF, low, length);
  return Crc32UpdateWord(Crc32UpdateWord(0xFFFFFFFF, low, 8), high, length - 8);
}
#endif

// The token checksum's register of each byte alone as a token's text,
// upper-cased.
const std::array<uint32_t, 256> kByteRegister = [] {
  std::array<uint32_t, 256> r{};
  for (int b = 0; b < 256; ++b) r[b] = Crc32UpdateWord(0xFFFFFFFF, ascii::kUpper[b], 1);
  return r;
}();

// The end of the identifier at Start and its Kind, a keyword's or
// tkIdent. Where sixteen bytes from Start lie inside the text, the test
// that finds the end of most identifiers also hands their letters to the
// keyword lookup, which reads them no second time.
[[gnu::always_inline]] inline int32_t IdentifierEnd(const unsigned char* text, int32_t start, int32_t len, int32_t& kind,
                                                    [[maybe_unused]] TOp4Scanner::TTextRegister& reg) {
#ifdef __SSE2__
  if (len - start >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + start));
    const uint32_t others = OtherThanIdentBytes(v);
    if (others == 0) {  // sixteen letters or more: longer than any keyword
      kind = tkIdent;
      return RunEnd<kIdentPart>(text, start + 16, len);
    }
    const int32_t length = std::countr_zero(others);
    kind = KeywordKindOfVector(v, length);
    reg = {start, length, UpperRegister16(v, length)};
    return start + length;
  }
#endif
  const int32_t end = RunEnd<kIdentPart>(text, start + 1, len);
  kind = KeywordKind(text + start, end - start, len - start);
  return end;
}

// The lead of "/" or "(" at Pos: kLeadComment when it opens a comment
// ("//", "(*"), else the kind of the token it is alone.
inline uint8_t MayOpenLead(const unsigned char* text, int32_t pos, int32_t len) {
  const unsigned char next = pos + 1 < len ? text[pos + 1] : 0;
  if (text[pos] == '/') return next == '/' ? uint8_t{kLeadComment} : uint8_t{tkSlash};
  return next == '*' ? uint8_t{kLeadComment} : uint8_t{tkLParen};
}

// The first position from Pos on (Len at most) that holds no decimal digit,
// or no hexadecimal one.
inline int32_t DigitsEnd(const unsigned char* text, int32_t pos, int32_t len) {
  while (pos < len && IsDigit(static_cast<char>(text[pos]))) ++pos;
  return pos;
}

inline int32_t HexDigitsEnd(const unsigned char* text, int32_t pos, int32_t len) {
  while (pos < len && IsHexDigit(ReadByte(text[pos]))) ++pos;
  return pos;
}

// The end of the token at Pos that Lead (kLeadDigit, kLeadQuote,
// kLeadPair, kLeadDollar or kLeadHash) announces, and its Kind, where it
// takes the steps of the token machine in one go; -1 where the machine is
// needed.
[[gnu::always_inline]] inline int32_t ShortTokenEnd(uint8_t lead, const unsigned char* text, int32_t pos, int32_t len, int32_t& kind) {
  if (lead == kLeadDigit) {
    const int32_t end = DigitsEnd(text, pos + 1, len);
    const char next = end < len ? ReadByte(text[end]) : '\0';
    if (next == '.' || next == 'E') return -1;
    kind = tkInteger;
    return end;
  }
  const unsigned char next = pos + 1 < len ? text[pos + 1] : 0;
  if (lead == kLeadDollar) {  // "$" alone is no token the language knows
    const int32_t end = HexDigitsEnd(text, pos + 1, len);
    kind = end > pos + 1 ? tkInteger : tkNoSym;
    return end;
  }
  if (lead == kLeadHash) {  // "#" or "#$" alone is none either
    if (IsDigit(static_cast<char>(next))) {
      kind = tkChar;
      return DigitsEnd(text, pos + 2, len);
    }
    if (next != '$') {
      kind = tkNoSym;
      return pos + 1;
    }
    const int32_t end = HexDigitsEnd(text, pos + 2, len);
    kind = end > pos + 2 ? tkChar : tkNoSym;
    return end;
  }
  if (lead == kLeadQuote) {
    const int32_t end = RunEnd<kStringText>(text, pos + 1, len);
    // A doubled quote, a line end or the end of the text: the machine.
    if (end >= len - 1 || text[end] != '\'' || text[end + 1] == '\'') return -1;
    kind = tkString;
    return end + 1;
  }
  switch (text[pos]) {
    case '.':
      kind = next == '.' ? tkDotDot : tkPeriod;
      break;
    case '<':
      kind = next == '=' ? tkLessEqual : next == '>' ? tkNotEqual : tkLess;
      break;
    default:
      kind = next == '=' ? tkGreaterEqual : tkGreater;
      break;
  }
  return kind == tkPeriod || kind == tkLess || kind == tkGreater ? pos + 1 : pos + 2;
}

// Stores a token's place with one wide store where the processor has one.
// The next token copies it whole (T = La), and a wide load of fields just
// stored one by one waits until the stores have left the processor; a
// load of the wide store, whole or a field, is served at once.
inline void StoreTokenPos(TTokenPos& to, int32_t line, int32_t lineStart, int32_t len, int32_t pos) {
#ifdef __SSE2__
  static_assert(sizeof(TTokenPos) == 16 && offsetof(TTokenPos, Line) == 0 && offsetof(TTokenPos, LineStart) == 4 &&
                offsetof(TTokenPos, Len) == 8 && offsetof(TTokenPos, Pos) == 12);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&to), _mm_set_epi32(pos, len, lineStart, line));
#else
  to = TTokenPos{line, lineStart, len, pos};
#endif
}

}  // namespace

const TCharMap TOp4Scanner::kCharMap = [] {
  TCharMap map{};
  for (int c = 0; c < 256; ++c) map[c] = ReadByte(c);
  return map;
}();

const std::array<uint8_t, 256> TOp4Scanner::StartState = MakeStartState();

TOp4Scanner::TOp4Scanner() : TCoCoScanner(kCharMap) {}

// The scanner's cursor held in locals while a token, blanks or a comment
// are scanned: a store to one of the scanner's character fields may alias
// any of its fields, which would make the compiler load them all again
// after every step.
class TOp4Scanner::TCursor {
 public:
  explicit TCursor(const TCoCoScanner& s)
      : pos(s.Pos), line(s.Line), lineStart(s.LineStart), ch(s.Ch),
        text_(reinterpret_cast<const unsigned char*>(s.Buf)), len_(s.BufLen) {}

  void StoreTo(TCoCoScanner& s) const {
    s.Pos = pos;
    s.Line = line;
    s.LineStart = lineStart;
    s.Ch = ch;
  }

  // As CharAt.
  char At(int32_t p) const {
    return static_cast<uint32_t>(p) < static_cast<uint32_t>(len_) ? kCharMap[text_[p]] : '\0';
  }

  // As NextCh. Always inlined: g++ would otherwise leave some of the calls
  // of PassComment out of line once the line-end step is inlined here.
  [[gnu::always_inline]] void Next() {
    const char prev = ch;
    ch = At(++pos);
    CountLineEnd(ch, prev, pos, line, lineStart);
  }

  // Advances while Ch is in Cls, a class that holds no line end (so the
  // run counts no line): the run is read from the buffer, and Next steps
  // only onto the character after it. False when Ch is not in Cls.
  template <uint8_t Cls>
  bool PassOver() {
    if (!InClass(ch, Cls)) return false;
    // As Next from the run's last character, which is inside the text and
    // no line end.
    const int32_t end = RunEnd<Cls>(text_, pos + 1, len_);
    pos = end;
    ch = At(end);
    CountLineEnd(ch, kNoCR, pos, line, lineStart);
    return true;
  }

  // Advances while Ch is in Cls or a line end, up to #0 at most.
  template <uint8_t Cls>
  void PassOverText() {
    for (;;) {
      if (PassOver<Cls>()) continue;
      if (ch != CR && ch != LF) return;
      Next();
    }
  }

  // The same passes on the scanner's own fields.
  template <uint8_t Cls>
  static bool PassOver(TCoCoScanner& s) {
    TCursor cursor(s);
    const bool moved = cursor.PassOver<Cls>();
    cursor.StoreTo(s);
    return moved;
  }

  template <uint8_t Cls>
  static void PassOverText(TCoCoScanner& s) {
    TCursor cursor(s);
    cursor.PassOverText<Cls>();
    cursor.StoreTo(s);
  }

  // Whether Ch opens a comment: "{", "//" or "(*".
  bool OpensComment() const {
    return InClass(ch, kCommentOpen) &&
           (ch == '{' || (ch == '/' && At(pos + 1) == '/') || (ch == '(' && At(pos + 1) == '*'));
  }

  int32_t pos;
  int32_t line;
  int32_t lineStart;
  char ch;

 private:
  const unsigned char* text_;
  int32_t len_;
};

void TOp4Scanner::PassComments() {
  // Get passes the blanks between comments. An incomplete comment runs to
  // the end of the text, where no comment follows.
  while (Comment() && TCursor(*this).OpensComment()) {
  }
}

// The common tokens: blanks and line ends before them, then an identifier,
// a token of one or two characters, an integer, a character code or a
// simple string. The cursor stays in registers (the line count in the
// scanner, as line ends are few) and nothing but a long string's run is
// called on the way. Comments are passed by PassComments, out of line,
// and the token after them is scanned here. Anything else (a real number,
// an integer before "..", a string with a doubled quote or over lines, the
// end) is handed to GetAny from where the blanks ended, a state it could
// have reached itself.
void TOp4Scanner::Get(int32_t& kind) {
  const auto* text = reinterpret_cast<const unsigned char*>(Buf);
  const int32_t len = BufLen;
  int32_t pos = Pos;
  unsigned char b = static_cast<unsigned char>(Ch);
  uint8_t lead = kLead[b];
  int32_t start;
  for (;;) {  // once more after comments
    while (lead == kLeadBlank || lead == kLeadLineEnd) {
      // Past the blank or the line end, and the run of blanks after it: the
      // rest of a run, or a line's indentation, in the same step. A single
      // blank, the commonest run, is passed without the run's test.
      ++pos;
      if (pos < len && text[pos] == ' ') pos = BlankRunEnd(text, pos + 1, len);
      // As NextCh onto the character after them. The lead tells a line
      // end, so the common case takes one test.
      b = pos < len ? text[pos] : 0;
      lead = kLead[b];
      CountLineEnd(static_cast<char>(b), static_cast<char>(text[pos - 1]), pos, Line, LineStart, lead == kLeadLineEnd);
    }
    start = pos;
    if (lead == tkIdent) {  // the commonest token first
      pos = IdentifierEnd(text, start, len, kind, LaText);
      break;
    }
    if (lead == kLeadMayOpen) lead = MayOpenLead(text, pos, len);
    if (lead != kLeadAny && lead < kLeadBlank) {
      ++pos;
      kind = lead;
      LaText = {start, 1, kByteRegister[text[start]]};
      break;
    }
    if (lead != kLeadComment && lead != kLeadAny && (pos = ShortTokenEnd(lead, text, start, len, kind)) >= 0) break;
    // The token machine takes the rest, or the comments are passed out of
    // line and the loop goes on after them: either way the cursor goes back
    // to the scanner's fields.
    Pos = start;
    Ch = kCharMap[b];
    if (lead != kLeadComment) return GetAny(kind);
    PassComments();
    pos = Pos;
    b = static_cast<unsigned char>(Ch);
    lead = kLead[b];
  }
  T = La;
  StoreTokenPos(La, Line, LineStart, pos - start, start);
  // As NextCh from the token's last character, which is no line end.
  const unsigned char after = pos < len ? text[pos] : 0;
  CountLineEnd(static_cast<char>(after), kNoCR, pos, Line, LineStart, kLead[after] == kLeadLineEnd);
  Pos = pos;
  Ch = kCharMap[after];
}

void TOp4Scanner::GetAny(int32_t& kind) {
  T = La;
  La = {Line, LineStart, 0, Pos};
  kind = Scan(StartState[static_cast<unsigned char>(Ch)]);
}

// The token state machine: each pass reads one more character and either
// moves to another state or stops with a kind, Ch then being the first
// character after the token.
int32_t TOp4Scanner::Scan(int state) {
  if (state == stEnd) {
    // Taken without moving, so that every later Get gives tkEOF again: a
    // step past a NUL or Ctrl-Z byte could count the line end after it
    // once per Get, and the position after a text of 2^31 - 1 bytes has no
    // value.
    La.Len = 1;
    return tkEOF;
  }
  int32_t apx = 0;  // characters read beyond a number while looking for ".."
  int32_t rangeLine = 0;
  int32_t rangeLineStart = 0;
  for (;;) {
    NextCh();
    ++La.Len;
    switch (state) {
      case stLBrack: return tkLBrack;
      case stRBrack: return tkRBrack;
      case stIdent: {
        const int32_t first = Pos;
        TCursor::PassOver<kIdentPart>(*this);
        La.Len += Pos - first;
        return CheckKeyword();
      }
      case stHexStart:
        if (!IsHexDigit(Ch)) return tkNoSym;
        state = stHexDigits;
        continue;
      case stHexDigits:
        if (IsHexDigit(Ch)) continue;
        return tkInteger;
      case stIntegerBeforeRange:
        // Digits followed by "..": unread the dots and the character after
        // them (which may have ended a line), keep the integer alone.
        Pos = Pos - apx - 1;
        Line = rangeLine;
        LineStart = rangeLineStart;
        NextCh();
        La.Len -= apx;
        return tkInteger;
      case stExponentStart:
        if (IsDigit(Ch)) state = stExponentDigits;
        else if (Ch == '+' || Ch == '-') state = stExponentSign;
        else return tkNoSym;
        continue;
      case stExponentSign:
        if (!IsDigit(Ch)) return tkNoSym;
        state = stExponentDigits;
        continue;
      case stExponentDigits:
        if (IsDigit(Ch)) continue;
        return tkReal;
      case stString:
        // Only the physical end ends an open string: NUL and Ctrl-Z are
        // ordinary characters inside it.
        while (Ch != '\'' && Pos < BufLen) {
          const int32_t from = Pos;
          if (!TCursor::PassOver<kStringText>(*this)) NextCh();
          La.Len += Pos - from;
        }
        if (Ch != '\'') return tkString;
        state = stStringQuote;
        continue;
      case stCharStart:
        if (IsDigit(Ch)) state = stCharDecimal;
        else if (Ch == '$') state = stCharHexStart;
        else return tkNoSym;
        continue;
      case stCharDecimal:
        if (IsDigit(Ch)) continue;
        return tkChar;
      case stCharHexStart:
        if (!IsHexDigit(Ch)) return tkNoSym;
        state = stCharHex;
        continue;
      case stCharHex:
        if (IsHexDigit(Ch)) continue;
        return tkChar;
      case stDigits:
      case stMoreDigits:
        if (IsDigit(Ch)) {
          state = stMoreDigits;
        } else if (Ch == '.') {
          state = stDigitsPoint;
          ++apx;
        } else if (Ch == 'E') {
          state = stExponentStart;
        } else {
          return tkInteger;
        }
        continue;
      case stDigitsPoint:
        if (IsDigit(Ch)) {
          state = stFraction;
          apx = 0;
        } else if (Ch == '.') {
          state = stIntegerBeforeRange;
          ++apx;
          rangeLine = Line;
          rangeLineStart = LineStart;
        } else if (Ch == 'E') {
          state = stFractionExponentStart;
          apx = 0;
        } else {
          return tkReal;
        }
        continue;
      case stFraction:
        if (IsDigit(Ch)) continue;
        if (Ch != 'E') return tkReal;
        state = stFractionExponentStart;
        continue;
      case stFractionExponentStart:
        if (IsDigit(Ch)) state = stFractionExponentDigits;
        else if (Ch == '+' || Ch == '-') state = stFractionExponentSign;
        else return tkNoSym;
        continue;
      case stFractionExponentDigits:
        if (IsDigit(Ch)) continue;
        return tkReal;
      case stFractionExponentSign:
        if (!IsDigit(Ch)) return tkNoSym;
        state = stFractionExponentDigits;
        continue;
      case stStringQuote:
        if (Ch != '\'') return tkString;
        state = stString;  // a doubled quote is one quote inside the string
        continue;
      case stLParen: return tkLParen;
      case stRParen: return tkRParen;
      case stSemicolon: return tkSemicolon;
      case stPeriod:
        if (Ch != '.') return tkPeriod;
        state = stDotDot;
        continue;
      case stComma: return tkComma;
      case stEqual: return tkEqual;
      case stPlus: return tkPlus;
      case stColon: return tkColon;
      case stDotDot: return tkDotDot;
      case stCaret: return tkCaret;
      case stGreater:
        if (Ch != '=') return tkGreater;
        state = stGreaterEqual;
        continue;
      case stLess:
        if (Ch == '=') state = stLessEqual;
        else if (Ch == '>') state = stNotEqual;
        else return tkLess;
        continue;
      case stLessEqual: return tkLessEqual;
      case stGreaterEqual: return tkGreaterEqual;
      case stNotEqual: return tkNotEqual;
      case stMinus: return tkMinus;
      case stStar: return tkStar;
      case stSlash: return tkSlash;
      case stAt: return tkAt;
      default: return tkNoSym;
    }
  }
}

bool TOp4Scanner::EndsTextEarly(int32_t pos) const {
  if (pos < 0 || pos >= BufLen) return false;
  const auto* text = reinterpret_cast<const unsigned char*>(Buf);
  if (text[pos] != kCtrlZ) return true;
  for (int32_t i = pos + 1; i < BufLen; ++i)
    if (text[i] != kCtrlZ && !InClass(static_cast<char>(text[i]), kBlank) && text[i] != '\r' && text[i] != '\n')
      return true;
  return false;
}

void TOp4Scanner::AdvanceToBrace() { TCursor::PassOverText<kBranchText>(*this); }

int32_t TOp4Scanner::CheckKeyword() const {
  return KeywordKind(reinterpret_cast<const unsigned char*>(Buf) + La.Pos, La.Len, BufLen - La.Pos);
}

bool TOp4Scanner::Comment() {
  const int32_t start = Pos;
  const bool complete = PassComment();
  if (start < Pos - 1) RecordComment(start, Pos - 1);
  return complete;
}

// The cursor stays in locals and is stored only for a comment.
bool TOp4Scanner::PassComment() {
  TCursor c(*this);
  bool complete = false;
  if (c.ch == '/') {
    c.Next();
    if (c.ch != '/') return false;
    // A line comment ends at the line end: CR, or LF for text whose lines
    // end with LF alone. The line end belongs to the comment.
    c.Next();
    c.PassOver<kLineText>();
    if (c.ch != '\0') {
      c.Next();
      complete = true;
    }
  } else if (c.ch == '{') {
    c.Next();
    c.PassOverText<kBraceText>();
    if (c.ch == '}') {
      c.Next();
      complete = true;
    }
  } else {
    c.Next();
    if (c.ch != '*') return false;
    c.Next();
    while (c.ch != '\0') {
      if (c.ch != '*') {
        c.PassOverText<kStarText>();
        continue;
      }
      c.Next();  // past the star; a ")" here closes, anything else is examined again
      if (c.ch == ')') {
        c.Next();
        complete = true;
        break;
      }
    }
  }
  c.StoreTo(*this);
  return complete;
}
