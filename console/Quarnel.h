// The console program: compares a file pair, a file with its ".~pa" backup,
// a folder with its backups, or two folders, and prints the report of every
// pair that differs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Where the program writes: the banner, the reports and the error lines on
// Out; on Err the notes on parses that met syntax errors, which say where a
// report may lack declarations, each after the report it belongs to.
struct TOutput {
  std::ostream& Out;
  std::ostream& Err;
};

// Runs the program on its arguments (without the program name); the folder
// modes work out the pairs on Threads threads, printing the same as one
// thread. Returns the exit code of a normal end (0); errors that end the
// run pass to the caller.
int RunQuarnel(const std::vector<std::string>& args, const TOutput& output, unsigned threads = 1);

// The threads of a folder comparison: QUARNEL_THREADS when it holds a
// positive number, else every core the process may run on.
unsigned ThreadsToUse();

// Compares one pair of files named on the command line (any file but a
// folder, read to its end) and prints its report; prints nothing when
// either name does not exist or the two are equivalent, and raises the
// reason when a file cannot be read.
void CompareFiles(const std::string& newFile, const std::string& oldFile, const TOutput& output);

// File attributes of the search, as the Windows file search knew them.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;

// Appends prefix + name for every entry that matches PathMask (folders, with
// a "/" after them, only when Attributes holds faDirectory).
void ListFiles(std::vector<std::string>& list, const std::string& pathMask, int attributes);
bool IsRealFolderEntry(const std::string& name);
