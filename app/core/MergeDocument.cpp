// Assembling the merge document from the line map and the converter's RTF
// lines. Each line's colour switch comes after the paragraph mark that ends
// the line before it, so that mark keeps the earlier line's own colour: the
// merge window reads an empty line's state from its mark.
#include "app/core/MergeDocument.h"

#include "app/core/MergeEditLogic.h"
#include "app/core/PasToRtf.h"

#include <future>
#include <utility>

namespace {

// The RTF paragraph mark that ends a line; AssembleMergeDocument puts it at the start of every
// document line but the first, before that line's colour switch.
constexpr std::string_view kParagraph = "\\par ";
constexpr size_t kHeaderLines = 3;

// Lines split at CR LF; a final CR LF ends the last line and starts none.
TTextLines SplitLines(std::string_view text) {
  TTextLines lines;
  while (!text.empty()) {
    // When no CR LF is left, find returns npos and substr(0, npos) takes the rest; "a\r\n\r\nb"
    // gives "a", "", "b", and "a\r\n" gives only "a".
    const size_t end = text.find("\r\n");
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  return lines;
}

template <class Lines>
std::string JoinLines(const Lines& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    // CR LF goes between lines only, so "a", "b" give "a\r\nb"; the reserve above counts one pair
    // more than this needs.
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// What the converter makes of Text's lines, as PasToRtfLines converts them.
TStyledLines StyledLines(std::shared_ptr<const TTextFileLines> text) {
  TPasConversion conversion;
  // Mode 0 makes reserved words bold and reads no IDE settings.
  conversion.LoadHighlighting(0);
  return conversion.ConvertToStyledLines(std::move(text));
}

template <class Lines>
TDiffTokens SplitUnequal(const TDiffTokens& mergeMap, const Lines& oldLines, const Lines& newLines) {
  TDiffTokens result;
  result.reserve(mergeMap.size());
  TDiffTokens onlyOld, onlyNew;  // the coloured run being collected
  auto endRun = [&] {
    result.insert(result.end(), onlyOld.begin(), onlyOld.end());
    result.insert(result.end(), onlyNew.begin(), onlyNew.end());
    onlyOld.clear();
    onlyNew.clear();
  };
  int32_t nextOld = 0;  // the old line a common entry stands for
  for (const TLineMapRec& entry : mergeMap) {
    // An old-only entry's Index is its old line, so the next common entry stands for the line
    // after it.
    if (entry.Kind == lmFirst) {
      onlyOld.push_back(entry);
      nextOld = entry.Index + 1;
    } else if (entry.Kind == lmSecond) {
      onlyNew.push_back(entry);
    } else if (oldLines.at(static_cast<size_t>(nextOld)) != newLines.at(static_cast<size_t>(entry.Index))) {
      onlyOld.push_back({lmFirst, nextOld++});
      onlyNew.push_back({lmSecond, entry.Index});
    } else {
      // An identical pair closes the run: its old-only entries go out before its new-only ones,
      // then the common entry.
      endRun();
      result.push_back(entry);
      ++nextOld;
    }
  }
  // Flushes a run that reaches the end of the map.
  endRun();
  return result;
}

// The merge map of the two texts, their lines keyed side by side; false
// when both are empty, or when Stop was requested before it was found.
template <class Lines, class Say>
bool FindMergeMap(const Lines& oldLines, const Lines& newLines, TDiffTokens& mergeMap, const Say& say,
                  std::stop_token stop = {}) {
  // The old keys are worked out on another thread while this one works out the new keys; get()
  // waits for the task before oldLines can leave scope.
  auto oldKeysSoon = std::async(std::launch::async, [&oldLines] {
    // LineKeys takes an inclusive range, so an empty text passes -1 as its last line.
    return LineKeys(oldLines, 0, static_cast<int32_t>(oldLines.size()) - 1);
  });
  TTokens newKeys = LineKeys(newLines, 0, static_cast<int32_t>(newLines.size()) - 1);
  TTokens oldKeys = oldKeysSoon.get();
  mergeMap.clear();
  say("Find merge map ...");
  // Both key lists empty: false before CompareTokens runs, with the map already cleared.
  if (oldKeys.empty() && newKeys.empty()) return false;
  if (!CompareTokens(oldKeys, newKeys, mergeMap, std::move(stop))) return false;
  // The split needs the lines themselves, because equal keys do not mean equal bytes.
  mergeMap = SplitUnequal(mergeMap, oldLines, newLines);
  return true;
}

// The tokens of source line N: its RTF line without the paragraph mark that
// every line but the first begins with.
std::string_view SourceLineTokens(const TTextLines& rtf, int32_t n) {
  // at() throws for a line index outside the converted RTF.
  std::string_view line = rtf.at(static_cast<size_t>(n) + kHeaderLines);
  if (line.starts_with(kParagraph)) line.remove_prefix(kParagraph.size());
  return line;
}

}  // namespace

TLineViews LineViews(const TTextFileLines& text) {
  TLineViews lines;
  lines.reserve(text.Count());
  for (size_t i = 0; i < text.Count(); ++i) lines.push_back(text.Line(i));
  return lines;
}

std::string MergeLinePrefix(const TDiffTokens& mergeMap, int index) {
  // A negative or past-the-end index falls through to "\cf1 ".
  if (index >= 0 && static_cast<size_t>(index) < mergeMap.size()) {
    if (mergeMap[index].Kind == lmFirst) return "\\cf2 ";
    if (mergeMap[index].Kind == lmSecond) return "\\cf3 ";
  }
  return "\\cf1 ";
}

TDiffTokens SplitUnequalLines(const TDiffTokens& mergeMap, const TTextLines& oldLines,
                              const TTextLines& newLines) {
  return SplitUnequal(mergeMap, oldLines, newLines);
}

TTextLines PasToRtfLines(const TTextLines& lines) {
  TPasConversion conversion;
  conversion.LoadHighlighting(0);
  conversion.WriteTextLine(JoinLines(lines));
  // WriteTextLine leaves the position after the written bytes, and ConvertToRtf converts from the
  // current position, so it must go back to 0 first.
  conversion.SetPosition(0);
  conversion.ConvertToRtf();
  return SplitLines(conversion.Data());
}

TTextLines AssembleMergeDocument(const TDiffTokens& mergeMap, const TTextLines& oldRtf,
                                 const TTextLines& newRtf) {
  // Only the old conversion's header is kept (at most three lines); the new one's is not used.
  TTextLines document(oldRtf.begin(), oldRtf.begin() + std::min(kHeaderLines, oldRtf.size()));
  for (size_t e = 0; e < mergeMap.size(); ++e) {
    // Common and new-only entries hold new-line numbers, so only old-only entries read the old
    // RTF.
    const TTextLines& rtf = mergeMap[e].Kind == lmFirst ? oldRtf : newRtf;
    std::string line(e > 0 ? kParagraph : "");
    line += MergeLinePrefix(mergeMap, static_cast<int>(e));
    line += SourceLineTokens(rtf, mergeMap[e].Index);
    document.push_back(std::move(line));
  }
  // Closes the document: an empty line, the last paragraph mark with the closing brace, an empty
  // line.
  document.insert(document.end(), {"", "\\par }", ""});
  return document;
}

bool BuildMergeDocument(const TTextLines& oldLines, const TTextLines& newLines,
                        TDiffTokens& mergeMap, TTextLines& document, const TMergeProgress& progress) {
  auto say = [&progress](const char* text) {
    if (progress) progress(text);
  };
  // Cleared first, so a false return leaves the document empty.
  document.clear();
  if (!FindMergeMap(oldLines, newLines, mergeMap, say)) return false;

  say("Add sintax highlighting ...");
  // The two conversions run one after the other here; BuildMergeLines styles both texts on their
  // own threads instead.
  const TTextLines oldRtf = PasToRtfLines(oldLines);
  const TTextLines newRtf = PasToRtfLines(newLines);

  say("Make merge result ...");
  document = AssembleMergeDocument(mergeMap, oldRtf, newRtf);
  return true;
}

std::string MergeDocumentText(const TTextLines& document) {
  std::string text;
  for (const std::string& line : document) {
    text += line;
    // Every line gets CR LF, the last one too.
    text += "\r\n";
  }
  return text;
}

uint32_t TMergeLines::Color(size_t line) const {
  // at() throws for a line past the map.
  switch (Map.at(line).Kind) {
    case lmFirst: return kStateRed;
    case lmSecond: return kStateBlue;
    default: return kStateBlack;
  }
}

TRtfFormat TMergeLines::Format(size_t line, const TStyledLines::TRun& run) const {
  // The run keeps the font style of its own text; only the colour is replaced by the line's.
  TRtfFormat format = Source(line).Styles().at(run.Style);
  format.Color = Color(line);
  return format;
}

TRtfLine TMergeLines::Line(size_t line) const {
  TRtfLine result;
  for (const TStyledLines::TRun& run : Runs(line))
    result.Runs.push_back({std::string(Source(line).RunText(run)), Format(line, run)});
  result.Mark.Color = Color(line);
  return result;
}

bool BuildMergeLines(std::shared_ptr<const TTextFileLines> oldText, std::shared_ptr<const TTextFileLines> newText,
                     TDiffTokens& mergeMap, TMergeLines& lines, const TMergeProgress& progress, std::stop_token stop) {
  auto say = [&progress](const char* text) {
    if (progress) progress(text);
  };
  lines = {};
  // Both texts are styled on their own threads while this one finds the merge map; on a false
  // return both tasks are waited for before returning.
  auto oldStyled = std::async(std::launch::async, [&oldText] { return StyledLines(oldText); });
  auto newStyled = std::async(std::launch::async, [&newText] { return StyledLines(newText); });
  {
    // The line views live only in this block and are let go once the map is found.
    const TLineViews oldLines = LineViews(*oldText);
    const TLineViews newLines = LineViews(*newText);
    if (!FindMergeMap(oldLines, newLines, mergeMap, say, std::move(stop))) {
      oldStyled.wait();
      newStyled.wait();
      return false;
    }
  }

  say("Add sintax highlighting ...");
  TStyledLines oldLinesStyled = oldStyled.get();
  TStyledLines newLinesStyled = newStyled.get();

  say("Make merge result ...");
  // The map is copied, so the caller's mergeMap keeps it as well.
  lines.Map = mergeMap;
  lines.Old = std::move(oldLinesStyled);
  lines.New = std::move(newLinesStyled);
  return true;
}

bool BuildMergeLines(const TLineViews& oldLines, const TLineViews& newLines, TDiffTokens& mergeMap,
                     TMergeLines& lines, const TMergeProgress& progress) {
  auto text = [](const TLineViews& of) {
    std::string joined;
    // Each line is followed by LF, the last one too.
    for (const std::string_view line : of) (joined += line) += '\n';
    return std::make_shared<const TTextFileLines>(std::move(joined));
  };
  // No stop token is passed, so this build cannot be stopped.
  return BuildMergeLines(text(oldLines), text(newLines), mergeMap, lines, progress);
}
