// The line ends and marks of a merge document's two files, and the writer
// that gives each saved line the end of its own line in the file.
#include "windowlogic/MergeSources.h"

#include <stdexcept>

#include "windowlogic/MergeEditLogic.h"

namespace {

// Common comes from this file when it has any line end, else from the other file; e.g. an old file
// that is one line with no end takes the new file's most common end.
TMergeFileEnds FileEnds(std::shared_ptr<const TTextFileLines> file, const TTextFileLines& other) {
  TMergeFileEnds ends;
  ends.Bom = file->Bom();
  ends.Common = file->HasLineEnds() ? file->CommonEnd() : other.CommonEnd();
  ends.EndsLast = file->EndsLast();
  ends.File = std::move(file);
  return ends;
}

}  // namespace

// With no File (an RTF workspace) every line number gets Common, even one out of range; otherwise
// an index outside 0..Count()-1 throws.
std::string_view TMergeFileEnds::End(int32_t line) const {
  if (!File) return Common;
  if (line < 0 || static_cast<size_t>(line) >= File->Count()) throw std::out_of_range("no such line");
  return File->End(static_cast<size_t>(line));
}

TMergeSources MergeSources(std::shared_ptr<const TTextFileLines> oldText,
                           std::shared_ptr<const TTextFileLines> newText, const TDiffTokens& map) {
  TMergeSources sources;
  sources.OldLine.reserve(map.size());
  sources.NewLine.reserve(map.size());
  int32_t nextOld = 0;  // the old line a common entry stands for
  for (const TLineMapRec& entry : map) {
    const bool inOld = entry.Kind != lmSecond;
    const int32_t oldLine = entry.Kind == lmFirst ? entry.Index : inOld ? nextOld : -1;
    if (inOld) nextOld = oldLine + 1;
    const int32_t newLine = entry.Kind == lmFirst ? -1 : entry.Index;
    // A line past the end of either file throws before anything is pushed for it.
    if ((oldLine >= 0 && static_cast<size_t>(oldLine) >= oldText->Count()) ||
        (newLine >= 0 && static_cast<size_t>(newLine) >= newText->Count()))
      throw std::out_of_range("no such line");
    sources.OldLine.push_back(oldLine);
    sources.NewLine.push_back(newLine);
  }
  // Each side falls back to the other's common end.
  sources.Old = FileEnds(oldText, *newText);
  sources.New = FileEnds(newText, *oldText);
  return sources;
}

TMergeSources WorkspaceSources(std::shared_ptr<const TTextFileLines> plain) {
  TMergeSources sources;
  // The document is the file itself, so document line i is line i on both sides.
  sources.OldLine.resize(plain->Count());
  for (size_t i = 0; i < sources.OldLine.size(); ++i) sources.OldLine[i] = static_cast<int32_t>(i);
  sources.NewLine = sources.OldLine;
  // Both sides share one text and one set of ends.
  sources.Old = sources.New = FileEnds(plain, *plain);
  return sources;
}

TMergeSources RtfWorkspaceSources(std::string_view rtf, size_t lines) {
  TMergeSources sources;
  sources.OldLine.resize(lines);
  for (size_t i = 0; i < lines; ++i) sources.OldLine[i] = static_cast<int32_t>(i);
  sources.NewLine = sources.OldLine;
  // File stays null here, so End gives this end for every line.
  sources.Old.Common = CommonLineEnd(rtf);
  sources.New = sources.Old;
  return sources;
}

void TWindowLines::Add(std::string_view text, TMergeLineState state, int32_t origin) {
  Texts.push_back(text);
  States.push_back(state);
  Origins.push_back(origin);
}

void TWindowLines::AddHeld(std::string text, TMergeLineState state, int32_t origin) {
  // Held is a deque, so adding to it leaves earlier strings in place and the views already in
  // Texts stay valid.
  Add(Held.emplace_back(std::move(text)), state, origin);
}

// The writer keeps references to Sources and Origins, so both must outlive it.
TVersionWriter::TVersionWriter(const TMergeSources& sources, TMergeSide side, const std::vector<int32_t>& origins,
                               bool otherSide)
    : file_(side == TMergeSide::Old ? sources.Old : sources.New),
      other_(side == TMergeSide::Old ? sources.New : sources.Old),
      fileLine_(side == TMergeSide::Old ? sources.OldLine : sources.NewLine),
      otherLine_(side == TMergeSide::Old ? sources.NewLine : sources.OldLine),
      origins_(origins),
      otherSide_(otherSide),
      writer_(file_.Bom, file_.Common, file_.EndsLast) {}

void TVersionWriter::Add(std::string_view text, int32_t windowLine) {
  std::string_view end;
  const int32_t origin = windowLine < 0 ? -1 : origins_.at(static_cast<size_t>(windowLine));
  if (origin >= 0) {
    const auto made = static_cast<size_t>(origin);
    if (fileLine_.at(made) >= 0) end = file_.End(fileLine_[made]);
    else if (otherSide_ && otherLine_.at(made) >= 0) end = other_.End(otherLine_[made]);
  }
  writer_.Add(text, end);
}

std::string TVersionWriter::Text() { return writer_.Finish().TakeFile(); }
