// The text document without a widget: where each line comes from through
// edits, undo back to the clean point and redo, steps that typing joins,
// marking as a step of formats alone, and a long run of random edits
// against a plain list of lines.
#include "controls/editor/TextDocument.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Counts the lines the notifications say there are.
class CountingListener : public TTextListener {
 public:
  explicit CountingListener(int lines) : Lines(lines) {}
  void TextChanged(const TTextChange& change) override {
    Lines += change.Inserted - change.Removed;
    ++Changes;
  }
  void TextReplaced() override { ++Replaced; }
  int Lines;
  int Changes = 0;
  int Replaced = 0;
};

std::shared_ptr<const TLineSource> FileSource(const std::string& bytes) {
  return std::make_shared<TFileLinesSource>(std::make_shared<const TTextFileLines>(bytes));
}

// The origins of every line: L3 loaded from line 3, E3 edited from it, T
// typed.
std::string Origins(const TTextDocument& document) {
  std::string origins;
  for (int i = 0; i < document.Count(); ++i) {
    const TLineOrigin origin = document.Origin(i);
    if (!origins.empty()) origins += ' ';
    switch (origin.Kind) {
      case TLineOrigin::TKind::Typed: origins += "T"; break;
      case TLineOrigin::TKind::Loaded: origins += "L" + std::to_string(origin.Line); break;
      case TLineOrigin::TKind::Edited: origins += "E" + std::to_string(origin.Line); break;
    }
  }
  return origins;
}

QStringList Texts(const TTextDocument& document) {
  QStringList texts;
  for (int i = 0; i < document.Count(); ++i) texts << document.Text(i);
  return texts;
}

TTextPos Replace(TTextDocument& document, TTextPos from, TTextPos to, const QString& text, bool typed = false) {
  return document.Replace(from, to, {text, {}}, {from, from}, typed);
}

// Lines that keep their characters keep their origin; the line edited at
// the edit's start is edited from its own, and so is the one at its end;
// lines the edit adds are typed. Undo gives back every line as it was
// loaded, redo the edit.
TEST(TextDocument, EditsKeepWhereEachLineCameFrom) {
  const struct {
    const char* name;
    TTextPos from, to;
    const char* text;
    QStringList lines;
    const char* origins;
  } cases[] = {
      {"typed inside a line", {1, 1}, {1, 1}, "x", {"aa", "bxb", "cc", "dd"}, "L0 E1 L2 L3"},
      {"Enter at the end of a line", {1, 2}, {1, 2}, "\n", {"aa", "bb", "", "cc", "dd"}, "L0 L1 T L2 L3"},
      {"Enter at the start of a line", {1, 0}, {1, 0}, "\n", {"aa", "", "bb", "cc", "dd"}, "L0 T L1 L2 L3"},
      {"a line split", {1, 1}, {1, 1}, "\n", {"aa", "b", "b", "cc", "dd"}, "L0 E1 T L2 L3"},
      {"two lines joined", {1, 2}, {2, 0}, "", {"aa", "bbcc", "dd"}, "L0 E1 L3"},
      {"a whole line deleted", {2, 0}, {3, 0}, "", {"aa", "bb", "dd"}, "L0 L1 L3"},
      {"the last line deleted with the end before it", {2, 2}, {3, 2}, "", {"aa", "bb", "cc"}, "L0 L1 L2"},
      {"across lines", {1, 1}, {2, 1}, "x\ny", {"aa", "bx", "yc", "dd"}, "L0 E1 E2 L3"},
      {"lines pasted inside a line", {1, 1}, {1, 1}, "p\nq\nr", {"aa", "bp", "q", "rb", "cc", "dd"},
       "L0 E1 T T L2 L3"},
      {"everything replaced", {0, 0}, {3, 2}, "z", {"z"}, "E0"},
  };
  for (const auto& c : cases) {
    TTextDocument document;
    document.Load(FileSource("aa\nbb\ncc\ndd\n"), TTextCodec("UTF-8"));
    CountingListener listener(document.Count());
    document.AddListener(&listener);
    Replace(document, c.from, c.to, QString::fromLatin1(c.text));
    EXPECT_EQ(Texts(document), c.lines) << c.name;
    EXPECT_EQ(Origins(document), c.origins) << c.name;
    EXPECT_EQ(listener.Lines, document.Count()) << c.name;
    EXPECT_TRUE(document.Modified()) << c.name;
    document.Undo();
    EXPECT_EQ(Texts(document), (QStringList{"aa", "bb", "cc", "dd"})) << c.name;
    EXPECT_EQ(Origins(document), "L0 L1 L2 L3") << c.name;
    EXPECT_FALSE(document.Modified()) << c.name;
    document.Redo();
    EXPECT_EQ(Texts(document), c.lines) << c.name;
    EXPECT_EQ(Origins(document), c.origins) << c.name;
    EXPECT_EQ(listener.Lines, document.Count()) << c.name;
    document.RemoveListener(&listener);
  }
}

// Characters typed one after another are one step, until the text is
// saved (the clean point) or the caret moves away; an edited line typed
// back to what it was loaded with gives its bytes.
TEST(TextDocument, TypingIsOneStepUpToTheCleanPoint) {
  TTextDocument document;
  document.Load(FileSource("unit A;\r\nend.\r\n"), TTextCodec("UTF-8"));
  TTextPos at{1, 0};
  for (const char* c : {"x", "y", "z"}) at = Replace(document, at, at, QString::fromLatin1(c), true);
  EXPECT_EQ(document.Text(1), "xyzend.");
  document.SetModified(false);
  at = Replace(document, at, at, QStringLiteral("!"), true);
  EXPECT_TRUE(document.Modified());
  document.Undo();
  EXPECT_EQ(document.Text(1), "xyzend.") << "the clean point ends a step of typing";
  EXPECT_FALSE(document.Modified());
  document.Undo();
  EXPECT_EQ(document.Text(1), "end.");
  EXPECT_TRUE(document.Modified()) << "before the clean point";
  EXPECT_FALSE(document.CanUndo());

  Replace(document, {1, 0}, {1, 0}, QStringLiteral("e"), true);
  Replace(document, {1, 0}, {1, 1}, QString());
  EXPECT_EQ(Origins(document), "L0 E1");
  std::string scratch;
  const auto encode = [](const QString& text) { return text.toStdString() + "?"; };
  EXPECT_EQ(document.Bytes(1, encode, scratch), "end.") << "the line's own bytes";
  Replace(document, {1, 0}, {1, 0}, QStringLiteral("f"), true);
  EXPECT_EQ(document.Bytes(1, encode, scratch), "fend.?");
}

// Marking every line of a long text changes formats alone: no line is
// held as characters, and the undo gives back every colour.
TEST(TextDocument, MarkingLinesHoldsNoCharacters) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "line " + std::to_string(i) + "\n";
  TTextDocument document;
  document.Load(FileSource(text), TTextCodec("UTF-8"), true);
  Replace(document, {5, 0}, {5, 0}, QStringLiteral("edited "));
  document.MarkLines(0, document.Count() - 1, 0xFF0000, {});
  EXPECT_EQ(document.HeldLines(), 1u);
  for (const int line : {0, 5, 9999}) {
    EXPECT_EQ(document.FirstFormat(line).Color, 0xFF0000u) << line;
    for (const uint16_t format : document.Line(line).Formats) EXPECT_EQ(document.Format(format).Color, 0xFF0000u);
  }
  EXPECT_EQ(Origins(document).substr(0, 17), "L0 L1 L2 L3 L4 E5");
  document.Undo();
  EXPECT_FALSE(document.FirstFormat(0).Color);
  EXPECT_FALSE(document.FirstFormat(5).Color);
  EXPECT_EQ(document.Text(5), "edited line 5");
}

// Edits, undos and redos at random places, checked against a plain list
// of lines after each; undoing everything gives back the loaded lines.
TEST(TextDocument, RandomEditsAgreeWithAListOfLines) {
  std::string text;
  QStringList model;
  for (int i = 0; i < 300; ++i) {
    model << QString::number(i * 7919 % 1000);
    text += model.back().toStdString() + (i % 3 == 0 ? "\r\n" : "\n");
  }
  const QStringList loaded = model;
  TTextDocument document;
  document.Load(FileSource(text), TTextCodec("UTF-8"));
  CountingListener listener(document.Count());
  document.AddListener(&listener);
  std::mt19937 random(34);
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  auto place = [&](const QStringList& lines) {
    const int line = pick(static_cast<int>(lines.size()));
    return TTextPos{line, pick(static_cast<int>(lines[line].size()) + 1)};
  };
  // The model's edit: the lines joined with "\n", the text replaced.
  auto offset = [](const QStringList& lines, TTextPos pos) {
    qsizetype at = 0;
    for (int l = 0; l < pos.Line; ++l) at += lines[l].size() + 1;
    return at + pos.Index;
  };
  std::vector<QStringList> history{model};
  size_t current = 0;
  const QString pieces[] = {QStringLiteral("x"), QStringLiteral("\n"), QString(), QStringLiteral("a\nb"),
                            QStringLiteral("\n\n"), QStringLiteral("long line\n")};
  for (int step = 0; step < 2000; ++step) {
    const int action = pick(10);
    if (action == 0 && document.CanUndo()) {
      document.Undo();
      model = history[--current];
    } else if (action == 1 && document.CanRedo()) {
      document.Redo();
      model = history[++current];
    } else {
      TTextPos from = place(model), to = place(model);
      if (to < from) std::swap(from, to);
      const QString& piece = pieces[pick(6)];
      if (from == to && piece.isEmpty()) continue;
      Replace(document, from, to, piece);
      QString joined = model.join(u'\n');
      joined.replace(offset(model, from), offset(model, to) - offset(model, from), piece);
      model = joined.split(u'\n');
      history.resize(++current);
      history.push_back(model);
    }
    ASSERT_EQ(Texts(document), model) << "step " << step;
    ASSERT_EQ(listener.Lines, document.Count()) << "step " << step;
  }
  while (document.CanUndo()) document.Undo();
  EXPECT_EQ(Texts(document), loaded);
  std::string origins;
  for (int i = 0; i < document.Count(); ++i) origins += (i ? " L" : "L") + std::to_string(i);
  EXPECT_EQ(Origins(document), origins);
  EXPECT_FALSE(document.Modified());
  // A new step lets the undone ones go: only the line it edits is held.
  Replace(document, {0, 0}, {0, 0}, QStringLiteral("x"));
  EXPECT_EQ(document.HeldLines(), 1u);
  document.RemoveListener(&listener);
}

// A document of no lines shows one empty line; the program's lines come
// in without a step of the undo.
TEST(TextDocument, ProgramLinesAreNoStepOfTheUndo) {
  TTextDocument document;
  EXPECT_EQ(document.Count(), 1);
  document.Load(FileSource("first\nsecond\n"), TTextCodec("UTF-8"));
  EXPECT_EQ(Texts(document), (QStringList{"first", "second"}));
  EXPECT_EQ(Origins(document), "L0 L1");
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.Modified());
  document.Load(FileSource(""), TTextCodec("UTF-8"));
  EXPECT_EQ(Texts(document), QStringList{""});
}

}  // namespace
