// What the file list box works out without a widget: which entries of a
// folder its mask and file types admit, in its order, and where an item's
// glyph and text go. Tested without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file types a list shows. ftNormal admits every file the others do not
// exclude; a hidden file (one whose name begins with ".") and a folder are
// listed only when their type is asked for. Every regular file carries the
// archive type, one without its owner's write permission the read-only type;
// Linux has no system or volume files.
using TFileType = uint8_t;
enum : TFileType {
  ftReadOnly = 1 << 0,
  ftHidden = 1 << 1,
  ftSystem = 1 << 2,
  ftVolumeID = 1 << 3,
  ftDirectory = 1 << 4,
  ftArchive = 1 << 5,
  ftNormal = 1 << 6,
};

// The kind that chooses an entry's own glyph: a folder, a file the user may
// run, any other file.
enum class TFileKind { fkFile, fkExecutable, fkDirectory };

struct TFileEntry {
  std::string Text;  // the file's name; a folder's in brackets ("[src]")
  TFileKind Kind;
  bool operator==(const TFileEntry&) const = default;
};

// The entries of Folder that one of the ";"-separated masks of Mask matches
// (ASCII letters in any case; "*.*" and an empty mask match every name) and
// that FileType admits, each once, sorted by name without regard to ASCII
// case. A folder that cannot be read gives none.
std::vector<TFileEntry> ReadFileEntries(const std::string& folder, const std::string& mask, TFileType fileType);

// Where an item's text starts: 2 pixels in, or past a drawn glyph of
// GlyphWidth and 6 more pixels.
int ItemTextOffset(bool glyphDrawn, int glyphWidth);
// The top of a glyph of GlyphHeight centred in an item from Top to Bottom
// (Bottom just outside it).
int ItemGlyphTop(int top, int bottom, int glyphHeight);
