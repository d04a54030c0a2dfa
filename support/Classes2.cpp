// The settings store over the registry object: key paths, typed reads with
// defaults, string lists, the application key and component key names.
#include "support/Classes2.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "support/Startup.h"

// Stays null until the start code creates it, so any use before then or after the end code frees
// it has no object behind it.
std::unique_ptr<TAppRegistry> AppRegistry;

namespace {

// Registry paths keep "\" as separator (AddBackslash appends the file
// system's "/").
std::string AddKeyBackslash(const std::string& path) {
  // An empty path stays empty, so joining onto it gives the key alone; "A" becomes "A\" and "A\"
  // is returned as it is.
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}

// Opens the remembered key again when a list operation ends, also when it
// fails, so the caller's key stays current.
class CurrentKeyRestorer {
 public:
  // The path is taken with its leading "\", so reopening it in the destructor does not depend on
  // which key is current then. The result of that reopen is not checked.
  explicit CurrentKeyRestorer(TWinRegistry& registry)
      : registry_(registry), path_(registry.CurrentKeyPath()) {}
  ~CurrentKeyRestorer() { registry_.OpenKey(path_, false); }
  CurrentKeyRestorer(const CurrentKeyRestorer&) = delete;
  CurrentKeyRestorer& operator=(const CurrentKeyRestorer&) = delete;

 private:
  TWinRegistry& registry_;
  std::string path_;
};

}  // namespace

// ---------------------------------------------------------------------------
// TWinRegistry

bool TWinRegistry::IsAbsoluteKey(const std::string& key) { return !key.empty() && key[0] == '\\'; }

std::string TWinRegistry::JoinKeyPath(const std::string& base, const std::string& key) {
  // For example, base "\Software\X" and key "Y" give "\Software\X\Y"; an empty base gives "Y".
  return key.empty() ? base : AddKeyBackslash(base) + key;
}

std::string TWinRegistry::CurrentKeyPath() const { return '\\' + CurrentPath(); }

std::string TWinRegistry::FullKeyPath(const std::string& key) const {
  if (key.empty()) return CurrentKeyPath();
  if (IsAbsoluteKey(key)) return key;
  // For example, with current key "\Software\X", "Y" becomes "\Software\X\Y" and "\Other" is kept
  // as it is.
  return CurrentKeyPath() + '\\' + key;
}

void TWinRegistry::RecreateKey(const std::string& key) {
  const std::string path = FullKeyPath(key);
  if (KeyExists(path)) DeleteKey(path);
  CreateKey(path);
}

// The old list is replaced inside one change of the settings file, so a
// failure half-way leaves the stored list as it was.
void TWinRegistry::WriteStrings(const std::string& subKey, const TStringList& strings) {
  // The restorer is declared first, so its destructor runs after Update has returned or thrown.
  const CurrentKeyRestorer restorer(*this);
  // The path is made absolute once, before any key is opened, because FullKeyPath depends on the
  // current key, which RecreateKey and OpenKey change.
  const std::string path = FullKeyPath(subKey);
  Update([&] {
    // Deleting the key drops items beyond the new count. Without it, a list shrinking from 5 to 2
    // items would keep its old values "2" to "4".
    RecreateKey(path);
    if (!OpenKey(path, true)) throw ERegistryException("Failed to create key " + path);
    WriteInteger("Count", static_cast<int32_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) WriteString(std::to_string(i), strings[i]);
  });
}

void TWinRegistry::ReadStrings(const std::string& subKey, TStringList& strings) {
  if (!KeyExists(subKey)) return;
  const CurrentKeyRestorer restorer(*this);
  strings.clear();
  OpenKey(subKey, false);
  // A damaged count asks for no more items than the key holds values
  // besides "Count" itself.
  std::vector<std::string> names;
  GetValueNames(names);
  const int64_t count =
      std::min<int64_t>(ReadIntegerDef("Count", 0), static_cast<int64_t>(names.size()) - 1);
  for (int64_t i = 0; i < count; ++i) strings.push_back(ReadStringDef(std::to_string(i), ""));
}

std::string TWinRegistry::ReadStringDef(const std::string& name, const std::string& defaultValue) {
  // A size below 1 means the value is missing or empty, so the default is returned without a
  // query.
  const int size = GetDataSize(name);
  if (size < 1) return defaultValue;
  std::string buffer(static_cast<size_t>(size), '\0');
  TRegDataType type = TRegDataType::rdUnknown;
  const uint32_t read = QueryValueRaw(name, buffer.data(), type, static_cast<uint32_t>(size));
  if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString) return defaultValue;
  buffer.resize(read);
  // The read bytes usually end with a terminating zero, which is cut off here together with
  // anything after it. For example, 4 bytes "abc\0" give "abc".
  return buffer.substr(0, buffer.find('\0'));
}

int32_t TWinRegistry::ReadIntegerDef(const std::string& name, int32_t defaultValue) {
  unsigned char buffer[4] = {};
  TRegDataType type = TRegDataType::rdUnknown;
  QueryValueRaw(name, buffer, type, sizeof buffer);
  if (type != TRegDataType::rdInteger) return defaultValue;
  // The bytes are put together lowest first, whatever the host's byte order. The top byte is
  // widened to unsigned before its shift, so it never shifts into the sign of an int. For example,
  // bytes 01 02 00 00 give 513.
  return static_cast<int32_t>(buffer[0] | buffer[1] << 8 | buffer[2] << 16 |
                              static_cast<uint32_t>(buffer[3]) << 24);
}

bool TWinRegistry::ReadBoolDef(const std::string& name, bool defaultValue) {
  // A missing value gives back the default as 1 or 0, so the comparison returns the default
  // unchanged.
  return ReadIntegerDef(name, defaultValue ? 1 : 0) != 0;
}

namespace {

TRegDataType RegDataTypeOf(uint32_t systemType) {
  switch (systemType) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    // Any other system type, such as a multi-string, maps to rdUnknown, so the typed reads treat
    // it as missing and return their default.
    default: return TRegDataType::rdUnknown;
  }
}

}  // namespace

uint32_t TWinRegistry::QueryValueRaw(const std::string& name, void* buffer, TRegDataType& dataType,
                                     uint32_t bufferSize) {
  uint32_t systemType = 0;
  // On entry Size is the room in Buffer; on success QueryValue leaves in it the number of bytes it
  // stored.
  uint32_t size = bufferSize;
  if (QueryValue(name, &systemType, buffer, &size) != ERROR_SUCCESS) {
    dataType = TRegDataType::rdUnknown;
    return 0;
  }
  dataType = RegDataTypeOf(systemType);
  return size;
}

// ---------------------------------------------------------------------------
// TAppRegistry

std::string GetAppRegistryKey() {
  return AddKeyBackslash(RegistryKey) + std::string(RegistrySubKey);
}

TAppRegistry::TAppRegistry() {
  SetRootKey(RegistryRootKey);
  // Opened with creation allowed and closed at once, so no key is left current after construction.
  TRegistry::OpenKey(GetAppRegistryKey(), true);
  CloseKey();
}

bool TAppRegistry::OpenKey(const std::string& key, bool canCreate) {
  // An empty key joins to RegistryKey itself.
  return TRegistry::OpenKey(IsAbsoluteKey(key) ? key : JoinKeyPath(RegistryKey, key), canCreate);
}

bool TAppRegistry::OpenAppKey(const std::string& key, bool canCreate) {
  return TRegistry::OpenKey(IsAbsoluteKey(key) ? key : JoinKeyPath(GetAppRegistryKey(), key),
                            canCreate);
}

// ---------------------------------------------------------------------------
// Component keys

namespace {

std::string DefaultComponentPath(const TComponent* component) {
  if (!component) return "";
  if (component->IsForm()) return component->ClassName();
  const std::string name = component->Name().empty() ? component->ClassName() : component->Name();
  const TComponent* owner = component->Owner();
  // The path is built by recursing up the owners until a form or a component without an owner is
  // reached. For example, a button "OkButton" on an unnamed TPanel owned by form TMainForm gives
  // "TMainForm\TPanel\OkButton".
  return owner ? AddKeyBackslash(DefaultComponentPath(owner)) + name : name;
}

}  // namespace

// Because this is a pointer, other code can replace the naming; it starts as the default above.
std::string (*GetComponentPath)(const TComponent* component) = DefaultComponentPath;
