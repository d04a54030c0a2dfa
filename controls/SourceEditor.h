// The source editor control of the windowed program's panes: lines of text
// with Pascal syntax colouring, a gutter the window paints, ten bookmarks,
// and a hook that recolours every painted line character by character.
//
// The text is held once, as the lines of the file in its code page; a line
// becomes characters only while it is painted or edited, so a pane costs
// little more than its file, and a line of any length paints as fast as a
// short one: only the characters in view are drawn.
#pragma once

#include <QFont>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/LinesEditor.h"
#include "controls/PascalColouring.h"
#include "controls/TextCodec.h"
#include "platform/FileStamp.h"
#include "platform/TextLines.h"

class QPainter;
class TEditorGutter;
class TSourceEditor;


// Cell i describes character i of the line; cells past the line's end
// describe the empty columns that follow it.
constexpr int kLineAttrCount = 1025;
using TLineAttrs = std::array<TLineAttr, kLineAttrCount>;

using TSymbolColor = TLineAttr;
using TSymbolColors = std::array<TSymbolColor, kSymbolKindCount>;

// The panes' colours in the scheme of Palette (controls/ColourScheme.h):
// comments bold navy, strings purple, reserved words bold, directives
// green, the rest in the text colour, every background the scheme's.
TSymbolColors DefaultSymbolColors(const QPalette& palette);

enum class THighLighter { hlNone, hlPascal };

struct TBookmark {
  bool Valid = false;
  int X = 0;  // column
  int Y = 0;  // line, 0-based
};

// The text of a pane as a list of 8-bit lines in the pane's code page
// (Latin-1 for a file whose bytes the ANSI code page rejects). Changing the
// lines through this list is the program's doing, not the user's: it clears
// the undo history and the modified flag, and replacing all of them clears
// the bookmarks.
class TEditorLines {
 public:
  int Count() const;
  std::string Get(int index) const;
  // Every line followed by CR LF.
  std::string Text() const;
  void SetText(const std::string& text);
  void Add(const std::string& line);
  void Clear();
  // Updates nest; the pane repaints when the outermost one ends.
  void BeginUpdate();
  void EndUpdate();
  // Reads a file with CR LF, LF or CR line ends; raises EFOpenError.
  void LoadFromFile(const std::string& fileName);
  // Writes the lines in the code page they were read in, with the bytes the
  // user did not change as they were read: the UTF-8 byte-order mark, each
  // line's own end, a last line without one; a new line gets the file's most
  // common end (LF for text that came from no file). The file is replaced in
  // one rename, so a failed save leaves it as it was. Raises EConvertError,
  // before anything is written, for a character the code page cannot hold;
  // EFCreateError for an empty name, a folder or a file the user may not
  // write (the message says why), and EInOutError when writing fails.
  void SaveToFile(const std::string& fileName);
  // The file as the lines were last loaded from it or saved to it, so that
  // a save can tell a change another program made since; not known for
  // text that came from no file.
  const TFileStamp& FileStamp() const { return stamp_; }

  const TTextCodec& Codec() const { return codec_; }
  // The lines as Get gives them, with the mark and the line ends that a
  // save would write.
  TLineEndedText LinesWithEnds() const;
  // The same in one piece; a copy of the file's own while no line changed.
  TTextFileLines FileLines() const;

 private:
  friend class TSourceEditor;
  explicit TEditorLines(TSourceEditor& editor) : editor_(editor) {}

  // Lines held: an empty text holds none, or one empty line that the
  // editor keeps for its caret.
  int Held() const { return static_cast<int>(slots_.size()); }
  // The characters of held line Index.
  QString Shown(int index) const;
  // Its bytes in the code page.
  std::string Bytes(int index) const;
  // Replaces the text from From to To (ordered, both held) by Text, in
  // which "\n" starts a new line; returns where the new text ends.
  TTextPos Replace(TTextPos from, TTextPos to, const QString& text);
  // The text from From to To, "\n" between lines.
  QString Between(TTextPos from, TTextPos to) const;
  // The program's replacement of all lines: Read is what a save compares
  // with (empty for text from no file), Lines the characters of lines that
  // are not Read's own.
  void ReplaceAll(TTextFileLines read, std::vector<QString> lines, bool oneEmptyLine);
  void SetCodec(const TTextCodec& codec);
  // Adds a line of characters.
  void Append(QString line);
  // The state line Index starts in, for the colouring.
  TLineState StartState(int index) const;
  // Columns of the widest line, tabs expanded.
  int WidestColumns() const;
  void ForgetWidest() { widest_.reset(); }
  int Columns(int index) const;
  void ForEachLine(const std::function<void(int index)>& visit) const;
  // A held line that is the file's own: its bytes; else nothing.
  std::optional<std::string_view> ReadLine(int index) const;
  // The lines as BytesOf gives them, with the file's mark and the ends a
  // save writes.
  TLineEndedText WithEnds(const std::function<std::string(int index)>& bytesOf) const;

  TSourceEditor& editor_;
  TTextCodec codec_ = TTextCodec::Ansi();
  // The lines as the file held them, to keep the bytes the user did not
  // change; empty for text that came from no file. While a line is not
  // edited, these bytes are the one copy of it.
  TTextFileLines read_;
  // Per held line: the index of a line of read_ (below kOwn), or kOwn plus
  // the index of its characters in own_.
  static constexpr uint32_t kOwn = 0x80000000u;
  std::vector<uint32_t> slots_;
  std::vector<QString> own_;
  // The colouring's start state of lines 0 to states_.size() - 1.
  mutable std::vector<TLineState> states_;
  // Whether the bytes of the code page can be scanned for the colouring's
  // state without decoding them (no byte of a multi-byte character looks
  // like ASCII).
  bool byteScan_ = true;
  bool utf8_ = false;
  mutable std::optional<int> widest_;
  TFileStamp stamp_;
  int updateCount_ = 0;
  // An empty text may hold one empty line: it counts as a line only when
  // the program put it there.
  bool oneEmptyLine_ = false;
};

class TSourceEditor : public TLinesEditor {
  Q_OBJECT

 public:
  // Index is the 0-based line; what the handler writes into Attrs is painted
  // (the selection is laid over it afterwards).
  using TGetLineAttrEvent =
      std::function<void(TSourceEditor& sender, const QString& line, int index, TLineAttrs& attrs)>;
  // Called each time the gutter is painted; the canvas has the gutter's
  // size, the pane's font, and row r of the visible rows at y = r × RowHeight().
  using TPaintGutterEvent = std::function<void(TSourceEditor& sender, QPainter& canvas)>;
  using TNotifyEvent = std::function<void(TSourceEditor& sender)>;

  explicit TSourceEditor(QWidget* parent = nullptr);
  ~TSourceEditor() override;

  TEditorLines& Lines() { return lines_; }
  const TEditorLines& Lines() const { return lines_; }
  // The characters of line Index as the pane shows them; empty outside the text.
  QString LineText(int index) const;

  // Repaints the text and the gutter.
  void Invalidate() override;

  TBookmark Bookmark(int index) const;
  void SetBookmark(int index, int x, int y);
  void ClearBookmark(int index);
  void GotoBookmark(int index);

  // FontCharset is kept for the settings; Linux fonts have no character set.
  // A font that is not installed is shown in the system's fixed-width font,
  // and FontName keeps the name that was set.
  void SetEditorFont(const QString& name, int size, int charset);
  QString FontName() const { return fontName_; }
  int FontSize() const { return font().pointSize(); }
  int FontCharset() const { return fontCharset_; }

  // Tab stops as columns, e.g. "3 5"; past the last stop the last interval repeats.
  void SetTabStops(const QString& stops);
  QString TabStops() const { return tabStops_; }

  void SetGutterWidth(int width);
  int GutterWidth() const { return gutterWidth_; }

  void SetHighLighter(THighLighter value);
  THighLighter HighLighter() const { return highLighter_; }
  // The scheme's colours until set; a change of the palette sets them anew.
  const TSymbolColors& Colors() const { return colors_; }
  void SetColors(const TSymbolColors& colors);

  TGetLineAttrEvent OnGetLineAttr;
  TPaintGutterEvent OnPaintGutter;
  // The caret moved or the modified flag changed.
  TNotifyEvent OnChangeStatus;

  // The syntax colours of line Index, before the hook sees them.
  void SyntaxAttrs(int index, TLineAttrs& attrs) const;

 private:
  friend class TEditorGutter;
  friend class TEditorLines;

  // A line as it is painted: its characters and their syntax colours.
  struct TLineView : TShownLine {
    std::vector<TColourRun> Runs;
  };
  const TLineView& View(int index) const;
  // The program replaced every line.
  void Reset();
  void PaintGutter(QPainter& painter);
  void ClearBookmarks();

  int Held() const override { return lines_.Held(); }
  const TShownLine& Shown(int index) const override { return View(index); }
  int WidestColumns() const override { return lines_.WidestColumns(); }
  TTextPiece PieceBetween(TTextPos from, TTextPos to) const override;
  TTextPos ReplacePiece(TTextPos from, TTextPos to, const TTextPiece& piece) override;
  void PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) override;
  QColor Background() const override;
  void TextChanged() override;
  void MetricsChanged() override;
  void TabsChanged() override;
  void ForEachMark(const std::function<void(TTextPos&)>& visit) override;
  void StatusChanged() override;
  bool HandleOwnKey(QKeyEvent& event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  TEditorLines lines_{*this};
  TEditorGutter* gutter_ = nullptr;
  THighLighter highLighter_ = THighLighter::hlPascal;
  TSymbolColors colors_;
  QString tabStops_ = QStringLiteral("3 5");
  int gutterWidth_ = 28;
  QString fontName_;
  int fontCharset_ = 1;  // the default character set's number
  std::array<std::optional<TTextPos>, 10> bookmarks_;
  mutable std::unordered_map<int, TLineView> views_;
};
