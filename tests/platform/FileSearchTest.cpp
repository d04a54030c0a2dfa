// Folder listings by mask: case-insensitive masks, regular files only,
// hidden names included, no shell glob.
#include "platform/FileSearch.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

TEST(FileSearch, Masks) {
  // Masks must match the whole name, so a.pas.bak fails *.pas. * also matches an empty name, a
  // leading dot is an ordinary character, and [ ] are literal. Case folding joins ASCII letters
  // only, so the bytes \xC4 and \xE4 stay different.
  struct Case { const char* name; const char* mask; bool matches; } cases[] = {
      {"a.pas", "*.pas", true},   {"A.PAS", "*.pas", true},   {"a.pas.bak", "*.pas", false},
      {".hidden.pas", "*.pas", true}, {"a.pa", "*.pas", false}, {"x.~pa", "*.~pa", true},
      {"ab", "a?", true},         {"a", "a?", false},         {"abc", "*", true},
      {"", "*", true},            {"a[1].pas", "*.pas", true}, {"aXbXc", "a*b*c", true},
      {"aXbX", "a*b*c", false},   {"\xC4.pas", "\xE4.pas", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FileSearch, ListsRegularFilesAndFollowsLinks) {
  const TempFolder folder;
  // The folder name holds *, [ ] and ?, so the listing would go wrong if the folder path were
  // taken as a pattern.
  const std::string dir = folder / "we*ird[1]?";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  for (const char* name : {"a.pas", "B.PAS", ".h.pas", "c.txt"}) std::ofstream(dir + "/" + name) << "x";
  ASSERT_EQ(::mkdir((dir + "/sub.pas").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("a.pas", (dir + "/link.pas").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir + "/dangling.pas").c_str()), 0);
  auto files = ListFolder(dir, "*.pas", false);
  // ListFolder returns names in the folder's own order, so the result is sorted before comparing.
  // The dangling link and the sub.pas folder are left out, and c.txt fails the mask.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{".h.pas", "B.PAS", "a.pas", "link.pas"}));
  // A trailing slash on the folder is accepted, and includeFolders adds sub.pas.
  auto withFolders = ListFolder(dir + "/", "*.pas", true);
  EXPECT_NE(std::find(withFolders.begin(), withFolders.end(), "sub.pas"), withFolders.end());
  // A folder that does not exist lists nothing.
  EXPECT_TRUE(ListFolder(dir + "/none", "*", false).empty());
}

// A folder holding one entry of every kind, each name telling its kind.
std::string WriteKindsFolder(const TempFolder& folder) {
  const std::string dir = folder / "kinds";
  // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
  EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0);
  for (const char* name : {"file.pas", "File2.PAS", "other.txt"}) std::ofstream(dir + "/" + name) << "x";
  EXPECT_EQ(::mkdir((dir + "/folder.pas").c_str(), 0755), 0);
  EXPECT_EQ(::symlink("file.pas", (dir + "/tofile.pas").c_str()), 0);
  // tolink.pas reaches file.pas through two links.
  EXPECT_EQ(::symlink("tofile.pas", (dir + "/tolink.pas").c_str()), 0);
  EXPECT_EQ(::symlink("folder.pas", (dir + "/tofolder.pas").c_str()), 0);
  EXPECT_EQ(::symlink("missing.pas", (dir + "/dangling.pas").c_str()), 0);
  // The link is made before its target FIFO exists; a link's target need not exist when the link
  // is made.
  EXPECT_EQ(::symlink("fifo.pas", (dir + "/tofifo.pas").c_str()), 0);
  EXPECT_EQ(::mkfifo((dir + "/fifo.pas").c_str(), 0644), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir + "/socket.pas";
  // sun_path must hold the name plus its terminating NUL. The address is zeroed, so copying at
  // most sizeof - 1 bytes leaves that NUL in place.
  EXPECT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding creates a socket entry in the folder that stays after the descriptor is closed.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  return dir;
}

// The names of Folder in the order the folder lists them.
std::vector<std::string> ReadOrder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list.
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Expected names, put in the folder's own order.
std::vector<std::string> InFolderOrder(const std::string& folder, const std::vector<std::string>& names) {
  // Keeps the expected names in readdir order, so the comparisons below do not depend on how the
  // file system orders entries.
  std::vector<std::string> ordered;
  for (const std::string& name : ReadOrder(folder))
    if (std::find(names.begin(), names.end(), name) != names.end()) ordered.push_back(name);
  return ordered;
}

TEST(FileSearch, EveryKindOfEntryInTheFoldersOwnOrder) {
  const TempFolder folder;
  const std::string dir = WriteKindsFolder(folder);
  const std::vector<std::string> files = {"file.pas", "File2.PAS", "tofile.pas", "tolink.pas"};
  std::vector<std::string> withFolders = files;
  for (const char* name : {"folder.pas", "tofolder.pas"}) withFolders.push_back(name);
  std::vector<std::string> everything = withFolders;
  // With folders included, "*" also lists . and .., and other.txt. The FIFO, the socket, the link
  // to the FIFO and the dangling link never appear.
  for (const char* name : {".", "..", "other.txt"}) everything.push_back(name);
  struct Case { std::string folder, mask; bool includeFolders; std::vector<std::string> names; } cases[] = {
      {dir, "*.pas", false, files},
      {dir + "/", "*.PAS", true, withFolders},
      {dir, "*", true, everything},
      {dir, "to*", false, {"tofile.pas", "tolink.pas"}},
      {dir, "fifo.pas", true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListFolder(c.folder, c.mask, c.includeFolders), InFolderOrder(dir, c.names))
        << c.folder << " " << c.mask << " " << c.includeFolders;
  const CurrentFolder current(dir);
  // With dir as the current folder, an empty folder name lists the current folder.
  EXPECT_EQ(ListFolder("", "*.pas", false), InFolderOrder(dir, files));
}

TEST(FileSearch, FolderThatCannotBeSearchedListsNothing) {
  // Its names can be read but no entry can be looked at, so none is known
  // to be a file: the listing stays empty, as it always was.
  const TempFolder folder;
  const std::string dir = WriteKindsFolder(folder);
  RunUnprivileged(folder.Path(), [&dir] {
    // Mode 0444 allows reading the names but not looking at the entries behind them.
    ASSERT_EQ(::chmod(dir.c_str(), 0444), 0);
    ASSERT_FALSE(ReadOrder(dir).empty());
    EXPECT_EQ(ListFolder(dir, "*", true), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(dir, "*.pas", false), std::vector<std::string>{});
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    // With search permission back, the same folder lists file.pas again.
    EXPECT_EQ(ListFolder(dir, "file.pas", false), std::vector<std::string>{"file.pas"});
  });
}

}  // namespace
