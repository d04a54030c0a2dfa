// The Object Pascal scanner: how a character is read, how the three comment
// forms are skipped and recorded, and how the next token is recognised.
#pragma once

#include <array>
#include <cstdint>

#include "parser/CoCoScanner.h"
#include "parser/TokenKinds.h"

// The states of the token machine, numbered as the scanner's tables number
// them: a token starts in the state its first character gives (StartState),
// and each step reads one character more.
enum TScanState : uint8_t {
  stLBrack = 1, stRBrack = 2, stIdent = 3, stHexStart = 4, stHexDigits = 5,
  stIntegerBeforeRange = 6, stExponentStart = 7, stExponentSign = 8, stExponentDigits = 9,
  stString = 10, stCharStart = 11, stCharDecimal = 12, stCharHexStart = 13, stCharHex = 14,
  stDigits = 15, stStringQuote = 16, stMoreDigits = 17, stDigitsPoint = 18, stFraction = 19,
  stFractionExponentStart = 20, stFractionExponentDigits = 21, stFractionExponentSign = 22,
  stLParen = 23, stRParen = 24, stSemicolon = 25, stPeriod = 26, stComma = 27, stEqual = 28,
  stPlus = 29, stColon = 30, stDotDot = 31, stCaret = 32, stGreater = 33, stLess = 34,
  stLessEqual = 35, stGreaterEqual = 36, stNotEqual = 37, stMinus = 38, stStar = 39, stSlash = 40,
  stAt = 41, stEnd = 42, stNoSym = 43
};

class TOp4Scanner : public TCoCoScanner {
 public:
  // A byte reads upper-cased in ASCII; Ctrl-Z reads as the end of the text.
  static const TCharMap kCharMap;
  // The scanning state in which a token starts, by its first character.
  static const std::array<uint8_t, 256> StartState;

  TOp4Scanner();

  // Called when Ch is "/", "{" or "(": skips one comment and records it.
  // True when a complete comment was skipped; a lone "/" or "(" is left
  // where it is.
  bool Comment() override;
  // Comment without recording the comment: only the text is passed over.
  bool PassComment();

  // The token checksum's register of a token's text upper-cased (CRC-32
  // without final inversion), for the token of Len bytes at Pos.
  struct TTextRegister {
    int32_t Pos = -1;
    int32_t Len = 0;
    uint32_t Register = 0;
  };
  // Set by Get for the identifiers and tokens of one character
  // it scans on its common path, where the text is at hand. It holds for a
  // token of the same place and length in the same text, as a rewind may
  // bring back, and is dropped when another text is attached.
  TTextRegister LaText;
  // Skips blanks and comments, moves La into T and scans the next token
  // into La; Kind receives its kind. Sets LaText where it can.
  void Get(int32_t& kind);

  // The keyword kind of the identifier just scanned, or tkIdent.
  int32_t CheckKeyword() const;

  // Whether the end-of-text token at Pos ends the text before its physical
  // end: it stands on a NUL or Ctrl-Z byte inside it. A Ctrl-Z with nothing
  // after it but blanks, line ends and more Ctrl-Z (what DOS editors
  // appended) ends the text as its physical end does.
  bool EndsTextEarly(int32_t pos) const;

  // Advances with NextCh until Ch is "{" or the text has ended (#0):
  // conditional compilation passes over the raw text of a skipped branch.
  void AdvanceToBrace();

 private:
  class TCursor;  // the cursor in locals while scanning (Op4Scanner.cpp)
  // Get for the tokens that take more than one look at their characters,
  // at the token's first character. Get itself handles the common ones.
  [[gnu::noinline]] void GetAny(int32_t& kind);
  // Passes the comment at Ch and those that follow it directly.
  [[gnu::noinline]] void PassComments();
  void SourceChanged() override { LaText = {}; }
  int32_t Scan(int state);  // state: a TScanState
};
