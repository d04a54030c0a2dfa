// The merge document: every line of the old and the new text in merged
// order, each syntax-styled and coloured by where it is found (black in
// both, red only in the old text, blue only in the new one), as the RTF text
// the merge window loads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/LineDiff.h"

using TTextLines = std::vector<std::string>;

// Receives the progress texts of the merge steps.
using TMergeProgress = std::function<void(const std::string& text)>;

// The colour switch of merge-map entry Index: "\cf2 " for a line only in the
// old text, "\cf3 " for one only in the new text, "\cf1 " otherwise
// (including an index outside the map).
std::string MergeLinePrefix(const TDiffTokens& mergeMap, int index);

// The merge map with every entry of a common run whose two lines differ in
// their bytes (the line keys ignore letter case and most blanks) split into
// the old line, only in the old text, and the new line, only in the new
// text; only byte-identical lines stay common. Within a run of such lines
// and the neighbouring lines of one text only, the old lines come first, so
// each run reads as one change. The map's entries for the old text must
// follow its lines 0, 1, 2... in order, as CompareTokens makes them.
TDiffTokens SplitUnequalLines(const TDiffTokens& mergeMap, const TTextLines& oldLines,
                              const TTextLines& newLines);

// The converter's RTF lines for a text of Lines (joined with CR LF): three
// header lines, then line n + 3 for source line n, then the closing line.
TTextLines PasToRtfLines(const TTextLines& lines);

// The document from the merge map and the RTF lines of both conversions:
// their header, one line per map entry, and the closing lines.
TTextLines AssembleMergeDocument(const TDiffTokens& mergeMap, const TTextLines& oldRtf,
                                 const TTextLines& newRtf);

// The merge command's work: line keys, merge map, both conversions and the
// document. Returns false, with an empty map and document, when both texts
// are empty. Progress, when given, receives the texts of the steps. Each
// text is let go as soon as it is converted, so that a large merge holds
// less at a time.
bool BuildMergeDocument(TTextLines oldLines, TTextLines newLines,
                        TDiffTokens& mergeMap, TTextLines& document,
                        const TMergeProgress& progress = nullptr);

// The document as the text loaded into the merge window: each line
// followed by CR LF.
std::string MergeDocumentText(const TTextLines& document);
