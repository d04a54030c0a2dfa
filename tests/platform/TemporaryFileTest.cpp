// Temporary files: named only when complete and never over another file, on
// every kind of file system, under names nobody can take in advance and
// that fit beside any name; and the leftovers of killed saves told apart
// from every other file.
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/FileSystemSeams.h"
#include "tests/HeldTemporaryFile.h"
#include "tests/TempFolder.h"

namespace {

using TNaming = TTemporaryFile::TNaming;

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string ExtractName(const std::string& path) { return std::filesystem::path(path).filename(); }

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// What an earlier version's killed save of FileName left: a file named by
// its own inode number.
void WriteEarlierVersionsLeftover(const std::string& fileName) {
  const std::string provisional = fileName + ".provisional";
  WriteFileText(provisional, "part of an earlier version's save");
  char number[32];
  std::snprintf(number, sizeof number, ".%llx.tmp", static_cast<unsigned long long>(InodeOf(provisional)));
  std::filesystem::rename(provisional, fileName + number);
}

TEST(TemporaryFileTest, ANameCarriesARandomPartAndItsCheck) {
  const std::string made = TemporaryFileName("/src/unit1.pas", 0x1a2b);
  ASSERT_EQ(made.size(), std::string("/src/unit1.pas.").size() + 24 + 4) << made;
  EXPECT_TRUE(made.starts_with("/src/unit1.pas.0000000000001a2b")) << made;
  EXPECT_TRUE(made.ends_with(".tmp")) << made;
  const std::string name = ExtractName(made);
  EXPECT_TRUE(IsTemporaryFileName(name)) << made;
  EXPECT_NE(TemporaryFileName("/src/unit1.pas", 0x1a2c), made);

  std::string wrongCheck = name;
  wrongCheck[wrongCheck.size() - 5] ^= 1;
  std::string upper = name;
  upper[std::string("unit1.pas.").size() + 12] = 'A';
  for (const std::string& other :
       {wrongCheck, upper, std::string("unit1.pas.Ab12Cd.tmp"), std::string("unit1.pas.1a2b.tmp"),
        std::string("notes.tmp"), name + ".bak", name.substr(0, name.size() - 4),
        std::string(name).erase(std::string("unit1.pas.").size(), 1)})
    EXPECT_FALSE(IsTemporaryFileName(other)) << other;

  // The names of earlier versions carried the file's inode number.
  EXPECT_EQ(TemporaryFileNumber("unit1.pas.1a2b.tmp"), 0x1a2bu);
  EXPECT_EQ(TemporaryFileNumber("registry.reg.ffffffffffffffff.tmp"), static_cast<ino_t>(~0ull));
  for (const char* other : {"unit1.pas.tmp", "unit1.pas..tmp", ".1a2b.tmp", "unit1.pas.1a2b", "unit1.pas.1a2g.tmp",
                            "unit1.pas.-1a2b.tmp", "unit1.pas.10000000000000000.tmp", "unit1.pas.1a2b.tmp.bak"})
    EXPECT_EQ(TemporaryFileNumber(other), std::nullopt) << other;
}

// A name of up to 255 bytes, of one-byte or multi-byte characters, gets a
// temporary name of at most 255 bytes that cuts no character in two; and a
// file of the longest name is written through one.
TEST(TemporaryFileTest, TemporaryNamesFitBesideAnyName) {
  const std::string cyrillic = "\xd0\xb6";       // two bytes
  const std::string emoji = "\xf0\x9f\x99\x82";  // four bytes
  const auto filled = [](std::string start, const std::string& character) {
    while (start.size() + character.size() <= 255) start += character;
    return start;
  };
  for (const std::string& unit : {std::string(1, 'u'), std::string(226, 'u'), std::string(227, 'u'),
                                  std::string(255, 'u'), std::string(253, 'u') + cyrillic, filled("u", cyrillic),
                                  filled("", cyrillic), filled("u", emoji), filled("uu", emoji)}) {
    const std::string name = ExtractName(TemporaryFileName("/src/" + unit, 0xfeed));
    EXPECT_LE(name.size(), 255u) << unit.size();
    EXPECT_TRUE(IsTemporaryFileName(name)) << name;
    const std::string kept = name.substr(0, name.size() - 29);
    EXPECT_EQ(unit.substr(0, kept.size()), kept);
    // The next byte of the name, if any was cut, begins a character.
    if (kept.size() < unit.size()) { EXPECT_NE(static_cast<unsigned char>(unit[kept.size()]) & 0xC0, 0x80) << unit.size(); }
  }

  for (const FileSystemKind& kind : kFileSystemKinds) {
    SCOPED_TRACE(kind.Name);
    const FileSystemAs fileSystem(kind);
    TempFolder folder;
    const std::string longest = folder / std::string(255, 'u');
    TTemporaryFile file(longest);
    file.Write("saved");
    file.RenameOver(longest);
    EXPECT_EQ(ReadFileText(longest), "saved");
    EXPECT_EQ(Entries(folder.Path()).size(), 1u);
  }
}

// Runs Body on every kind of file system with each way of naming a file.
void OnEveryFileSystem(const std::function<void(TNaming naming)>& body) {
  for (const FileSystemKind& kind : kFileSystemKinds) {
    for (const TNaming naming : {TNaming::Unnamed, TNaming::Named}) {
      SCOPED_TRACE(std::string(kind.Name) + (naming == TNaming::Unnamed ? ", unnamed" : ", named"));
      const FileSystemAs fileSystem(kind);
      body(naming);
    }
  }
}

// On every kind of file system: the file is nowhere under a final name
// before it is complete, takes a free name, and never an existing one.
TEST(TemporaryFileTest, AFileGetsAFreeNameOnlyWhenComplete) {
  OnEveryFileSystem([](TNaming naming) {
    TempFolder folder;
    WriteFileText(folder / "unit1.pas.000.bak", "kept");
    {
      TTemporaryFile file(folder / "unit1.pas.000.bak", naming);
      file.Write("complete ");
      file.Write("copy");
      file.Sync();
      for (const std::string& name : Entries(folder.Path()))
        EXPECT_TRUE(name == "unit1.pas.000.bak" || IsTemporaryFileName(name)) << name;
      if (!file.Name().empty()) { EXPECT_TRUE(IsTemporaryFileName(ExtractName(file.Name()))) << file.Name(); }
      EXPECT_EQ(file.LinkAs(folder / "unit1.pas.000.bak"), TLinkResult::lrTaken);
      EXPECT_EQ(file.LinkAs(folder / (std::string(256, 'n'))), TLinkResult::lrTooLong);
      EXPECT_EQ(file.LinkAs(folder / "unit1.pas.001.bak"), TLinkResult::lrLinked);
      EXPECT_TRUE(file.Name().empty());
    }
    EXPECT_EQ(ReadFileText(folder / "unit1.pas.000.bak"), "kept");
    EXPECT_EQ(ReadFileText(folder / "unit1.pas.001.bak"), "complete copy");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"unit1.pas.000.bak", "unit1.pas.001.bak"}));
  });
}

TEST(TemporaryFileTest, ARenameReplacesTheTargetAndAnUnusedFileLeavesNothing) {
  OnEveryFileSystem([](TNaming naming) {
    TempFolder folder;
    WriteFileText(folder / "unit1.pas", "old");
    {
      TTemporaryFile file(folder / "unit1.pas", naming);
      file.Write("new");
      file.RenameOver(folder / "unit1.pas");
    }
    {
      TTemporaryFile unused(folder / "unit1.pas", naming);
      unused.Write("given up");
    }
    EXPECT_EQ(ReadFileText(folder / "unit1.pas"), "new");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"unit1.pas"});
  });
  TempFolder folder;
  EXPECT_THROW(TTemporaryFile(folder / "missing/unit1.pas"), EInOutError);
}

// A name that is taken, whoever took it, is passed over for the next one;
// only when name after name is taken does the file fail, with the reason.
TEST(TemporaryFileTest, TakenNamesArePassedOver) {
  for (const TNaming naming : {TNaming::Unnamed, TNaming::Named}) {
    TempFolder folder;
    const PredictableTemporaryNames predictable;
    for (uint64_t n = 1; n <= 20; ++n) WriteFileText(TemporaryFileName(folder / "unit1.pas", n), "someone's");
    {
      TTemporaryFile file(folder / "unit1.pas", naming);
      file.Write("new");
      file.RenameOver(folder / "unit1.pas");
    }
    EXPECT_EQ(ReadFileText(folder / "unit1.pas"), "new");
    EXPECT_EQ(Entries(folder.Path()).size(), 21u);
    for (uint64_t n = 1; n <= 20; ++n) EXPECT_EQ(ReadFileText(TemporaryFileName(folder / "unit1.pas", n)), "someone's");
  }
  TempFolder folder;
  const PredictableTemporaryNames predictable;
  for (uint64_t n = 1; n <= 200; ++n) WriteFileText(TemporaryFileName(folder / "unit1.pas", n), "someone's");
  try {
    TTemporaryFile file(folder / "unit1.pas", TNaming::Named);
    ADD_FAILURE() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create a temporary file beside " + (folder / "unit1.pas") + ": File exists");
  }
}

// Only the temporary files that killed saves left are removed: a file of
// the same name pattern that is no such leftover stays, and so does one
// that a running save holds, until that save is gone.
TEST(TemporaryFileTest, LeftoversOfKilledSavesAloneAreRemoved) {
  for (const FileSystemKind& kind : kFileSystemKinds) {
    SCOPED_TRACE(kind.Name);
    const FileSystemAs fileSystem(kind);
    TempFolder folder;
    HeldTemporaryFile killed(folder / "unit1.pas", "part of a save");
    HeldTemporaryFile killedBackup(folder / "unit1.pas.000.bak", "part of a backup");
    HeldTemporaryFile running(folder / "unit2.pas", "a save going on");
    killed.Kill();
    killedBackup.Kill();
    WriteEarlierVersionsLeftover(folder / "unit3.pas");

    // Files that look like leftovers and are none.
    WriteFileText(folder / "unit1.pas", "source");
    WriteFileText(folder / "unit1.pas.Ab12Cd.tmp", "another program's");
    WriteFileText(folder / "unit1.pas.1.tmp", "a number that is not its own");
    WriteFileText(folder / "notes.tmp", "the user's");
    std::string forged = ExtractName(TemporaryFileName(folder / "unit1.pas", 7));
    forged[forged.size() - 5] = forged[forged.size() - 5] == '0' ? '1' : '0';
    WriteFileText(folder / forged, "a check that does not hold");
    WriteFileText(folder / "own", "linked");
    const std::string link = TemporaryFileName(folder / "link", 8);
    std::filesystem::create_symlink(folder / "own", link);
    const std::string subfolder = TemporaryFileName(folder / "sub", 9);
    std::filesystem::create_directory(subfolder);
    const std::set<std::string> kept = {
        "unit1.pas",       "unit1.pas.Ab12Cd.tmp", "unit1.pas.1.tmp",          "notes.tmp", forged, "own",
        ExtractName(link), ExtractName(subfolder), ExtractName(running.Name())};

    RemoveAbandonedTemporaryFiles(folder.Path());
    EXPECT_EQ(Entries(folder.Path()), kept);
    EXPECT_EQ(ReadFileText(running.Name()), "a save going on");

    running.Kill();
    RemoveAbandonedTemporaryFiles(folder.Path());
    std::set<std::string> left = kept;
    left.erase(ExtractName(running.Name()));
    EXPECT_EQ(Entries(folder.Path()), left);
  }
}

}  // namespace
