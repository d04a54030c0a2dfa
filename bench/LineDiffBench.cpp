// The line diff over whole files, as the merge runs it, on every shape of
// change a merge meets: one line in 2, 10 or 100 changed, or changed,
// inserted and deleted in turn; one in 10 inserted or deleted, or changed
// at random; blocks moved; every line different; two unrelated texts. The
// texts are the Free Pascal sources when they are installed, of 300,000 and
// 1,000,000 lines; the line diff before its window classes (sampling) and
// the diagonal walk run beside it on smaller texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "windowlogic/LineDiff.h"
#include "windowlogic/MergeDocument.h"
#include "base/Exceptions.h"
#include "tests/windowlogic/LineDiffReference.h"
#include "tests/windowlogic/LineDiffSampling.h"
#include "tests/windowlogic/LineKeysOfStrings.h"
#include "tests/windowlogic/MergeLinesForTests.h"

namespace {

namespace fs = std::filesystem;

// The first Count lines of the Free Pascal sources in path order, or, where
// they are missing, made-up lines with the blank lines and repeated "begin"
// and "end;" of real code.
const TTextLines& SourceLines(size_t count) {
  static std::map<size_t, TTextLines> made;
  TTextLines& lines = made[count];
  if (!lines.empty()) return lines;
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it("/usr/share/fpcsrc/3.2.2", error), end; !error && it != end;
       it.increment(error)) {
    const std::string extension = it->path().extension().string();
    if (it->is_regular_file() && (extension == ".pas" || extension == ".pp")) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; lines.size() < count && std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    if (lines.size() == count) break;
  }
  std::mt19937 rng(1);
  const char* common[] = {"", "begin", "end;", "  end;", "    Result := nil;", "  inherited;"};
  for (size_t i = lines.size(); i < count; ++i) {
    const unsigned pick = rng() % 10;
    lines.push_back(pick < 6 ? common[pick] : "  Value" + std::to_string(i) + " := " + std::to_string(rng() % 1000) + ";");
  }
  return lines;
}

enum TShape {
  sChange2, sChange10, sChange100,  // one line in N changed
  sTurn2, sTurn10, sTurn100,        // one line in N changed, inserted, deleted in turn
  sInsert10, sDelete10,             // one line in 10 inserted, deleted
  sRandom10,                        // one line in 10 changed, inserted or deleted at random
  sMoved,                           // a tenth of the blocks of 1,000 lines put elsewhere
  sDifferent,                       // every line different
  sUnrelated,                       // the next lines of the sources
};

const char* const kShapeNames[] = {
    "1/2 changed",      "1/10 changed",   "1/100 changed", "1/2 in turn", "1/10 in turn",      "1/100 in turn",
    "1/10 inserted",    "1/10 deleted",   "1/10 at random", "blocks moved", "all lines differ", "unrelated",
};

TTextLines EditEvery(const TTextLines& lines, size_t every, TShape shape) {
  TTextLines edited;
  edited.reserve(lines.size() + lines.size() / every);
  int turn = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i % every != every / 2) {
      edited.push_back(lines[i]);
      continue;
    }
    const int kind = shape == sInsert10 ? 1 : shape == sDelete10 ? 2 : shape <= sChange100 ? 0 : turn++ % 3;
    if (kind == 0) edited.push_back(lines[i] + " // edited");
    else if (kind == 1) edited.insert(edited.end(), {"  Inserted" + std::to_string(i) + ";", lines[i]});
  }
  return edited;
}

TTextLines Shaped(const TTextLines& lines, TShape shape) {
  switch (shape) {
    case sChange2: case sTurn2: return EditEvery(lines, 2, shape);
    case sChange10: case sTurn10: case sInsert10: case sDelete10: return EditEvery(lines, 10, shape);
    case sChange100: case sTurn100: return EditEvery(lines, 100, shape);
    case sRandom10: {
      std::mt19937 rng(2);
      TTextLines edited;
      for (size_t i = 0; i < lines.size(); ++i) {
        const unsigned pick = rng() % 30;
        if (pick == 0) edited.push_back("  Changed" + std::to_string(i) + ";");
        else if (pick == 1) edited.insert(edited.end(), {"  Inserted" + std::to_string(i) + ";", lines[i]});
        else if (pick > 2) edited.push_back(lines[i]);
      }
      return edited;
    }
    case sMoved: {
      std::vector<size_t> order((lines.size() + 999) / 1000);
      for (size_t b = 0; b < order.size(); ++b) order[b] = b;
      std::mt19937 rng(3);
      for (size_t m = 0; m < order.size() / 10; ++m) {
        const size_t from = rng() % order.size();
        const size_t block = order[from];
        order.erase(order.begin() + static_cast<ptrdiff_t>(from));
        order.insert(order.begin() + static_cast<ptrdiff_t>(rng() % (order.size() + 1)), block);
      }
      TTextLines moved;
      for (const size_t b : order)
        moved.insert(moved.end(), lines.begin() + static_cast<ptrdiff_t>(b * 1000),
                     lines.begin() + static_cast<ptrdiff_t>(std::min(lines.size(), b * 1000 + 1000)));
      return moved;
    }
    case sDifferent: {
      TTextLines different = lines;
      for (std::string& line : different) line += " {2}";
      return different;
    }
    case sUnrelated: {
      const TTextLines& more = SourceLines(2 * lines.size());
      return TTextLines(more.begin() + static_cast<ptrdiff_t>(lines.size()), more.end());
    }
  }
  return lines;
}

struct TPair {
  TTokens Old, New;
};

TPair Keys(size_t count, TShape shape) {
  const TTextLines& oldLines = SourceLines(count);
  const TTextLines newLines = Shaped(oldLines, shape);
  return {LineKeys(oldLines, 0, static_cast<int32_t>(oldLines.size()) - 1),
          LineKeys(newLines, 0, static_cast<int32_t>(newLines.size()) - 1)};
}

template <void (*Compare)(TTokens&, TTokens&, TDiffTokens&)>
void BM_Compare(benchmark::State& state) {
  const auto shape = static_cast<TShape>(state.range(1));
  state.SetLabel(kShapeNames[shape]);
  TPair keys = Keys(static_cast<size_t>(state.range(0)), shape);
  TDiffTokens map;
  for (auto _ : state) {
    Compare(keys.Old, keys.New, map);
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["entries"] = static_cast<double>(map.size());
}

void PlainCompareTokens(TTokens& a, TTokens& b, TDiffTokens& map) { CompareTokens(a, b, map); }

void Shapes(benchmark::internal::Benchmark* benchmark, std::initializer_list<int64_t> sizes) {
  for (const int64_t size : sizes)
    for (int64_t shape = sChange2; shape <= sUnrelated; ++shape) benchmark->Args({size, shape});
  benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Compare<PlainCompareTokens>)->Name("BM_CompareTokens")->Apply([](auto* b) {
  Shapes(b, {10000, 300000, 1000000});
});
// Where the sampling search took minutes at 300,000 lines (one line in 2
// changed), it is timed on texts of 10,000.
BENCHMARK(BM_Compare<sampling::CompareTokens>)->Name("BM_SamplingCompareTokens")->Apply([](auto* b) {
  Shapes(b, {10000});
});
BENCHMARK(BM_Compare<reference::CompareTokens>)->Name("BM_ReferenceCompareTokens")->Args({2000, sRandom10})
    ->Unit(benchmark::kMillisecond);

// The merge command's work: keys, line map, both texts styled, the lines.
void BM_BuildMergeLines(benchmark::State& state) {
  const auto shape = static_cast<TShape>(state.range(1));
  state.SetLabel(kShapeNames[shape]);
  const TTextLines& oldLines = SourceLines(static_cast<size_t>(state.range(0)));
  const TTextLines newLines = Shaped(oldLines, shape);
  const TLineViews oldViews(oldLines.begin(), oldLines.end());
  const TLineViews newViews(newLines.begin(), newLines.end());
  TDiffTokens map;
  TMergeLines lines;
  try {
    for (auto _ : state) {
      BuildMergeLines(oldViews, newViews, map, lines);
      benchmark::DoNotOptimize(lines.Map.data());
    }
  } catch (const Exception& error) {
    // The styler refuses a string left open at a line's end, as the merge
    // command does; the run goes on to the next benchmark.
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_BuildMergeLines)->Args({300000, sChange10})->Args({300000, sTurn2})->Unit(benchmark::kMillisecond);

}  // namespace
