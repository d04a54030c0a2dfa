// Fuzz entry for the engine: the input's two halves are parsed as the old
// and the new version of a source, and the difference report of the two
// models is made. A byte of the input chooses the conditional symbols, so
// that parses with and without them are both reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/DiffReport.h"
#include "model/PasSrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const size_t half = size / 2;
  const std::vector<std::string> symbols = {"VER130", "WIN32", "CPU386"};
  const std::vector<std::string>* defines = size > 0 && (data[0] & 1) ? &symbols : nullptr;

  TPasSrc oldSrc;
  TPasSrc newSrc;
  oldSrc.Parse(text, static_cast<int32_t>(half), defines);
  newSrc.Parse(text + half, static_cast<int32_t>(size - half), defines);
  TReportLines report;
  CompareSources(oldSrc, newSrc, report);
  return 0;
}
