// The main window's logic without widgets.
#include "windowlogic/MainLogic.h"

#include <algorithm>
#include <array>

#include "support/ExTools.h"

namespace {

// Entry n is the image of the kind value n.
constexpr std::array<int, 5> kKindImages = {diGroup, diUnknown, diDeleted, diAdded, diChanged};

TLineRange RangeOf(const TidName* id) {
  if (id == nullptr) return {};
  return {id->StartLine - 1, id->EndLine - 1};
}

bool IsCommonRow(const TDiffTokens& map, int32_t row) {
  // Rows past the end of the map count as common, so the walks between difference blocks stop
  // there.
  return row >= static_cast<int32_t>(map.size()) || map[static_cast<size_t>(row)].Kind == lmBoth;
}

// The record of line Index in the records of a range, or none.
const TLineRec* RecordOfLine(int32_t index, const TLineRange& range, const TTokens& lines) {
  // Done in 64 bits so that index minus First cannot overflow for extreme values.
  const int64_t k = static_cast<int64_t>(index) - range.First;
  if (k < 0 || k >= static_cast<int64_t>(lines.size())) return nullptr;
  return &lines[static_cast<size_t>(k)];
}

// Four fifths of the row leave a gap between the markers of adjacent rows.
int32_t MarkerSize(int32_t rowHeight) { return std::max<int32_t>(16, rowHeight * 4 / 5); }

}  // namespace

int DiffKindImage(TDiffKind kind) {
  const auto value = static_cast<size_t>(kind);
  // Kind values beyond the table get the unknown image instead of reading past the array.
  return value < kKindImages.size() ? kKindImages[value] : diUnknown;
}

TNodeRanges NodeRanges(const TQuarnelItem& item) { return {RangeOf(item.OldId), RangeOf(item.NewId)}; }

TPaneLineMark PaneLineMark(int32_t index, const TLineRange& range, const TTokens& lines) {
  if (!range.Contains(index)) return TPaneLineMark::plmSyntax;
  const TLineRec* record = RecordOfLine(index, range, lines);
  // A line inside the range with no record, because Lines is shorter than the range, is painted as
  // plain range.
  return record != nullptr && record->Changed ? TPaneLineMark::plmChanged : TPaneLineMark::plmRange;
}

bool ChangedLineGlyph(int32_t index, const TLineRange& range, const TTokens& lines) {
  // The range bounds are not tested here; RecordOfLine rejects any line without a record.
  if (range.Empty()) return false;
  const TLineRec* record = RecordOfLine(index, range, lines);
  return record != nullptr && record->Changed;
}

TGutterLayout PaneGutter(int32_t digitWidth, int32_t rowHeight) {
  TGutterLayout layout;
  layout.MarkerSize = MarkerSize(rowHeight);
  layout.MarkerX = digitWidth + 2;
  // At digitWidth 8 and rowHeight 16 the marker is 16 at x 10 and the width stays 28; rowHeight 30
  // gives a 24 marker and width 36.
  layout.Width = std::max(kPaneGutterWidth, layout.MarkerX + layout.MarkerSize + 2);
  return layout;
}

TGutterLayout DiffViewGutter(int32_t rowHeight) {
  TGutterLayout layout;
  layout.MarkerSize = MarkerSize(rowHeight);
  // MarkerX stays 0; rowHeight 16 gives marker 16 and width 18.
  layout.Width = std::max(kDiffViewGutterWidth, layout.MarkerSize + 2);
  return layout;
}

int32_t NextDifferenceRow(const TDiffTokens& map, int32_t topRow, int32_t lineCount) {
  const auto count = static_cast<int32_t>(map.size());
  // Example with kinds Both, First, Second, Both, Both, First and topRow 1: the first loop stops
  // at 3, the second at 5, and 5 is returned when it is below LineCount.
  int32_t r = std::max(topRow, 0);
  while (r < count && !IsCommonRow(map, r)) ++r;  // out of the block the top row is in
  while (r < count && IsCommonRow(map, r)) ++r;   // over the common rows
  return r < lineCount ? r : 0;
}

std::optional<int32_t> PriorDifferenceRow(const TDiffTokens& map, int32_t topRow) {
  int32_t r = topRow;
  while (r >= 0 && !IsCommonRow(map, r)) --r;  // out of the block the top row is in
  while (r >= 0 && IsCommonRow(map, r)) --r;   // over the common rows above
  while (r >= 0 && !IsCommonRow(map, r)) --r;  // to the start of the block above
  // With kinds First, Both, Second, Second, Both and topRow 4, the loops stop at 4, 1 and then 3
  // again, so r becomes 2. If the walk ends on a common row 0, nothing is returned.
  r = std::max(r + 1, 0);
  if (IsCommonRow(map, r)) return std::nullopt;
  return r;
}

std::vector<std::string> DiffReportHeader(const std::string& oldFileName,
                                          const std::string& newFileName) {
  return {"Diff report for", "  " + oldFileName, "  " + newFileName, ""};
}

std::vector<std::string> ParseNotes(const TPasSrc& oldSrc, const std::string& oldFileName, const TPasSrc& newSrc,
                                    const std::string& newFileName) {
  std::vector<std::string> notes;
  const auto add = [&notes](const char* side, const TPasSrc& src, const std::string& fileName) {
    // A nameless side is reported as "untitled"; otherwise only the file's name without its folder
    // is used, each note after its side label.
    for (const std::string& note : ParseNoteLines(fileName.empty() ? "untitled" : ExtractFileName(fileName), src.Outcome))
      notes.push_back(side + note);
  };
  add("Old File: ", oldSrc, oldFileName);
  add("New File: ", newSrc, newFileName);
  return notes;
}

std::vector<std::string> ReportNotes(const TPasSrc& oldSrc, const std::string& oldFileName, const TPasSrc& newSrc,
                                     const std::string& newFileName) {
  std::vector<std::string> notes;
  // The new file comes first, then the old one, and the full names are kept; each note is moved
  // out of the vector that ParseNoteLines returned.
  for (const auto& [src, fileName] : {std::pair{&newSrc, &newFileName}, std::pair{&oldSrc, &oldFileName}})
    for (std::string& note : ParseNoteLines(fileName->empty() ? "untitled" : *fileName, src->Outcome))
      notes.push_back(std::move(note));
  return notes;
}

std::optional<int32_t> SplitProportion(int32_t newSize, int32_t panelSize, int32_t currentSize) {
  if (currentSize == 0) return std::nullopt;
  // Multiplied in 64 bits before the truncating division: newSize 800, panelSize 300 and
  // currentSize 600 give 400.
  return static_cast<int32_t>(static_cast<int64_t>(newSize) * panelSize / currentSize);
}

std::string InstalledHelpFile(const std::string& exePath) {
  // Plain concatenation, so ExePath must end in "/"; ExpandFileName then resolves the "..".
  return ExpandFileName(exePath + "../share/brevant/README.md");
}
