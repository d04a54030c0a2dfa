// The source editor control of the windowed program's panes: lines of text
// with Pascal syntax colouring, a gutter the window paints, ten bookmarks,
// and a hook that recolours every painted line character by character.
#pragma once

#include <QBasicTimer>
#include <QPlainTextEdit>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/PascalColouring.h"
#include "controls/TextCodec.h"
#include "platform/FileStamp.h"
#include "platform/TextLines.h"

class QPainter;
class TEditorGutter;
class TPascalHighlighter;
class TSourceEditor;

using TFontStyles = uint8_t;
enum : TFontStyles { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// One character cell of a painted line.
struct TLineAttr {
  QColor FC;  // foreground
  QColor BC;  // background
  TFontStyles Style = 0;
  bool operator==(const TLineAttr&) const = default;
};

// Cell i describes character i of the line; cells past the line's end
// describe the empty columns that follow it.
constexpr int kLineAttrCount = 1025;
using TLineAttrs = std::array<TLineAttr, kLineAttrCount>;

using TSymbolColor = TLineAttr;
using TSymbolColors = std::array<TSymbolColor, kSymbolKindCount>;

// The panes' colours: comments bold navy, strings purple, reserved words
// bold black, directives green, the rest in the window's text colour, every
// background the window's colour.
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

 private:
  friend class TSourceEditor;
  explicit TEditorLines(TSourceEditor& editor) : editor_(editor) {}
  void ReplaceAll(const QString& text);
  int Count(bool flush) const;
  void Flush() const;
  void ForEachLine(const std::function<void(const QString&)>& visit) const;
  // Characters the document would take for a line break stay inside their
  // line as stand-ins; Original puts them back.
  QString WithStandIns(const QString& text);
  QString Original(const QString& shown) const { return standIns_.Restore(shown); }

  TSourceEditor& editor_;
  TTextCodec codec_ = TTextCodec::Ansi();
  // The lines as the file held them, to keep the bytes the user did not
  // change; empty for text that came from no file.
  TLineEndedText read_;
  TFileStamp stamp_;
  TBreakStandIns standIns_;
  int updateCount_ = 0;
  // An empty document holds no line, unless one empty line was put there.
  mutable bool oneEmptyLine_ = false;
  // Lines added during an update and not yet in the document.
  mutable QStringList pending_;
};

class TSourceEditor : public QPlainTextEdit {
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

  // Scrolling, in columns and rows; every line can be the top row.
  void SetLeftTop(int leftCol, int topRow);
  int LeftCol() const;
  int TopRow() const;
  // Rows shown, the last one possibly in part.
  int VisibleRowCount() const;
  int RowHeight() const;

  // The caret, 0-based; clamped to the existing text.
  void SetCaret(int x, int y);
  int CaretX() const;
  int CaretY() const;

  // A read-only pane keeps its caret and selection; use these, not setReadOnly.
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value);
  bool Modified() const;
  void SetModified(bool value);
  // Repaints the text and the gutter.
  void Invalidate();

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
  const TSymbolColors& Colors() const { return colors_; }
  void SetColors(const TSymbolColors& colors);

  TGetLineAttrEvent OnGetLineAttr;
  TPaintGutterEvent OnPaintGutter;
  // The caret moved or the modified flag changed.
  TNotifyEvent OnChangeStatus;

  // The syntax colours of one line, before the hook sees them.
  void SyntaxAttrs(const QTextBlock& block, TLineAttrs& attrs) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // Files dropped on a pane go to its window, not into the text.
  bool canInsertFromMimeData(const QMimeData* source) const override;

 private:
  friend class TEditorGutter;
  friend class TEditorLines;

  int CharWidth() const;
  void PaintLine(QPainter& painter, const QTextBlock& block, const QRectF& rect, int selStart,
                 int selEnd);
  void PaintGutter(QPainter& painter);
  void ApplyTabStops();
  void ClearBookmarks();
  void RestartCaretBlink();
  void ChangeStatus();

  TEditorLines lines_{*this};
  TEditorGutter* gutter_ = nullptr;
  TPascalHighlighter* highlighter_ = nullptr;
  THighLighter highLighter_ = THighLighter::hlPascal;
  TSymbolColors colors_;
  std::array<QTextCursor, 10> bookmarks_;
  QString tabStops_ = "3 5";
  int gutterWidth_ = 28;
  QString fontName_;
  int fontCharset_ = 1;  // the default character set's number
  QBasicTimer caretBlink_;
  bool caretOn_ = true;
};
