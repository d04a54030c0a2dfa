// Files written beside the file they are to become, a save's new content or
// a backup copy, so that no name ever shows part of one: each is written
// without a name where the file system allows (else under a temporary
// name), synced, and only then named. A temporary name carries the file's
// own inode number, and the writer locks the file (flock) until it is
// named or removed, so that the next save into the folder can tell the
// temporary files that killed saves of this program left behind from
// everything else, and remove those alone.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

// The folder part of a file name ("." when it has none).
std::string FolderOf(const std::string& fileName);

// The temporary name of the file numbered Inode that is written for
// FileName: "<FileName>.<Inode in hexadecimal>.tmp".
std::string TemporaryFileName(const std::string& fileName, ino_t inode);
// The inode number a name of that form carries (a name in a folder, without
// the folder), or nothing for any other name.
std::optional<ino_t> TemporaryFileNumber(std::string_view name);

class TTemporaryFile {
 public:
  // Unnamed: without a name until LinkAs or RenameOver, where the file
  // system allows that, so that a killed writer leaves nothing behind; else
  // as Named. Named: under its temporary name from the start.
  enum class TNaming { Unnamed, Named };

  // A new, empty file (mode 0600) in the folder of FileName, locked for as
  // long as this object lives. Raises EInOutError.
  explicit TTemporaryFile(const std::string& fileName, TNaming naming = TNaming::Unnamed);
  // Removes the temporary name, if the file still has one, before the lock
  // goes.
  ~TTemporaryFile();
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  int Descriptor() const { return file_.get(); }
  // The temporary name; empty while the file has none.
  const std::string& Name() const { return name_; }

  // Writes all of Data at the end of what was written; raises EInOutError.
  void Write(std::string_view data);
  // Syncs the content to the disk; raises EInOutError.
  void Sync();
  // Gives the file the name Target as well, never in place of an existing
  // file: false when Target is taken. The temporary name goes. Raises
  // EInOutError when the system refuses for another reason.
  bool LinkAs(const std::string& target);
  // Puts the file in the place of Target in one rename. Raises EInOutError.
  void RenameOver(const std::string& target);

 private:
  void CreateNamed();
  void NameTemporarily();
  bool LinkNamed(const std::string& target);

  std::string fileName_;
  FileDescriptor file_{-1};
  std::string name_;
};

// Removes from Folder the temporary files whose writers are gone: files of
// this user whose name is a temporary name carrying their own inode number
// and which no writer locks. Any other file, one of the same name pattern
// included, is left alone.
void RemoveAbandonedTemporaryFiles(const std::string& folder);
