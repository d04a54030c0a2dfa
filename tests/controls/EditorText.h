// Puts a text in a pane and reads it back the ways the programs do: shown
// as the lines of no file (as the diff view is), read line by line.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "controls/TextCodec.h"
#include "controls/editor/EditorLines.h"
#include "controls/editor/SourceEditor.h"
#include "controls/editor/TextDocument.h"
#include "platform/TextLines.h"

// Shows Text's lines (CR LF, LF or CR ends) in the code page the program
// would read its bytes in; they are no file's, so a save ends them with LF.
inline void ShowText(TEditorLines& lines, const std::string& text) {
  auto file = std::make_shared<const TTextFileLines>(text);
  lines.Show(std::make_shared<TFileLinesSource>(std::move(file)), TTextCodec::For(text));
}

// No lines, in the code page the pane has.
inline void ShowNothing(TEditorLines& lines) {
  auto none = std::make_shared<TFileLinesSource>(std::make_shared<const TTextFileLines>());
  lines.Show(std::move(none), lines.Document().Codec());
}

// Every line's bytes followed by CR LF.
inline std::string LinesText(const TEditorLines& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Get(i) + "\r\n";
  return text;
}

// The characters of a pane's line Index.
inline QString PaneLine(const TSourceEditor& pane, int index) { return pane.Lines().Document().Text(index); }
