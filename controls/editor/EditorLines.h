// The lines of a source pane as the program reads and writes them: a list
// of 8-bit lines in the pane's code page (Latin-1 for a file whose bytes
// the ANSI code page rejects) over the pane's text document. Loading keeps
// the file's bytes as the lines' one copy; a save writes every line from
// where it came from. Changing the lines through this list is the
// program's doing, not the user's: it clears the undo history and the
// modified flag, and replacing all of them clears the bookmarks.
#pragma once

#include <memory>
#include <string>

#include "controls/TextCodec.h"
#include "controls/editor/TextDocument.h"
#include "platform/FileStamp.h"
#include "platform/TextLines.h"

class TSourceEditor;

class TEditorLines {
 public:
  int Count() const;
  std::string Get(int index) const;
  // Reads a file with CR LF, LF or CR line ends; raises EFOpenError.
  void LoadFromFile(const std::string& fileName);
  // Writes the lines in the code page they were read in, each from where
  // it came from: a line not edited is the file's bytes with its own end, a
  // line edited in place keeps its end, and only a line typed in gets the
  // file's most common end (LF for text that came from no file); the UTF-8
  // byte-order mark and a last line without an end stay as they were. The
  // file is replaced in one rename, so a failed save leaves it as it was.
  // Raises EConvertError, before anything is written, for a character the
  // code page cannot hold; EFCreateError for an empty name, a folder or a
  // file the user may not write (the message says why), and EInOutError
  // when writing fails.
  void SaveToFile(const std::string& fileName);
  // The file as the lines were last loaded from it or saved to it, so that
  // a save can tell a change another program made since; not known for
  // text that came from no file.
  const TFileStamp& FileStamp() const { return stamp_; }

  // The lines as a save would write them, in one piece: the file's own,
  // shared and not copied, while no line changed.
  std::shared_ptr<const TTextFileLines> FileLines() const;
  // The program's replacement of all lines by those of Source (a text of
  // no file), shown in Codec.
  void Show(std::shared_ptr<const TLineSource> source, const TTextCodec& codec);

  const TTextDocument& Document() const { return document_; }

 private:
  friend class TSourceEditor;
  explicit TEditorLines(TTextDocument& document) : document_(document) {}

  // The lines a save writes: for each line its bytes, from Bytes, and the
  // end it had in the file.
  TTextFileLines Written(const std::function<std::string(const QString&, int)>& encode) const;
  // Replaces every line by Source's; File is what a save compares with
  // (null for text from no file).
  void ReplaceAll(std::shared_ptr<const TTextFileLines> file, std::shared_ptr<const TLineSource> source,
                  const TTextCodec& codec, bool oneEmptyLine);

  TTextDocument& document_;
  // The lines as the file held them when loaded or saved; null for text
  // that came from no file. While a line is not edited, these bytes are
  // the one copy of it.
  std::shared_ptr<const TTextFileLines> file_;
  TFileStamp stamp_;
  // An empty text is one empty line: it counts as a line only when the
  // program put it there.
  bool oneEmptyLine_ = false;
};
