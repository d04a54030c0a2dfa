// The registry object: key paths from the root or the current key, key
// creation and deletion, raw value queries and the errors of its writes.
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Exceptions.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

// Fixture giving each test a fresh temporary folder and a registry backed by a file named
// registry.reg inside it.
class RegistryTest : public ::testing::Test {
 protected:
  std::string FileName() const { return folder_ / "registry.reg"; }
  TempFolder folder_;
  // Members are built in declaration order, and FileName() reads folder_, so folder_ must stay
  // declared above registry_.
  TRegistry registry_{FileName()};
};

TEST_F(RegistryTest, KeysOpenFromTheRootOrTheCurrentKey) {
  // The steps run in order against one registry, and each depends on the key the step before left
  // open: "B" resolves below "Software\A" because that key is current, while a leading backslash
  // starts from the root.
  const struct {
    const char* key;
    bool canCreate;
    bool opened;
    const char* currentPath;  // afterwards
  } steps[] = {
      {"Software\\A", false, false, ""},  // nothing there yet
      {"\\Software\\A", true, true, "Software\\A"},
      {"B", true, true, "Software\\A\\B"},  // below the current key
      {"\\Software", false, true, "Software"},
      {"Missing", false, false, "Software"},            // a failed open keeps the current key
      {"a\\b", false, true, "Software\\a\\b"},          // names compare without regard to case
      {"\\", false, true, ""},                          // the root itself
      {"Software\\\\A\\", false, true, "Software\\A"},  // empty parts are dropped
  };
  for (const auto& step : steps) {
    EXPECT_EQ(registry_.OpenKey(step.key, step.canCreate), step.opened) << step.key;
    EXPECT_EQ(registry_.CurrentPath(), step.currentPath) << step.key;
  }
  // Closing clears the current key, so the relative path that follows resolves from the root
  // rather than from "Software\A".
  registry_.CloseKey();
  EXPECT_FALSE(registry_.HasCurrentKey());
  // Relative, with no key open: from the root.
  EXPECT_TRUE(registry_.OpenKey("Software\\A\\B", false));
}

// CreateKey makes every missing level at once, and KeyExists resolves "Y" against the open key
// "\X". Deleting a key that is already gone fails, and so does deleting the root.
TEST_F(RegistryTest, CreateAndDeleteKeys) {
  EXPECT_TRUE(registry_.CreateKey("\\X\\Y\\Z"));
  EXPECT_TRUE(registry_.KeyExists("\\x\\y\\z"));
  ASSERT_TRUE(registry_.OpenKey("\\X", false));
  EXPECT_TRUE(registry_.KeyExists("Y"));
  EXPECT_TRUE(registry_.DeleteKey("\\X"));  // with everything under it
  EXPECT_FALSE(registry_.KeyExists("\\X\\Y"));
  EXPECT_FALSE(registry_.DeleteKey("\\X"));
  EXPECT_FALSE(registry_.DeleteKey("\\"));
}

// The second registry opens an existing key with canCreate set. An unchanged inode shows the file
// was not replaced by a new one.
TEST_F(RegistryTest, OpeningAnExistingKeyWritesNothing) {
  ASSERT_TRUE(registry_.OpenKey("\\Software\\Quarnel", true));
  struct stat before {};
  struct stat after {};
  ASSERT_EQ(::stat(FileName().c_str(), &before), 0);
  TRegistry other(FileName());
  ASSERT_TRUE(other.OpenKey("\\Software\\Quarnel", true));
  ASSERT_EQ(::stat(FileName().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// With no key open, QueryValue returns ERROR_INVALID_HANDLE and GetDataSize returns -1.
TEST_F(RegistryTest, RawQueries) {
  uint32_t type = 0, size = 0;
  EXPECT_EQ(registry_.QueryValue("X", &type, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry_.GetDataSize("X"), -1);
  ASSERT_TRUE(registry_.OpenKey("\\K", true));
  registry_.WriteString("Text", "abc");
  registry_.WriteString("Empty", "");
  registry_.WriteBool("Flag", true);
  EXPECT_EQ(registry_.GetDataSize("Text"), 4);  // with its zero byte
  EXPECT_EQ(registry_.GetDataSize("Empty"), 1);
  EXPECT_EQ(registry_.GetDataSize("Missing"), -1);
  EXPECT_EQ(registry_.QueryValue("Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // A 2-byte buffer is too small for "abc" and its zero byte, so the call returns ERROR_MORE_DATA
  // and sets size to the 4 bytes needed.
  char small[2];
  size = sizeof small;
  EXPECT_EQ(registry_.QueryValue("Text", &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  char buffer[8] = {};
  size = sizeof buffer;
  // The value name is matched without regard to case, so "TEXT" finds "Text".
  EXPECT_EQ(registry_.QueryValue("TEXT", &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::string(buffer, size), std::string("abc", 4));
  size = sizeof buffer;
  EXPECT_EQ(registry_.QueryValue("Flag", &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // The bool is read back as a 4-byte REG_DWORD with the value 1 in its first byte.
  EXPECT_EQ(std::string(buffer, size), std::string("\1\0\0\0", 4));

  std::vector<std::string> names;
  registry_.GetValueNames(names);
  // The names come back in the order the values were written.
  EXPECT_EQ(names, (std::vector<std::string>{"Text", "Empty", "Flag"}));
}

TEST_F(RegistryTest, WritesThatCannotBeMadeRaiseTheLibraryTexts) {
  // Returns the text of an ERegistryException, or "no exception" when the write succeeds, so a
  // wrong outcome shows up in the comparison.
  const auto message = [](const std::function<void()>& write) {
    try {
      write();
    } catch (const ERegistryException& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  // No key is open, so the write fails.
  EXPECT_EQ(message([&] { registry_.WriteString("Name", "x"); }), "Failed to set data for 'Name'");
  EXPECT_EQ(message([&] { registry_.CreateKey("\\A\nB"); }), "Failed to create key \\A\nB");
  // The same bad name makes OpenKey return false rather than raise.
  EXPECT_FALSE(registry_.OpenKey("\\A\nB", true));
  std::string deep;
  for (size_t i = 0; i < kMaxKeyDepth; ++i) deep += "\\k";
  EXPECT_FALSE(registry_.OpenKey(deep, true));  // deeper than the system allowed

  // Another program deletes the open key.
  ASSERT_TRUE(registry_.OpenKey("\\K", true));
  // A second registry on the same file deletes the key that registry_ still holds as current.
  TRegistry other(FileName());
  ASSERT_TRUE(other.DeleteKey("\\K"));
  EXPECT_EQ(registry_.GetDataSize("X"), -1);
  EXPECT_EQ(message([&] { registry_.WriteInteger("Size", 1); }), "Failed to set data for 'Size'");
  // The failed write leaves no key "\K" behind.
  EXPECT_FALSE(other.KeyExists("\\K"));  // the write did not bring it back
}

TEST_F(RegistryTest, AKeyThatCannotBeWrittenIsNotOpened) {
  TempFolder locked;
  // The folder is left only readable and searchable by its owner.
  std::filesystem::permissions(
      locked.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Run as an unprivileged user, the registry file cannot be created in this folder, so the open
  // fails and no current key is left.
  RunUnprivileged(locked.Path(), [&] {
    TRegistry registry(locked / "registry.reg");
    EXPECT_FALSE(registry.OpenKey("\\Software\\Quarnel", true));
    EXPECT_FALSE(registry.HasCurrentKey());
  });
}

}  // namespace
