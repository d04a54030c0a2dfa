// Saving a file so that it is never lost halfway: the new content goes to a
// temporary file beside it, which then takes its place in one rename; a
// backup copy gets its name only once it is complete. The panes, the
// settings file and the merge window's saves go through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"
#include "platform/TemporaryFile.h"

// The permissions of a file that did not exist before: only its owner's, or
// what creating it the ordinary way gives (0666 less the umask).
enum class TNewFileAccess { Private, Ordinary };

// Writes Content to a temporary file in the folder of FileName, syncs it and
// renames it over FileName, so that FileName holds either its old or its new
// content, also after a crash. An existing file keeps its permissions, owner
// and group, and its extended attributes (ACLs and security labels among
// them) where the file system has them: one that cannot be kept is a
// warning (WarnOfSave), not a failed save. A symbolic link keeps pointing to
// the file it names, which is the one replaced. Temporary files that killed
// saves left in that folder are removed first. Returns the stamp of the file
// written. Raises EInOutError with the file's name and the system's reason;
// the old file is then untouched and no temporary file is left behind.
TFileStamp ReplaceFileContent(const std::string& fileName, std::string_view content,
                              TNewFileAccess access = TNewFileAccess::Ordinary);

// Why a save cannot go to FileName, in words for the user: no name, a
// folder ("Is a directory"), no regular file, a file or folder the user may
// not write ("The file is read-only" for the user's own file,
// "Permission denied", "Read-only file system"). Empty when it can as far as
// can be told beforehand: a name that is not there yet passes, as does one
// the system cannot look up; ReplaceFileContent then tells what goes wrong.
std::string ReplaceRefusal(const std::string& fileName);
// Whether ReplaceRefusal finds nothing against FileName.
bool CanReplaceFile(const std::string& fileName);

// The file a name finally stands for, following symbolic links also when the
// last one dangles (the name itself for anything else): the file whose
// content a save replaces, so that two names of one file lock and write the
// same file and a link is never replaced by a plain file. Raises EInOutError
// on a loop of links.
std::string ResolvedFileName(const std::string& fileName);

// What CopyToFirstFreeName made: the name the copy took, or none when every
// name was taken or too long for the file system; NamesTooLong when some
// were too long.
struct TFreeNameCopy {
  std::optional<std::string> Name;
  bool NamesTooLong = false;
};

// Copies the bytes of From, with From's permissions (its owner and group
// where the system allows, and its extended attributes as a save keeps
// them), synced, to the first of Names that is free: the copy gets that name
// only once it is complete, and never in the place of an existing file, also
// when another program takes a name meanwhile. A name too long for the file
// system counts as taken. Names lie in one folder. Raises EInOutError;
// nothing is left behind then.
TFreeNameCopy CopyToFirstFreeName(const std::string& from, const std::vector<std::string>& names);
