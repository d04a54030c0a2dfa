// The declaration model of one source file, filled through the add
// operations while parsing and sorted by name afterwards, and the routines
// on record lists that the model, the report and the difference tree share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/Declarations.h"
#include "model/ParseOutcome.h"
#include "parser/DeclarationSink.h"
#include "base/AsciiCase.h"
#include "support/ExTools.h"

// Drops leading and trailing characters 1..32 and turns each run of them
// into one blank; the zero byte counts as an ordinary character.
std::string NormalizeSpaces(std::string_view s);

// Searches from the last entry to the first. Crc = -1 finds by name alone;
// any other value through CompareWith, which also decides by name.
template <class T>
T* FindId(const TAid<T>& list, std::string_view name, TTokenChecksum crc) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // Names of another length never compare equal, so most entries are
    // passed over without comparing their letters.
    if (!ascii::Equal((*it)->Name, name)) continue;
    if (crc == -1 || (*it)->CompareWith(name, crc) == 0) return it->get();
  }
  return nullptr;
}

// Appends Rec unless a record of its name is there; either way returns the
// record the list holds under that name (the first declaration wins).
template <class T>
T* AddId(TAid<T>& list, std::unique_ptr<T> rec) {
  if (T* found = FindId(list, rec->Name, rec->Crc)) return found;
  list.push_back(std::move(rec));
  return list.back().get();
}

// Whether sorted List lacks the name of Rec, when every entry of List from
// At on sorts after it: only the entry before At can hold it, as a list
// may repeat a name (a loaded stream may hold such a list).
template <class T>
bool LacksBefore(const TAid<T>& list, size_t at, const T& rec) {
  return at == 0 || TidName::Compare(*list[at - 1], rec) != 0;
}

// Walks two sorted lists side by side, comparing once per step: OnlyA for
// each record of A whose name B lacks, Both for each pair of equal names
// (the first of A's with the first of B's, and so on), OnlyB for each
// record of B whose name A lacks, all in name order.
template <class T, class TOnlyA, class TBoth, class TOnlyB>
void MergeIds(const TAid<T>& a, const TAid<T>& b, TOnlyA onlyA, TBoth both, TOnlyB onlyB) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int32_t order = TidName::Compare(*a[i], *b[j]);
    if (order < 0) {
      if (LacksBefore(b, j, *a[i])) onlyA(*a[i]);
      ++i;
    } else if (order > 0) {
      if (LacksBefore(a, i, *b[j])) onlyB(*b[j]);
      ++j;
    } else {
      both(*a[i++], *b[j++]);
    }
  }
  for (; i < a.size(); ++i)
    if (LacksBefore(b, j, *a[i])) onlyA(*a[i]);
  for (; j < b.size(); ++j)
    if (LacksBefore(a, i, *b[j])) onlyB(*b[j]);
}

// A name as the sort compares it: its first sixteen upper-cased bytes as two
// numbers (zero-padded, the first byte highest) decide most comparisons
// without reading the name; Index is the record's place in its list.
struct TFoldedKey {
  uint64_t Head;
  uint64_t Next;
  const char* Data;
  uint32_t Size;
  uint32_t Index;
};

TFoldedKey MakeFoldedKey(std::string_view name, uint32_t index);

// Sorts Keys into name order; false when two names compare equal, whose
// order a sort may choose.
bool SortFoldedKeys(TFoldedKey* begin, TFoldedKey* end);

// Moves the records so that place i holds the one at Keys[i].Index; the
// indexes are used up. A long list is gathered into a new one, the keys read
// in order and each place of the list once, a few ahead of time: following
// the cycles of the permutation reads both at random, a cache miss apiece
// once the list has outgrown the cache.
template <class T>
void PermuteIds(TAid<T>& list, TFoldedKey* keys) {
  constexpr size_t kGatherFrom = 1024;
  if (list.size() >= kGatherFrom) {
    constexpr size_t kAhead = 16;
    TAid<T> sorted(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      if (i + kAhead < list.size()) __builtin_prefetch(&list[keys[i + kAhead].Index]);
      sorted[i] = std::move(list[keys[i].Index]);
    }
    list.swap(sorted);
    return;
  }
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (keys[i].Index == i) continue;
    std::unique_ptr<T> held = std::move(list[i]);
    uint32_t at = i;
    for (;;) {
      const uint32_t from = keys[at].Index;
      keys[at].Index = at;
      if (from == i) break;
      list[at] = std::move(list[from]);
      at = from;
    }
    list[at] = std::move(held);
  }
}

// Sorts in place into name order. Distinct names have one order, whatever
// the sort, so they are sorted by folded keys; a list with equal names (the
// add operations never make one, a loaded stream may hold one) keeps the
// order the shared index quicksort gives them.
template <class T>
void SortIds(TAid<T>& list) {
  if (list.size() < 2) return;
  // Most lists are short: their keys stay on the stack.
  constexpr size_t kOnStack = 64;
  TFoldedKey stackKeys[kOnStack];
  std::vector<TFoldedKey> heapKeys;
  TFoldedKey* keys = stackKeys;
  if (list.size() > kOnStack) {
    heapKeys.resize(list.size());
    keys = heapKeys.data();
  }
  for (uint32_t i = 0; i < list.size(); ++i) keys[i] = MakeFoldedKey(list[i]->Name, i);
  if (SortFoldedKeys(keys, keys + list.size())) {
    PermuteIds(list, keys);
    return;
  }
  QuickSortIndex(
      &list,
      [](void* data, int i, int j) { std::swap((*static_cast<TAid<T>*>(data))[i], (*static_cast<TAid<T>*>(data))[j]); },
      [](void* data, int i, int j) {
        const auto& l = *static_cast<TAid<T>*>(data);
        return static_cast<int>(TidName::Compare(*l[i], *l[j]));
      },
      static_cast<int>(list.size()));
}

// The model fills itself from the parser through the declaration sink.
class TPasSrc : public TidName, public TDeclarationSink {
 public:
  bool Sorted = false;
  TAid<TidType> Types;
  TAid<TidClass> Classes;
  TAid<TidProc> Routines;
  TAid<TidVar> Consts;
  TAid<TidVar> Vars;
  TidName Initialization{"", -1, -1, 0};
  TidName Finalization{"", -1, -1, 0};
  // The syntax errors of the parse that filled the model; not stored with it.
  TParseOutcome Outcome;

  TPasSrc();
  TPasSrc(const TPasSrc&) = delete;
  TPasSrc& operator=(const TPasSrc&) = delete;

  // Parses Length bytes at Buffer with the given conditional symbols (none
  // when absent) and leaves the model sorted. Defined with the parser.
  void Parse(const char* buffer, int32_t length, const std::vector<std::string>* defines);

  void Sort();

  void SetModuleName(std::string_view name) override { Name = name; }
  void SetModuleCrc(TTokenChecksum crc) override { Crc = crc; }
  void AddType(std::string_view name, std::string_view text, TTokenChecksum crc,
               int32_t startLine, int32_t endLine) override;
  TidClass* AddClass(std::string_view kind, std::string_view name,
                     std::string_view ancestors, int32_t startLine) override;
  void EndClass(TRecordedClass* cls, int32_t endLine) override;
  void AddFields(TRecordedClass* cls, const TStrA& names, std::string_view visibility,
                 std::string_view text, TTokenChecksum crc, int32_t startLine, int32_t endLine) override;
  void AddMethod(TRecordedClass* cls, std::string_view visibility, std::string_view name,
                 std::string_view text, TTokenChecksum crc, int32_t startLine, int32_t endLine) override;
  void AddProperty(TRecordedClass* cls, std::string_view visibility, std::string_view name,
                   std::string_view text, TTokenChecksum crc, int32_t startLine, int32_t endLine) override;
  void AddRoutine(std::string_view name, std::string_view text, TTokenChecksum crc,
                  int32_t startLine, int32_t endLine) override;
  void AddImplementation(std::string_view name, bool isQualified, std::string_view text,
                         TTokenChecksum headCrc, TTokenChecksum bodyCrc, int32_t startLine,
                         int32_t headEndLine, int32_t bodyEndLine) override;
  void AddConst(std::string_view name, std::string_view text, TTokenChecksum crc,
                TTokenChecksum valueCrc, int32_t startLine, int32_t endLine) override;
  void AddVars(const TStrA& names, std::string_view text, TTokenChecksum crc, TTokenChecksum valueCrc,
               int32_t startLine, int32_t endLine) override;
  void SetStatementPart(TStatementPart part, int32_t startLine, int32_t endLine, TTokenChecksum crc) override;
  void SyntaxError(int32_t errNo, int32_t line, int32_t column, int32_t foundKind,
                   std::string_view foundText) override {
    Outcome.Add(errNo, line, column, foundKind, foundText);
  }
  void ParseStopped(int32_t line) override { Outcome.StopLine = line; }
  void TextEndedEarly(int32_t line, char byte) override { Outcome.EarlyEnd = {line, byte}; }

  void Transfer(TRecordStream& io) override;

 private:
  // A list shorter than this is searched by FindId and added to by AddId:
  // that is cheaper than hashing and spares the index its table. The add
  // operations never put two records of one name in a list, so the record
  // FindId finds is the first of its name, as the index finds it.
  static constexpr size_t kIndexFrom = 16;

  // Names already in a list, so that adding to a large unit does not search
  // its list every time. An open-addressing table of places in the list,
  // eight bytes a name, which is all a parse adds to the records; the
  // places hold while the parse appends, and the sort that ends it drops
  // the tables. Names compare as the lists compare them, letter case of a
  // to z aside. The first record of a name wins.
  template <class T>
  class NameIndex {
   public:
    T* Find(const TAid<T>& list, std::string_view name);
    T* Add(TAid<T>& list, std::unique_ptr<T> rec);
    // Adds the records of one declaration of many names: the table is made
    // large enough for all of them at once, and the slot of each name is
    // fetched into the cache a few names ahead of its turn.
    template <class TNames, class TMake>
    void AddAll(TAid<T>& list, const TNames& names, TMake make);

   private:
    struct Slot {
      uint32_t Hash = 0;
      uint32_t Place = 0;  // the record's place in the list + 1; empty slot when 0
    };
    static uint32_t HashOf(std::string_view name);
    T* Lookup(const TAid<T>& list, std::string_view name, uint32_t hash) const;
    T* AddHashed(TAid<T>& list, std::unique_ptr<T> rec, uint32_t hash);
    void Place(uint32_t hash, size_t place);  // into an empty slot, growing the table first when needed
    void Grow(size_t slots);  // to at least Slots slots
    void CatchUp(const TAid<T>& list);
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    size_t used_ = 0;
    size_t indexed_ = 0;
  };

  // The same for the member lists of a class record; a class gets one only
  // once a member list of it is long, as few are.
  struct MemberIndex {
    NameIndex<TidField> Fields;
    NameIndex<TidProp> Properties;
    NameIndex<TidProc> Methods;
  };
  template <class T>
  using MemberList = NameIndex<T> MemberIndex::*;
  template <class T>
  T* FindMember(const TidClass* cls, const TAid<T>& list, MemberList<T> which, std::string_view name);
  template <class T>
  T* AddMember(const TidClass* cls, TAid<T>& list, MemberList<T> which, std::unique_ptr<T> rec);

  void DropIndexes();

  NameIndex<TidType> typeIndex_;
  NameIndex<TidClass> classIndex_;
  NameIndex<TidProc> routineIndex_;
  NameIndex<TidVar> constIndex_;
  NameIndex<TidVar> varIndex_;
  std::unordered_map<const TidClass*, MemberIndex> memberIndex_;
};
