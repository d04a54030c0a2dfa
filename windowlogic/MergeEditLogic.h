// What the merge window works out without any widget: a line's state from
// the colour of its first character, the walk between coloured blocks, and
// the text of every file it writes (the new version, the old version, the
// merged version with conditional-compilation directives, the workspace).
// The window (app/MergeEdit.h) gives its lines as TWindowLines (their bytes
// in their code page, states and origins; windowlogic/MergeSources.h) and
// writes what these functions return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/MergeSources.h"
#include "windowlogic/RtfDocument.h"

// The exact colours (0xRRGGBB) that carry a line's state.
inline constexpr uint32_t kStateBlack = 0x000000;
inline constexpr uint32_t kStateRed = 0xFF0000;
inline constexpr uint32_t kStateBlue = 0x0000FF;

// The colours of the mark buttons, by their tag: unchanged, inserted,
// removed.
inline constexpr std::array<uint32_t, 3> kMarkColors{kStateBlack, kStateBlue, kStateRed};

// In both versions (black), only in the old one (red), only in the new one
// (blue), or any other colour, the automatic one included.
enum class TMergeLineState : uint8_t { mlsBoth, mlsOld, mlsNew, mlsOther };

TMergeLineState LineStateOf(const std::optional<uint32_t>& color);

// Where Next difference puts the caret from Line: the first line of the
// next coloured block after the block (or black run) the line is in, or the
// last line when there is none. Every colour but black counts as coloured.
int32_t NextBlockLine(const std::vector<TMergeLineState>& states, int32_t line);
// Where Prior difference puts it: the first line of the nearest coloured
// block above the block (or black run) Line is in, or line 0 when there is
// none.
int32_t PriorBlockLine(const std::vector<TMergeLineState>& states, int32_t line);

// The new version (Omitted mlsOld) or the old version (Omitted mlsNew): the
// lines of the omitted state are dropped when Prefix is empty, else written
// behind it; every other line as it is. The version has the bytes of its
// file in Sources around its lines: its byte-order mark, each line's own
// end (the file's most common end for a line it does not have) and no end
// after the last line where the file had none.
std::string VersionText(const TWindowLines& lines, TMergeLineState omitted, const std::string& prefix,
                        const TMergeSources& sources);

// The merged version's first four lines: the program and its version and
// copyright, the hint how to get the old version back, the definition of
// NEW_VER and an empty line.
std::vector<std::string> MergedHeader(const std::string& productVersion, const std::string& copyright);

// The header and every line, each coloured block wrapped so that the file
// compiles as the new version while NEW_VER is defined and as the old one
// without it: red lines under {$IFNDEF NEW_VER}, blue ones under
// {$IFDEF NEW_VER}, {$ELSE} where a block turns from one to the other,
// {$ENDIF} where it ends. A block that turns a second time is closed and a
// new one opened, since one {$IFDEF} takes one {$ELSE}. A block whose
// branches would split the text's own conditionals or comments is widened
// over black lines (windowlogic/MergeBlocks.h). Lines of any other colour count as
// black, as they do in the version saves. The bytes around the lines are
// those of the new file in Sources, as for the new version: the header and
// the directives take its most common end, and so do the old file's lines.
std::string MergedVersionText(const TWindowLines& lines, const std::string& productVersion,
                              const std::string& copyright, const TMergeSources& sources);

// A text that is not RTF as workspace lines without colours: CR LF, LF and
// CR end lines, a line end at the very end starts no further line, and a
// UTF-8 byte-order mark at the start is no part of the first line.
TRtfLines PlainTextLines(std::string_view text);

// The extension, without the dot, that a workspace file type of the save
// dialog (such as "Rich Text (*.rtf)") gives a name typed without one: the
// type's own, or "pas" for a type that names none ("All files (*)").
std::string WorkspaceTypeExtension(std::string_view type);

// How a workspace is saved under the name the user chose with the file type
// Type: a name without extension gets the type's (WorkspaceTypeExtension);
// the extension ".rtf" in any letter case saves rich text, any other plain
// text. Proposal is the name the save dialog offers the next time: the
// file's name without folder and extension.
struct TWorkspaceFile {
  std::string FileName;
  bool RichText = false;
  std::string Proposal;
};
TWorkspaceFile WorkspaceFileOf(const std::string& chosen, std::string_view type = "");

// The plain workspace file's content: the new file's bytes in Sources
// around the lines, as the merged version has them; a line only in the old
// file keeps its end there. (An RTF workspace, WriteRtf, holds no line
// ends of its lines: its own lines end with the new file's most common
// end, which is what the lines get when it is read back.)
std::string WorkspaceText(const TWindowLines& lines, const TMergeSources& sources);

// The status line: "Line: %3d   Col: %3d".
std::string MergeStatusText(int line, int column);
