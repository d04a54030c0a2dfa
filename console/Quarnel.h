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
