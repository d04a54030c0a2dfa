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
//   save_models --tokens ROOT like the first form, but a digest of what
//                             scanning alone leaves after every token (the
//                             token, the cursor and the comment list),
//                             without and with the symbols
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
#include "parser/DelphiParser.h"
#include "base/AsciiCase.h"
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

// Length, CRC-32 and 64-bit FNV-1a of a stream of bytes: two independent
// sums, so that a change is all but certain to show.
class TDigest {
 public:
  void Add(std::string_view bytes) {
    Crc32Update(bytes.data(), static_cast<int32_t>(bytes.size()), crc_);
    for (const unsigned char c : bytes) fnv_ = (fnv_ ^ c) * 0x100000001b3ULL;
    size_ += bytes.size();
  }
  std::string Text() const {
    char text[64];
    std::snprintf(text, sizeof text, "%zu-%08x-%016llx", size_, crc_, static_cast<unsigned long long>(fnv_));
    return text;
  }

 private:
  size_t size_ = 0;
  uint32_t crc_ = 0xFFFFFFFF;
  uint64_t fnv_ = 0xcbf29ce484222325ULL;
};

std::string Digest(std::string_view bytes) {
  TDigest digest;
  digest.Add(bytes);
  return digest.Text();
}

std::string ModelDigest(const std::string& text, const std::vector<std::string>* symbols) {
  return Digest(SavedModel(text, symbols));
}

// The digest of every token of the text as the scanner leaves it.
std::string TokensDigest(const std::string& text, const std::vector<std::string>* symbols) {
  TDelphiParser scanner;
  if (symbols) scanner.Defines = *symbols;
  scanner.SetSource(text.data(), static_cast<int32_t>(text.size()));
  TDigest digest;
  auto put = [&digest](int32_t value) { digest.Add({reinterpret_cast<const char*>(&value), sizeof value}); };
  int32_t kind = 0;
  do {
    scanner.Get(kind);
    for (const TTokenPos& token : {scanner.T, scanner.La}) {
      put(token.Line);
      put(token.Col());
      put(token.Len);
      put(token.Pos);
    }
    put(kind);
    put(scanner.Ch);
    put(scanner.Line);
    put(scanner.LineStart);
    put(scanner.Pos);
    put(static_cast<int32_t>(scanner.CommentCount()));
    put(scanner.CommentFlag);
    put(scanner.ErrorCount);
  } while (kind != tkEOF);
  return digest.Text();
}

bool IsSource(const std::filesystem::path& path) {
  const std::string ext = ascii::Lower(path.extension().string());
  return ext == ".pas" || ext == ".pp" || ext == ".inc";
}

using TResult = std::string (*)(const std::string& text, const std::vector<std::string>* symbols);

int ListDigests(const std::filesystem::path& root, TResult result) {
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
    std::cout << file << ' ' << result(*text, nullptr) << ' ' << result(*text, &kDefaultSymbols) << '\n';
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
  if (args.size() == 1 && !args[0].starts_with("--")) return ListDigests(std::string(args[0]), ModelDigest);
  if (args.size() == 2 && args[0] == "--tokens") return ListDigests(std::string(args[1]), TokensDigest);
  if (args.size() == 2 && args[0] == "--dump") return Dump(std::string(args[1]), nullptr);
  if (args.size() == 2 && args[0] == "--dump-defines") return Dump(std::string(args[1]), &kDefaultSymbols);
  std::cerr << "usage: save_models ROOT | --dump FILE | --dump-defines FILE | --tokens ROOT\n";
  return 2;
}
