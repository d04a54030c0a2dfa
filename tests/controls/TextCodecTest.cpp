// Decoding and encoding a pane's bytes in the ANSI code page, with Latin-1
// for bytes that code page rejects.
#include "controls/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "base/Exceptions.h"
#include "platform/CodePages.h"
#include "tests/CodePageGuard.h"

namespace {


TEST(TextCodec, ChoosesTheAnsiCodePageOrLatin1) {
  struct Case {
    const char* codePage;
    std::string bytes;
    const char* chosen;
    QString text;
  } cases[] = {
      {"CP1251", "\xC0\xE1 x", "CP1251", QString::fromUtf8("Аб x")},
      {"UTF-8", "caf\xC3\xA9", "UTF-8", QString::fromUtf8("café")},
      {"UTF-8", "caf\xE9", "ISO-8859-1", QString::fromUtf8("café")},
      {"UTF-8", "cut \xC3", "ISO-8859-1", QString::fromUtf8("cut Ã")},
      {"UTF-8", "\xEF\xBB\xBFx", "UTF-8", QString(QChar(0xFEFF)) + u'x'},
      {"NO-SUCH-CODEPAGE", "a\xFF", "ISO-8859-1", QString::fromUtf8("aÿ")},
  };
  for (const auto& c : cases) {
    CodePageGuard guard(c.codePage);
    const TTextCodec codec = TTextCodec::For(c.bytes);
    EXPECT_EQ(codec.CodePage(), c.chosen) << c.codePage << " " << c.bytes;
    QString text;
    EXPECT_TRUE(codec.TryDecode(c.bytes, text)) << c.codePage << " " << c.bytes;
    EXPECT_EQ(text, c.text) << c.codePage << " " << c.bytes;
    EXPECT_EQ(codec.Encode(text), c.bytes) << "round trip in " << c.chosen;
  }
}

// The code page is chosen by the bytes' validity alone: a text the choice
// gives UTF-8 is one Qt decodes without an error, and the other way round.
TEST(TextCodec, ChoosesUtf8ExactlyWhereItDecodes) {
  const std::string cases[] = {
      "caf\xC3\xA9",     "\xEF\xBF\xBE",     "\xF4\x8F\xBF\xBF", "\xC0\x80",         "\xE0\x9F\xBF",
      "\xED\xA0\x80",   "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "cut \xC3",
      "\xE2\x28\xA1",   "\xFF",
  };
  CodePageGuard guard("UTF-8");
  for (const std::string& bytes : cases) {
    QString text;
    EXPECT_EQ(TTextCodec::For(bytes).IsUtf8(), TTextCodec("UTF-8").TryDecode(bytes, text))
        << testing::PrintToString(bytes);
  }
}

TEST(TextCodec, CharactersTheCodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(TTextCodec("CP1251").Encode(QString::fromUtf8("€ Ж 中 x")), "\x88 \xC6 ? x");
  EXPECT_EQ(TTextCodec::Latin1().Encode(QString::fromUtf8("é中")), "\xE9?");
  EXPECT_EQ(TTextCodec("ASCII").Encode(QString::fromUtf8("aé😀b")), "a??b");
}

TEST(TextCodec, SavesRefuseCharactersTheCodePageLacks) {
  const struct {
    const char* codePage;
    QString text;
    std::optional<qsizetype> refused;  // the index of the first one
    std::string bytes;
  } cases[] = {
      {"CP1251", QString::fromUtf8("€ Ж x"), std::nullopt, "\x88 \xC6 x"},
      {"CP1251", QString::fromUtf8("ab 中 é"), 3, ""},
      {"ISO-8859-1", QString::fromUtf8("é€"), 1, ""},
      {"ISO-8859-1", QString::fromUtf8("caf\u00e9"), std::nullopt, "caf\xE9"},
      {"UTF-8", QString::fromUtf8("😀 \u2029"), std::nullopt, "\xF0\x9F\x98\x80 \xE2\x80\xA9"},
      {"UTF-8", QString::fromUtf16(u"x\xD800y"), 1, ""},
      {"ASCII", QString::fromUtf8("ok😀"), 2, ""},
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(TTextCodec(c.codePage).TryEncode(c.text, bytes), c.refused) << c.codePage;
    if (!c.refused) {
      EXPECT_EQ(bytes, c.bytes) << c.codePage;
    }
  }
  try {
    TTextCodec("CP1252").EncodeForSave(QString::fromUtf8("a := 'Ж';"), 4, "/src/unit1.pas");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    const std::string message = e.what();
    for (const char* part : {"/src/unit1.pas", "line 5", "\"Ж\"", "U+0416", "CP1252", "QUARNEL_CODEPAGE"})
      EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
  }
}

// Half of a surrogate pair (from a workspace's invalid sequence, or pasted)
// is named as what it is, in every code page, never as the U+FFFD it would
// turn into, which UTF-8 holds.
TEST(TextCodec, HalfACharacterIsRefusedAsBrokenInEveryCodePage) {
  for (const char* codePage : {"UTF-8", "ISO-8859-1", "CP1251", "GB18030"}) {
    std::string bytes;
    EXPECT_EQ(TTextCodec(codePage).TryEncode(QString::fromUtf16(u"ab\xD83D!"), bytes), 2) << codePage;
    EXPECT_EQ(TTextCodec(codePage).TryEncode(QString::fromUtf16(u"ab\xDE00"), bytes), 2) << codePage;
    try {
      TTextCodec(codePage).EncodeForSave(QString::fromUtf16(u"x := '\xD83D';"), 2, "/src/unit1.pas");
      ADD_FAILURE() << "no error in " << codePage;
    } catch (const EConvertError& e) {
      const std::string message = e.what();
      for (const char* part : {"/src/unit1.pas", "line 3", "half of a UTF-16 surrogate pair", "U+D83D"})
        EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
      EXPECT_EQ(message.find("FFFD"), std::string::npos) << message;
    }
  }
}

// A whole character of two UTF-16 units that the code page lacks (an
// emoji, a CJK character past U+FFFF) is named as itself, not as half of
// a pair.
TEST(TextCodec, ACharacterOfTwoUnitsTheCodePageLacksIsNamedWhole) {
  const struct {
    const char* codePage;
    QString line;
    const char* named;
  } cases[] = {
      {"ISO-8859-1", QString::fromUtf8("s := '\U0001F600';"), "U+1F600"},
      {"CP1252", QString::fromUtf8("s := '\U0001F600';"), "U+1F600"},
      {"CP1251", QString::fromUtf8("s := '\U00020B9F';"), "U+20B9F"},
  };
  for (const auto& c : cases) {
    try {
      TTextCodec(c.codePage).EncodeForSave(c.line, 0, "/src/unit1.pas");
      ADD_FAILURE() << "no error in " << c.codePage;
    } catch (const EConvertError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      EXPECT_NE(message.find(c.codePage), std::string::npos) << message;
      EXPECT_EQ(message.find("surrogate"), std::string::npos) << message;
    }
  }
}

TEST(TextCodec, DecodeFallsBackToLatin1ForRejectedBytes) {
  EXPECT_EQ(TTextCodec("UTF-8").Decode("\xFF"), QString::fromUtf8("ÿ"));
  QString untouched = "kept";
  EXPECT_FALSE(TTextCodec("UTF-8").TryDecode("\xFF", untouched));
  EXPECT_EQ(untouched, "kept");
}

}  // namespace

// A document's lines are decoded and encoded one by one: the converters are
// opened once for the codec, not once for each line, and a codec that
// stopped at a byte its code page rejects converts the next text afresh.
TEST(TextCodec, OpensItsConvertersOnceForEveryLine) {
  const TTextCodec codec("CP1251");
  const size_t before = TIconv::Opened();
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(codec.Decode("\xC0\xE1 " + std::to_string(i)), QString::fromUtf8("Аб ") + QString::number(i));
    EXPECT_EQ(codec.Encode(QString::fromUtf8("Аб")), "\xC0\xE1");
  }
  EXPECT_EQ(TIconv::Opened() - before, 2u);

  const TTextCodec utf16("UTF-16LE");
  QString text;
  EXPECT_FALSE(utf16.TryDecode("a", text)) << "half a character";
  EXPECT_TRUE(utf16.TryDecode(std::string("a\0", 2), text));
  EXPECT_EQ(text, QStringLiteral("a"));
  std::string bytes;
  EXPECT_FALSE(codec.TryEncode(QString::fromUtf8("Ж€"), bytes));
  EXPECT_EQ(bytes, "\xC6\x88");

  // Copies open their own, so that they may convert on threads of their own.
  const TTextCodec copy = codec;
  EXPECT_EQ(copy.Decode("\xC0"), QString::fromUtf8("А"));
  EXPECT_EQ(TIconv::Opened() - before, 4u);
}
