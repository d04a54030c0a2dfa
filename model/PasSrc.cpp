// The declaration model: add operations, sorting and its stream layout.
#include "model/PasSrc.h"

#include <bit>
#include <cstring>
#include <ranges>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "support/StreamHelpers.h"

namespace {

bool Blank(char c) { return c >= 1 && c <= 32; }

// Byte masks of eight bytes read as one number: the high bit of each byte
// that is a blank, and of each byte that is a space. Each byte is summed
// apart from its high bit, so no carry reaches its neighbour.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t EveryByte(uint8_t b) { return 0x0101010101010101ull * b; }

uint64_t BlankBytes(uint64_t x) {
  const uint64_t above32 = ((x & kLow7) + EveryByte(0x7F - 32)) | x;
  const uint64_t nonZero = ((x & kLow7) + kLow7) | x;
  return ~above32 & nonZero & kHigh;
}

uint64_t SpaceBytes(uint64_t x) {
  const uint64_t y = x ^ EveryByte(' ');
  return ~(((y & kLow7) + kLow7) | y) & kHigh;
}

// Count bytes at P (eight at most), zero-padded, the first byte lowest. A
// short load is put together byte by byte, cheaper than a copy call or a
// copy through memory.
uint64_t LoadWord(const char* p, size_t count) {
  uint64_t word = 0;
  if (count >= 8) {
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }
  for (size_t i = 0; i < count; ++i) word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return word;
}

#ifdef __SSE2__
// A bit for each of the sixteen bytes at P (bit k for byte k) that is a
// blank, or that is a space.
unsigned BlankMask16(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i upTo32 = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(32)), x);
  const __m128i zero = _mm_cmpeq_epi8(x, _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(zero, upTo32)));
}

unsigned SpaceMask16(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
}
#endif

// Whether NormalizeSpaces would return the text unchanged: no blank at
// either end, and each blank between words a single space. Most texts of
// declarations are written so; sixteen bytes are looked at a time where
// the processor can, else eight.
bool AlreadyNormal(std::string_view s) {
  if (s.empty()) return true;
  if (Blank(s.front()) || Blank(s.back())) return false;
  size_t i = 0;
#ifdef __SSE2__
  for (; i + 16 <= s.size(); i += 16) {
    const unsigned spaces = SpaceMask16(s.data() + i);
    // The byte before the sixteen shifts in as bit 0.
    const unsigned spaceBefore = i > 0 && s[i - 1] == ' ' ? 1u : 0u;
    if (BlankMask16(s.data() + i) != spaces || (spaces & (spaces << 1 | spaceBefore)) != 0) return false;
  }
#endif
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t x;
    std::memcpy(&x, s.data() + i, 8);
    const uint64_t spaces = SpaceBytes(x);
    // Another blank, two spaces side by side, or a pair across the seam.
    if (BlankBytes(x) != spaces || (spaces & spaces >> 8) != 0) return false;
    if (i > 0 && s[i - 1] == ' ' && s[i] == ' ') return false;
  }
  bool afterBlank = i > 0 && s[i - 1] == ' ';
  for (; i < s.size(); ++i) {
    const bool blank = Blank(s[i]);
    if (blank && (s[i] != ' ' || afterBlank)) return false;
    afterBlank = blank;
  }
  return true;
}

// The first blank from P on, or End. Words are passed sixteen bytes at a
// time where the processor can, else eight.
const char* WordEnd(const char* p, const char* end) {
#ifdef __SSE2__
  for (; end - p >= 16; p += 16)
    if (const unsigned blanks = BlankMask16(p)) return p + std::countr_zero(blanks);
#endif
  for (; end - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (BlankBytes(x) != 0) break;
  }
  while (p != end && !Blank(*p)) ++p;
  return p;
}

// The first byte from P on that is no blank, or End, found as WordEnd
// finds a blank.
const char* BlanksEnd(const char* p, const char* end) {
#ifdef __SSE2__
  for (; end - p >= 16; p += 16)
    if (const unsigned others = ~BlankMask16(p) & 0xFFFFu) return p + std::countr_zero(others);
#endif
  for (; end - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (BlankBytes(x) != kHigh) break;
  }
  while (p != end && Blank(*p)) ++p;
  return p;
}

}  // namespace

std::string NormalizeSpaces(std::string_view s) {
  if (AlreadyNormal(s)) return std::string(s);
  // Never longer than the text: whole words are copied into place, a blank
  // before each but the first, and the rest cut off.
  std::string result(s.size(), ' ');
  char* const begin = result.data();
  char* out = begin;
  const char* p = s.data();
  const char* const end = p + s.size();
  for (;;) {
    p = BlanksEnd(p, end);
    if (p == end) break;
    const char* word = p;
    p = WordEnd(p, end);
    if (out != begin) ++out;  // the blank is already there
    std::memcpy(out, word, static_cast<size_t>(p - word));
    out += p - word;
  }
  result.resize(static_cast<size_t>(out - begin));
  return result;
}

namespace {

// Up to eight bytes of a name from At, upper-cased and zero-padded, as one
// number whose order is the bytes' order (the first byte highest).
uint64_t FoldedWord(std::string_view name, size_t at) {
  if (at >= name.size()) return 0;
  const size_t count = std::min<size_t>(8, name.size() - at);
  // The short last word of a longer name is loaded as the eight bytes that
  // end the name, those before At shifted out.
  const uint64_t word = count < 8 && name.size() >= 8
                            ? LoadWord(name.data() + name.size() - 8, 8) >> (8 * (8 - count))
                            : LoadWord(name.data() + at, count);
  return __builtin_bswap64(ascii::detail::UpperWord(word));
}

// The order of ascii::Compare for keys of equal heads. Equal keys with a
// name of sixteen bytes or less make it a prefix of the other name; only
// longer names are read.
bool AfterHeadBefore(const TFoldedKey& a, const TFoldedKey& b) {
  if (a.Next != b.Next) return a.Next < b.Next;
  if (a.Size <= 16 || b.Size <= 16) return a.Size < b.Size;
  return ascii::Compare(std::string_view(a.Data + 16, a.Size - 16), std::string_view(b.Data + 16, b.Size - 16)) < 0;
}

// Small enough to be inlined into the sort, which calls it most.
inline bool NameBefore(const TFoldedKey& a, const TFoldedKey& b) {
  return a.Head != b.Head ? a.Head < b.Head : AfterHeadBefore(a, b);
}

}  // namespace

TFoldedKey MakeFoldedKey(std::string_view name, uint32_t index) {
  return {FoldedWord(name, 0), FoldedWord(name, 8), name.data(), static_cast<uint32_t>(name.size()), index};
}

bool SortFoldedKeys(TFoldedKey* begin, TFoldedKey* end) {
  std::sort(begin, end, [](const TFoldedKey& a, const TFoldedKey& b) { return NameBefore(a, b); });
  for (TFoldedKey* k = begin; k + 1 < end; ++k)
    if (!NameBefore(k[0], k[1])) return false;
  return true;
}

// The upper-cased name eight bytes at a time, each word multiplied in (the
// last eight bytes of a longer name overlap the word before them), and the
// result mixed so that its high bits, which are kept, depend on every byte.
template <class T>
uint32_t TPasSrc::NameIndex<T>::HashOf(std::string_view name) {
  constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  uint64_t h = name.size();
  auto mix = [&h](uint64_t word) {
    h = (h ^ ascii::detail::UpperWord(word)) * kOdd;
    h ^= h >> 32;
  };
  if (name.size() < 8) {
    mix(LoadWord(name.data(), name.size()));
  } else {
    for (size_t i = 0; i + 8 < name.size(); i += 8) mix(LoadWord(name.data() + i, 8));
    mix(LoadWord(name.data() + name.size() - 8, 8));
  }
  h *= kOdd;
  return static_cast<uint32_t>((h ^ h >> 29) >> 32);
}

template <class T>
T* TPasSrc::NameIndex<T>::Lookup(const TAid<T>& list, std::string_view name, uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.Place == 0) return nullptr;
    if (slot.Hash == hash && ascii::Equal(list[slot.Place - 1]->Name, name)) return list[slot.Place - 1].get();
  }
}

template <class T>
void TPasSrc::NameIndex<T>::Grow(size_t slots) {
  if (slots <= slots_.size()) return;
  std::vector<Slot> old(std::bit_ceil(std::max<size_t>(16, slots)));
  old.swap(slots_);
  used_ = 0;
  for (const Slot& slot : old)
    if (slot.Place != 0) Place(slot.Hash, slot.Place - 1);
}

template <class T>
void TPasSrc::NameIndex<T>::Place(uint32_t hash, size_t place) {
  if (2 * (used_ + 1) > slots_.size()) Grow(slots_.empty() ? 16 : 2 * slots_.size());
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].Place != 0) i = (i + 1) & mask;
  slots_[i] = {hash, static_cast<uint32_t>(place + 1)};
  ++used_;
}

template <class T>
void TPasSrc::NameIndex<T>::CatchUp(const TAid<T>& list) {
  if (list.size() < indexed_) {
    slots_.clear();
    used_ = 0;
    indexed_ = 0;
  }
  for (; indexed_ < list.size(); ++indexed_) {
    const uint32_t hash = HashOf(list[indexed_]->Name);
    if (!Lookup(list, list[indexed_]->Name, hash)) Place(hash, indexed_);
  }
}

template <class T>
T* TPasSrc::NameIndex<T>::Find(const TAid<T>& list, std::string_view name) {
  if (slots_.empty() && list.size() < kIndexFrom) return FindId(list, name, -1);
  CatchUp(list);
  return Lookup(list, name, HashOf(name));
}

template <class T>
T* TPasSrc::NameIndex<T>::Add(TAid<T>& list, std::unique_ptr<T> rec) {
  if (slots_.empty() && list.size() < kIndexFrom) return AddId(list, std::move(rec));
  CatchUp(list);
  const uint32_t hash = HashOf(rec->Name);
  return AddHashed(list, std::move(rec), hash);
}

template <class T>
T* TPasSrc::NameIndex<T>::AddHashed(TAid<T>& list, std::unique_ptr<T> rec, uint32_t hash) {
  if (T* found = Lookup(list, rec->Name, hash)) return found;
  list.push_back(std::move(rec));
  Place(hash, list.size() - 1);
  indexed_ = list.size();
  return list.back().get();
}

template <class T>
template <class TNames, class TMake>
void TPasSrc::NameIndex<T>::AddAll(TAid<T>& list, const TNames& names, TMake make) {
  if (slots_.empty() && list.size() + names.size() < kIndexFrom) {
    for (const std::string_view name : names) AddId(list, make(name));
    return;
  }
  CatchUp(list);
  Grow(2 * (used_ + names.size()));
  constexpr size_t kAhead = 8;
  const size_t mask = slots_.size() - 1;
  auto ahead = names.begin();
  for (size_t i = 0; i < kAhead && ahead != names.end(); ++i) ++ahead;
  for (const std::string_view name : names) {
    if (ahead != names.end()) __builtin_prefetch(&slots_[HashOf(*ahead++) & mask]);
    std::unique_ptr<T> rec = make(name);
    const uint32_t hash = HashOf(rec->Name);
    AddHashed(list, std::move(rec), hash);
  }
}

template <class T>
T* TPasSrc::FindMember(const TidClass* cls, const TAid<T>& list, MemberList<T> which,
                       std::string_view name) {
  if (list.size() < kIndexFrom) return FindId(list, name, -1);
  return (memberIndex_[cls].*which).Find(list, name);
}

template <class T>
T* TPasSrc::AddMember(const TidClass* cls, TAid<T>& list, MemberList<T> which,
                      std::unique_ptr<T> rec) {
  if (list.size() < kIndexFrom) return AddId(list, std::move(rec));
  return (memberIndex_[cls].*which).Add(list, std::move(rec));
}

TPasSrc::TPasSrc() = default;

void TPasSrc::Sort() {
  // The indexes know the records by their places, which the sort changes;
  // an add after it builds them anew.
  DropIndexes();
  SortIds(Types);
  SortIds(Classes);
  SortIds(Routines);
  SortIds(Consts);
  SortIds(Vars);
  for (auto it = Classes.rbegin(); it != Classes.rend(); ++it) {
    SortIds((*it)->Fields);
    SortIds((*it)->Properties);
    SortIds((*it)->Methods);
  }
  Sorted = true;
}

void TPasSrc::AddType(std::string_view name, std::string_view text, TTokenChecksum crc,
                      int32_t startLine, int32_t endLine) {
  auto rec = std::make_unique<TidType>(std::string(name), startLine, endLine, crc);
  rec->Text = NormalizeSpaces(text);
  typeIndex_.Add(Types, std::move(rec));
}

// A forward declaration and the full one share a record: the first name as
// written, the later kind, ancestors and start line.
TidClass* TPasSrc::AddClass(std::string_view kind, std::string_view name,
                            std::string_view ancestors, int32_t startLine) {
  TidClass* cls = classIndex_.Find(Classes, name);
  if (!cls) cls = classIndex_.Add(Classes, std::make_unique<TidClass>(std::string(name), startLine, 0, 0));
  cls->StartLine = startLine;
  cls->Kind = kind;
  cls->Ancestors = ancestors;
  return cls;
}

void TPasSrc::AddFields(TRecordedClass* recorded, const TStrA& names, std::string_view /*visibility*/,
                        std::string_view text, TTokenChecksum crc, int32_t startLine,
                        int32_t endLine) {
  TidClass* const cls = static_cast<TidClass*>(recorded);
  if (!cls) return;
  const std::string normalized = NormalizeSpaces(text);
  const auto make = [&](std::string_view name) {
    auto rec = std::make_unique<TidField>(std::string(name), startLine, endLine, crc);
    rec->Text = normalized;
    return rec;
  };
  // The names go in from the last one; a class gets an index only once its
  // fields are many.
  const auto fromLast = std::views::reverse(names);
  if (cls->Fields.size() + names.size() < kIndexFrom) {
    for (const std::string_view name : fromLast) AddId(cls->Fields, make(name));
    return;
  }
  memberIndex_[cls].Fields.AddAll(cls->Fields, fromLast, make);
}

void TPasSrc::AddMethod(TRecordedClass* recorded, std::string_view /*visibility*/, std::string_view name,
                        std::string_view text, TTokenChecksum crc, int32_t startLine,
                        int32_t endLine) {
  TidClass* const cls = static_cast<TidClass*>(recorded);
  if (!cls) return;
  auto rec = std::make_unique<TidProc>(std::string(name), startLine, endLine, crc);
  rec->Text = NormalizeSpaces(text);
  AddMember(cls, cls->Methods, &MemberIndex::Methods, std::move(rec));
}

void TPasSrc::AddProperty(TRecordedClass* recorded, std::string_view /*visibility*/,
                          std::string_view name, std::string_view text, TTokenChecksum crc,
                          int32_t startLine, int32_t endLine) {
  TidClass* const cls = static_cast<TidClass*>(recorded);
  if (!cls) return;
  auto rec = std::make_unique<TidProp>(std::string(name), startLine, endLine, crc);
  rec->Text = NormalizeSpaces(text);
  AddMember(cls, cls->Properties, &MemberIndex::Properties, std::move(rec));
}

void TPasSrc::EndClass(TRecordedClass* cls, int32_t endLine) {
  static_cast<TidClass*>(cls)->EndLine = endLine;
}

void TPasSrc::SetStatementPart(TStatementPart part, int32_t startLine, int32_t endLine, TTokenChecksum crc) {
  TidName& record = part == TStatementPart::Initialization ? Initialization : Finalization;
  record.StartLine = startLine;
  record.EndLine = endLine;
  record.Crc = crc;
}

void TPasSrc::AddRoutine(std::string_view name, std::string_view text, TTokenChecksum crc,
                         int32_t startLine, int32_t endLine) {
  auto rec = std::make_unique<TidProc>(std::string(name), startLine, endLine, crc);
  rec->Text = NormalizeSpaces(text);
  routineIndex_.Add(Routines, std::move(rec));
}

// Attaches a body to its routine or method, making the routine from the
// body's heading when nothing declared it; the last body of a name wins.
void TPasSrc::AddImplementation(std::string_view name, bool isQualified,
                                std::string_view text, TTokenChecksum headCrc, TTokenChecksum bodyCrc,
                                int32_t startLine, int32_t headEndLine, int32_t bodyEndLine) {
  auto makeHeading = [&](std::string_view procName) {
    auto rec = std::make_unique<TidProc>(std::string(procName), startLine, headEndLine, headCrc);
    rec->Text = NormalizeSpaces(text);
    return rec;
  };
  TidProc* proc = nullptr;
  if (isQualified) {
    // The class is named before the first dot, the method after it; a name
    // without a dot leaves both empty.
    const size_t dot = name.find('.');
    const bool dotted = dot != std::string_view::npos;
    TidClass* cls = classIndex_.Find(Classes, dotted ? name.substr(0, dot) : std::string_view());
    if (!cls) return;
    const std::string_view methodName = dotted ? name.substr(dot + 1) : std::string_view();
    proc = FindMember(cls, cls->Methods, &MemberIndex::Methods, methodName);
    if (!proc) proc = AddMember(cls, cls->Methods, &MemberIndex::Methods, makeHeading(methodName));
  } else {
    proc = routineIndex_.Find(Routines, name);
    if (!proc) proc = routineIndex_.Add(Routines, makeHeading(name));
  }
  proc->Impl = std::make_unique<TidName>("implementation", startLine, bodyEndLine, bodyCrc);
}

void TPasSrc::AddConst(std::string_view name, std::string_view text, TTokenChecksum crc,
                       TTokenChecksum valueCrc, int32_t startLine, int32_t endLine) {
  auto rec = std::make_unique<TidVar>(std::string(name), startLine, endLine, crc);
  rec->Text = NormalizeSpaces(text);
  rec->ValueCrc = valueCrc;
  constIndex_.Add(Consts, std::move(rec));
}

void TPasSrc::AddVars(const TStrA& names, std::string_view text, TTokenChecksum crc,
                      TTokenChecksum valueCrc, int32_t startLine, int32_t endLine) {
  const std::string normalized = NormalizeSpaces(text);
  varIndex_.AddAll(Vars, names, [&](std::string_view name) {
    auto rec = std::make_unique<TidVar>(std::string(name), startLine, endLine, crc);
    rec->Text = normalized;
    rec->ValueCrc = valueCrc;
    return rec;
  });
}

// The lists are stored as types, routines, variables, constants, classes.
void TPasSrc::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.List(Types);
  io.List(Routines);
  io.List(Vars);
  io.List(Consts);
  io.List(Classes);
  Initialization.Transfer(io);
  Finalization.Transfer(io);
  // Loaded lists are not in the indexes the add operations keep.
  if (io.Reading()) DropIndexes();
}

void TPasSrc::DropIndexes() {
  typeIndex_ = {};
  classIndex_ = {};
  routineIndex_ = {};
  constIndex_ = {};
  varIndex_ = {};
  memberIndex_.clear();
}
