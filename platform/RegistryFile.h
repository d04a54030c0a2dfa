// The emulated per-user registry: a tree of keys and typed values kept in one
// text file in the classic "REGEDIT4" export format, changed atomically.
#pragma once

#include <sys/types.h>

struct stat;

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The value types of the registry, numbered as the system numbers them.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

struct RegValue {
  std::string Name;  // empty for the unnamed value ("@")
  uint32_t Type = REG_NONE;
  std::string Data;  // the raw bytes; a string's bytes end with its zero byte
};

// A key with its values (in the order they were created) and its sub-keys
// (sorted by name). Names compare without regard to ASCII case and keep the
// case they were created with. Lookups take logarithmic or constant time, so
// a key with many sub-keys or values (a long list) is read and written in
// time near-linear in its size; a key takes little more memory than its
// names and values, so that a tree holds a small multiple of its text.
struct RegKey {
  std::string Name;
  std::vector<RegValue> Values;  // added through SetValue; may be cleared
  std::vector<RegKey> SubKeys;   // kept sorted by AddSubKey

  RegKey* FindSubKey(std::string_view name);
  const RegKey* FindSubKey(std::string_view name) const;
  RegKey& AddSubKey(std::string_view name);  // the existing one when present
  bool DeleteSubKey(std::string_view name);
  const RegValue* FindValue(std::string_view name) const;
  void SetValue(std::string_view name, uint32_t type, std::string data);

 private:
  // For keys with many values, a hash table of positions in Values (each
  // one more than the position; 0 is a free slot), open addressed; rebuilt
  // when it no longer covers Values.
  struct ValueTable {
    std::vector<uint32_t> Slots;
    size_t Covered = 0;  // the values it holds: Values[0] to Values[Covered - 1]
  };
  // Held apart, so that a key without one stays small.
  struct ValueIndex {
    std::unique_ptr<ValueTable> Table;
  };

  size_t IndexOfValue(std::string_view name) const;  // Values.size() when absent
  void IndexValues() const;
  void IndexValue(size_t i) const;

  mutable ValueIndex index_;
};

// Name comparisons and index entries made by key and value lookups since the
// program started: the work of reading and writing a tree, which tests
// compare between small and large trees.
uint64_t RegistryLookupSteps();

// Deeper trees are refused, as the system refused them; this also bounds
// the recursion over a tree read from a damaged file.
inline constexpr size_t kMaxKeyDepth = 512;

// Key paths are split at "\"; empty parts (a leading, trailing or doubled
// separator) are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);

// A key or value name that the file cannot hold (line breaks, zero bytes).
bool IsStorableName(std::string_view name);

// Longer key names and paths (with the hive, as a section names them) are
// refused as the system refused them, when read and when created, so the
// keys a section implies never make a written file much larger than the
// file that was read.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxKeyPathLength = 32768;
// A key of the tree (below the hive) that the file can hold: storable names
// of at most kMaxKeyNameLength, a path within kMaxKeyPathLength and
// kMaxKeyDepth.
template <class Names>
bool IsStorableKeyPath(std::string_view hive, const Names& path) {
  if (path.size() + 1 > kMaxKeyDepth) return false;
  size_t length = hive.size();
  for (const auto& name : path) {
    if (name.empty() || name.size() > kMaxKeyNameLength || !IsStorableName(name)) return false;
    length += 1 + name.size();
  }
  return length <= kMaxKeyPathLength;
}

// The file format. Top-level keys of the tree are the hives
// ("HKEY_CURRENT_USER"); a hive other than that one is kept as it was read.
struct RegistryText {
  RegKey Root;
  bool Damaged = false;  // some line could not be understood and was skipped
};
RegistryText ParseRegistryText(std::string_view text);
// SizeHint, the size of the text the tree was read from, spares the text
// its growth by doubling, which would hold it twice at its largest.
std::string FormatRegistryText(const RegKey& root, size_t sizeHint = 0);

// The settings file: QUARNEL_REGISTRY when set, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/quarnel/registry.reg.
std::string DefaultRegistryFileName();

// One registry file with a cached view of its tree. Reading never stops the
// program: a missing or unreadable file reads as an empty tree, a damaged one
// as far as it can be understood. Changes are made by Change().
class RegistryStore {
 public:
  explicit RegistryStore(std::string fileName);

  // The current tree, re-read when the file changed on disk since the last
  // look. Inside a change, the tree being changed.
  const RegKey& Tree();

  // One change of the file: under an advisory lock (flock on the ".lock"
  // file beside the file the name finally stands for, after symbolic links)
  // the file is re-read, Edit changes the tree in place, and the whole tree
  // is written to a temporary file in the same folder, synced and renamed
  // over the old one; when Edit or the write fails, the tree is read again
  // from the file, which is as it was. A damaged file is first kept as ".bak" (or ".bak.1", ... when that
  // exists). Temporary files of killed writers are removed. A read-only file
  // is never changed.
  // Changes nest: an inner change joins the outer one, and the file is
  // written once, when the outermost change ends. When Edit raises, nothing
  // is written. Raises ERegistryException when the file cannot be read
  // safely or written.
  void Change(const std::function<void(RegKey& root)>& edit);

 private:
  struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    int64_t ModifiedNs = -1;
    bool operator==(const FileIdentity&) const = default;
  };
  enum class LoadResult { Ok, Missing, Failed };

  static FileIdentity IdentityOf(const struct stat& st);

  LoadResult Refresh();
  void Save(const std::string& target);

  std::string fileName_;
  FileIdentity identity_;
  RegKey cached_;
  bool damaged_ = false;
  std::string failure_;        // why the last read failed
  bool changing_ = false;      // a change is open
};
