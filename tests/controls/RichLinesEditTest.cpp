// The rich lines control: edits and their undo keep every character's
// format and every line end's, marking colours exactly the lines whose
// first character is marked, copy and paste keep formats, and a long line
// shows only its visible part, drawn as a short line of those characters.
#include "controls/editor/RichLinesEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/TestFonts.h"
#include "tests/controls/RtfLinesSourceOf.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

TRtfFormat Coloured(uint32_t rgb, bool bold = false) {
  TRtfFormat format;
  format.Color = rgb;
  format.Bold = bold;
  return format;
}

// "begin" in bold red, " x;" in red, an empty blue line, "end." in black.
TRtfLines Sample() {
  return {{{{"begin", Coloured(kRed, true)}, {" x;", Coloured(kRed)}}, Coloured(kRed)},
          {{}, Coloured(kBlue)},
          {{{"end.", Coloured(0)}}, Coloured(0)}};
}

void Load(TRichLinesEdit& edit, TRtfLines lines) {
  ASSERT_TRUE(edit.Load(RtfLinesSourceOf(lines), TTextCodec::Latin1()));
}

// Every line as its bytes, runs and line-end format.
TRtfLines Content(const TRichLinesEdit& edit) {
  TRtfLines lines;
  for (int i = 0; i < edit.LineCount(); ++i)
    lines.push_back(edit.Lines().RtfLine(i, [](const QString& text) { return text.toStdString(); }));
  return lines;
}

// The colour of each line's first character, or its line end's: r, u, k.
std::string States(const TRichLinesEdit& edit) {
  std::string states;
  for (int i = 0; i < edit.LineCount(); ++i) {
    const std::optional<uint32_t> color = edit.Lines().FirstFormat(i).Color;
    states += !color ? '-' : *color == kRed ? 'r' : *color == kBlue ? 'u' : 'k';
  }
  return states;
}

TEST(RichLinesEdit, EditsKeepFormatsAndUndoGivesBackEveryByteAndFormat) {
  const struct {
    const char* name;
    TTextPos from, to;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"typing inside a run", {0, 2}, {0, 2}, "XY", {"beXYgin x;", "", "end."}},
      {"a line end typed", {0, 5}, {0, 5}, "\n", {"begin", " x;", "", "end."}},
      {"lines joined", {0, 3}, {2, 1}, "", {"begnd."}},
      {"all replaced", {0, 0}, {2, 4}, "a\nb", {"a", "b"}},
  };
  for (const auto& c : cases) {
    TRichLinesEdit edit;
    Load(edit, Sample());
    const TRtfLines before = Content(edit);
    EXPECT_FALSE(edit.Modified()) << c.name;
    edit.EditText(c.from, c.to, QString::fromLatin1(c.text));
    std::vector<std::string> texts;
    for (const TRtfLine& line : Content(edit)) texts.push_back(line.Text());
    EXPECT_EQ(texts, c.lines) << c.name;
    EXPECT_TRUE(edit.Modified()) << c.name;
    edit.Undo();
    EXPECT_EQ(Content(edit), before) << c.name;
    EXPECT_FALSE(edit.Modified()) << c.name;
    edit.Redo();
    EXPECT_EQ(Content(edit).size(), c.lines.size()) << c.name;
  }

  // Typed text takes the format of the character before it: bold red after
  // "be"; a new line takes it as its line end's format.
  TRichLinesEdit edit;
  Load(edit, Sample());
  edit.EditText({0, 2}, {0, 2}, QStringLiteral("X\n"));
  const TRtfLines lines = Content(edit);
  EXPECT_EQ(lines[0].Runs, (std::vector<TRtfRun>{{"beX", Coloured(kRed, true)}}));
  EXPECT_EQ(lines[1].Mark, Coloured(kRed, true));
  // An empty line's typing takes its line end's format.
  edit.EditText({2, 0}, {2, 0}, QStringLiteral("y"));
  EXPECT_EQ(Content(edit)[2].Runs, (std::vector<TRtfRun>{{"y", Coloured(kBlue)}}));
  // Typing over a selection made forwards takes its last character's
  // format, as in Qt's text controls: of "gin " in line 1, the space is
  // red, "gin" bold red.
  edit.SetSelection({1, 0}, {1, 4});
  QTest::keyClicks(&edit, QStringLiteral("Z"));
  EXPECT_EQ(Content(edit)[1].Runs, (std::vector<TRtfRun>{{"Zx;", Coloured(kRed)}}));
}

// Moving or deleting forward at the end of the text does nothing.
TEST(RichLinesEdit, KeysAtTheEndOfTheTextLeaveItAsItIs) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {"Right", Qt::Key_Right, Qt::NoModifier},
      {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
      {"Delete", Qt::Key_Delete, Qt::NoModifier},
      {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
  };
  for (const auto& c : cases) {
    TRichLinesEdit edit;
    Load(edit, Sample());
    edit.SetCaret(4, 2);
    QTest::keyClick(&edit, c.key, c.modifiers);
    EXPECT_EQ(Content(edit), Sample()) << c.name;
    EXPECT_FALSE(edit.Modified()) << c.name;
    EXPECT_EQ(edit.SelectionEnd(), (TTextPos{2, 4})) << c.name;
  }
}

// Marking gives whole lines the colour, every character and the line end,
// and keeps the other formats; loaded lines stay loaded, and the undo gives
// back every format.
TEST(RichLinesEdit, MarkingColoursWholeLinesAndKeepsThemLoaded) {
  const struct {
    const char* name;
    int first, last;
    const char* states;
  } cases[] = {
      {"the first line", 0, 0, "kuk"},
      {"the empty line", 1, 1, "rkk"},
      {"every line", 0, 2, "kkk"},
  };
  for (const auto& c : cases) {
    TRichLinesEdit edit;
    Load(edit, Sample());
    const TRtfLines before = Content(edit);
    edit.MarkLines(c.first, c.last, 0x000000);
    EXPECT_EQ(States(edit), c.states) << c.name;
    EXPECT_TRUE(edit.Modified()) << c.name;
    for (int l = c.first; l <= c.last; ++l) {
      const TRtfLine line = Content(edit)[static_cast<size_t>(l)];
      for (const TRtfRun& run : line.Runs) EXPECT_EQ(run.Format.Color, 0x000000u) << c.name << " line " << l;
      EXPECT_EQ(line.Mark.Color, 0x000000u) << c.name << " line " << l;
      EXPECT_EQ(edit.Lines().Origin(l).Kind, TLineOrigin::TKind::Loaded) << c.name << " line " << l;
    }
    // Bold stays bold: only the colour changes.
    EXPECT_TRUE(edit.Lines().Format(edit.Lines().Line(0).Formats[0]).Bold) << c.name;
    edit.Undo();
    EXPECT_EQ(Content(edit), before) << c.name;
    EXPECT_FALSE(edit.Modified()) << c.name;
    edit.Redo();
    EXPECT_EQ(States(edit), c.states) << c.name;
  }

  // An edited line takes the colour as well, and gets its own formats back.
  TRichLinesEdit edit;
  Load(edit, Sample());
  edit.EditText({0, 5}, {0, 5}, QStringLiteral("!"));
  const TRtfLines edited = Content(edit);
  edit.MarkLines(0, 0, 0x0000FF);
  EXPECT_EQ(States(edit), "uuk");
  EXPECT_EQ(Content(edit)[0].Runs, (std::vector<TRtfRun>{{"begin!", Coloured(kBlue, true)}, {" x;", Coloured(kBlue)}}));
  edit.Undo();
  EXPECT_EQ(Content(edit), edited);
}

TEST(RichLinesEdit, CopiedTextPastesWithItsFormatsHereAndFromOtherPrograms) {
  TRichLinesEdit edit;
  Load(edit, Sample());
  edit.SetSelection({0, 3}, {1, 0});
  edit.Copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "in x;\n");
  edit.SetCaret(0, 2);
  edit.Paste();
  TRtfLines lines = Content(edit);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].Runs, (std::vector<TRtfRun>{{"in", Coloured(kRed, true)}, {" x;", Coloured(kRed)}}));
  EXPECT_EQ(lines[3].Mark, Coloured(kBlue)) << "the pasted line end is the blue line's";

  // HTML of another program.
  auto* html = new QMimeData;
  html->setHtml(QStringLiteral("<b style=\"color:#0000ff\">var</b> y"));
  QApplication::clipboard()->setMimeData(html);
  edit.SetCaret(0, 0);
  edit.Paste();
  lines = Content(edit);
  EXPECT_EQ(lines[0].Runs.front(), (TRtfRun{"var", Coloured(kBlue, true)}));
  EXPECT_EQ(lines[0].Text(), "var ybegin x;");

  // Runs of the control's own format whose lengths do not add up to the
  // text (here by overflowing) are not taken; the plain text is.
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out << QStringLiteral("q") << quint32{3};
  for (const qint64 length : {qint64{INT64_MAX}, qint64{INT64_MAX}, qint64{3}}) out << length << qint64{-1} << false << false << false;
  auto* forged = new QMimeData;
  forged->setData(QStringLiteral("application/x-brevant-rich-lines"), data);
  forged->setText(QStringLiteral("q"));
  QApplication::clipboard()->setMimeData(forged);
  edit.SetCaret(0, 0);
  edit.Paste();
  EXPECT_EQ(Content(edit)[0].Text(), "qvar ybegin x;");

  // Text in the automatic colour keeps it; a colour of more than 24 bits
  // is forged, and only the plain text is taken.
  TRichLinesEdit plain;
  Load(plain, {{{{"auto", TRtfFormat()}}, TRtfFormat()}});
  plain.SelectAll();
  plain.Copy();
  edit.SetCaret(0, 0);
  edit.Paste();
  EXPECT_EQ(Content(edit)[0].Runs.front(), (TRtfRun{"auto", TRtfFormat()}));
  for (const qint64 colour : {qint64{0x1000000}, qint64{0xFFFFFFFF}}) {
    QByteArray wide;
    QDataStream runs(&wide, QIODevice::WriteOnly);
    runs << QStringLiteral("w") << quint32{1} << qint64{1} << colour << true << false << false;
    auto* widened = new QMimeData;
    widened->setData(QStringLiteral("application/x-brevant-rich-lines"), wide);
    widened->setText(QStringLiteral("w"));
    QApplication::clipboard()->setMimeData(widened);
    edit.SetCaret(0, 0);
    edit.Paste();
    const TRtfRun first = Content(edit)[0].Runs.front();
    EXPECT_EQ(first.Text.substr(0, 1), "w") << colour;
    EXPECT_FALSE(first.Format.Bold) << colour << ": the run was taken";
  }
}

// Text dragged within the control keeps its formats where it goes, as it
// does when cut and pasted, so marks move with their characters.
TEST(RichLinesEdit, TextMovedWithinTheControlKeepsItsFormats) {
  const struct {
    const char* name;
    TTextPos from, to, at;
    std::vector<TRtfRun> runs;  // of line Line
    int line;
  } cases[] = {
      {"black text back before red", {2, 0}, {2, 4}, {0, 0},
       {{"end.", Coloured(0)}, {"begin", Coloured(kRed, true)}, {" x;", Coloured(kRed)}}, 0},
      {"bold red text on after black", {0, 0}, {0, 5}, {2, 4},
       {{"end.", Coloured(0)}, {"begin", Coloured(kRed, true)}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRichLinesEdit edit;
    Load(edit, Sample());
    const TRtfLines before = Content(edit);
    edit.SetSelection(c.from, c.to);
    edit.MoveSelection(c.at);
    EXPECT_EQ(Content(edit)[static_cast<size_t>(c.line)].Runs, c.runs);
    edit.Undo();
    EXPECT_EQ(Content(edit), before);
  }
}

TEST(RichLinesEdit, FindMatchesOnOneLineForwardFromAPlace) {
  TRichLinesEdit edit;
  Load(edit, {{{{"Begin x; begins", {}}}, {}}, {{{"xbegin begin", {}}}, {}}, {{{"a\xA0" "b", {}}}, {}}});
  using Found = std::optional<std::pair<TTextPos, TTextPos>>;
  const struct {
    const char* text;
    TTextPos from;
    bool matchCase, wholeWord;
    Found found;
  } cases[] = {
      {"begin", {0, 0}, false, false, Found({{0, 0}, {0, 5}})},
      {"begin", {0, 0}, true, false, Found({{0, 9}, {0, 14}})},
      {"begin", {0, 1}, false, true, Found({{1, 7}, {1, 12}})},
      {"begin", {1, 8}, false, false, std::nullopt},
      {"", {0, 0}, false, false, std::nullopt},
      {"a b", {0, 0}, false, false, Found({{2, 0}, {2, 3}})},  // a no-break space is a space
  };
  for (const auto& c : cases)
    EXPECT_EQ(edit.Find(QString::fromLatin1(c.text), c.from, c.matchCase, c.wholeWord), c.found) << c.text;
}

// A line of Length characters in runs of changing formats, with a wide
// character (two columns) now and then.
TRtfLines LongLine(int length) {
  TRtfLines lines{{{{"before", {}}}, {}}, {}};
  const TRtfFormat formats[] = {TRtfFormat(), Coloured(kRed, true), Coloured(kBlue), Coloured(0)};
  for (int at = 0, run = 0; at < length; ++run) {
    std::string text = "x := x + " + std::to_string(run) + "; ";
    if (run % 97 == 5) text += "\xE5\xAE\xBD ";
    lines[1].Runs.push_back({text, formats[run % 4]});
    at += static_cast<int>(text.size());
  }
  return lines;
}

TEST(RichLinesEdit, ALongLineShowsWhatItsVisibleCharactersShowAsAShortLine) {
  QFont font(QString::fromLatin1(TestFontsMonospace()));
  font.setPixelSize(13);
  const TRtfLines lines = LongLine(200000);
  TRichLinesEdit whole;
  whole.setFont(font);
  whole.resize(420, 160);
  ASSERT_TRUE(whole.Load(RtfLinesSourceOf(lines), TTextCodec("UTF-8")));
  whole.show();
  for (const int left : {0, 1234, 99999, 180000}) {
    for (const bool selected : {false, true}) {
      // The same line cut off before the first column in view.
      TRichLinesEdit part;
      part.setFont(font);
      part.resize(whole.size());
      ASSERT_TRUE(part.Load(RtfLinesSourceOf(lines), TTextCodec("UTF-8")));
      part.EditText({1, 0}, {1, left}, QString());
      part.SetModified(false);
      part.show();
      // A wide character takes two columns: the column where character
      // Left starts is past Left.
      const int column = whole.ColumnOf(1, left);
      whole.SetCaret(0, 0);
      whole.horizontalScrollBar()->setValue(column);
      part.SetCaret(0, 0);
      part.horizontalScrollBar()->setValue(0);
      if (selected) {
        whole.SetSelection({1, left + 5}, {1, left + 30});
        part.SetSelection({1, 5}, {1, 30});
        whole.horizontalScrollBar()->setValue(column);
        part.horizontalScrollBar()->setValue(0);
      }
      const QImage shown = whole.viewport()->grab().toImage();
      const QImage expected = part.viewport()->grab().toImage();
      // Row 0 ("before") is scrolled away only in Whole; row 1 is the long line.
      const int row = whole.RowHeight();
      EXPECT_EQ(shown.copy(0, row, shown.width(), row), expected.copy(0, row, expected.width(), row))
          << "left " << left << (selected ? ", selected" : "");
    }
  }
}

}  // namespace
