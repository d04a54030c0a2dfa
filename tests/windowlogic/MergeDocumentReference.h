// The merge document written the first way, as RTF text: the converter's
// RTF lines of both texts assembled by the merge map, each line's colour
// switch after the paragraph mark that ends the line before it, so that
// mark keeps the earlier line's own colour. The merge command builds its
// lines without RTF (BuildMergeLines); tests check those lines against what
// ReadRtf reads from this document, and write workspaces with it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "windowlogic/MergeDocument.h"
#include "windowlogic/PasToRtf.h"

namespace reference {

inline constexpr std::string_view kParagraph = "\\par ";
inline constexpr size_t kHeaderLines = 3;

// The colour switch of merge-map entry Index: "\cf2 " for a line only in the
// old text, "\cf3 " for one only in the new text, "\cf1 " otherwise
// (including an index outside the map).
inline std::string MergeLinePrefix(const TDiffTokens& mergeMap, int index) {
  if (index >= 0 && static_cast<size_t>(index) < mergeMap.size()) {
    if (mergeMap[index].Kind == lmFirst) return "\\cf2 ";
    if (mergeMap[index].Kind == lmSecond) return "\\cf3 ";
  }
  return "\\cf1 ";
}

// The converter's RTF lines for a text of Lines (joined with CR LF): three
// header lines, then line n + 3 for source line n, then the closing line.
inline TTextLines PasToRtfLines(const TTextLines& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) (text += i > 0 ? "\r\n" : "") += lines[i];
  TPasConversion conversion;
  conversion.LoadHighlighting(0);
  conversion.WriteTextLine(text);
  conversion.SetPosition(0);
  conversion.ConvertToRtf();
  // Split at CR LF; a final CR LF ends the last line and starts none.
  TTextLines rtf;
  for (std::string_view rest = conversion.Data(); !rest.empty();) {
    const size_t end = rest.find("\r\n");
    rtf.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }
  return rtf;
}

// The tokens of source line N: its RTF line without the paragraph mark that
// every line but the first begins with.
inline std::string_view SourceLineTokens(const TTextLines& rtf, int32_t n) {
  std::string_view line = rtf.at(static_cast<size_t>(n) + kHeaderLines);
  if (line.starts_with(kParagraph)) line.remove_prefix(kParagraph.size());
  return line;
}

// The document from the merge map and the RTF lines of both conversions:
// their header, one line per map entry, and the closing lines.
inline TTextLines AssembleMergeDocument(const TDiffTokens& mergeMap, const TTextLines& oldRtf,
                                        const TTextLines& newRtf) {
  TTextLines document(oldRtf.begin(), oldRtf.begin() + std::min(kHeaderLines, oldRtf.size()));
  for (size_t e = 0; e < mergeMap.size(); ++e) {
    const TTextLines& rtf = mergeMap[e].Kind == lmFirst ? oldRtf : newRtf;
    std::string line(e > 0 ? kParagraph : "");
    line += MergeLinePrefix(mergeMap, static_cast<int>(e));
    line += SourceLineTokens(rtf, mergeMap[e].Index);
    document.push_back(std::move(line));
  }
  document.insert(document.end(), {"", "\\par }", ""});
  return document;
}

// The merge document as RTF lines, with the merge command's map and steps.
// Returns false, with an empty map and document, when both texts are empty.
inline bool BuildMergeDocument(const TTextLines& oldLines, const TTextLines& newLines, TDiffTokens& mergeMap,
                               TTextLines& document, const TMergeProgress& progress = nullptr) {
  document.clear();
  if (!FindMergeMap(TLineViews(oldLines.begin(), oldLines.end()), TLineViews(newLines.begin(), newLines.end()),
                    mergeMap, progress))
    return false;
  if (progress) progress("Add sintax highlighting ...");
  const TTextLines oldRtf = PasToRtfLines(oldLines);
  const TTextLines newRtf = PasToRtfLines(newLines);
  if (progress) progress("Make merge result ...");
  document = AssembleMergeDocument(mergeMap, oldRtf, newRtf);
  return true;
}

// The document as the text loaded into the merge window: each line
// followed by CR LF.
inline std::string MergeDocumentText(const TTextLines& document) {
  std::string text;
  for (const std::string& line : document) (text += line) += "\r\n";
  return text;
}

}  // namespace reference
