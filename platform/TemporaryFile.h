// Files written beside the file they are to become, a save's new content or
// a backup copy, so that no name ever shows part of one: each is written
// without a name where the file system allows (else under a temporary
// name), synced, and only then named. A temporary name is unpredictable, so
// that nobody can take it in advance, and carries a check of its own random
// part; the writer locks the file (flock) before it has that name and until
// it is named or removed. So the next save into the folder tells the
// temporary files that killed saves of this program left behind (the
// user's own files of that name form that no writer locks) from
// everything else, and removes those alone.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

// The folder part of a file name ("." when it has none).
std::string FolderOf(const std::string& fileName);

// The temporary name made from Random for a file written for FileName:
// "<FileName>.<Random in 16 hexadecimal digits><8 digits of their check>.tmp",
// with the name part of FileName shortened (never inside a UTF-8 character)
// so that the whole name fits in NameMax bytes.
std::string TemporaryFileName(const std::string& fileName, uint64_t random, size_t nameMax = 255);
// Whether Name (a name in a folder, without the folder) is a temporary name
// of that form, its check included.
bool IsTemporaryFileName(std::string_view name);
// The temporary names of earlier versions, "<FileName>.<inode in
// hexadecimal>.tmp": the inode number such a name carries, or nothing for
// any other name.
std::optional<ino_t> TemporaryFileNumber(std::string_view name);

// How giving a file a name went: named, or not because the name is taken
// or too long for the file system.
enum class TLinkResult { lrLinked, lrTaken, lrTooLong };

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
  // Gives the file the name Target, never in place of an existing file; the
  // temporary name goes. Raises EInOutError when the system refuses for a
  // reason other than a name taken or too long.
  TLinkResult LinkAs(const std::string& target);
  // Puts the file in the place of Target in one rename. Raises EInOutError.
  void RenameOver(const std::string& target);

 private:
  void CreateNamed();
  void NameTemporarily();

  std::string fileName_;
  FileDescriptor file_{-1};
  std::string name_;
};

// Removes from Folder the temporary files whose writers are gone: files of
// this user whose name is a temporary name (or one of the earlier versions,
// carrying the file's own inode number) and which no writer locks. Any
// other file, one of another user or of a name that only looks like one
// included, is left alone.
void RemoveAbandonedTemporaryFiles(const std::string& folder);

// For tests: a file system as vfat or a FUSE file system may be, without
// unnamed files (O_TMPFILE), hard links, or renames that refuse to replace;
// and the random numbers of the temporary names, in place of the system's.
struct TTemporaryFileSeams {
  static inline bool NoUnnamedFiles = false;
  static inline bool NoHardLinks = false;
  static inline bool NoExclusiveRename = false;
  static inline uint64_t (*Random)() = nullptr;
};
