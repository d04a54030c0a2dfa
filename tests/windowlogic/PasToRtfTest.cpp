// The Pascal-to-RTF converter: the exact RTF bytes of small texts, the
// styles, and its failures.
#include "windowlogic/PasToRtf.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "windowlogic/RtfDocument.h"
#include "support/Classes2.h"
#include "base/Exceptions.h"
#include "tests/TempFolder.h"

namespace {

// The exact RTF text every conversion begins with: a font table, a colour table whose first entry
// is empty, then the default paragraph in font 2 at size 20 (half-points, so 10 point); Body and
// the whole-output tests compare against it byte for byte.
const std::string kHeader =
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS SansSerif;}"
    "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern Courier New;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "\\deflang1033\\pard\\plain\\f2\\fs20 \r\n";
// Each conversion of a non-empty text ends with a line break, a last \par and the closing brace;
// the empty-text test shows that nothing converted gives the header without this closing.
const std::string kClosing = "\r\n\\par }\r\n";

// Styles as the outside IDE would keep them: strings, numbers and symbols
// bold, so that token boundaries show in the RTF.
std::string IdeStyles(const std::string&, const std::string&, const std::string& name,
                      const std::string& def) {
  return name == "String" || name == "Number" || name == "Symbol" ? "0,0,B,0,0,0,0" : def;
}

// The RTF text between the header and the closing line.
std::string Body(std::string_view text, int mode = 0) {
  TPasConversion c;
  c.ReadHighlight = IdeStyles;
  c.LoadHighlighting(mode);
  c.Write(text);
  // Converts from the very start, so ConvertToRtf's result, the count of bytes it took in, must
  // equal the whole text's size.
  c.SetPosition(0);
  const int32_t converted = c.ConvertToRtf();
  EXPECT_EQ(converted, static_cast<int32_t>(text.size()));
  const std::string& rtf = c.Data();
  EXPECT_EQ(rtf.substr(0, kHeader.size()), kHeader);
  EXPECT_TRUE(rtf.ends_with(kClosing));
  // Without this guard, output shorter than header and closing together makes the length below
  // wrap around, and a start past the end makes substr throw; the expectations above already
  // report such output.
  if (rtf.size() < kHeader.size() + kClosing.size()) return "<too short>";
  return rtf.substr(kHeader.size(), rtf.size() - kHeader.size() - kClosing.size());
}

TEST(PasToRtfTest, ExactBytes) {
  struct Case {
    const char* name;
    std::string text;
    int mode;
    std::string body;
  };
  // Mode 0 uses the built-in styles, where only reserved words are bold and the reader is not
  // asked; mode 2 asks IdeStyles, so strings, numbers and symbols turn bold and reserved words get
  // the plain default, as the last case shows.
  const Case cases[] = {
      {"reserved words bold, letter case kept", "Begin X := 1; end;", 0,
       R"({\b Begin} X := 1; {\b end};)"},
      {"directive words inside a property", "property Name: string read FName;", 0,
       R"({\b property} Name: {\b string} {\b read} FName;)"},
      {"directive word outside a property", "function Read: Integer;", 0,
       R"({\b function} Read: Integer;)"},
      {"property context ends", "property X: Integer read FX; protected Index: Integer;", 0,
       R"({\b property} X: Integer {\b read} FX; {\b protected} Index: Integer;)"},
      {"default is always reserved", "X default 1", 0, R"(X {\b default} 1)"},
      {"brace comment escaped", "{ a \\ b }", 0, R"(\{ a \\ b \})"},
      {"brace comment over two lines", "x {a\r\nb} y", 0, "x \\{a\r\n\\par b\\} y"},
      {"parenthesis comment over two lines", "(* a\r\nb *)", 0, "(* a\r\n\\par b *)"},
      {"(*) is a whole comment", "(*)x", 0, "(*)x"},
      {"line comment ends at the line end", "x // a {b}\r\ny", 0, "x // a \\{b\\}\r\n\\par y"},
      {"line break after the last line", "a\r\n", 0, "a\r\n\\par "},
      {"CR as the last byte", "a\r", 0, "a\r\n\\par "},
      {"empty lines", "\r\n\r\n", 0, "\r\n\\par \r\n\\par "},
      {"lone LF ends a line", "a\nb", 0, "a\r\n\\par b"},
      {"lone CR ends a line", "a\rb", 0, "a\r\n\\par b"},
      {"zero byte is converted", std::string("a\0b", 3), 0, std::string("a\0b", 3)},
      {"special characters in code escaped", "x}y\\z|", 0, R"(x\}y\\z|)"},
      {"other bytes unchanged", "s\t:= #13#10; \xE9\x7F", 0, "s\t:= #13#10; \xE9\x7F"},
      {"doubled quote: two string tokens", "'it''s'", 2, R"({\b 'it'}{\b 's'})"},
      {"string with special characters", "'{\\}'", 2, R"({\b '\{\\\}'})"},
      {"character codes: one token", "#13#10", 2, R"({\b #13#10})"},
      {"numbers: one token each", "$FF 1..10 1.5E3", 2, R"({\b $FF} {\b 1..10} {\b 1.5E3})"},
      {"symbol run cut before a comment", "x:=(*c*)1", 2, R"(x{\b :=}(*c*){\b 1})"},
      {"empty symbol token before a comment", "//c", 2, R"({\b }//c)"},
      {"IDE styles leave reserved words plain", "begin", 2, "begin"},
  };
  for (const Case& c : cases) EXPECT_EQ(Body(c.text, c.mode), c.body) << c.name;
}

// A style for every kind, so that each token boundary shows in the runs.
std::string EveryKindStyled(const std::string&, const std::string&, const std::string& name, const std::string& def) {
  if (name == "Comment") return "0,0,IU";
  if (name == "Identifier") return "0,0,B";
  if (name == "Whitespace") return "0,0,U";
  if (name == "Reserved_Word") return "0,0,I";
  if (name == "String" || name == "Number") return "0,0,BI";
  return def;
}

// Reshapes styled lines into what the RTF reader returns, one line per styled line, each run's
// text paired with its style looked up by index, so that the two compare with ==.
TRtfLines AsRtfLines(const TStyledLines& lines) {
  TRtfLines result;
  for (size_t i = 0; i < lines.Count(); ++i) {
    TRtfLine& line = result.emplace_back();
    for (const TStyledLines::TRun& run : lines.Runs(i))
      line.Runs.push_back({std::string(lines.RunText(run)), lines.Styles().at(run.Style)});
  }
  return result;
}

// The styled lines of a text are the lines an RTF reader reads from the
// text's RTF, in every style.
TEST(PasToRtfTest, StyledLinesAreTheRtfReadBack) {
  const std::string texts[] = {
      "", "Begin X := 1; end;", "property Name: string read FName; protected Index: Integer;",
      "function Read: Integer;", "x {a\r\nb} y", "(* a\r\n\r\nb *) c", "(*)x", "x // a {b}\r\ny",
      "a\r\n", "a\r", "\r\n\r\n", "a\nb", "a\rb\n\r", std::string("a\0b", 3), "x}y\\z|",
      "s\t:= #13#10; \xE9\x7F", "'it''s'", "'{\\}'", "$FF 1..10 1.5E3", "x:=(*c*)1", "//c",
      "unit A;\r\n\r\ninterface\r\n  procedure P; begin end;\r\n"};
  const struct {
    int mode;
    THighlightReader styles;
  } modes[] = {{0, nullptr}, {2, IdeStyles}, {3, EveryKindStyled}};
  for (const auto& m : modes) {
    for (const std::string& text : texts) {
      TPasConversion rtf;
      rtf.ReadHighlight = m.styles;
      rtf.LoadHighlighting(m.mode);
      rtf.Write(text);
      rtf.SetPosition(0);
      rtf.ConvertToRtf();
      TPasConversion styled;
      styled.ReadHighlight = m.styles;
      styled.LoadHighlighting(m.mode);
      // A fresh conversion object, because a property context left by the RTF pass carries over
      // (see PropertyContextOutlivesAConversion) and could style this pass differently.
      const TStyledLines lines = styled.ConvertToStyledLines(std::make_shared<const TTextFileLines>(text));
      const TRtfLines expected = ReadRtf(rtf.Data()).Lines;
      EXPECT_EQ(AsRtfLines(lines), expected) << m.mode << ": " << text;
      // Text() gives back the source exactly, line ends and zero bytes included.
      EXPECT_EQ(lines.Text(), text);
      // Bounded by the shorter count, so that a mismatch in line counts, already reported above,
      // cannot index past either end.
      for (size_t i = 0; i < std::min(lines.Count(), expected.size()); ++i)
        EXPECT_EQ(lines.Line(i), expected[i].Text()) << m.mode << ": " << text << " line " << i;
    }
  }
}

TEST(PasToRtfTest, StyledLinesOfAnUnterminatedStringRaise) {
  TPasConversion c;
  c.LoadHighlighting(0);
  try {
    // The quote opens on the second line and the line ends before any closing quote.
    c.ConvertToStyledLines(std::make_shared<const TTextFileLines>(std::string("x\r\ns := 'abc\r\n")));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid string");
  }
}

// Nothing is written, so zero bytes convert, the output is the header alone with no closing, and
// the position stays at 0.
TEST(PasToRtfTest, EmptyTextGivesTheHeaderOnly) {
  TPasConversion c;
  c.LoadHighlighting(0);
  EXPECT_EQ(c.ConvertToRtf(), 0);
  EXPECT_EQ(c.Data(), kHeader);
  EXPECT_EQ(c.Position(), 0u);
}

// As the merge calls it: a text line written, converted from its start.
TEST(PasToRtfTest, ConvertsFromThePositionToTheEnd) {
  TPasConversion c;
  c.LoadHighlighting(0);
  c.Write("skip");
  c.WriteTextLine("unit A;\r\nend.");
  // Starts past the 4 bytes of "skip", which therefore never reach the output.
  c.SetPosition(4);
  // The 13 bytes of "unit A;\r\nend." plus the 2-byte line end WriteTextLine adds make 15; that
  // line end shows as the last \r\n\par.
  EXPECT_EQ(c.ConvertToRtf(), 15);
  EXPECT_EQ(c.Data(), kHeader + "{\\b unit} A;\r\n\\par {\\b end}.\r\n\\par " + kClosing);
  // A conversion leaves the position back at 0.
  EXPECT_EQ(c.Position(), 0u);
}

TEST(PasToRtfTest, LineHookWritesAtEachLineStart) {
  TPasConversion c;
  c.Write("a\r\nb");
  c.SetPosition(0);
  // The hook gets the line number counted from 0 and a string it fills; that string is written
  // before each line's text, unescaped.
  c.ConvertToRtf([](int line, std::string& text) { text = "[" + std::to_string(line) + "]"; });
  EXPECT_EQ(c.Data(), kHeader + "[0]a\r\n\\par [1]b" + kClosing);
}

TEST(PasToRtfTest, PropertyContextOutlivesAConversion) {
  TPasConversion c;
  c.LoadHighlighting(0);
  c.Write("property P: Integer");
  c.SetPosition(0);
  c.ConvertToRtf();
  // Moves to the end so that "read" is appended after the first text.
  c.SetPosition(c.Size());
  c.Write("read");
  // Converts only the 4 appended bytes; "read" still turns bold, since the property context from
  // the first conversion lives on, while "function Read" alone stays plain.
  c.SetPosition(c.Size() - 4);
  c.ConvertToRtf();
  EXPECT_EQ(c.Data(), kHeader + "{\\b read}" + kClosing);
}

TEST(PasToRtfTest, UnterminatedStringRaisesAndKeepsTheText) {
  // A string is unterminated when the text or its line ends first, whether by CR LF or a lone LF,
  // even if a quote follows on the next line.
  for (const std::string text : {"s := 'abc", "s := 'abc\r\nx';", "'a\nb'"}) {
    TPasConversion c;
    c.Write(text);
    c.SetPosition(0);
    try {
      c.ConvertToRtf();
      ADD_FAILURE() << "no error for " << text;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid string") << text;
    }
    // On failure the buffer still holds the input unchanged, with no partial RTF.
    EXPECT_EQ(c.Data(), text);
  }
}

TEST(PasToRtfTest, Styles) {
  struct Case {
    const char* style;
    const char* prefix;
    const char* suffix;
  };
  const Case cases[] = {
      {"0,0,B,0,0,0,0", "{\\b ", "}"},
      {"0,0,IUB,0", "{\\b \\i \\ul ", "}"},
      {"0,0,xUx", "{\\ul ", "}"},
      {"0,0,,0,0,0,0", "", ""},
      {"0,0,b", "", ""},
      {"B,I,0", "", ""},
      {"0,B", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    TPasConversion conv;
    std::string askedKey, askedSection, askedDefault;
    conv.ReadHighlight = [&](const std::string& key, const std::string& section,
                             const std::string& name, const std::string& def) {
      askedKey = key;
      askedSection = section;
      askedDefault = def;
      return name == "Comment" ? std::string(c.style) : def;
    };
    conv.LoadHighlighting(3);
    EXPECT_EQ(conv.Prefix(TRtfTokenKind::Comment), c.prefix) << c.style;
    EXPECT_EQ(conv.Suffix(TRtfTokenKind::Comment), c.suffix) << c.style;
    EXPECT_EQ(askedKey, "Software\\Borland\\Delphi\\3.0");
    EXPECT_EQ(askedSection, "HighLight");
    // The default asked for carries an empty third field, so a kind with nothing stored gets no
    // style.
    EXPECT_EQ(askedDefault, "0,0,,0,0,0,0");
  }
}

TEST(PasToRtfTest, UnknownModeRaisesAndKeepsTheStyles) {
  TPasConversion c;
  c.LoadHighlighting(0);
  for (const int mode : {1, 4, -1}) {
    try {
      c.LoadHighlighting(mode);
      ADD_FAILURE() << "no error for mode " << mode;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Only syntax highlighting from Delphi 2 and 3 are supported");
    }
  }
  // The failed calls left the mode-0 styles in place, so reserved words are still bold.
  EXPECT_EQ(c.Prefix(TRtfTokenKind::ReservedWord), "{\\b ");
  EXPECT_EQ(c.Suffix(TRtfTokenKind::ReservedWord), "}");
}

TEST(PasToRtfTest, StylesWithoutAReaderComeFromTheSettingsStore) {
  TempFolder folder;
  ::setenv("QUARNEL_REGISTRY", (folder / "registry.reg").c_str(), 1);
  TPasConversion c;
  c.LoadHighlighting(0);
  // With nothing stored yet, every kind in TokenKindNames gets an empty prefix and suffix.
  c.LoadHighlighting(2);  // nothing stored: no style at all
  for (size_t kind = 0; kind < TPasConversion::TokenKindNames.size(); ++kind) {
    EXPECT_EQ(c.Prefix(static_cast<TRtfTokenKind>(kind)), "");
    EXPECT_EQ(c.Suffix(static_cast<TRtfTokenKind>(kind)), "");
  }
  {
    // Written in its own scope, so the registry object is destroyed before LoadHighlighting(3)
    // reads the same file.
    TWinRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Borland\\Delphi\\3.0\\HighLight", true));
    registry.WriteString("Comment", "0,0,I,0,0,0,0");
  }
  c.LoadHighlighting(3);
  EXPECT_EQ(c.Prefix(TRtfTokenKind::Comment), "{\\i ");
  // Only Comment was stored, so reserved words get nothing from the store.
  EXPECT_EQ(c.Prefix(TRtfTokenKind::ReservedWord), "");
  ::unsetenv("QUARNEL_REGISTRY");
}

}  // namespace
