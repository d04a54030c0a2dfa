// Saves the declaration model of every Object Pascal source under a folder
// and prints a digest of each saved stream, once parsed without conditional
// symbols (as the console program parses) and once with the windowed
// program's default symbols. Two builds that print the same lines save the
// same bytes for every file; scripts/check-models.sh compares them.
//
//   save_models ROOT          one line per .pas/.pp/.inc file, in path order:
//                             <path below ROOT> <digest> <digest with symbols>
//   save_models --dump FILE   the saved model of FILE on standard output
//   save_models --dump-defines FILE   the same, parsed with the symbols
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/PasSrc.h"
#include "support/AsciiCase.h"
#include "support/Crc1632.h"

namespace {

const std::vector<std::string> kDefaultSymbols = {"VER130", "WIN32", "CPU386"};

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The saved model, or the message of the error that ended the parse or the
// save (an error is a result too, and must stay the same).
std::string SavedModel(const std::string& text, const std::vector<std::string>* symbols) {
  try {
    TPasSrc model;
    model.Parse(text.data(), static_cast<int32_t>(text.size()), symbols);
    std::ostringstream out(std::ios::binary);
    model.SaveToStream(out);
    return out.str();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

// Length, CRC-32 and 64-bit FNV-1a of the bytes: two independent sums, so
// that a change is all but certain to show.
std::string Digest(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFF;
  Crc32Update(bytes.data(), static_cast<int32_t>(bytes.size()), crc);
  uint64_t fnv = 0xcbf29ce484222325ULL;
  for (const unsigned char c : bytes) fnv = (fnv ^ c) * 0x100000001b3ULL;
  char digest[64];
  std::snprintf(digest, sizeof digest, "%zu-%08x-%016llx", bytes.size(), crc,
                static_cast<unsigned long long>(fnv));
  return digest;
}

bool IsSource(const std::filesystem::path& path) {
  const std::string ext = ascii::Lower(path.extension().string());
  return ext == ".pas" || ext == ".pp" || ext == ".inc";
}

int ListDigests(const std::filesystem::path& root) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::cerr << "save_models: not a folder: " << root.string() << "\n";
    return 2;
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
    if (entry.is_regular_file() && IsSource(entry.path()))
      files.push_back(entry.path().lexically_relative(root).generic_string());
  if (ec) {
    std::cerr << "save_models: " << root.string() << ": " << ec.message() << "\n";
    return 2;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const auto text = ReadFile(root / file);
    if (!text) {
      std::cout << file << " unreadable unreadable\n";
      continue;
    }
    std::cout << file << ' ' << Digest(SavedModel(*text, nullptr)) << ' '
              << Digest(SavedModel(*text, &kDefaultSymbols)) << '\n';
  }
  return 0;
}

int Dump(const std::filesystem::path& file, const std::vector<std::string>* symbols) {
  const auto text = ReadFile(file);
  if (!text) {
    std::cerr << "save_models: cannot read " << file.string() << "\n";
    return 2;
  }
  const std::string model = SavedModel(*text, symbols);
  std::cout.write(model.data(), static_cast<std::streamsize>(model.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && !args[0].starts_with("--")) return ListDigests(std::string(args[0]));
  if (args.size() == 2 && args[0] == "--dump") return Dump(std::string(args[1]), nullptr);
  if (args.size() == 2 && args[0] == "--dump-defines") return Dump(std::string(args[1]), &kDefaultSymbols);
  std::cerr << "usage: save_models ROOT | --dump FILE | --dump-defines FILE\n";
  return 2;
}
