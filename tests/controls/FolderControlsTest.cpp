// The folder controls: the rows of a folder list, the drive roots read from
// the mount table, the entries of a filter text, and the three controls
// bound to a file list, which follows the folder and the filter chosen.
#include "controls/FolderControls.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/TempFolder.h"

namespace {

using Rows = std::vector<TDirectoryItem>;

// Two visible folders, one dot folder and a nested folder. Two files sit in src and one at the
// top.
class FolderControls : public testing::Test {
 protected:
  FolderControls() {
    for (const char* name : {"src", "Docs", ".git", "src/inner"}) std::filesystem::create_directory(folder / name);
    WriteFileText(folder / "src/a.pas", "unit a;");
    WriteFileText(folder / "src/b.dpr", "program b;");
    WriteFileText(folder / "top.pas", "unit top;");
  }

  // The rows below the folder's own path: its sub-folders.
  static Rows SubFolders(const Rows& rows) {
    // The open rows are the path to the folder; the rows that are not open are its sub-folders.
    Rows sub;
    for (const TDirectoryItem& row : rows)
      if (!row.Open) sub.push_back(row);
    return sub;
  }

  TempFolder folder;
};

TEST_F(FolderControls, RowsArePathThenSubFolders) {
  // The rows start with "/" at level 0, with one open row for each part of the path. The folder's
  // own row is therefore at the index equal to its count of '/'; "/tmp/x" has 2, so its row is
  // rows[2]. Sub-folders get level depth+1.
  const Rows rows = DirectoryItems(folder.Path() + "/");
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.front(), (TDirectoryItem{"/", "/", 0, true}));
  const int depth = static_cast<int>(std::count(folder.Path().begin(), folder.Path().end(), '/'));
  const TDirectoryItem& current = rows[static_cast<size_t>(depth)];
  EXPECT_EQ(current.Path, folder.Path());
  EXPECT_EQ(current.Text, std::filesystem::path(folder.Path()).filename().string());
  EXPECT_TRUE(current.Open);
  EXPECT_EQ(SubFolders(rows), (Rows{{"Docs", folder / "Docs", depth + 1, false},
                                    {"src", folder / "src", depth + 1, false}}))
      << "sorted without regard to case; hidden folders and files left out";

  // Below the root row, every row is a top folder at level 1 with path "/" plus its text.
  const Rows root = DirectoryItems("/");
  EXPECT_EQ(root.front(), (TDirectoryItem{"/", "/", 0, true}));
  for (size_t i = 1; i < root.size(); ++i) {
    EXPECT_EQ(root[i].Level, 1);
    EXPECT_EQ(root[i].Path, "/" + root[i].Text);
  }
  EXPECT_EQ(SubFolders(DirectoryItems(folder / "missing")), Rows{}) << "a folder that cannot be read";
}

// proc, tmpfs and squashfs mounts are dropped; disk, nfs and cifs mounts are kept. The mount
// table's "\040" escape becomes a space. The duplicate /home appears once, the line without fields
// is skipped and the roots come out sorted.
TEST(FolderLogic, DriveRootsFromTheMountTable) {
  const std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "server:/export /mnt/share nfs rw 0 0\n"
      "//nas/music /mnt/music cifs rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "broken\n";
  const std::vector<std::string> roots = DriveRoots(mounts);
  EXPECT_EQ(roots, (std::vector<std::string>{"/", "/home", "/media/usb stick", "/mnt/music", "/mnt/share"}));
  // "/" is a root even when the table is empty.
  EXPECT_EQ(DriveRoots(""), std::vector<std::string>{"/"});

  // DriveOfFolder picks the longest root that is the folder itself or above it at a '/' boundary.
  EXPECT_EQ(DriveOfFolder("/home/ann/src", roots), "/home");
  EXPECT_EQ(DriveOfFolder("/home", roots), "/home");
  EXPECT_EQ(DriveOfFolder("/homework", roots), "/") << "a prefix of the name is not a folder above";
  EXPECT_EQ(DriveOfFolder("/media/usb stick/x", roots), "/media/usb stick");
  EXPECT_EQ(DriveOfFolder("/usr", roots), "/");
}

TEST(FolderLogic, FilterEntries) {
  EXPECT_EQ(ParseFilter("Delphi files (*.pas;*.dpr)|*.pas;*.dpr|All files (*.*)|*.*"),
            (std::vector<TFilterEntry>{{"Delphi files (*.pas;*.dpr)", "*.pas;*.dpr"}, {"All files (*.*)", "*.*"}}));
  // Text and mask alternate at '|'. A last text without a mask gets "*", and an empty filter gives
  // no entries.
  EXPECT_EQ(ParseFilter("Units|*.pas|Loose"), (std::vector<TFilterEntry>{{"Units", "*.pas"}, {"Loose", "*"}}));
  EXPECT_EQ(ParseFilter(""), std::vector<TFilterEntry>{});
}

// The drive combo drives the folder list, which drives the file list. The filter combo sets the
// file list's mask.
TEST_F(FolderControls, TheFileListFollowsTheFolderListAndTheFilter) {
  TDirectoryListBox folders;
  TFileListBox files;
  TFilterComboBox filter;
  TDriveComboBox drives({"/", folder.Path()}, nullptr);
  drives.SetDirList(&folders);
  folders.SetFileList(&files);
  filter.SetFilter("Units|*.pas|All|*.*");
  filter.SetFileList(&files);
  int changes = 0;
  QObject::connect(&folders, &TDirectoryListBox::DirectoryChanged, [&] { ++changes; });

  // The file list takes the folder and the filter's first mask. The drive is the longest root
  // holding the folder, which is the folder itself here.
  folders.SetDirectory(folder.Path() + "/");
  EXPECT_EQ(folders.Directory(), folder.Path());
  EXPECT_EQ(files.Directory(), folder.Path());
  EXPECT_EQ(files.Mask(), "*.pas");
  EXPECT_EQ(drives.Drive(), folder.Path());
  EXPECT_EQ(changes, 1);
  // The same folder without the trailing slash does not emit DirectoryChanged again.
  folders.SetDirectory(folder.Path());
  EXPECT_EQ(changes, 1) << "the same folder again";

  // Opening the sub-folder row, as a double click does.
  const Rows& rows = folders.Items();
  const auto src = std::find_if(rows.begin(), rows.end(), [](const TDirectoryItem& r) { return r.Text == "src"; });
  ASSERT_NE(src, rows.end());
  folders.setCurrentRow(static_cast<int>(src - rows.begin()));
  QTest::keyClick(&folders, Qt::Key_Return);
  EXPECT_EQ(folders.Directory(), folder / "src");
  EXPECT_EQ(files.Count(), 1);
  EXPECT_EQ(files.Item(0), "a.pas");
  EXPECT_EQ(folders.currentItem()->text(), "src") << "the opened folder is selected";

  // The second filter entry "*.*" admits b.dpr as well, giving 2 files.
  filter.setCurrentIndex(1);
  EXPECT_EQ(files.Mask(), "*.*");
  EXPECT_EQ(files.Count(), 2);

  // Emitting the signal acts as the user's choice of root 0. The folder list and the file list
  // both follow it.
  emit drives.activated(0);  // the user chose the first root
  EXPECT_EQ(folders.Directory(), "/");
  EXPECT_EQ(files.Directory(), "/");
  EXPECT_EQ(drives.Drive(), "/");
}

TEST_F(FolderControls, ARelativeFolderIsTakenFromTheCurrentFolder) {
  // The relative path "src/inner/.." resolves against the folder given to current and collapses to
  // folder/src.
  const CurrentFolder current(folder.Path());
  TDirectoryListBox folders;
  TFileListBox files;
  folders.SetFileList(&files);
  folders.SetDirectory("src/inner/..");
  EXPECT_EQ(folders.Directory(), folder / "src");
  EXPECT_EQ(files.Directory(), folder / "src");
  const TDirectoryItem& last = folders.Items().back();
  EXPECT_EQ(last.Path, folder / "src/inner") << "the rows are those of the absolute folder";
}

}  // namespace
