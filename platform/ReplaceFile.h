// Saving a file so that it is never lost halfway: the new content goes to a
// temporary file beside it, which then takes its place in one rename. The
// settings file and the merge window's saves go through here.
#pragma once

#include <string>
#include <string_view>

// The permissions of a file that did not exist before: only its owner's, or
// what creating it the ordinary way gives (0666 less the umask).
enum class TNewFileAccess { Private, Ordinary };

// Writes Content to a temporary file in the folder of FileName, syncs it and
// renames it over FileName, so that FileName holds either its old or its new
// content, also after a crash. An existing file keeps its permissions, owner
// and group; a symbolic link keeps pointing to the file it names, which is
// the one replaced. Raises EInOutError with the file's name and the system's reason;
// the old file is then untouched and no temporary file is left behind.
void ReplaceFileContent(const std::string& fileName, std::string_view content,
                        TNewFileAccess access = TNewFileAccess::Ordinary);

// Whether a save may go to FileName: not for an empty name, nor for an
// existing name that is no regular file (a folder, a device) or that the
// user may not write. A name that is not there yet passes, as does one the
// system cannot look up; ReplaceFileContent then tells what goes wrong.
bool CanReplaceFile(const std::string& fileName);

// Whether Name, a name in the folder of FileName, is one of the temporary
// files made for FileName ("registry.reg.Ab12Cd.tmp" for "registry.reg").
// Each is locked (flock) by its writer until the rename.
bool IsTemporaryNameOf(const std::string& fileName, const std::string& name);

// The file a name finally stands for, following symbolic links also when the
// last one dangles (the name itself for anything else): the file whose
// content a save replaces, so that two names of one file lock and write the
// same file and a link is never replaced by a plain file. Raises EInOutError
// on a loop of links.
std::string ResolvedFileName(const std::string& fileName);

// Copies the bytes of From into a new file To, which must not exist yet, with
// From's permissions (and its owner and group where the system allows), and
// syncs it. Raises EInOutError; no part of To is then left behind.
void CopyToNewFile(const std::string& from, const std::string& to);

// The folder part of a file name ("." when it has none).
std::string FolderOf(const std::string& fileName);
