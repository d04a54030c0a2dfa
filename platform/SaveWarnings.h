// What a save could not keep, told to the user once the command that saved
// is done: a save that wrote the content but lost, say, the file's extended
// attributes has not failed, yet the user must hear of it.
#pragma once

#include <string>
#include <vector>

// Collects the warnings that saves give on this thread while it lives; an
// inner collector takes them from an outer one.
class TSaveWarnings {
 public:
  TSaveWarnings();
  ~TSaveWarnings();
  TSaveWarnings(const TSaveWarnings&) = delete;
  TSaveWarnings& operator=(const TSaveWarnings&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  friend void WarnOfSave(std::string text);
  TSaveWarnings* outer_;
  std::vector<std::string> texts_;
};

// Gives Text to the innermost collector; with none, it goes to standard
// error, so that it is never lost.
void WarnOfSave(std::string text);
