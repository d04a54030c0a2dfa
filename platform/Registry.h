// The class library's registry object over the emulated registry file: a
// root key, one current key, key operations and typed value writes. Every
// write is one atomic change of the settings file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryFile.h"

// The root keys are named as the file names its top-level keys.
using HKEY = std::string_view;
inline constexpr HKEY HKEY_CURRENT_USER = "HKEY_CURRENT_USER";

// The class library's view of a value's type.
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// Results of the raw value query, numbered as the system numbers them.
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_KEY_DELETED = 1018;

class TRegistry {
 public:
  // Over the settings file of DefaultRegistryFileName(), or over FileName.
  TRegistry();
  explicit TRegistry(std::string fileName);
  virtual ~TRegistry() = default;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(HKEY rootKey);  // closes the current key

  // Key arguments: one that begins with "\" is taken from the root, any other
  // from the current key (from the root when no key is open).
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();
  bool HasCurrentKey() const { return open_; }
  // The current key's path below the root, without a leading backslash.
  std::string CurrentPath() const;

  bool KeyExists(const std::string& key);
  // Raises ERegistryException "Failed to create key %s" when it cannot.
  bool CreateKey(const std::string& key);
  // Deletes the key with everything under it.
  bool DeleteKey(const std::string& key);

  // Values of the current key. The writes raise ERegistryException
  // "Failed to set data for '%s'" when no key is open or the file cannot be
  // written.
  int GetDataSize(const std::string& name);  // -1 when there is no such value
  void GetValueNames(std::vector<std::string>& names);
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteBool(const std::string& name, bool value);  // the integer 0 or 1

  // The system's raw query of a value of the current key: Type and Size are
  // set when given; Data (of *Size bytes) receives the bytes. Returns
  // ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA (with *Size set to
  // the size needed), or an error when no key is open.
  long QueryValue(const std::string& name, uint32_t* type, void* data, uint32_t* size);

 protected:
  // Runs Steps as one change of the settings file: written once at the end,
  // or not at all when a step raises.
  void Update(const std::function<void()>& steps);

 private:
  std::vector<std::string> Resolve(const std::string& key) const;
  const RegKey* Find(const std::vector<std::string>& path);
  const RegKey* CurrentKey();
  void PutValue(const std::string& name, uint32_t type, std::string data);

  RegistryStore store_;
  HKEY rootKey_ = HKEY_CURRENT_USER;
  bool open_ = false;
  std::vector<std::string> current_;
};
