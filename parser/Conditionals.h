// Conditional compilation: the directives {$DEFINE}, {$UNDEF}, {$IFDEF},
// {$IFNDEF}, {$IFOPT}, {$ELSE} and {$ENDIF}, obeyed against a symbol list
// while the text is scanned, so that a branch whose condition fails is
// skipped before the scanner sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parser/Op4Scanner.h"

// The symbols that count as defined, in the order they were added; they
// match without regard to ASCII letter case.
using TDefines = std::vector<std::string>;

bool IsDefined(const TDefines& defines, std::string_view symbol);

// Called right after Scanner has skipped and recorded a comment: takes the
// comment list (emptying it) and obeys the directive the comment holds.
// After a failed condition or an {$ELSE}, the skipped branch has been passed
// over and Scanner stands after the directive that ended it.
void ObeyDirective(TOp4Scanner& scanner, TDefines& defines);
