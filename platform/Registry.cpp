// The registry object: key paths resolved against the root or the current
// key, reads from the store's current tree, writes as changes of the file.
#include "platform/Registry.h"

#include <cstring>

#include "base/Exceptions.h"

namespace {

using KeyPath = std::vector<std::string>;

// The key at Path below the hive, or null.
template <typename Key>
Key* FindKey(Key& root, HKEY hive, const KeyPath& path) {
  // The hive is the first level below the root. A missing name stops the walk, so the result is
  // null.
  Key* key = root.FindSubKey(hive);
  for (size_t i = 0; key && i < path.size(); ++i) key = key->FindSubKey(path[i]);
  return key;
}

// AddSubKey returns a key that already exists, so only the missing names are added. For example,
// {Software, A} under an existing Software adds only A.
RegKey& MakeKey(RegKey& root, HKEY hive, const KeyPath& path) {
  RegKey* key = &root.AddSubKey(hive);
  for (const auto& name : path) key = &key->AddSubKey(name);
  return *key;
}

std::string JoinPath(const KeyPath& path) {
  std::string text;
  // {"Software", "A"} gives "Software\A"; an empty path gives "".
  for (const auto& name : path) text += (text.empty() ? "" : "\\") + name;
  return text;
}

}  // namespace

TRegistry::TRegistry() : TRegistry(DefaultRegistryFileName()) {}

TRegistry::TRegistry(std::string fileName) : store_(std::move(fileName)) {}

void TRegistry::SetRootKey(HKEY rootKey) {
  CloseKey();
  rootKey_ = rootKey;
}

KeyPath TRegistry::Resolve(const std::string& key) const {
  // An empty key is relative, so with a key open "" resolves to that key. SplitKeyPath skips empty
  // parts, so "\Software\\A" gives {Software, A}.
  const bool relative = key.empty() || key[0] != '\\';
  KeyPath path = relative && open_ ? current_ : KeyPath();
  for (auto& name : SplitKeyPath(key)) path.push_back(std::move(name));
  return path;
}

const RegKey* TRegistry::Find(const KeyPath& path) {
  // Tree() rereads the file when it changed on disk, unless a change is running. So each lookup
  // sees other programs' writes.
  return FindKey(store_.Tree(), rootKey_, path);
}

// current_ is only a path. The key may have been deleted since, which gives null while open_ stays
// true.
const RegKey* TRegistry::CurrentKey() { return open_ ? Find(current_) : nullptr; }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  KeyPath path = Resolve(key);
  if (!Find(path)) {
    // Unlike CreateKey, a file that cannot be written gives false rather than an exception.
    if (!canCreate || !IsStorableKeyPath(rootKey_, path)) return false;
    try {
      store_.Change([&](RegKey& root) { MakeKey(root, rootKey_, path); });
    } catch (const ERegistryException&) {
      return false;
    }
  }
  // The current key changes only on success; a failure leaves the earlier key open.
  current_ = std::move(path);
  open_ = true;
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  current_.clear();
}

std::string TRegistry::CurrentPath() const { return JoinPath(current_); }

bool TRegistry::KeyExists(const std::string& key) { return Find(Resolve(key)) != nullptr; }

bool TRegistry::CreateKey(const std::string& key) {
  const KeyPath path = Resolve(key);
  if (Find(path)) return true;
  const std::string failed = "Failed to create key " + key;
  if (!IsStorableKeyPath(rootKey_, path)) throw ERegistryException(failed);
  try {
    store_.Change([&](RegKey& root) { MakeKey(root, rootKey_, path); });
  } catch (const ERegistryException& e) {
    throw ERegistryException(failed + ": " + e.what());  // the file's reason, for the user
  }
  return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
  const KeyPath path = Resolve(key);
  // An empty path is the hive itself, as "\" or "" with no key open resolves to, and it is never
  // deleted.
  if (path.empty() || !Find(path)) return false;
  bool deleted = false;
  try {
    store_.Change([&](RegKey& root) {
      // The parent is looked up again in the tree the change holds. If it or the key is already
      // gone, the result is false.
      const KeyPath parentPath(path.begin(), path.end() - 1);
      RegKey* parent = FindKey(root, rootKey_, parentPath);
      deleted = parent && parent->DeleteSubKey(path.back());
    });
  } catch (const ERegistryException&) {
    return false;
  }
  return deleted;
}

int TRegistry::GetDataSize(const std::string& name) {
  uint32_t size = 0;
  // With no data buffer, QueryValue only reports the size.
  if (QueryValue(name, nullptr, nullptr, &size) != ERROR_SUCCESS) return -1;
  return static_cast<int>(size);
}

void TRegistry::GetValueNames(std::vector<std::string>& names) {
  names.clear();
  if (const RegKey* key = CurrentKey())
    for (const RegValue& value : key->Values) names.push_back(value.Name);
}

void TRegistry::PutValue(const std::string& name, uint32_t type, std::string data) {
  const std::string failed = "Failed to set data for '" + name + "'";
  if (!open_ || !IsStorableName(name)) throw ERegistryException(failed);
  bool keyDeleted = false;
  try {
    store_.Change([&](RegKey& root) {
      RegKey* key = FindKey(root, rootKey_, current_);
      // Another program may have deleted the open key.
      keyDeleted = key == nullptr;
      // Raising inside the change leaves the file unwritten.
      if (keyDeleted) throw ERegistryException(failed);
      key->SetValue(name, type, std::move(data));
    });
  } catch (const ERegistryException& e) {
    // The file's reason (read-only, unreadable) tells the user what to mend.
    throw ERegistryException(keyDeleted ? failed : failed + ": " + e.what());
  }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  // The stored bytes keep one trailing zero, as the text form expects; "ab" is stored as 3 bytes.
  PutValue(name, REG_SZ, value + '\0');
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  // Little-endian bytes. For example, -2 becomes 0xFFFFFFFE, stored as FE FF FF FF.
  const auto bits = static_cast<uint32_t>(value);
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>(bits >> (8 * i));
  PutValue(name, REG_DWORD, std::move(data));
}

void TRegistry::WriteBool(const std::string& name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

long TRegistry::QueryValue(const std::string& name, uint32_t* type, void* data, uint32_t* size) {
  const RegKey* key = CurrentKey();
  // An open key that no longer exists is told apart from having no key open.
  if (!key) return open_ ? ERROR_KEY_DELETED : ERROR_INVALID_HANDLE;
  const RegValue* value = key->FindValue(name);
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->Type;
  if (!size) return ERROR_SUCCESS;
  const auto needed = static_cast<uint32_t>(value->Data.size());
  // With no buffer this is a size query. A 10-byte value with *size 4 gives ERROR_MORE_DATA and
  // *size 10, and nothing is copied.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed > 0) std::memcpy(data, value->Data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

void TRegistry::Update(const std::function<void()>& steps) {
  // While the change runs, nested Change calls made by Steps edit the held tree directly, so all
  // of them are written together once.
  store_.Change([&](RegKey&) { steps(); });
}
