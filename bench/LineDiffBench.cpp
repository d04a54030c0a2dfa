// The line diff over whole files, as the merge runs it: two versions of a
// 20,000-line Object Pascal text with a few hundred scattered edits. The
// straightforward diagonal scan runs on a tenth of that for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/core/LineDiff.h"
#include "app/core/MergeDocument.h"
#include "tests/app/core/LineDiffReference.h"
#include "tests/app/core/MergeLinesForTests.h"

namespace {

namespace fs = std::filesystem;

// Real sources when the Free Pascal sources are installed, else made-up
// lines with the blank lines and repeated "begin" and "end;" of real code.
TTextLines SourceLines(size_t count) {
  TTextLines lines;
  const fs::path folder = "/usr/share/fpcsrc/3.2.2/rtl/objpas/classes";
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; lines.size() < count && std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  std::mt19937 rng(1);
  const char* common[] = {"", "begin", "end;", "  end;", "    Result := nil;", "  inherited;"};
  for (size_t i = lines.size(); i < count; ++i) {
    const unsigned pick = rng() % 10;
    lines.push_back(pick < 6 ? common[pick] : "  Value" + std::to_string(i) + " := " + std::to_string(rng() % 1000) + ";");
  }
  return lines;
}

// Edits changed, inserted or deleted lines at scattered places.
TTextLines Edited(TTextLines lines, int edits) {
  std::mt19937 rng(2);
  for (int e = 0; e < edits; ++e) {
    const size_t at = rng() % lines.size();
    const std::string line = "  Edited" + std::to_string(e) + ";";
    switch (rng() % 3) {
      case 0: lines[at] = line; break;
      case 1: lines.insert(lines.begin() + at, line); break;
      default: lines.erase(lines.begin() + at); break;
    }
  }
  return lines;
}

struct TPair {
  TTokens Old, New;
};

TPair Keys(size_t count, int edits) {
  const TTextLines oldLines = SourceLines(count);
  const TTextLines newLines = Edited(oldLines, edits);
  return {LineKeys(oldLines, 0, static_cast<int32_t>(oldLines.size()) - 1),
          LineKeys(newLines, 0, static_cast<int32_t>(newLines.size()) - 1)};
}

void BM_CompareTokens(benchmark::State& state) {
  TPair keys = Keys(state.range(0), static_cast<int>(state.range(1)));
  TDiffTokens map;
  for (auto _ : state) {
    CompareTokens(keys.Old, keys.New, map);
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["entries"] = static_cast<double>(map.size());
}
BENCHMARK(BM_CompareTokens)->Args({20000, 300})->Args({2000, 30})->Unit(benchmark::kMillisecond);

void BM_ReferenceCompareTokens(benchmark::State& state) {
  TPair keys = Keys(state.range(0), static_cast<int>(state.range(1)));
  TDiffTokens map;
  for (auto _ : state) {
    reference::CompareTokens(keys.Old, keys.New, map);
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(BM_ReferenceCompareTokens)->Args({2000, 30})->Unit(benchmark::kMillisecond);

// The merge command's work: keys, line map, both texts styled, the lines.
void BM_BuildMergeLines(benchmark::State& state) {
  const TTextLines oldLines = SourceLines(state.range(0));
  const TTextLines newLines = Edited(oldLines, static_cast<int>(state.range(1)));
  const TLineViews oldViews(oldLines.begin(), oldLines.end());
  const TLineViews newViews(newLines.begin(), newLines.end());
  TDiffTokens map;
  TMergeLines lines;
  for (auto _ : state) {
    BuildMergeLines(oldViews, newViews, map, lines);
    benchmark::DoNotOptimize(lines.Map.data());
  }
}
BENCHMARK(BM_BuildMergeLines)->Args({20000, 300})->Unit(benchmark::kMillisecond);

}  // namespace
