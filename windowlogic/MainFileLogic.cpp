// The main window's file and layout rules.
#include "windowlogic/MainFileLogic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "windowlogic/DialogStart.h"
#include "platform/ReplaceFile.h"
#include "support/ExTools.h"

// Builds 1001 names with the numbered ones first, so a gap left by a removed backup is filled
// before higher numbers. For "a.pas" the list runs "a.pas.000.bak" to "a.pas.999.bak", then
// "a.pas.bak". The eight-byte buffer holds ".999" and its terminator.
std::vector<std::string> BackupFileNames(const std::string& fileName) {
  std::vector<std::string> names;
  names.reserve(1001);
  for (int n = 0; n <= 999; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, ".%03d", n);
    names.push_back(fileName + number + ".bak");
  }
  names.push_back(fileName + ".bak");
  return names;
}

TBackupSave SaveWithBackup(const std::string& fileName, const std::function<void(const std::string&)>& save) {
  TBackupSave made;
  // The bytes are copied from the resolved target, but the backup names are built from FileName,
  // so the backup lands beside the name the user gave.
  const std::string target = ResolvedFileName(fileName);
  struct stat st {};
  // Only a file is backed up: a save to anything else is refused.
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const TFreeNameCopy copy = CopyToFirstFreeName(target, BackupFileNames(fileName));
    made.Backup = copy.Name;
    // NamesTaken is set only when the file was there and no name came back; NamesTooLong only
    // refines it.
    made.NamesTaken = !copy.Name;
    made.NamesTooLong = !copy.Name && copy.NamesTooLong;
  }
  // If Save raises, the backup just made is unlinked before the error passes on, so a failed save
  // leaves no new backup behind.
  try {
    save(fileName);
  } catch (...) {
    if (made.Backup) ::unlink(made.Backup->c_str());
    throw;
  }
  return made;
}

// Names come from the file name without its folder. For "x.pas" the message lists front
// ("x.pas.000.bak"), the second to last ("x.pas.999.bak") and back ("x.pas.bak").
std::string NoBackupMessage(const std::string& fileName, bool namesTooLong) {
  const std::vector<std::string> names = BackupFileNames(ExtractFileName(fileName));
  const std::string saved =
      "The changes are saved in " + fileName + ", but no backup of the file before them was made: ";
  if (namesTooLong) return saved + "the name is too long for its backup names (" + names.front() + ") in this folder.";
  return saved + names.front() + " to " + names[names.size() - 2] + " and " + names.back() +
         " are all taken. Remove the backups you no longer need.";
}

TSaveCheck SaveCheck(TDiskChange change) {
  switch (change) {
    case TDiskChange::dcNone: return TSaveCheck::scNone;
    case TDiskChange::dcChanged: return TSaveCheck::scChanged;
    case TDiskChange::dcGone: return TSaveCheck::scDeleted;
  }
  // Reached only for a value outside the three listed; it falls back to asking as for a changed
  // file.
  return TSaveCheck::scChanged;
}

TDropAction DropAction(const std::vector<std::string>& files, std::optional<TPaneSide> paneUnderCursor,
                       const TPathTest& fileExists) {
  // With two or more files, only the first two are checked, the rest are ignored, and the pane
  // under the cursor does not matter.
  if (files.size() >= 2) return fileExists(files[0]) && fileExists(files[1]) ? TDropAction::daPair
                                                                              : TDropAction::daNothing;
  if (files.size() != 1 || !paneUnderCursor || !fileExists(files[0])) return TDropAction::daNothing;
  return *paneUnderCursor == TPaneSide::psOld ? TDropAction::daOldPane : TDropAction::daNewPane;
}

int32_t RestoredSplitPos(int32_t stored, int32_t pageSize) {
  // Integer arithmetic: for pageSize 600 the limit is 450, so a stored 500 gives 300 and a stored
  // 450 stays 450.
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
