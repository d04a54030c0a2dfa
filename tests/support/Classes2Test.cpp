// The settings store: the application key, typed reads with defaults, string
// lists, the current key around list operations, and component key names.
#include "support/Classes2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "base/Exceptions.h"
#include "tests/Unprivileged.h"
#include "tests/support/StartedLibrary.h"

namespace {

using namespace std::string_literals;

// The settings key of a program without a version block, as this test is.
const std::string kAppKeyPath = "Software\\CompanyName\\ProductName";

// Each test runs with the library started around a settings file in the fixture's folder; End and
// Start stop it and start it again.
class SettingsStore : public StartedLibrary {
 protected:
  // The value names of a key, in their order.
  std::vector<std::string> ValueNames(const std::string& key) {
    // Opens without creating, so a missing key fails here instead of listing no names; closing
    // afterwards leaves no key current.
    EXPECT_TRUE(AppRegistry->OpenKey(key, false)) << key;
    std::vector<std::string> names;
    AppRegistry->GetValueNames(names);
    AppRegistry->CloseKey();
    return names;
  }
};

TEST_F(SettingsStore, AFirstStartCreatesTheKeyAndReadsDefaults) {
  // Starting writes the application key into the settings file as a section header of the registry
  // text format.
  EXPECT_NE(ReadFileText(RegistryFileName()).find("[HKEY_CURRENT_USER\\" + kAppKeyPath + "]\n"),
            std::string::npos);
  ASSERT_TRUE(AppRegistry->OpenKey("", false));
  EXPECT_EQ(AppRegistry->ReadStringDef("FontName", "Courier New"), "Courier New");
  EXPECT_EQ(AppRegistry->ReadIntegerDef("FontSize", -13), -13);
  // A missing value gives back whichever default is passed, true or false.
  EXPECT_TRUE(AppRegistry->ReadBoolDef("Align", true));
  EXPECT_FALSE(AppRegistry->ReadBoolDef("Align", false));
  TStringList defines = {"VER130", "WIN32", "CPU386"};
  // With no list stored, ReadStrings leaves the caller's list as it was.
  AppRegistry->ReadStrings("Opt", defines);
  EXPECT_EQ(defines, (TStringList{"VER130", "WIN32", "CPU386"}));
  AppRegistry->CloseKey();
}

TEST_F(SettingsStore, KeyPaths) {
  // A key path is absolute only when it begins with a backslash; joining adds one separator, never
  // two, and an empty part adds nothing.
  EXPECT_TRUE(TWinRegistry::IsAbsoluteKey("\\A"));
  EXPECT_FALSE(TWinRegistry::IsAbsoluteKey("A\\B"));
  EXPECT_FALSE(TWinRegistry::IsAbsoluteKey(""));
  EXPECT_EQ(TWinRegistry::JoinKeyPath("\\A", ""), "\\A");
  EXPECT_EQ(TWinRegistry::JoinKeyPath("\\A", "B"), "\\A\\B");
  EXPECT_EQ(TWinRegistry::JoinKeyPath("\\A\\", "B"), "\\A\\B");
  EXPECT_EQ(GetAppRegistryKey(), "\\" + kAppKeyPath + "\\");

  // Relative keys open below the application key and absolute ones replace it, for OpenKey and
  // OpenAppKey alike; CurrentPath has no leading backslash, while CurrentKeyPath and FullKeyPath
  // add one.
  const struct {
    bool appKey;  // OpenAppKey rather than OpenKey
    const char* key;
    const char* currentPath;
  } cases[] = {
      {false, "", "Software\\CompanyName\\ProductName"},
      {false, "TMainForm", "Software\\CompanyName\\ProductName\\TMainForm"},
      {false, "\\Software\\Other", "Software\\Other"},
      {true, "", "Software\\CompanyName\\ProductName"},
      {true, "TMainForm", "Software\\CompanyName\\ProductName\\TMainForm"},
      {true, "\\Software\\Other", "Software\\Other"},
  };
  // Each case creates its key if needed and closes it before the next, so every case resolves from
  // the same starting point.
  for (const auto& c : cases) {
    ASSERT_TRUE(c.appKey ? AppRegistry->OpenAppKey(c.key, true) : AppRegistry->OpenKey(c.key, true))
        << c.key;
    EXPECT_EQ(AppRegistry->CurrentPath(), c.currentPath) << c.key;
    EXPECT_EQ(AppRegistry->CurrentKeyPath(), "\\"s + c.currentPath) << c.key;
    EXPECT_EQ(AppRegistry->FullKeyPath(""), "\\"s + c.currentPath) << c.key;
    EXPECT_EQ(AppRegistry->FullKeyPath("\\X"), "\\X") << c.key;
    EXPECT_EQ(AppRegistry->FullKeyPath("Opt"), "\\"s + c.currentPath + "\\Opt") << c.key;
    AppRegistry->CloseKey();
  }
  // Without creation a missing key is not opened.
  EXPECT_FALSE(AppRegistry->OpenKey("TNavigatorForm", false));
}

TEST_F(SettingsStore, AShorterListLeavesNoStaleItems) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  AppRegistry->WriteStrings("Opt", {"A", "B", "C", "D", "E"});
  // The second, shorter write must remove items 3 and 4 of the first.
  AppRegistry->WriteStrings("Opt", {"X", "Y", "Z"});
  EXPECT_EQ(AppRegistry->CurrentPath(), kAppKeyPath);
  // The preset item shows that reading replaces the list instead of appending to it.
  TStringList list = {"old"};
  AppRegistry->ReadStrings("Opt", list);
  EXPECT_EQ(list, (TStringList{"X", "Y", "Z"}));
  AppRegistry->CloseKey();
  // A list is stored as a Count value followed by items named 0 to Count-1, in that order.
  EXPECT_EQ(ValueNames("Opt"), (std::vector<std::string>{"Count", "0", "1", "2"}));
}

TEST_F(SettingsStore, AnEmptyListIsStoredAndClearsTheCallersList) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  // An empty list still stores its Count, so reading it clears the caller's list instead of
  // leaving it as it was.
  AppRegistry->WriteStrings("Ext", {});
  TStringList list = {"Delphi source (*.pas;*.dpr)|*.pas;*.dpr"};
  AppRegistry->ReadStrings("Ext", list);
  EXPECT_TRUE(list.empty());
  AppRegistry->CloseKey();
  EXPECT_EQ(ValueNames("Ext"), (std::vector<std::string>{"Count"}));
}

TEST_F(SettingsStore, TypedReadsGiveTheDefaultForOtherTypes) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  AppRegistry->WriteString("Empty", "");
  AppRegistry->WriteString("Text", "1");
  AppRegistry->WriteString("Cut", "ab\0cd"s);
  AppRegistry->WriteInteger("Five", 5);
  AppRegistry->WriteInteger("Two", 2);
  AppRegistry->WriteInteger("Zero", 0);
  AppRegistry->WriteInteger("Negative", -2);
  // Types the programs never write, as another program may have stored them.
  RegistryStore(RegistryFileName()).Change([](RegKey& root) {
    RegKey* key = &root.AddSubKey("HKEY_CURRENT_USER");
    for (const std::string& name : SplitKeyPath(kAppKeyPath)) key = &key->AddSubKey(name);
    key->SetValue("Expand", REG_EXPAND_SZ, "%HOME%/x\0"s);
    key->SetValue("Bin4", REG_BINARY, "\x05\0\0\0"s);
    key->SetValue("Bin8", REG_BINARY, "\x05\0\0\0\0\0\0\0"s);
  });

  // Strings answer only string reads and integers only integer reads; a bool read is true for any
  // nonzero integer, 2 and -2 included, false for 0, and the default for every other type,
  // four-byte binary data included.
  const struct {
    const char* name;
    std::string asString;  // ReadStringDef with the default "def"
    int32_t asInteger;     // ReadIntegerDef with the default 7
    bool asBoolFalse;      // ReadBoolDef with the default False
    bool asBoolTrue;       // ... and True
  } cases[] = {
      {"Missing", "def", 7, false, true},
      {"Empty", "", 7, false, true},
      {"Text", "1", 7, false, true},
      {"Cut", "ab", 7, false, true},           // a text ends at its first zero byte
      {"Expand", "%HOME%/x", 7, false, true},  // returned unexpanded
      {"Five", "def", 5, true, true},
      {"Two", "def", 2, true, true},
      {"Zero", "def", 0, false, false},
      {"Negative", "def", -2, true, true},
      {"Bin4", "def", 7, false, true},
      {"Bin8", "def", 7, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppRegistry->ReadStringDef(c.name, "def"), c.asString) << c.name;
    EXPECT_EQ(AppRegistry->ReadIntegerDef(c.name, 7), c.asInteger) << c.name;
    EXPECT_EQ(AppRegistry->ReadBoolDef(c.name, false), c.asBoolFalse) << c.name;
    EXPECT_EQ(AppRegistry->ReadBoolDef(c.name, true), c.asBoolTrue) << c.name;
  }
  // The type is preset to rdString, so the reset to rdUnknown after a failed read shows.
  TRegDataType type = TRegDataType::rdString;
  char buffer[4];
  EXPECT_EQ(AppRegistry->QueryValueRaw("Missing", buffer, type, sizeof buffer), 0u);
  EXPECT_EQ(type, TRegDataType::rdUnknown);
  // Eight bytes of data do not fit the four-byte buffer, so nothing is copied and the result is 0,
  // as for a missing value.
  EXPECT_EQ(AppRegistry->QueryValueRaw("Bin8", buffer, type, sizeof buffer), 0u);  // too long
  EXPECT_EQ(type, TRegDataType::rdUnknown);
  EXPECT_EQ(AppRegistry->QueryValueRaw("Bin4", buffer, type, sizeof buffer), 4u);
  EXPECT_EQ(type, TRegDataType::rdBinary);
  AppRegistry->CloseKey();
}

TEST_F(SettingsStore, DamagedListsReadSafely) {
  // Opens or creates the named key below the application key, lets the lambda write its values
  // there, and closes the key again.
  const auto writeList = [](const std::string& key, const std::function<void()>& values) {
    ASSERT_TRUE(AppRegistry->OpenKey(key, true));
    values();
    AppRegistry->CloseKey();
  };
  writeList("CountAsText", [] {
    AppRegistry->WriteString("Count", "2");
    AppRegistry->WriteString("0", "a");
    AppRegistry->WriteString("1", "b");
  });
  writeList("NoCount", [] { AppRegistry->WriteString("0", "a"); });
  writeList("HugeCount", [] {
    AppRegistry->WriteInteger("Count", 0x7FFFFFFF);
    AppRegistry->WriteString("0", "a");
    AppRegistry->WriteString("1", "b");
  });
  writeList("NegativeCount", [] {
    AppRegistry->WriteInteger("Count", -1);
    AppRegistry->WriteString("0", "a");
  });
  writeList("MissingItem", [] {
    AppRegistry->WriteInteger("Count", 3);
    AppRegistry->WriteString("0", "a");
    AppRegistry->WriteString("2", "c");
    AppRegistry->WriteString("Other", "x");
  });
  writeList("ItemOfAnotherType", [] {
    AppRegistry->WriteInteger("Count", 2);
    AppRegistry->WriteString("0", "a");
    AppRegistry->WriteInteger("1", 5);
  });
  // A Count stored as text, a missing Count or a negative one gives an empty list; a missing item
  // or one of another type reads as an empty string in its place, and values not named by a number
  // are left out.
  const struct {
    const char* key;
    TStringList expected;
  } cases[] = {
      {"CountAsText", {}},
      {"NoCount", {}},
      {"HugeCount", {"a", "b"}},  // no more items than the key holds values
      {"NegativeCount", {}},
      {"MissingItem", {"a", "", "c"}},
      {"ItemOfAnotherType", {"a", ""}},
  };
  // Every list key is relative to the application key, which must be current again after each
  // read.
  ASSERT_TRUE(AppRegistry->OpenKey("", false));
  for (const auto& c : cases) {
    TStringList list = {"previous"};
    AppRegistry->ReadStrings(c.key, list);
    EXPECT_EQ(list, c.expected) << c.key;
    EXPECT_EQ(AppRegistry->CurrentPath(), kAppKeyPath) << c.key;
  }
  AppRegistry->CloseKey();
}

TEST_F(SettingsStore, ListOperationsReopenTheKeyThatWasCurrent) {
  // List operations open other keys and must reopen TMainForm, the key that was current,
  // afterwards.
  ASSERT_TRUE(AppRegistry->OpenKey("TMainForm", true));
  const std::string current = AppRegistry->CurrentPath();
  AppRegistry->WriteStrings("\\Software\\Elsewhere\\List", {"1"});  // absolute
  EXPECT_EQ(AppRegistry->CurrentPath(), current);
  // A relative list key resolves below the current key, as the final open of TMainForm\Opt
  // confirms.
  AppRegistry->WriteStrings("Opt", {"2"});  // below the current key
  EXPECT_EQ(AppRegistry->CurrentPath(), current);
  TStringList list;
  AppRegistry->ReadStrings("\\Software\\Elsewhere\\List", list);
  EXPECT_EQ(list, TStringList{"1"});
  EXPECT_EQ(AppRegistry->CurrentPath(), current);
  AppRegistry->ReadStrings("Opt", list);
  EXPECT_EQ(list, TStringList{"2"});
  EXPECT_EQ(AppRegistry->CurrentPath(), current);
  AppRegistry->CloseKey();
  EXPECT_TRUE(AppRegistry->OpenKey("TMainForm\\Opt", false));
}

TEST_F(SettingsStore, AFailedListWriteKeepsTheStoredList) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  AppRegistry->WriteStrings("Opt", {"VER130", "WIN32"});
  const std::string before = ReadFileText(RegistryFileName());
  // With the folder readable but not writable, the store cannot save its file; the attempt runs
  // unprivileged so that these permissions apply.
  std::filesystem::permissions(
      folder_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  RunUnprivileged(folder_.Path(), [&] {
    // The failed write throws, leaves the current key unchanged, and the list read back is still
    // the stored one.
    EXPECT_THROW(AppRegistry->WriteStrings("Opt", {"X"}), ERegistryException);
    EXPECT_EQ(AppRegistry->CurrentPath(), kAppKeyPath);
    TStringList list;
    AppRegistry->ReadStrings("Opt", list);
    EXPECT_EQ(list, (TStringList{"VER130", "WIN32"}));
  });
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
  // The file must be byte for byte what it was before the failed write.
  EXPECT_EQ(ReadFileText(RegistryFileName()), before);
  AppRegistry->CloseKey();
}

TEST_F(SettingsStore, SettingsSurviveTheEndOfTheProgram) {
  ASSERT_TRUE(AppRegistry->OpenAppKey("TMainForm", true));
  AppRegistry->WriteString("Placement", "0,1,-1,-1,-1,-1,19,113,751,597");
  AppRegistry->WriteBool("Align", true);
  AppRegistry->CloseKey();
  // After the restart the values must come back from the settings file.
  End();
  Start();
  ASSERT_TRUE(AppRegistry->OpenAppKey("TMainForm", false));
  EXPECT_EQ(AppRegistry->ReadStringDef("Placement", ""), "0,1,-1,-1,-1,-1,19,113,751,597");
  EXPECT_TRUE(AppRegistry->ReadBoolDef("Align", false));
  AppRegistry->CloseKey();
}

TEST_F(SettingsStore, ADamagedSettingsFileNeverStopsTheProgram) {
  End();
  // A valid section followed by a line of control bytes and garbage.
  const std::string damaged =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Old]\n\"Keep\"=dword:00000005\n\x01\x02garbage\n";
  WriteFileText(RegistryFileName(), damaged);
  Start();
  // The valid part of the damaged file is still read.
  ASSERT_TRUE(AppRegistry->OpenKey("\\Software\\Old", false));
  EXPECT_EQ(AppRegistry->ReadIntegerDef("Keep", 0), 5);
  AppRegistry->CloseKey();
  // Creating the application key was the first write: the damaged file is
  // kept beside the repaired one.
  EXPECT_TRUE(AppRegistry->KeyExists(RegistryKey));
  // The damaged text is kept, unchanged, under the settings file's name with .bak appended.
  EXPECT_EQ(ReadFileText(RegistryFileName() + ".bak"), damaged);
}

// The program starts without stored settings, and a change says why it
// cannot be stored; what is there stays.
TEST_F(SettingsStore, AnUnusableSettingsFileLeavesTheDefaults) {
  // Each case puts something at the settings path that cannot be read as a file: a folder, or
  // links that lead back to each other.
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string reason;
  } cases[] = {
      {"a folder", [](const std::string& name) { std::filesystem::create_directory(name); }, std::strerror(EISDIR)},
      {"a loop of links", MakeLoopOfLinks, std::strerror(ELOOP)},
  };
  for (const auto& c : cases) {
    End();
    std::filesystem::remove(RegistryFileName());
    c.make(RegistryFileName());
    // symlink_status examines the link itself, so a loop of links can be compared before and after
    // instead of failing to resolve.
    const auto kind = std::filesystem::symlink_status(RegistryFileName()).type();
    Start();
    // Creating a key fails, reads give their defaults, and a write reports the file name and the
    // strerror text of the cause.
    EXPECT_FALSE(AppRegistry->OpenKey("", true)) << c.what;
    EXPECT_EQ(AppRegistry->ReadStringDef("FontName", "Courier New"), "Courier New") << c.what;
    try {
      AppRegistry->WriteStrings("\\Software\\Opt", {"VER130"});
      ADD_FAILURE() << "no exception: " << c.what;
    } catch (const ERegistryException& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot read " + RegistryFileName() + ": " + c.reason), std::string::npos)
          << e.what();
    }
    // The folder or link stays as it was and is not replaced by a new settings file.
    EXPECT_EQ(std::filesystem::symlink_status(RegistryFileName()).type(), kind) << c.what;
  }
}

TEST_F(SettingsStore, AReadOnlySettingsFileIsReadAndKept) {
  End();
  const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Old]\n\"Keep\"=dword:00000005\n\n";
  WriteFileText(RegistryFileName(), text);
  ASSERT_EQ(::chmod(RegistryFileName().c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(RegistryFileName().c_str(), &before), 0);
  Start();  // would create the application key
  ASSERT_TRUE(AppRegistry->OpenKey("\\Software\\Old", false));
  EXPECT_EQ(AppRegistry->ReadIntegerDef("Keep", 0), 5);
  std::string error;
  // The failed write must throw with a message that names both the value and the file.
  try {
    AppRegistry->WriteInteger("Keep", 6);
  } catch (const ERegistryException& e) {
    error = e.what();
  }
  AppRegistry->CloseKey();
  EXPECT_EQ(error, "Failed to set data for 'Keep': The settings file " + RegistryFileName() +
                       " is read-only");
  EXPECT_EQ(ReadFileText(RegistryFileName()), text);
  struct stat after {};
  ASSERT_EQ(::stat(RegistryFileName().c_str(), &after), 0);
  // The same inode and mode show that the file was neither replaced by a new one nor given other
  // permissions.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

// The lookup work of storing a list of Count items and reading it back.
uint64_t WorkOfAList(size_t count) {
  // Each item has its own text, so a list read back in the wrong order or with items lost fails
  // the comparison.
  TStringList items;
  for (size_t i = 0; i < count; ++i) items.push_back("item " + std::to_string(i));
  // Only the lookup steps of this write and read are counted, as the difference between two
  // readings of the counter.
  const uint64_t before = RegistryLookupSteps();
  EXPECT_TRUE(AppRegistry->OpenKey("", false));
  AppRegistry->WriteStrings("Opt", items);
  TStringList read;
  AppRegistry->ReadStrings("Opt", read);
  AppRegistry->CloseKey();
  EXPECT_EQ(read, items);
  return RegistryLookupSteps() - before;
}

TEST_F(SettingsStore, LongListsCostWorkInProportionToTheirLength) {
  // Sixteen times the items may cost a little more than sixteen times the
  // work, never the 256 times of searching every item for every item.
  const double small = static_cast<double>(WorkOfAList(500));
  const double large = static_cast<double>(WorkOfAList(8000));
  // Going from 500 to 8000 items is sixteen times as many, so the bound of 48 allows three times
  // linear growth.
  EXPECT_LT(large / small, 16 * 3);
}

// A component whose class name, name, owner and form flag are fixed at construction, for building
// owner chains.
class FakeComponent : public TComponent {
 public:
  FakeComponent(std::string className, std::string name, const TComponent* owner, bool isForm)
      : className_(std::move(className)), name_(std::move(name)), owner_(owner), isForm_(isForm) {}
  std::string ClassName() const override { return className_; }
  std::string Name() const override { return name_; }
  const TComponent* Owner() const override { return owner_; }
  bool IsForm() const override { return isForm_; }

 private:
  std::string className_, name_;
  const TComponent* owner_;
  bool isForm_;
};

// A form is named by its class alone; any other component adds its name, or its class name when it
// has none, below its owner's path; with no owner only the name is left, and a null component
// gives an empty path.
TEST(ComponentPath, AFormIsNamedByItsClassAndAControlBelowItsOwner) {
  const FakeComponent mainForm("TMainForm", "MainForm", nullptr, true);
  const FakeComponent ownedForm("TNavigatorForm", "NavigatorForm", &mainForm, true);
  const FakeComponent panel("TPanel", "Panel1", &mainForm, false);
  const FakeComponent button("TButton", "Button1", &panel, false);
  const FakeComponent unnamed("TSplitter", "", &mainForm, false);
  const FakeComponent loose("TTimer", "Timer1", nullptr, false);
  const struct {
    const TComponent* component;
    const char* path;
  } cases[] = {
      {nullptr, ""},
      {&mainForm, "TMainForm"},
      {&ownedForm, "TNavigatorForm"},  // whatever its owner
      {&panel, "TMainForm\\Panel1"},
      {&button, "TMainForm\\Panel1\\Button1"},
      {&unnamed, "TMainForm\\TSplitter"},
      {&loose, "Timer1"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetComponentPath(c.component), c.path) << c.path;
}

}  // namespace
