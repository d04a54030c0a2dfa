// Where the file dialogs start and what they propose: beside the file the
// command works on, named after it.
#include "windowlogic/DialogStart.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

// FolderBeside gives the folder that holds a file name, with ".." steps resolved. When the name is
// empty it falls back to its second argument, and an empty fallback gives an empty folder.
TEST(DialogStart, FolderBesideAFile) {
  EXPECT_EQ(FolderBeside("/src/unit1.pas", "/kept"), "/src");
  EXPECT_EQ(FolderBeside("/src/../lib/unit1.pas", "/kept"), "/lib");
  EXPECT_EQ(FolderBeside("/unit1.pas", "/kept"), "/");
  EXPECT_EQ(FolderBeside("", "/kept"), "/kept");
  EXPECT_EQ(FolderBeside("", ""), "");
  // From here on /tmp is the current folder, so the relative names below are resolved against it:
  // "src/unit1.pas" gives "/tmp/src".
  const CurrentFolder current("/tmp");
  EXPECT_EQ(FolderBeside("unit1.pas", "/kept"), "/tmp") << "a relative name counts from the current folder";
  EXPECT_EQ(FolderBeside("src/unit1.pas", "/kept"), "/tmp/src");
}

// Each dialog starts in the folder of the file it concerns and proposes that file's name. The
// merged version follows the new file. A workspace takes the new file's stem with ".rtf". A pane
// without a name lends the other pane's folder and proposes no name. Without files the kept folder
// is used. A loaded workspace gives versions its own stem with ".pas".
TEST(DialogStart, MergeDialogsStartBesideTheirFile) {
  using enum TMergeDialog;
  // The three members are the old file, the new file and the workspace, as the cases with only one
  // of them set show.
  const TMergeFiles pair{"/old/Unit1.~pa", "/new/Unit1.pas", ""};
  const TMergeFiles newOnly{"", "/new/Unit1.pas", ""};
  const TMergeFiles oldOnly{"/old/Unit1.~pa", "", ""};
  const TMergeFiles none{};
  const TMergeFiles workspace{"", "", "/work/merge.rtf"};
  const struct {
    const char* name;
    TMergeFiles sources;
    TMergeDialog dialog;
    TDialogStart start;
  } cases[] = {
      {"new version", pair, mdNewVersion, {"/new", "Unit1.pas"}},
      {"old version", pair, mdOldVersion, {"/old", "Unit1.~pa"}},
      {"merged version", pair, mdMergedVersion, {"/new", "Unit1.pas"}},
      {"workspace save", pair, mdSaveWorkspace, {"/new", "Unit1.rtf"}},
      {"workspace open", pair, mdOpenWorkspace, {"/new", "Unit1.rtf"}},
      {"old version of an unnamed old pane", newOnly, mdOldVersion, {"/new", ""}},
      {"new version of an unnamed new pane", oldOnly, mdNewVersion, {"/old", ""}},
      {"workspace of an unnamed new pane", oldOnly, mdSaveWorkspace, {"/old", ""}},
      {"no files", none, mdMergedVersion, {"/kept", ""}},
      {"no files, workspace", none, mdOpenWorkspace, {"/kept", ""}},
      {"a version from a workspace", workspace, mdOldVersion, {"/work", "merge.pas"}},
      {"the merged version from a workspace", workspace, mdMergedVersion, {"/work", "merge.pas"}},
      {"a workspace again", workspace, mdSaveWorkspace, {"/work", "merge.rtf"}},
      {"another workspace", workspace, mdOpenWorkspace, {"/work", "merge.rtf"}},
  };
  // Folder and proposed name are compared together as one TDialogStart.
  for (const auto& c : cases) EXPECT_EQ(MergeDialogStart(c.sources, c.dialog, "/kept"), c.start) << c.name;
}

}  // namespace
