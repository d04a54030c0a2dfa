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
// content, also after a crash. An existing file keeps its permissions; a
// symbolic link keeps pointing to the file it names, which is the one
// replaced. Raises EInOutError with the file's name and the system's reason;
// the old file is then untouched and no temporary file is left behind.
void ReplaceFileContent(const std::string& fileName, std::string_view content,
                        TNewFileAccess access = TNewFileAccess::Ordinary);

// Whether Name, a name in the folder of FileName, is one of the temporary
// files made for FileName ("registry.reg.Ab12Cd.tmp" for "registry.reg").
// Each is locked (flock) by its writer until the rename.
bool IsTemporaryNameOf(const std::string& fileName, const std::string& name);

// The folder part of a file name ("." when it has none).
std::string FolderOf(const std::string& fileName);
