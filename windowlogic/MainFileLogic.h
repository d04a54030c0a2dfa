// What the main window decides about files and layout without any widget:
// the numbered backup names and the save that makes one, what dropped files
// do, the split position a stored value gives, the default folders, and the
// texts of a pane's status bar. The window (app/MainFiles.cpp) wires its
// widgets to these.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileStamp.h"

// The two source panes: the old one above or left, the new one below or
// right.
enum class TPaneSide { psOld, psNew };

using TPathTest = std::function<bool(const std::string& path)>;

// The names a backup of FileName may take, in the order they are tried:
// FileName + ".000.bak" to ".999.bak", so that gaps are filled before
// higher numbers, then FileName + ".bak".
std::vector<std::string> BackupFileNames(const std::string& fileName);

// What a save with a numbered backup made.
struct TBackupSave {
  // The backup, if one was made.
  std::optional<std::string> Backup;
  // The file was there, but every backup name was taken (or too long for
  // the file system): the save went ahead without a backup.
  bool NamesTaken = false;
  // Of those names, some were too long rather than taken.
  bool NamesTooLong = false;
};

// Saving with a numbered backup: the bytes of the file FileName finally
// names (through any symbolic links) are copied to the first free backup
// name beside FileName, complete before the name is given and never over an
// existing file; then Save replaces the file's content under FileName.
// Without a file (or with a folder or the like, to which the save is then
// refused) there is no backup; with every name taken, or too long for the
// file system, the save goes ahead without one. A backup that fails otherwise raises before the file
// is touched. When Save raises, the backup just made is removed before the
// error passes on, so the file, its links and the folder are as they were.
TBackupSave SaveWithBackup(const std::string& fileName, const std::function<void(const std::string&)>& save);

// What the user is told after a save that found every backup name taken,
// or (NamesTooLong) too long.
std::string NoBackupMessage(const std::string& fileName, bool namesTooLong = false);

// What a save asks first, by how the pane's file on disk stands against
// what the pane loaded or saved (DiskChangeSince): nothing; whether to
// overwrite another program's change, reload the file or cancel; or, for a
// file deleted since, whether to save it anew or cancel: the save would
// bring back a file another program (a git checkout, a clean-up) removed.
enum class TSaveCheck { scNone, scChanged, scDeleted };
TSaveCheck SaveCheck(TDiskChange change);

// What a drop of Files does: with two or more, the first two are compared
// when both exist; with one, it goes into the pane it was dropped on when it
// exists. Anything else does nothing.
enum class TDropAction { daNothing, daPair, daOldPane, daNewPane };
TDropAction DropAction(const std::vector<std::string>& files, std::optional<TPaneSide> paneUnderCursor,
                       const TPathTest& fileExists);

// The old pane's size from a stored "SplitPos": the stored value, or half the
// page when it is more than three quarters of it.
int32_t RestoredSplitPos(int32_t stored, int32_t pageSize);

// A stored default folder, made absolute against the current folder, or
// none when it is not an existing folder.
std::string RestoredDefaultFolder(const std::string& stored, const TPathTest& directoryExists);
// The folder the navigator shows for a side: its default folder, else the
// folder of the side's file, else the current folder.
std::string NavigatorFolder(const std::string& defaultFolder, const std::string& fileName);
// What is stored of a default folder: the folder made absolute, so that it
// means the same from any current folder; an empty one stays empty.
std::string StoredDefaultFolder(const std::string& folder);

// The status bar below a pane: "line : column" from 1, and "Modified".
struct TPaneStatus {
  std::string Position;
  std::string Modified;
  bool operator==(const TPaneStatus&) const = default;
};
TPaneStatus PaneStatus(int caretLine, int caretColumn, bool modified);
