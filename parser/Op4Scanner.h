// The Object Pascal scanner: how a character is read, how the three comment
// forms are skipped and recorded, and how the next token is recognised.
#pragma once

#include <array>
#include <cstdint>

#include "parser/CoCoScanner.h"
#include "parser/TokenKinds.h"

class TOp4Scanner : public TCoCoScanner {
 public:
  // A byte reads upper-cased in ASCII; Ctrl-Z reads as the end of the text.
  static const TCharMap kCharMap;
  // The scanning state in which a token starts, by its first character.
  static const std::array<uint8_t, 256> StartState;

  TOp4Scanner();

  // Called when Ch is "/", "{" or "(": skips one comment and records it.
  // True when a complete comment was skipped; a lone "/" or "(" is undone.
  bool Comment() override;

  // Skips blanks and comments, moves La into T and scans the next token
  // into La; Kind receives its kind.
  void Get(int32_t& kind);

  // The keyword kind of the identifier just scanned, or tkIdent.
  int32_t CheckKeyword() const;

  // Advances with NextCh until Ch is "{" or the text has ended (#0):
  // conditional compilation passes over the raw text of a skipped branch.
  void AdvanceToBrace();

 private:
  class TCursor;  // the cursor in locals while scanning (Op4Scanner.cpp)
  int32_t Scan(int state);
  void UndoLoneChar(char c, int32_t line, int32_t lineStart);
};
