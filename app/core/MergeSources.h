// What the merge window keeps of the two files its document was made from,
// so that each version it saves has the bytes of its own file: the UTF-8
// byte-order mark at byte 0, each line's own end (LF, CR LF or CR) and a
// last line without one where the file had none. The window's lines are
// matched with the document's lines as they were made (longest common
// subsequence), so lines the user re-marks or edits in place keep what they
// had, and a line typed in takes the file's most common end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/LineDiff.h"
#include "app/core/RtfDocument.h"
#include "platform/TextLines.h"

// The bytes one file puts around its lines.
struct TMergeFileEnds {
  bool Bom = false;
  // One per line of the file: "\n", "\r\n", "\r", or "" for a last line
  // without an end.
  std::vector<std::string> Ends;
  // The end of a line the file does not have (a line typed in the window,
  // a directive, a line of the other file): its most common end; for a file
  // without any line end the other file's, and LF when neither has one.
  std::string Common = "\n";
  // Its last line has an end (an empty file counts as ending it).
  bool EndsLast = true;
};

struct TMergeSources {
  // The document's lines as they were made.
  std::vector<std::string> Lines;
  // For each of them its line in the old and in the new file, -1 when that
  // file does not have it.
  std::vector<int32_t> OldLine;
  std::vector<int32_t> NewLine;
  TMergeFileEnds Old;
  TMergeFileEnds New;
};

// The sources of a merge document built from the two texts with Map (one
// entry per document line, as BuildMergeLines leaves it).
TMergeSources MergeSources(const TTextFileLines& oldText, const TTextFileLines& newText, const TDiffTokens& map);

// A document that came from no pair of files (a workspace read back, or any
// text loaded into the window) stands for both files itself: a plain text
// gives each line its own end and the mark it begins with; an RTF text, read
// as Lines, gives every line the most common line end of the RTF text.
TMergeSources WorkspaceSources(std::string_view text, const TRtfLines& lines);

enum class TMergeSide : uint8_t { Old, New };

// Writes one saved file from the window's lines: the mark of the side's
// file, then each line with the end it had in that file.
class TVersionWriter {
 public:
  // WindowLines are the texts of the window's lines, which Add refers to by
  // index. With OtherSide, a line the side's file does not have takes its
  // end from the other file when that has it.
  TVersionWriter(const TMergeSources& sources, TMergeSide side, const std::vector<std::string>& windowLines,
                 bool otherSide = false);

  // Appends Text; WindowLine is the window's line it stands for, or -1 for a
  // line the save adds (a header line, a directive).
  void Add(std::string_view text, int32_t windowLine = -1);
  // The whole file; the last line ends only where the side's file ended its
  // last line.
  std::string Text();

 private:
  const TMergeFileEnds& file_;
  const TMergeFileEnds& other_;
  // For each window line, its line in the side's and in the other file, or -1.
  std::vector<int32_t> fileLine_;
  std::vector<int32_t> otherLine_;
  bool otherSide_;
  std::string text_;
  std::string_view pendingEnd_;  // of the last line added
  bool empty_ = true;
};
