// Splits one line of Object Pascal into the colour classes of the source
// editor. A comment or directive left open at a line's end carries into the
// next line through the returned state, so the editor colours line by line.
#pragma once

#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

// The colour classes of the editor's colour table, in table order. Pascal
// colouring never yields FunctionCall, Declaration or Statement; they are
// kept so the table holds every class a pane can be given.
#define QUARNEL_SYMBOL_KINDS(X) \
  X(Comment)                    \
  X(Number)                     \
  X(Strings)                    \
  X(Symbol)                     \
  X(Reserved)                   \
  X(Identifier)                 \
  X(Preproc)                    \
  X(FunctionCall)               \
  X(Declaration)                \
  X(Statement)                  \
  X(PlainText)

enum class TSymbolKind : uint8_t {
#define QUARNEL_SYMBOL_KIND_ENUM(Name) Name,
  QUARNEL_SYMBOL_KINDS(QUARNEL_SYMBOL_KIND_ENUM)
#undef QUARNEL_SYMBOL_KIND_ENUM
};

constexpr int kSymbolKindCount = 0
#define QUARNEL_SYMBOL_KIND_COUNT(Name) +1
    QUARNEL_SYMBOL_KINDS(QUARNEL_SYMBOL_KIND_COUNT)
#undef QUARNEL_SYMBOL_KIND_COUNT
    ;

// Where a line starts: in code, or inside a comment or directive that an
// earlier line opened with "{" or "(*".
enum class TLineState : int { Code, BraceComment, ParenComment, BraceDirective, ParenDirective };

struct TColourRun {
  int Start;
  int Length;
  TSymbolKind Kind;
  bool operator==(const TColourRun&) const = default;
};

// Appends the runs of `line` (adjacent runs of one kind merged) to `runs`
// and returns the state the next line starts in.
TLineState ColourPascalLine(QStringView line, TLineState state, std::vector<TColourRun>& runs);

// The state the next line starts in, as ColourPascalLine gives it, for a
// line of bytes in a code page whose ASCII bytes are always characters of
// their own; no run is made, so a long text is scanned quickly.
TLineState PascalLineEndState(std::string_view line, TLineState state);

// Reserved words of Object Pascal, compared without regard to ASCII case.
bool IsPascalReservedWord(QStringView word);
