// The fixed-width stand-in for a font this machine lacks: the choice over a
// list of families, and on the font set each test run is given
// (tests/fonts) a family that the fixed-pitch font list holds and that
// draws fixed-width.
#include "controls/FontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <set>

#include "controls/ExtEdit.h"
#include "tests/TestFonts.h"
#include "tests/controls/FixedWidth.h"

namespace {

QString SetMonospace() { return QString::fromLatin1(TestFontsMonospace()); }

// A set that lacks its fonts would test less without a sound.
TEST(FontFallback, TheRunHasTheFontSetItWasGiven) {
  EXPECT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(), SetMonospace())
      << "the fonts of the set are not where tests/fonts looks for them; scripts/deps.sh installs them";
}

TEST(FontFallback, TheSystemsFixedFontWhenItIsFixedWidthElseTheFirstFixedWidthFamily) {
  const std::set<QString> fixedWidth = {"DejaVu Sans Mono", "Noto Sans Mono", "Nimbus Mono PS [URW ]",
                                        "Courier Prime"};
  const auto isFixedWidth = [&fixedWidth](const QString& family) { return fixedWidth.count(family) > 0; };
  const struct {
    const char* name;
    const char* systemFixed;
    QStringList families;
    const char* chosen;
  } cases[] = {
      {"fixed-width and listed", "Noto Sans Mono", {"C059", "DejaVu Sans Mono", "Noto Sans Mono"}, "Noto Sans Mono"},
      {"proportional", "DejaVu Math TeX Gyre", {"DejaVu Math TeX Gyre", "DejaVu Sans", "DejaVu Sans Mono"},
       "DejaVu Sans Mono"},
      {"not listed", "Monospace", {"C059", "Noto Sans Mono", "DejaVu Sans Mono"}, "Noto Sans Mono"},
      {"listed with its foundry", "Nimbus Mono PS", {"DejaVu Sans Mono", "Nimbus Mono PS [URW ]"},
       "Nimbus Mono PS [URW ]"},
      {"listed in other letter case", "dejavu sans mono", {"Courier Prime", "DejaVu Sans Mono"}, "DejaVu Sans Mono"},
      {"a longer family is another one", "Noto Sans", {"Courier Prime", "Noto Sans Mono"}, "Courier Prime"},
      {"no fixed-width family at all", "DejaVu Sans", {"C059", "DejaVu Sans"}, "DejaVu Sans"},
      {"no families", "DejaVu Sans", {}, "DejaVu Sans"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseFixedWidthFamily(c.systemFixed, c.families, isFixedWidth).toStdString(), c.chosen) << c.name;
}

TEST(FontFallback, AMissingFamilyStandsAsAListedFixedWidthFamily) {
  EXPECT_EQ(InstalledFontFamily("DejaVu Sans"), "DejaVu Sans") << "an installed family stays";
  const QString standIn = InstalledFontFamily("No Such Face");
  EXPECT_TRUE(DrawsFixedWidth(QFont(standIn))) << standIn.toStdString();
  EXPECT_EQ(QFontInfo(QFont(standIn)).family(), standIn);

  TFontComboBox fonts;
  fonts.SetPitch(TFontPitch::fpFixed);
  fonts.SetFontName(standIn);
  EXPECT_EQ(fonts.FontName(), standIn) << "the fixed-pitch list holds it";
  // The set's monospace font is listed, flagged as fixed pitch or not.
  EXPECT_NE(fonts.findText(SetMonospace()), -1) << SetMonospace().toStdString();
}

}  // namespace
