// The table of Pascal words: the set each user takes from it, written out
// word by word, and the scanner reading each word as the table says.
#include "parser/PascalWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AsciiCase.h"
#include "parser/Op4Scanner.h"

namespace {

// Copies a fixed-size array of words into a vector, its size deduced, so each set can be compared
// with a written-out list of any length and printed in a failure message.
template <size_t N>
std::vector<std::string_view> AsVector(const std::array<std::string_view, N>& words) {
  return {words.begin(), words.end()};
}

// Each set is spelled out in full and compared as a sequence, so a word added to, dropped from or
// moved within the table fails here; the expected lists give the words in upper case and
// alphabetical order.
TEST(PascalWords, EachSetHoldsItsWords) {
  // Set names the list in failure messages; words is what the table yields, and expected is that
  // list written out by hand.
  struct Case {
    const char* set;
    std::vector<std::string_view> words, expected;
  } cases[] = {
      {"the scanner's keywords", AsVector(kKeywordWords),
       {"ABSOLUTE", "ABSTRACT", "AND", "ANSISTRING", "ARRAY", "ASM", "ASSEMBLER", "AUTOMATED",
        "BEGIN", "CASE", "CDECL", "CLASS", "CONST", "CONSTRUCTOR", "CONTAINS", "DEFAULT",
        "DESTRUCTOR", "DISPID", "DISPINTERFACE", "DIV", "DYNAMIC", "END", "EXCEPT", "EXPORT",
        "EXPORTS", "EXTERNAL", "FAR", "FILE", "FINALIZATION", "FINALLY", "FORWARD", "FUNCTION",
        "IMPLEMENTATION", "IMPLEMENTS", "IN", "INDEX", "INITIALIZATION", "INTERFACE", "IS", "LABEL",
        "LIBRARY", "MESSAGE", "MOD", "NAME", "NEAR", "NIL", "NODEFAULT", "NOT", "OBJECT", "OF",
        "OR", "OUT", "OVERLOAD", "OVERRIDE", "PACKAGE", "PACKED", "PASCAL", "PRIVATE", "PROCEDURE",
        "PROGRAM", "PROPERTY", "PROTECTED", "PUBLIC", "PUBLISHED", "READ", "READONLY", "RECORD",
        "REGISTER", "REINTRODUCE", "REQUIRES", "RESIDENT", "RESOURCESTRING", "SAFECALL", "SET",
        "SHL", "SHORTSTRING", "SHR", "STDCALL", "STORED", "STRING", "THREADVAR", "TRY", "TYPE",
        "UNIT", "USES", "VAR", "VIRTUAL", "WIDESTRING", "WRITE", "WRITEONLY", "XOR"}},
      {"bold in a pane", AsVector(WordsIn<wsBold>()),
       {"AND", "ARRAY", "AS", "ASM", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR", "DESTRUCTOR",
        "DISPINTERFACE", "DIV", "DO", "DOWNTO", "ELSE", "END", "EXCEPT", "EXPORTS", "FILE",
        "FINALIZATION", "FINALLY", "FOR", "FUNCTION", "GOTO", "IF", "IMPLEMENTATION", "IN",
        "INHERITED", "INITIALIZATION", "INLINE", "INTERFACE", "IS", "LABEL", "LIBRARY", "MOD",
        "NIL", "NOT", "OBJECT", "OF", "OR", "OUT", "PACKED", "PROCEDURE", "PROGRAM", "PROPERTY",
        "RAISE", "RECORD", "REPEAT", "RESOURCESTRING", "SET", "SHL", "SHR", "STRING", "THEN",
        "THREADVAR", "TO", "TRY", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "WHILE", "WITH", "XOR"}},
      {"reserved for the RTF converter", AsVector(WordsIn<wsRtfReserved>()),
       {"ABSOLUTE", "ABSTRACT", "AND", "ARRAY", "AS", "ASM", "ASSEMBLER", "AUTOMATED", "BEGIN",
        "CASE", "CDECL", "CLASS", "CONST", "CONSTRUCTOR", "DEFAULT", "DESTRUCTOR", "DISPID",
        "DISPINTERFACE", "DIV", "DO", "DOWNTO", "DYNAMIC", "ELSE", "END", "EXCEPT", "EXPORT",
        "EXPORTS", "EXTERNAL", "FAR", "FILE", "FINALIZATION", "FINALLY", "FOR", "FORWARD",
        "FUNCTION", "GOTO", "IF", "IMPLEMENTATION", "IN", "INDEX", "INHERITED", "INITIALIZATION",
        "INLINE", "INTERFACE", "IS", "LABEL", "LIBRARY", "MESSAGE", "MOD", "NAME", "NEAR", "NIL",
        "NODEFAULT", "NOT", "OBJECT", "OF", "OR", "OUT", "OVERRIDE", "PACKED", "PASCAL", "PRIVATE",
        "PROCEDURE", "PROGRAM", "PROPERTY", "PROTECTED", "PUBLIC", "PUBLISHED", "RAISE", "READ",
        "READONLY", "RECORD", "REGISTER", "REPEAT", "RESIDENT", "RESOURCESTRING", "SAFECALL", "SET",
        "SHL", "SHR", "STDCALL", "STORED", "STRING", "STRINGRESOURCE", "THEN", "THREADVAR", "TO",
        "TRY", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "VIRTUAL", "WHILE", "WITH", "WRITE",
        "WRITEONLY", "XOR"}},
      {"the converter's directives", AsVector(WordsIn<wsRtfDirective>()),
       {"AUTOMATED", "INDEX", "NAME", "NODEFAULT", "READ", "READONLY", "RESIDENT", "STORED",
        "STRINGRESOURCE", "WRITE", "WRITEONLY"}},
      {"the converter's always plain directives", AsVector(WordsIn<wsRtfAlwaysPlain>()),
       {"NAME", "RESIDENT", "STRINGRESOURCE"}},
      {"the converter's words ending a property", AsVector(WordsIn<wsRtfEndsProperty>()),
       {"END", "FUNCTION", "PRIVATE", "PROCEDURE", "PROTECTED", "PUBLIC", "PUBLISHED"}},
  };
  // EXPECT_EQ on vectors checks the length, the order and every word, and it labels a failure with
  // the set's name.
  for (const Case& c : cases) EXPECT_EQ(c.words, c.expected) << c.set;
}

TEST(PascalWords, TheScannerReadsEachWordAsItsRowSays) {
  // Every row of the table is scanned on its own, as the only text of a fresh scanner, so nothing
  // that comes before it can change how it is read.
  for (const TPascalWord& word : kPascalWords) {
    // Lower-casing the row's text checks that the scanner finds the word whatever its letter case,
    // and not only as the table spells it.
    const std::string text = ascii::Lower(word.Text);
    TOp4Scanner scanner;
    scanner.SetSource(text.data(), static_cast<int32_t>(text.size()));
    int32_t kind = -1;
    // Get reads the first token and stores its kind in the variable passed to it, and that kind
    // must equal the row's Kind.
    scanner.Get(kind);
    EXPECT_EQ(kind, word.Kind) << word.Text;
  }
}

}  // namespace
