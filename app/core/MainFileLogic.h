// What the main window decides about files and layout without any widget:
// the numbered backup name and the save that makes it, what dropped files
// do, the split position a stored value gives, the default folders, and the
// texts of a pane's status bar. The window (app/MainFiles.cpp) wires its
// widgets to these.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The two source panes: the old one above or left, the new one below or
// right.
enum class TPaneSide { psOld, psNew };

using TPathTest = std::function<bool(const std::string& path)>;

// The first of FileName + ".000.bak" to ".999.bak" for which Exists is
// false, so gaps are filled before higher numbers; FileName + ".bak" when all
// thousand exist.
std::string BackupFileName(const std::string& fileName, const TPathTest& exists);

// Whether anything (a file, a folder, a dangling link) has the name, so that
// no backup is made over it.
bool PathTaken(const std::string& path);

// Saving with a numbered backup: the bytes of the file FileName finally
// names (through any symbolic links) are copied to the first free backup
// name beside FileName, then Save replaces the file's content under
// FileName. Without a file there is no backup. When Save raises, the backup
// just made is removed before the error passes on, so the file, its links
// and the folder are as they were. Returns the backup name, if one was made.
std::optional<std::string> SaveWithBackup(const std::string& fileName,
                                          const std::function<void(const std::string&)>& save);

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
