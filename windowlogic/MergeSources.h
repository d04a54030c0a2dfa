// What the merge window keeps of the two files its document was made from,
// so that each version it saves has the bytes of its own file: the UTF-8
// byte-order mark at byte 0, each line's own end (LF, CR LF or CR) and a
// last line without one where the file had none. Each line of the window
// knows the line of the document as made that it stands for (the text
// document keeps it through edits), and so its line in each file; a line
// typed in takes the file's most common end. No texts are matched.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/LineDiff.h"
#include "windowlogic/RtfDocument.h"
#include "platform/TextLines.h"

// The bytes one file puts around its lines.
struct TMergeFileEnds {
  // The file's lines, whose ends the versions take; none for a text that
  // ends every line alike (an RTF workspace), with Common.
  std::shared_ptr<const TTextFileLines> File;
  bool Bom = false;
  // The end of a line the file does not have (a line typed in the window,
  // a directive, a line of the other file): its most common end; for a file
  // without any line end the other file's, and LF when neither has one.
  std::string Common = "\n";
  // Its last line has an end (an empty file counts as ending it).
  bool EndsLast = true;

  // The end of the file's line Line: "\n", "\r\n", "\r", or "" for a last
  // line without one.
  std::string_view End(int32_t line) const;
};

struct TMergeSources {
  // For each line of the document as made, its line in the old and in the
  // new file, -1 when that file does not have it.
  std::vector<int32_t> OldLine;
  std::vector<int32_t> NewLine;
  TMergeFileEnds Old;
  TMergeFileEnds New;
};

// The sources of a merge document built from the two texts with Map (one
// entry per document line, as BuildMergeLines leaves it). The texts are
// shared, not copied.
TMergeSources MergeSources(std::shared_ptr<const TTextFileLines> oldText,
                           std::shared_ptr<const TTextFileLines> newText, const TDiffTokens& map);

// A document that came from no pair of files (a workspace read back, or any
// text loaded into the window) stands for both files itself: a plain text
// gives each line its own end and the mark it begins with; an RTF text of
// Lines lines gives every line the most common line end of the RTF text.
TMergeSources WorkspaceSources(std::shared_ptr<const TTextFileLines> plain);
TMergeSources RtfWorkspaceSources(std::string_view rtf, size_t lines);

enum class TMergeLineState : uint8_t;

// The merge window's lines as its saves read them.
struct TWindowLines {
  // Each line's bytes in the code page.
  std::vector<std::string_view> Texts;
  std::vector<TMergeLineState> States;
  // The line of the document as made that each stands for, also when it
  // was edited in place; -1 for a line typed in.
  std::vector<int32_t> Origins;
  // Bytes of lines that are no source's (lines edited in the window).
  std::deque<std::string> Held;

  size_t size() const { return Texts.size(); }
  void Add(std::string_view text, TMergeLineState state, int32_t origin);
  // Keeps Text here.
  void AddHeld(std::string text, TMergeLineState state, int32_t origin);
};

enum class TMergeSide : uint8_t { Old, New };

// Writes one saved file from the window's lines: the mark of the side's
// file, then each line with the end it had in that file.
class TVersionWriter {
 public:
  // Origins are the window's lines' (TWindowLines), which Add refers to by
  // index. With OtherSide, a line the side's file does not have takes its
  // end from the other file when that has it.
  TVersionWriter(const TMergeSources& sources, TMergeSide side, const std::vector<int32_t>& origins,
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
  const std::vector<int32_t>& fileLine_;
  const std::vector<int32_t>& otherLine_;
  const std::vector<int32_t>& origins_;
  bool otherSide_;
  TLinesWriter writer_;
};
