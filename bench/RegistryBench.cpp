// Reading and writing the settings file's text form at the sizes that were
// slow: a key with 80,000 sub-keys (about 3.4 MB), the same in reverse
// order, and a list of 40,000 items read back value by value.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/RegistryFile.h"

namespace {

std::string ManySubKeys(int count, bool reversed) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quarnel\\Brevant]\n\n";
  for (int i = 0; i < count; ++i)
    text += "[HKEY_CURRENT_USER\\Software\\Quarnel\\Brevant\\Key" +
            std::to_string(reversed ? count - i : i) + "]\n\"Value\"=\"x\"\n\n";
  return text;
}

void BM_ReadManySubKeys(benchmark::State& state) {
  const std::string text = ManySubKeys(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ParseRegistryText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadManySubKeys)->Args({10000, 0})->Args({20000, 0})->Args({40000, 0})->Args({80000, 0})->Args({160000, 0})->Args({80000, 1})->Unit(benchmark::kMillisecond);

void BM_WriteManySubKeys(benchmark::State& state) {
  const RegistryText parsed = ParseRegistryText(ManySubKeys(static_cast<int>(state.range(0)), false));
  for (auto _ : state) benchmark::DoNotOptimize(FormatRegistryText(parsed.Root));
}
BENCHMARK(BM_WriteManySubKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReadLongList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Opt]\n\"Count\"=dword:00000000\n";
  for (int i = 0; i < count; ++i) text += '"' + std::to_string(i) + "\"=\"item " + std::to_string(i) + "\"\n";
  for (auto _ : state) {
    const RegistryText parsed = ParseRegistryText(text);
    const RegKey& list = *parsed.Root.FindSubKey("HKEY_CURRENT_USER")->FindSubKey("Opt");
    for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(list.FindValue(std::to_string(i)));
  }
}
BENCHMARK(BM_ReadLongList)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
