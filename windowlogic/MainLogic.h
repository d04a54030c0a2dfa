// What the main window works out without any widget: the image of a tree
// node, the line ranges of a selected node, the marks of a source pane's
// line, the walk between the Diff View's blocks of differences, the report
// header and the split proportion. The window (app/Main.h) wires its
// widgets to these and paints what they say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "windowlogic/DiffTool.h"
#include "windowlogic/LineDiff.h"

// The images of the tree and of the gutters (ImageList1).
enum TDiffImage : int {
  diDeleted = 0,  // also the old pane's changed-line glyph
  diAdded = 1,    // also the new pane's changed-line glyph
  diChanged = 2,
  diGroup = 3,
  diUnknown = 4,  // for the kind value 1, which the tree never produces
  kDiffImageCount = 5,
};

// The image of a tree node of Kind.
int DiffKindImage(TDiffKind kind);

// A 0-based line range of a source pane; a negative First means none (an
// absent initialization part gives -2).
struct TLineRange {
  int32_t First = -1;
  int32_t Last = -1;
  bool Empty() const { return First < 0; }
  bool Contains(int32_t index) const { return First >= 0 && First <= index && index <= Last; }
  bool operator==(const TLineRange&) const = default;
};

struct TNodeRanges {
  TLineRange Old;
  TLineRange New;
};

// The lines of the node's old and new declarations; a side without one (a
// group, an added or a deleted node) gets no range.
TNodeRanges NodeRanges(const TQuarnelItem& item);

// How a source pane paints line Index: with its syntax colours, on the grey
// of the selected range, or as a changed line of the range.
enum class TPaneLineMark { plmSyntax, plmRange, plmChanged };

// Lines holds the records of the range, entry k for line First + k.
TPaneLineMark PaneLineMark(int32_t index, const TLineRange& range, const TTokens& lines);
// Whether line Index carries the changed-line glyph: a changed record of a
// pane that has a range.
bool ChangedLineGlyph(int32_t index, const TLineRange& range, const TTokens& lines);

// Where a gutter draws, for the font of its pane: the changed-line marker's
// size and left edge, and the gutter's width. At the design font (rows of
// 16 pixels or less, digits 8 wide) the marker is the 16 x 16 image and the
// gutters are 28 (source panes) and 18 (Diff View) wide; a bigger font
// widens the gutter and scales the marker with its rows, so nothing is cut
// off.
inline constexpr int32_t kPaneGutterWidth = 28;
inline constexpr int32_t kDiffViewGutterWidth = 18;
struct TGutterLayout {
  int32_t MarkerSize = 16;
  int32_t MarkerX = 0;
  int32_t Width = 0;
  bool operator==(const TGutterLayout&) const = default;
};
// A source pane's: the bookmark digit at x = 2, the marker after the width
// of "0" + 2.
TGutterLayout PaneGutter(int32_t digitWidth, int32_t rowHeight);
// The Diff View's: the marker at x = 0.
TGutterLayout DiffViewGutter(int32_t rowHeight);

// The row that Next difference scrolls to the top from TopRow: the first
// row of the next block of differing rows, or row 0 past the last block.
// LineCount is the Diff View's number of rows.
int32_t NextDifferenceRow(const TDiffTokens& map, int32_t topRow, int32_t lineCount);
// The row that Prior difference scrolls to the top: the first row of the
// nearest block above the top row's block; nothing when there is none.
std::optional<int32_t> PriorDifferenceRow(const TDiffTokens& map, int32_t topRow);

// The report window's first lines: "Diff report for", both names indented
// by two blanks, and an empty line.
std::vector<std::string> DiffReportHeader(const std::string& oldFileName,
                                          const std::string& newFileName);

// The notes on the two parses of a comparison that did not read their text
// cleanly (syntax errors, a NUL or Ctrl+Z byte that ended it early), the
// old file's first, each after its side: "Old File: unit1.pas(12): parse
// stopped: ...". The names are the panes' files (a file without a name is
// "untitled"); the notes name them without their folders.
std::vector<std::string> ParseNotes(const TPasSrc& oldSrc, const std::string& oldFileName, const TPasSrc& newSrc,
                                    const std::string& newFileName);

// The notes quarnel prints below a pair's report (ParseNoteLines): the new
// file's, then the old file's, each naming its file as the report's header
// does ("untitled" when it has no name).
std::vector<std::string> ReportNotes(const TPasSrc& oldSrc, const std::string& oldFileName, const TPasSrc& newSrc,
                                     const std::string& newFileName);

// The old pane's new size when the page around it goes from CurrentSize to
// NewSize, keeping its share; nothing when CurrentSize is 0.
std::optional<int32_t> SplitProportion(int32_t newSize, int32_t panelSize, int32_t currentSize);

// The help: the README installed with the program, found from the
// program's folder ExePath (ending in "/") as
// ExePath/../share/brevant/README.md, so <prefix>/bin/brevant reads
// <prefix>/share/brevant/README.md (not under share/doc, which minimal
// systems leave out).
std::string InstalledHelpFile(const std::string& exePath);
