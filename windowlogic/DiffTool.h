// The difference tree: two declaration models compared into groups of
// deleted, added and changed declarations, with changed class members and
// routine bodies one level further down. The main window shows it as its
// declaration tree and marks a node's lines in both source panes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/PasSrc.h"

enum class TDiffKind : uint8_t {
  dkGroup = 0,    // "Type", "Field" and the like; refers to no record
  dkDeleted = 2,  // only in the old model
  dkAdded = 3,    // only in the new model
  dkChanged = 4,  // in both, different
};

class TQuarnelItem;

// Nodes of one tree level, owned by the list.
class TQuarnelList {
 public:
  TQuarnelList();
  TQuarnelList(const TQuarnelList&) = delete;
  TQuarnelList& operator=(const TQuarnelList&) = delete;
  ~TQuarnelList();  // frees the nodes from the last to the first

  TQuarnelItem* Add(std::string caption, TDiffKind kind, const TidName* oldId, const TidName* newId);
  TQuarnelItem* Append(std::unique_ptr<TQuarnelItem> item);
  // Raises EListError when Index is out of range.
  TQuarnelItem* GetItem(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<TQuarnelItem>> items_;
};

class TQuarnelItem {
 public:
  std::string Caption;
  TDiffKind Kind;
  const TidName* OldId;  // owned by the old model; null for an added node or a group
  const TidName* NewId;  // owned by the new model; null for a deleted node or a group
  TQuarnelList Items;

  TQuarnelItem(std::string caption, TDiffKind kind, const TidName* oldId, const TidName* newId);
  TQuarnelItem* Add(std::string caption, TDiffKind kind, const TidName* oldId, const TidName* newId);
};

// The tree of one comparison. Its nodes point into both models, which must
// outlive it.
class TQuarnel {
 public:
  TQuarnelList Items;

  // Compares at once; both models must be sorted (parsed).
  TQuarnel(const TPasSrc& oldSrc, const TPasSrc& newSrc);
  TQuarnel(const TQuarnel&) = delete;
  TQuarnel& operator=(const TQuarnel&) = delete;
  virtual ~TQuarnel() = default;

  // Appends the groups, then the initialization and finalization nodes; a
  // tree left empty although the texts differ gets one node "Source change
  // (unknown)" pointing to both models (which have no lines). A group or
  // class that fails while being built is left out; the rest of the tree is
  // still made. The constructor runs this class's own version.
  virtual void Compare(const TPasSrc& oldSrc, const TPasSrc& newSrc);
};
