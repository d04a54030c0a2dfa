// Reading and writing the settings file's text form at the sizes that were
// slow: a key with 80,000 sub-keys (about 3.4 MB), the same in reverse
// order, and a list of 40,000 items read back value by value; and one
// change of a settings file of up to 2M sections (94 MB) as a program makes
// it, read, changed and written, with the memory it takes beside the file's
// size (peak_x_file; reset per benchmark, so run one size at a time or
// trust the largest).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

// A number of kB from /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  return -1;
}

// A settings file of Count sections of about 47 bytes each, each a key of
// its own under one key, in the order the store writes them.
std::string SettingsFileOfSections(int count) {
  static char folder[] = "/tmp/registry-bench-XXXXXX";
  static const bool made = ::mkdtemp(folder) != nullptr;
  const std::string name = std::string(made ? folder : "/tmp") + "/sections" + std::to_string(count) + ".reg";
  std::FILE* file = std::fopen(name.c_str(), "w");
  std::fputs("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quarnel]\n\n", file);
  for (int i = 0; i < count; ++i) std::fprintf(file, "[HKEY_CURRENT_USER\\Software\\Quarnel\\K%07d]\n\n", i);
  std::fclose(file);
  return name;
}

void BM_ChangeOfALargeSettingsFile(benchmark::State& state) {
  const std::string name = SettingsFileOfSections(static_cast<int>(state.range(0)));
  std::ifstream in(name, std::ios::ate | std::ios::binary);
  const auto size = static_cast<double>(in.tellg());
  // The peak from here on (writing 5 resets it to the current size).
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKilobytes("VmRSS:");
  int n = 0;
  for (auto _ : state) {
    RegistryStore store(name);
    store.Change([&](RegKey& root) {
      RegKey& software = root.FindSubKey("HKEY_CURRENT_USER")->AddSubKey("Software");
      software.SetValue("N", REG_DWORD, std::string(4, static_cast<char>(++n)));
    });
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["file_MiB"] = size / (1 << 20);
  state.counters["peak_x_file"] = static_cast<double>(StatusKilobytes("VmHWM:") - before) * 1024 / size;
  ::unlink(name.c_str());
}
BENCHMARK(BM_ChangeOfALargeSettingsFile)->Arg(500000)->Arg(1000000)->Arg(2000000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
