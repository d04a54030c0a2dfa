// The main window's file and layout rules.
#include "app/core/MainFileLogic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "app/core/DialogStart.h"
#include "platform/ReplaceFile.h"
#include "support/ExTools.h"

std::string BackupFileName(const std::string& fileName, const TPathTest& exists) {
  // Example: if "foo.pas.000.bak" and "foo.pas.002.bak" exist, n = 1 is the first free number,
  // giving "foo.pas.001.bak".
  for (int n = 0; n <= 999; ++n) {
    char number[8];
    // ".%03d" always gives a dot and three digits for 0 to 999, so five bytes with the terminator
    // fit in the eight-byte buffer.
    std::snprintf(number, sizeof number, ".%03d", n);
    std::string name = fileName + number + ".bak";
    if (!exists(name)) return name;
  }
  return fileName + ".bak";
}

bool PathTaken(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still counts as taken.
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> SaveWithBackup(const std::string& fileName,
                                          const std::function<void(const std::string&)>& save) {
  std::optional<std::string> backup;
  // The existence test uses the resolved target, but the backup name is built beside FileName, so
  // a link's backup sits next to the link.
  const std::string target = ResolvedFileName(fileName);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    backup = BackupFileName(fileName, PathTaken);
    CopyToNewFile(target, *backup);
  }
  try {
    save(fileName);
  } catch (...) {
    // The backup just made is removed, then the same exception is rethrown to the caller.
    if (backup) ::unlink(backup->c_str());
    throw;
  }
  return backup;
}

TDropAction DropAction(const std::vector<std::string>& files, std::optional<TPaneSide> paneUnderCursor,
                       const TPathTest& fileExists) {
  // With more than two files, only the first two are tested and paired; the rest are ignored.
  if (files.size() >= 2) return fileExists(files[0]) && fileExists(files[1]) ? TDropAction::daPair
                                                                              : TDropAction::daNothing;
  if (files.size() != 1 || !paneUnderCursor || !fileExists(files[0])) return TDropAction::daNothing;
  return *paneUnderCursor == TPaneSide::psOld ? TDropAction::daOldPane : TDropAction::daNewPane;
}

int32_t RestoredSplitPos(int32_t stored, int32_t pageSize) {
  // Integer arithmetic: with pageSize 800 the limit is 600. A stored 650 gives 400, while a stored
  // 600 is kept.
  return stored > pageSize * 3 / 4 ? pageSize / 2 : stored;
}

std::string RestoredDefaultFolder(const std::string& stored, const TPathTest& directoryExists) {
  const std::string folder = StoredDefaultFolder(stored);
  return directoryExists(folder) ? folder : std::string();
}

std::string NavigatorFolder(const std::string& defaultFolder, const std::string& fileName) {
  if (!defaultFolder.empty()) return defaultFolder;
  return FolderBeside(fileName, ExpandFileName("."));
}

std::string StoredDefaultFolder(const std::string& folder) { return folder.empty() ? folder : ExpandFileName(folder); }

TPaneStatus PaneStatus(int caretLine, int caretColumn, bool modified) {
  return {std::to_string(caretLine + 1) + " : " + std::to_string(caretColumn + 1), modified ? "Modified" : ""};
}
