// Shared by the parser tests: the token checksum computed independently of
// the parser, and a parse of a text into a model with its error count.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/PasSrc.h"
#include "parser/DelphiParser.h"
#include "base/AsciiCase.h"
#include "support/Crc1632.h"

// The CRC-32 register of a token's text upper-cased in ASCII.
inline uint32_t TokenRegister(std::string_view text) {
  const std::string upper = ascii::Upper(text);
  uint32_t crc = 0xFFFFFFFF;
  Crc32Update(upper.data(), static_cast<int32_t>(upper.size()), crc);
  return crc;
}

// The running token checksum from Start over a run of tokens, one step of
// H x B + register per token.
inline uint64_t Rolled(uint64_t start, std::initializer_list<std::string_view> tokens) {
  uint64_t h = start;
  for (const std::string_view t : tokens) h = h * kChecksumBase + TokenRegister(t);
  return h;
}

// The token checksum of a run of tokens.
inline TTokenChecksum RunCrc(std::initializer_list<std::string_view> tokens) {
  return static_cast<TTokenChecksum>(Rolled(0, tokens));
}

// The whole-text checksum of a parse that consumed exactly these tokens:
// the run that starts with the empty token of a new parse.
inline TTokenChecksum WholeTextCrc(std::initializer_list<std::string_view> tokens) {
  return static_cast<TTokenChecksum>(Rolled(TokenRegister(""), tokens));
}

// The parser's state as a trial saves it.
inline TParserState StateOf(const TOp4Parser& parser) {
  TParserState s;
  parser.SaveStateTo(s);
  return s;
}

struct TParsed {
  std::unique_ptr<TPasSrc> Model = std::make_unique<TPasSrc>();
  int32_t Errors = 0;
  std::vector<int32_t> ErrorNumbers;
};

// Parses Text as the model's parse operation does, counting the errors.
inline TParsed ParseText(std::string_view text, const std::vector<std::string>& defines = {}) {
  static thread_local std::vector<int32_t>* numbers = nullptr;
  TParsed result;
  TDelphiParser parser;
  parser.Sink = result.Model.get();
  parser.Defines = TDefines(defines);
  numbers = &result.ErrorNumbers;
  parser.OnError = [](TCoCoScanner*, int32_t errNo, int32_t, int32_t, int32_t) { numbers->push_back(errNo); };
  parser.Parse(text.data(), static_cast<int32_t>(text.size()));
  result.Model->Sort();
  result.Errors = parser.ErrorCount;
  return result;
}
