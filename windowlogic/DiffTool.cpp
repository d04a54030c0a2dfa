// Building the difference tree: the pairing and the change rules of the
// difference report (model/ChangeRules.h), with routine bodies as nodes of
// their own.
#include "windowlogic/DiffTool.h"

#include <exception>
#include <type_traits>

#include "base/Exceptions.h"
#include "model/ChangeRules.h"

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

// The node kind of a change other than none.
TDiffKind KindOf(TChange change) {
  return change == TChange::chAdded ? dkAdded : change == TChange::chDeleted ? dkDeleted : dkChanged;
}

// The body of a routine pair as a node under Parent with Caption, when it
// changed; it points to the bodies the sides have.
void AddBodyChange(TQuarnelItem& parent, const std::string& caption, TChange body, const TidProc& o,
                   const TidProc& n) {
  if (body == TChange::chNone) return;
  parent.Add(caption, KindOf(body), o.Impl.get(), n.Impl.get());
}

void AddPair(TQuarnelItem& group, const TidProc& o, const TidProc& n) {
  const TRoutineChange change = RoutineChange(o, n);
  if (change.Heading) {
    TQuarnelItem* node = group.Add(o.Name, dkChanged, &o, &n);
    AddBodyChange(*node, "implementation", change.Body, o, n);
  } else {
    // An unchanged heading leaves the body as the routine's own node.
    AddBodyChange(group, o.Impl ? o.Name : n.Name, change.Body, o, n);
  }
}

void AddPair(TQuarnelItem& group, const TidName& o, const TidName& n) {
  if (DeclarationChanged(o, n)) group.Add(o.Name, dkChanged, &o, &n);
}

void AddPair(TQuarnelItem& group, const TidVar& o, const TidVar& n) {
  if (VarChange(o, n) != TVarChange::vcNone) group.Add(o.Name, dkChanged, &o, &n);
}

void AddPair(TQuarnelItem& group, const TidClass& o, const TidClass& n);

// The three passes of the report: deleted, changed pairs, added.
template <class T>
void FillGroup(TQuarnelItem& group, const TAid<T>& oldList, const TAid<T>& newList) {
  ComparePasses(
      oldList, newList, [&](const T& rec) { AddOneSided(group, rec, dkDeleted); },
      [&](const T& o, const T& n) { AddPair(group, o, n); },
      [&](const T& rec) { AddOneSided(group, rec, dkAdded); });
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
                if (HeritageChanged(o, n)) cls.Add("Inherited", dkChanged, &o, &n);
                AddGroup(cls.Items, "Field", o.Fields, n.Fields);
                AddGroup(cls.Items, "Method", o.Methods, n.Methods);
                AddGroup(cls.Items, "Property", o.Properties, n.Properties);
              });
}

// Initialization and finalization; these nodes always point to both records.
void AddPart(TQuarnelList& items, const char* caption, const TidName& o, const TidName& n) {
  const TChange change = PartChange(o, n);
  if (change != TChange::chNone) items.Add(caption, KindOf(change), &o, &n);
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
  // Different texts are never shown as equivalent, as the report never says
  // nothing of them.
  if (UnknownSourceChange(oldSrc, newSrc, Items.Count() > 0))
    Items.Add("Source change (unknown)", dkChanged, &oldSrc, &newSrc);
}
