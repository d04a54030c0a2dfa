// Building the difference tree: the pairing and the change tests of the
// difference report, with routine bodies as nodes of their own.
#include "app/core/DiffTool.h"

#include <exception>
#include <type_traits>

#include "base/Exceptions.h"

TQuarnelList::TQuarnelList() = default;

TQuarnelList::~TQuarnelList() {
  while (!items_.empty()) items_.pop_back();
}

TQuarnelItem* TQuarnelList::Add(std::string caption, TDiffKind kind, const TidName* oldId,
                                const TidName* newId) {
  return Append(std::make_unique<TQuarnelItem>(std::move(caption), kind, oldId, newId));
}

TQuarnelItem* TQuarnelList::Append(std::unique_ptr<TQuarnelItem> item) {
  items_.push_back(std::move(item));
  return items_.back().get();
}

TQuarnelItem* TQuarnelList::GetItem(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[index].get();
}

TQuarnelItem::TQuarnelItem(std::string caption, TDiffKind kind, const TidName* oldId,
                           const TidName* newId)
    : Caption(std::move(caption)), Kind(kind), OldId(oldId), NewId(newId) {}

TQuarnelItem* TQuarnelItem::Add(std::string caption, TDiffKind kind, const TidName* oldId,
                                const TidName* newId) {
  return Items.Add(std::move(caption), kind, oldId, newId);
}

namespace {

using enum TDiffKind;

// A deleted or added record; routines carry their body as a child.
template <class T>
void AddOneSided(TQuarnelItem& group, const T& rec, TDiffKind kind) {
  const bool deleted = kind == dkDeleted;
  TQuarnelItem* node = group.Add(rec.Name, kind, deleted ? &rec : nullptr, deleted ? nullptr : &rec);
  if constexpr (std::is_same_v<T, TidProc>) {
    if (rec.Impl)
      node->Add("implementation", kind, deleted ? rec.Impl.get() : nullptr,
                deleted ? nullptr : rec.Impl.get());
  }
}

// The body of a routine pair as a node under Parent with Caption, when the
// bodies differ or only one side has one.
void AddImplementationChange(TQuarnelItem& parent, const std::string& caption, const TidProc& o,
                             const TidProc& n) {
  if (o.Impl && n.Impl) {
    if (o.Impl->Crc != n.Impl->Crc) parent.Add(caption, dkChanged, o.Impl.get(), n.Impl.get());
  } else if (o.Impl) {
    parent.Add(caption, dkDeleted, o.Impl.get(), nullptr);
  } else if (n.Impl) {
    parent.Add(caption, dkAdded, nullptr, n.Impl.get());
  }
}

void AddRoutinePair(TQuarnelItem& group, const TidProc& o, const TidProc& n) {
  if (o.Crc != n.Crc) {
    TQuarnelItem* node = group.Add(o.Name, dkChanged, &o, &n);
    AddImplementationChange(*node, "implementation", o, n);
  } else {
    // An unchanged heading leaves the body as the routine's own node.
    AddImplementationChange(group, o.Impl ? o.Name : n.Name, o, n);
  }
}

void AddPair(TQuarnelItem& group, const TidName& o, const TidName& n) {
  if (o.Crc != n.Crc) group.Add(o.Name, dkChanged, &o, &n);
}

void AddPair(TQuarnelItem& group, const TidVar& o, const TidVar& n) {
  if (o.Crc != n.Crc || o.ValueCrc != n.ValueCrc) group.Add(o.Name, dkChanged, &o, &n);
}

void AddPair(TQuarnelItem& group, const TidProc& o, const TidProc& n) { AddRoutinePair(group, o, n); }

void AddPair(TQuarnelItem& group, const TidClass& o, const TidClass& n);

// The three passes of the report: deleted, changed pairs, added.
template <class T>
void FillGroup(TQuarnelItem& group, const TAid<T>& oldList, const TAid<T>& newList) {
  for (const T* rec : SubtractIds(oldList, newList)) AddOneSided(group, *rec, dkDeleted);
  const auto [oldPairs, newPairs] = IntersectIds(oldList, newList);
  for (size_t i = 0; i < oldPairs.size(); ++i) AddPair(group, *oldPairs[i], *newPairs[i]);
  for (const T* rec : SubtractIds(newList, oldList)) AddOneSided(group, *rec, dkAdded);
}

// Builds Node; appends it to Parent only when it got children. A failure
// while building drops the node alone.
template <class Build>
void AddIfFilled(TQuarnelList& parent, std::unique_ptr<TQuarnelItem> node, Build build) {
  try {
    build(*node);
    if (node->Items.Count() > 0) parent.Append(std::move(node));
  } catch (const std::exception&) {
    // Left out: the tree shows what could be compared.
  }
}

template <class T>
void AddGroup(TQuarnelList& parent, const char* caption, const TAid<T>& oldList,
              const TAid<T>& newList) {
  AddIfFilled(parent, std::make_unique<TQuarnelItem>(caption, dkGroup, nullptr, nullptr),
              [&](TQuarnelItem& group) { FillGroup(group, oldList, newList); });
}

void AddPair(TQuarnelItem& group, const TidClass& o, const TidClass& n) {
  AddIfFilled(group.Items, std::make_unique<TQuarnelItem>(o.Name, dkChanged, &o, &n),
              [&](TQuarnelItem& cls) {
                if (!ascii::Equal(o.Ancestors, n.Ancestors)) cls.Add("Inherited", dkChanged, &o, &n);
                AddGroup(cls.Items, "Field", o.Fields, n.Fields);
                AddGroup(cls.Items, "Method", o.Methods, n.Methods);
                AddGroup(cls.Items, "Property", o.Properties, n.Properties);
              });
}

// Initialization and finalization: a zero checksum means the part is absent.
void AddPart(TQuarnelList& items, const char* caption, const TidName& o, const TidName& n) {
  if (o.Crc == n.Crc) return;
  const TDiffKind kind = o.Crc == 0 ? dkAdded : n.Crc == 0 ? dkDeleted : dkChanged;
  items.Add(caption, kind, &o, &n);
}

}  // namespace

TQuarnel::TQuarnel(const TPasSrc& oldSrc, const TPasSrc& newSrc) { TQuarnel::Compare(oldSrc, newSrc); }

void TQuarnel::Compare(const TPasSrc& oldSrc, const TPasSrc& newSrc) {
  AddGroup(Items, "Type", oldSrc.Types, newSrc.Types);
  AddGroup(Items, "Class/Interface", oldSrc.Classes, newSrc.Classes);
  AddGroup(Items, "Procedure/Function", oldSrc.Routines, newSrc.Routines);
  AddGroup(Items, "Variable", oldSrc.Vars, newSrc.Vars);
  AddGroup(Items, "Constant", oldSrc.Consts, newSrc.Consts);
  AddPart(Items, "Initialization", oldSrc.Initialization, newSrc.Initialization);
  AddPart(Items, "Finalization", oldSrc.Finalization, newSrc.Finalization);
}
