// The application settings store: registry classes with typed reads that
// fall back to a default and string lists kept as a key of their own, the one
// global settings object AppRegistry, and the naming of a window's key.
//
// Every caller opens a key, reads or writes, and closes it again:
//     if (AppRegistry->OpenAppKey("TMainForm", false)) {
//       width = AppRegistry->ReadIntegerDef("TreeWidth", width);
//       AppRegistry->CloseKey();
//     }
// Key paths use "\" as separator. A key that begins with "\" is taken from
// HKEY_CURRENT_USER; TAppRegistry takes any other key from the application
// key RegistryKey ("\Software\Quarnel\Brevant").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"

using TStringList = std::vector<std::string>;

class TWinRegistry : public TRegistry {
 public:
  using TRegistry::TRegistry;

  // A list is a key holding the integer "Count" and one string value per
  // item named "0", "1", ... Writing replaces the stored list in one change
  // of the settings file. Reading a list whose key does not exist leaves
  // Strings as it was. Both leave the key that was current before them
  // current again.
  void WriteStrings(const std::string& subKey, const TStringList& strings);
  void ReadStrings(const std::string& subKey, TStringList& strings);

  // Values of the current key; a missing value or one of another type gives
  // the default. An expandable string is returned unexpanded; a Boolean is
  // an integer, any value but 0 being True.
  std::string ReadStringDef(const std::string& name, const std::string& defaultValue);
  int32_t ReadIntegerDef(const std::string& name, int32_t defaultValue);
  bool ReadBoolDef(const std::string& name, bool defaultValue);

  static bool IsAbsoluteKey(const std::string& key);
  // Base when Key is empty, else Base, "\" and Key.
  static std::string JoinKeyPath(const std::string& base, const std::string& key);
  // "\" and the current key's path.
  std::string CurrentKeyPath() const;
  // Key made absolute against the current key.
  std::string FullKeyPath(const std::string& key) const;
  // Deletes the key with its values and sub-keys if it exists, then creates it.
  void RecreateKey(const std::string& key);
  // One raw query into Buffer: the number of bytes read, or 0 with
  // DataType rdUnknown when the query fails.
  uint32_t QueryValueRaw(const std::string& name, void* buffer, TRegDataType& dataType,
                         uint32_t bufferSize);
};

class TAppRegistry : public TWinRegistry {
 public:
  // Over the user's settings file (DefaultRegistryFileName); creates the
  // application key if it is missing. A failure to create it is ignored: the
  // program then runs with defaults.
  TAppRegistry();

  // Opens a key of the application: Key "" is the application key itself,
  // "TMainForm" its sub-key, "\Software\X" that key of HKEY_CURRENT_USER.
  // True when the key is open (or was created).
  bool OpenKey(const std::string& key, bool canCreate);
  // The same, relative to GetAppRegistryKey(); the base form opens its
  // placement key with it.
  bool OpenAppKey(const std::string& key, bool canCreate);
};

// RegistryKey with a trailing "\", followed by RegistrySubKey.
std::string GetAppRegistryKey();

// Created by the start code (Startup.h) once RegistryKey is known; freed by
// the end code.
extern std::unique_ptr<TAppRegistry> AppRegistry;

// What naming a component's key needs to know of it: a window, or a control
// on a window. The windows implement it.
class TComponent {
 public:
  virtual ~TComponent() = default;
  virtual std::string ClassName() const = 0;
  virtual std::string Name() const = 0;  // empty when unnamed
  virtual const TComponent* Owner() const = 0;
  virtual bool IsForm() const = 0;
};

// The key of a component: a form's key is its class name, whoever owns it;
// any other component's key is its owner's key, "\" and its name (its class
// name when unnamed).
extern std::string (*GetComponentPath)(const TComponent* component);
