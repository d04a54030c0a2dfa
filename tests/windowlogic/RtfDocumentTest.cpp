// The RTF reader and writer: what small documents read as, workspaces saved
// by word processors, and lines written and read back unchanged.
#include "windowlogic/RtfDocument.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Colours as 0xRRGGBB, the form FormatText prints with "%06x", so kRed shows as "ff0000" and kBlue
// as "0000ff".
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// A format as "[colour flags]": six lowercase hex digits, or "auto" when Color is empty, then "
// b", " i" and " u" for each flag that is set, so a red bold format reads "[ff0000 b]".
std::string FormatText(const TRtfFormat& f) {
  char color[8] = "auto";
  if (f.Color) std::snprintf(color, sizeof color, "%06x", *f.Color);
  return std::string("[") + color + (f.Bold ? " b" : "") + (f.Italic ? " i" : "") +
         (f.Underline ? " u" : "") + "]";
}

// Each line as its runs, then "|" and the format of its paragraph mark.
std::vector<std::string> Render(const TRtfDocument& doc) {
  std::vector<std::string> lines;
  for (const TRtfLine& line : doc.Lines) {
    std::string text;
    // Each run is prefixed with its own format, so a bold "a" followed by a plain "b" reads "[auto
    // b]a[auto]b". A line without runs renders as only "|" and its mark, e.g. "|[ff0000]".
    for (const TRtfRun& run : line.Runs) text += FormatText(run.Format) + run.Text;
    lines.push_back(text + "|" + FormatText(line.Mark));
  }
  return lines;
}

// Entry 0 is left empty, so it stands for the automatic colour. \cf1 is red and \cf2 is blue in
// the cases that prepend this table.
const char kColors[] = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

TEST(RtfReaderTest, SmallDocuments) {
  struct Case {
    const char* name;
    std::string rtf;
    std::vector<std::string> lines;
  };
  const std::string c = kColors;
  const Case cases[] = {
      {"plain lines", R"({\rtf1 abc\par def})", {"[auto]abc|[auto]", "[auto]def|[auto]"}},
      {"nothing after the last paragraph mark", R"({\rtf1 abc\par })", {"[auto]abc|[auto]"}},
      {"empty document", R"({\rtf1 })", {}},
      {"colour survives the paragraph mark", "{\\rtf1" + c + "\\cf1 a\\par b}",
       {"[ff0000]a|[ff0000]", "[ff0000]b|[auto]"}},
      {"\\cf0 and an unknown index are automatic", "{\\rtf1" + c + "\\cf2 a\\cf0 b\\cf9 c}",
       {"[0000ff]a[auto]bc|[auto]"}},
      {"empty line keeps its mark colour", "{\\rtf1" + c + "\\cf1 \\par\\cf2 x\\par}",
       {"|[ff0000]", "[0000ff]x|[0000ff]"}},
      {"bold, italic, underline on and off", R"({\rtf1 \b a\b0\i b\i0\ul c\ulnone\uldb d\ul0 e})",
       {"[auto b]a[auto i]b[auto u]cd[auto]e|[auto]"}},
      {"\\plain resets the characters", "{\\rtf1" + c + "\\cf1\\b a\\plain b}",
       {"[ff0000 b]a[auto]b|[auto]"}},
      {"a group restores the format", R"({\rtf1 a{\b b}c})", {"[auto]a[auto b]b[auto]c|[auto]"}},
      {"escaped characters", R"({\rtf1 \\\{\}\~\_})", {"[auto]\\{}\xA0-|[auto]"}},
      {"hexadecimal bytes", R"({\rtf1 \'e9\'E9\'zz})", {"[auto]\xE9\xE9zz|[auto]"}},
      {"tab and line", R"({\rtf1 a\tab b\line c})", {"[auto]a\tb|[auto]", "[auto]c|[auto]"}},
      {"raw line ends ignored, escaped ones end a line", "{\\rtf1 a\r\nb\\\nc}",
       {"[auto]ab|[auto]", "[auto]c|[auto]"}},
      {"destinations passed over",
       R"({\rtf1{\fonttbl{\f0 Courier;}}{\*\generator Writer;}{\info{\title T}}{\*\unknown x}a})",
       {"[auto]a|[auto]"}},
      {"unknown control words ignored", R"({\rtf1\foo12\bar-3 a\deflang1033 b})", {"[auto]ab|[auto]"}},
      {"binary data passed over", R"({\rtf1 \bin3 {}}x})", {"[auto]x|[auto]"}},
      {"unicode fallback used", R"({\rtf1 \u1078?\uc2\u1078??\uc0\u1078 x})", {"[auto]???x|[auto]"}},
      {"unicode ASCII character replaces its fallback", R"({\rtf1 \u65?\u-3913\'b7})",
       {"[auto]A\xB7|[auto]"}},
      {"text after the document ends", R"({\rtf1 a}b)", {"[auto]a|[auto]"}},
  };
  // The case name goes into each failure message, so a failing row names itself.
  for (const Case& k : cases) EXPECT_EQ(Render(ReadRtf(k.rtf)), k.lines) << k.name;
}

// Read a line at a time, the lines are those of the whole document; the
// sink stops the reading.
TEST(RtfReaderTest, LinesOneAtATime) {
  // Four lines: "ab" with a bold "a", then "c", then "d" in colour 1 ended by \par, then "e" after
  // \line.
  const std::string rtf = R"({\rtf1 {\b a}b\par c\par\cf1 d\line e})";
  TRtfDocument each;
  // The sink receives each finished line by move; returning true asks for the next one.
  ReadRtf(rtf, nullptr, [&](TRtfLine&& line) {
    each.Lines.push_back(std::move(line));
    return true;
  });
  EXPECT_EQ(Render(each), Render(ReadRtf(rtf)));
  int read = 0;
  // The sink returns false on the second line (++read gives 2, and 2 < 2 is false), so reading
  // stops there although the text holds four lines.
  ReadRtf(rtf, nullptr, [&](TRtfLine&&) { return ++read < 2; });
  EXPECT_EQ(read, 2);
}

TEST(RtfReaderTest, UnicodeThroughTheEncoder) {
  // The encoder gives the bytes that stand for a Unicode character, or nullopt to keep that
  // character's fallback.
  const TRtfCharEncoder cp1251 = [](char32_t ch) -> std::optional<std::string> {
    if (ch == 0x436) return std::string("\xE6");
    if (ch == 0x1F600) return std::string("<smile>");
    return std::nullopt;
  };
  const TRtfDocument doc =
      ReadRtf(R"({\rtf1 \u1078?\uc2\u1078??\uc1\u9999?\u-10179?\u-8704?})", cp1251);
  ASSERT_EQ(doc.Lines.size(), 1u);
  EXPECT_EQ(doc.Lines[0].Text(), "\xE6\xE6?<smile>");
}

TEST(RtfReaderTest, DeepNestingReadsWithoutHarm) {
  // The bold set inside the 200000th group must end once all of them close, so "y" comes back
  // plain.
  const std::string rtf = "{\\rtf1 a" + std::string(200000, '{') + "\\b x" + std::string(200000, '}') + "y}";
  EXPECT_EQ(Render(ReadRtf(rtf)), std::vector<std::string>{"[auto]a[auto b]x[auto]y|[auto]"});
}

struct Expected {
  std::string text;
  // An empty colour means automatic.
  std::optional<uint32_t> color;  // of the first character
};

void ExpectLines(const TRtfDocument& doc, const std::vector<Expected>& expected) {
  // The ASSERT ends the test before indexing when the line counts differ.
  ASSERT_EQ(doc.Lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(doc.Lines[i].Text(), expected[i].text) << "line " << i;
    EXPECT_EQ(doc.Lines[i].FirstFormat().Color, expected[i].color) << "line " << i;
  }
}

// A merge workspace after a round through a word processor of the
// LibreOffice kind: its own colour table order, style sheet, page styles.
TEST(RtfReaderTest, WorkspaceFromAnOfficeSuite) {
  const char* rtf = R"({\rtf1\ansi\deff4\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f4\fmodern\fprq1\fcharset0 Courier New;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red255\green0\blue0;\red128\green128\blue128;}
{\stylesheet{\s0\snext0\rtlch\af5\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af4\loch\ql\widctlpar\hyphpar0\ltrpar\cf0\f4\fs24\lang1033\kerning1\dbch\af6\langfe2052 Normal;}
{\s15\sbasedon0\snext16\rtlch\af5\afs28 \ltrch\hich\af3\loch\sb240\sa120\keepn\f3\fs28 Heading;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr2024\mo6\dy11\hr10\min3}{\revtim\yr2024\mo6\dy11\hr10\min5}}{\*\userprops}\deftab720
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn12240\pghsxn15840\marglsxn1134\margrsxn1134\pgdscnxt0 Default Page Style;}}
\formshade{\*\pgdscno0}\paperh15840\paperw12240\margl1134\margr1134\sectd\sbknone\sftnnar\pgwsxn12240\pghsxn15840
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\rtlch\af5\afs24\alang1081 \ltrch\lang1033\hich\af4\loch\ql\widctlpar\ltrpar\cf0\f4\fs24{\cf1\b\rtlch \ltrch\loch\fs20
unit}{\cf1\rtlch \ltrch\loch\fs20
 Demo;}
\par \pard\plain \s0\rtlch\af5\afs24 \ltrch\lang1033\loch\ql\widctlpar\ltrpar\cf0\f4\fs24{\cf3\rtlch \ltrch\loch\fs20
  OldCall(\u8217\'92x\u8217\'92);}
\par \pard\plain \s0\rtlch\af5\afs24 \ltrch\lang1033\loch\ql\widctlpar\ltrpar\cf0\f4\fs24{\cf2\b\rtlch \ltrch\loch\fs20
begin}{\cf2\rtlch \ltrch\loch\fs20
\tab NewCall;}
\par \pard\plain \s0\rtlch\af5\afs24 \ltrch\lang1033\loch\ql\widctlpar\ltrpar\f4\fs24\cf3\rtlch \ltrch\loch\fs20
\par \pard\plain \s0\rtlch\af5\afs24 \ltrch\lang1033\loch\ql\widctlpar\ltrpar\cf0\f4\fs24{\rtlch \ltrch\loch\fs20
typed}
\par \pard\plain \s0\rtlch\af5\afs24 \ltrch\lang1033\loch\ql\widctlpar\ltrpar\cf0\f4\fs24{\cf1\rtlch \ltrch\loch\fs20
end.}
\par })";
  const TRtfDocument doc = ReadRtf(rtf);
  ExpectLines(doc, {{"unit Demo;", kBlack},
                    {"  OldCall(\x92x\x92);", kRed},
                    {"begin\tNewCall;", kBlue},
                    {"", kRed},
                    {"typed", std::nullopt},
                    {"end.", kBlack}});
  // The first group sets \b for "unit", and closing it restores non-bold for " Demo;".
  EXPECT_TRUE(doc.Lines[0].Runs[0].Format.Bold);
  EXPECT_FALSE(doc.Lines[0].Runs[1].Format.Bold);
  // Without \ansicpg the code page stays 0.
  EXPECT_EQ(doc.CodePage, 0);
}

// The same kind of workspace from a word processor of the Word kind, in a
// Cyrillic code page.
TEST(RtfReaderTest, WorkspaceFromAWordProcessor) {
  const char* rtf = R"({\rtf1\adeflang1025\ansi\ansicpg1251\uc1\adeff0\deff0\stshfdbch0{\fonttbl{\f0\fbidi \froman\fcharset204\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f37\fbidi \fmodern\fcharset204\fprq1 Courier New{\*\falt Courier New};}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;}
{\*\defchp \f31506\fs22 }{\stylesheet{\ql \li0\ri0 \rtlch\fcs1 \af0 \ltrch\fcs0 \fs24\lang1049 \snext0 \sqformat \spriority0 Normal;}}
{\*\rsidtbl \rsid1\rsid2}{\mmathPr\mmathFont34}{\info{\author user}{\operator user}{\creatim\yr2024}}{\*\xmlnstbl {\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}
\paperw11906\paperh16838\margl1701 \ltrpar \sectd \ltrsect\linex0\sectdefaultcl\sftnbj {\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang {\pntxta .}}
\pard\plain \ltrpar\ql \li0\ri0\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs24\alang1025 \ltrch\fcs0 \fs24\lang1049\langfe1049\cgrid\langnp1049\langfenp1049 {\rtlch\fcs1 \af37\afs20 \ltrch\fcs0 \f37\fs20\cf1\insrsid1 \'ef\'f0\'e8\'e2\'e5\'f2;}
{\rtlch\fcs1 \af37\afs20 \ltrch\fcs0 \f37\fs20\cf1\insrsid1 \par }{\rtlch\fcs1 \af37\afs20 \ltrch\fcs0 \b\f37\fs20\cf6\insrsid2 old}{\rtlch\fcs1 \af37\afs20 \ltrch\fcs0 \f37\fs20\cf6\insrsid2 \u8364\'88 line
\par }{\rtlch\fcs1 \af37\afs20 \ltrch\fcs0 \f37\fs20\cf2\insrsid2 new line\par }{\*\themedata 504b0304140006000800000021}{\*\colorschememapping 3c3f786d6c}{\*\latentstyles\lsdstimax376\lsdlockeddef0{\lsdlockedexcept \lsdqformat1 \lsdpriority0 \lsdlocked0 Normal;}}{\*\datastore 0105000002000000}})";
  const TRtfDocument doc = ReadRtf(rtf);
  ExpectLines(doc, {{"\xEF\xF0\xE8\xE2\xE5\xF2;", kBlack}, {"old\x88 line", kRed}, {"new line", kBlue}});
  // \ansicpg1251 sets CodePage, and the first line's \'xx bytes read as bytes, unconverted.
  EXPECT_EQ(doc.CodePage, 1251);
}

TEST(RtfWriterTest, LinesReadBackUnchanged) {
  const TRtfFormat plain;
  const TRtfFormat red{kRed};
  const TRtfFormat blueBold{kBlue, true};
  const TRtfFormat grey{0x808080, false, true, true};
  // Braces, a backslash, a tab, a byte above 0x7F and a control byte must survive the trip. Empty
  // lines carry red and plain marks, and the last line's mark differs from its run's format.
  const TRtfLines lines{
      {{{"unit {A}; \\ x", {kBlack}}}, {kBlack}},
      {{{"begin", blueBold}, {"\tX := '\xE9\x01';", {kBlue}}}, {kBlue}},
      {{}, red},
      {{{"plain", plain}, {"grey", grey}}, plain},
      {{}, plain},
      {{{"last", red}}, grey},
  };
  const std::string rtf = WriteRtf(lines);
  EXPECT_TRUE(IsRtf(rtf));
  EXPECT_EQ(ReadRtf(rtf).Lines, lines);
  // No lines writes a document that reads back with no lines.
  EXPECT_TRUE(ReadRtf(WriteRtf({})).Lines.empty());
}

TEST(RtfWriterTest, JoinsRunsAndDropsEmptyOnes) {
  // The empty blue run is dropped and the two red runs on either side join, so one run "ab" comes
  // back.
  const TRtfLines lines{{{{"a", {kRed}}, {"", {kBlue}}, {"b", {kRed}}}, {kRed}}};
  const TRtfLines expected{{{{"ab", {kRed}}}, {kRed}}};
  EXPECT_EQ(ReadRtf(WriteRtf(lines)).Lines, expected);
}

// A UTF-8 text's characters, as the merge window's codec gives them; bytes
// that are no UTF-8 give nothing.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
  std::u32string chars;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Lead bytes below 0x80 take one byte, 0xC2 to 0xDF two, 0xE0 to 0xEF three and 0xF0 and above
    // four. 0x80 to 0xC1 give 0 and reject the text.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    // The lead keeps its low 7 - length bits, e.g. for \xC3\xBC: 0xC3 & 0x1F = 3, then 3 << 6 |
    // 0x3C = 0xFC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    chars += c;
    i += length;
  }
  return chars;
}

std::optional<std::string> EncodeUtf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | c >> 6);
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | c >> 12);
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | c >> 18);
    bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
  return bytes;
}

// Characters beyond ASCII are written as \uN with a Windows-1252 fallback,
// which any RTF reader shows as the character (old ones as the fallback);
// read back through the text's code page they are the same bytes. Text the
// decoder does not take keeps its bytes, and a workspace written as bytes
// under \ansi, as earlier versions wrote it, still reads.
TEST(RtfWriterTest, CharactersBeyondAsciiAreWrittenAsUnicode) {
  const std::string text = "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x98\x80 {x}";
  const TRtfLines lines{{{{text, {kRed}}}, {kRed}}, {{{"bad \xFC", {kBlue}}}, {kBlue}}};
  const std::string rtf = WriteRtf(lines, "\r\n", DecodeUtf8);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\uc1")) << rtf;
  // The two-byte characters are written with their byte as fallback, the three-byte one with "?",
  // and the four-byte one as the surrogate pair -10179/-8704, each with "?". Braces are escaped.
  EXPECT_NE(rtf.find("gr\\u252\\'fc\\u223\\'dfe \\u8364?\\u-10179?\\u-8704? \\{x\\}"), std::string::npos) << rtf;
  // 0xFC asks for four bytes and only one follows, so the decoder rejects the run and its byte is
  // written as \'fc.
  EXPECT_NE(rtf.find("bad \\'fc"), std::string::npos) << rtf;
  EXPECT_EQ(ReadRtf(rtf, EncodeUtf8).Lines, lines);
  // A reader of 1252 bytes without the characters takes the fallbacks.
  EXPECT_EQ(ReadRtf(rtf).Lines[0].Text(), "gr\xFC\xDF" "e ??? {x}");
  EXPECT_EQ(ReadRtf(WriteRtf(lines)).Lines, lines) << "without a decoder, the bytes";
  EXPECT_EQ(ReadRtf("{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 gr\\'c3\\'bc\\par}", EncodeUtf8).Lines,
            (TRtfLines{{{{"gr\xC3\xBC", {kRed}}}, {kRed}}}));
}

TEST(RtfDocumentTest, IsRtf) {
  EXPECT_TRUE(IsRtf("{\\rtf1\\ansi x}"));
  EXPECT_FALSE(IsRtf("unit A;"));
  EXPECT_FALSE(IsRtf(""));
}

}  // namespace
