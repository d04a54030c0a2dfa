// A memo's text as the list of 8-bit lines (in the ANSI code page of the
// sources) that the report window and the setup dialog read and write: an
// empty memo holds no line, and a line break at the very end makes no empty
// line after it.
#pragma once

#include <QPlainTextEdit>

#include "support/Classes2.h"

TStringList MemoLines(const QPlainTextEdit& memo);
void SetMemoLines(QPlainTextEdit& memo, const TStringList& lines);
