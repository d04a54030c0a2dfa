// The line ends and marks of a merge document's two files, and the writer
// that gives each saved line the end of its own line in the file.
#include "app/core/MergeSources.h"

#include <stdexcept>

namespace {

bool HasLineEnd(const std::vector<std::string>& ends) {
  for (const std::string& end : ends)
    if (!end.empty()) return true;
  return false;
}

// The ends of a text's lines.
std::vector<std::string> EndsOf(const TTextFileLines& text) {
  std::vector<std::string> ends;
  ends.reserve(text.Count());
  for (size_t i = 0; i < text.Count(); ++i) ends.emplace_back(text.End(i));
  return ends;
}

TMergeFileEnds FileEnds(bool bom, std::vector<std::string> ends, const std::vector<std::string>& otherEnds) {
  TMergeFileEnds file;
  file.Bom = bom;
  file.Common = CommonLineEnd(HasLineEnd(ends) ? ends : otherEnds);
  file.EndsLast = ends.empty() || !ends.back().empty();
  file.Ends = std::move(ends);
  return file;
}

std::string_view LineOf(const TTextFileLines& text, int32_t line) {
  if (line < 0 || static_cast<size_t>(line) >= text.Count()) throw std::out_of_range("no such line");
  return text.Line(static_cast<size_t>(line));
}

}  // namespace

TMergeSources MergeSources(const TTextFileLines& oldText, const TTextFileLines& newText, const TDiffTokens& map) {
  TMergeSources sources;
  sources.Lines.reserve(map.size());
  sources.OldLine.reserve(map.size());
  sources.NewLine.reserve(map.size());
  int32_t nextOld = 0;  // the old line a common entry stands for
  for (const TLineMapRec& entry : map) {
    const bool inOld = entry.Kind != lmSecond;
    const int32_t oldLine = entry.Kind == lmFirst ? entry.Index : inOld ? nextOld : -1;
    if (inOld) nextOld = oldLine + 1;
    const int32_t newLine = entry.Kind == lmFirst ? -1 : entry.Index;
    sources.Lines.emplace_back(newLine >= 0 ? LineOf(newText, newLine) : LineOf(oldText, oldLine));
    sources.OldLine.push_back(oldLine);
    sources.NewLine.push_back(newLine);
  }
  std::vector<std::string> oldEnds(EndsOf(oldText));
  std::vector<std::string> newEnds(EndsOf(newText));
  sources.Old = FileEnds(oldText.Bom(), oldEnds, newEnds);
  sources.New = FileEnds(newText.Bom(), std::move(newEnds), oldEnds);
  return sources;
}

namespace {

// The most common line end of a text that is not split into lines (LF when
// it has none); CR LF, then LF, then CR among equally common ones.
std::string MostCommonEnd(std::string_view text) {
  size_t crLf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lf;
    } else if (text[i] == '\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
      ++(pair ? crLf : cr);
      i += pair ? 1 : 0;
    }
  }
  if (crLf == 0 && lf == 0 && cr == 0) return "\n";
  if (crLf >= lf && crLf >= cr) return "\r\n";
  return lf >= cr ? "\n" : "\r";
}

// For each window line, its line in the file that Lines (one per document
// line) lead to.
std::vector<int32_t> FileLines(const std::vector<int64_t>& partners, const std::vector<int32_t>& lines) {
  std::vector<int32_t> result(partners.size(), -1);
  for (size_t i = 0; i < partners.size(); ++i)
    if (partners[i] >= 0) result[i] = lines[static_cast<size_t>(partners[i])];
  return result;
}

}  // namespace

TMergeSources WorkspaceSources(std::string_view text, const TRtfLines& lines) {
  TLineEndedText workspace;
  if (IsRtf(text)) {
    for (const TRtfLine& line : lines) workspace.Lines.push_back(line.Text());
    workspace.Ends.assign(lines.size(), MostCommonEnd(text));
  } else {
    workspace = SplitTextLines(text);
  }
  TMergeSources sources;
  sources.OldLine.resize(workspace.Lines.size());
  for (size_t i = 0; i < workspace.Lines.size(); ++i) sources.OldLine[i] = static_cast<int32_t>(i);
  sources.NewLine = sources.OldLine;
  sources.Old = sources.New = FileEnds(workspace.Bom, workspace.Ends, workspace.Ends);
  sources.Lines = std::move(workspace.Lines);
  return sources;
}

TVersionWriter::TVersionWriter(const TMergeSources& sources, TMergeSide side,
                               const std::vector<std::string>& windowLines, bool otherSide)
    : file_(side == TMergeSide::Old ? sources.Old : sources.New),
      other_(side == TMergeSide::Old ? sources.New : sources.Old),
      otherSide_(otherSide) {
  const std::vector<int64_t> partners = LinePartners(sources.Lines, windowLines);
  fileLine_ = FileLines(partners, side == TMergeSide::Old ? sources.OldLine : sources.NewLine);
  // Only a save that takes the other file's ends too reads its lines.
  if (otherSide) otherLine_ = FileLines(partners, side == TMergeSide::Old ? sources.NewLine : sources.OldLine);
  if (file_.Bom) text_ = "\xEF\xBB\xBF";
}

void TVersionWriter::Add(std::string_view text, int32_t windowLine) {
  // The line before is not the last: it ends, with the common end where
  // its file had none.
  if (!empty_) text_ += pendingEnd_.empty() ? std::string_view(file_.Common) : pendingEnd_;
  empty_ = false;
  text_ += text;
  pendingEnd_ = {};
  if (windowLine < 0) return;
  const auto line = static_cast<size_t>(windowLine);
  if (fileLine_.at(line) >= 0) pendingEnd_ = file_.Ends.at(static_cast<size_t>(fileLine_[line]));
  else if (otherSide_ && otherLine_.at(line) >= 0) pendingEnd_ = other_.Ends.at(static_cast<size_t>(otherLine_[line]));
}

std::string TVersionWriter::Text() {
  if (!empty_ && file_.EndsLast) text_ += pendingEnd_.empty() ? std::string_view(file_.Common) : pendingEnd_;
  empty_ = true;
  return std::move(text_);
}
