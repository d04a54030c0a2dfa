// The warnings of saves, collected per thread by the command that saves.
#include "platform/SaveWarnings.h"

#include <cstdio>
#include <utility>

namespace {

thread_local TSaveWarnings* innermost = nullptr;

}  // namespace

TSaveWarnings::TSaveWarnings() : outer_(innermost) { innermost = this; }

TSaveWarnings::~TSaveWarnings() { innermost = outer_; }

void WarnOfSave(std::string text) {
  if (innermost) {
    innermost->texts_.push_back(std::move(text));
    return;
  }
  std::fprintf(stderr, "Warning: %s\n", text.c_str());
}
