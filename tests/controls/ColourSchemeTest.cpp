// The editors' colour schemes: every text colour against each background it
// is painted on keeps a contrast ratio of 4.5:1 in both schemes; the dark
// scheme is taken on a dark desktop and the light one, unchanged, on any
// light desktop; the source editor and the rich lines control paint in the
// scheme, and follow the desktop when its palette changes.
#include "controls/ColourScheme.h"

#include <QPainter>
#include <QStyle>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "controls/editor/RichLinesEdit.h"
#include "controls/editor/SourceEditor.h"
#include "tests/DarkPalette.h"
#include "tests/controls/EditorText.h"
#include "tests/controls/RtfLinesSourceOf.h"

namespace {

// The relative luminance and contrast ratio of WCAG 2.
double Luminance(const QColor& colour) {
  auto channel = [](int value) {
    const double s = value / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString Name(const QColor& colour) { return colour.name(); }

// The number of pixels of Colour in Image.
int Pixels(const QImage& image, const QColor& colour, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == colour;
  return count;
}

// Glyphs drawn without antialiasing have exactly the colour they were
// painted in.
void Unsmoothed(QWidget& widget) {
  QFont font = widget.font();
  font.setStyleStrategy(QFont::NoAntialias);
  widget.setFont(font);
}

}  // namespace

TEST(ColourScheme, TheContrastFormulaGivesWcagsFigures) {
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);  // the lightest grey AA passes
  EXPECT_NEAR(ContrastRatio(Qt::red, Qt::white), 4.0, 0.01);                    // pure red fails it
}

TEST(ColourScheme, EveryTextColourStandsOutFromEachBackgroundItIsPaintedOn) {
  using S = TColourScheme;
  // What the painters put on what: the panes' syntax colours and the
  // changed lines' red and blue on the text's background and on the grey
  // of the selected declaration, the selection, and the gutter's digits and
  // markers.
  const struct {
    const char* name;
    QColor S::*text;
    QColor S::*background;
  } pairs[] = {
      {"text", &S::Text, &S::Background},
      {"comment", &S::Comment, &S::Background},
      {"string", &S::Strings, &S::Background},
      {"directive", &S::Directive, &S::Background},
      {"old", &S::Old, &S::Background},
      {"new", &S::New, &S::Background},
      {"text in the range", &S::Text, &S::Range},
      {"comment in the range", &S::Comment, &S::Range},
      {"string in the range", &S::Strings, &S::Range},
      {"directive in the range", &S::Directive, &S::Range},
      {"changed old line", &S::Old, &S::Range},
      {"changed new line", &S::New, &S::Range},
      {"selection", &S::SelectedText, &S::Selected},
      {"gutter text", &S::GutterText, &S::Gutter},
      {"bookmark digit", &S::Bookmark, &S::Gutter},
      {"old marker", &S::Old, &S::Gutter},
      {"new marker", &S::New, &S::Gutter},
  };
  for (const auto& [schemeName, scheme] : {std::pair{"light", &S::Light()}, {"dark", &S::Dark()}}) {
    for (const auto& pair : pairs) {
      const QColor text = scheme->*pair.text;
      const QColor background = scheme->*pair.background;
      EXPECT_GE(ContrastRatio(text, background), 4.5)
          << schemeName << " " << pair.name << ": " << Name(text).toStdString() << " on "
          << Name(background).toStdString();
    }
    // The meanings stay apart.
    EXPECT_NE(scheme->Old, scheme->New) << schemeName;
    EXPECT_NE(scheme->Range, scheme->Background) << schemeName;
  }
}

TEST(ColourScheme, ADarkDesktopGetsTheDarkSchemeAndAnyLightOneTheLightScheme) {
  QPalette yellowish;  // a light desktop of its own colours
  yellowish.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE0));
  yellowish.setColor(QPalette::Text, QColor(0x20, 0x20, 0x60));
  yellowish.setColor(QPalette::Highlight, Qt::yellow);
  QPalette highContrast;
  highContrast.setColor(QPalette::Base, Qt::black);
  highContrast.setColor(QPalette::Text, Qt::white);
  const struct {
    const char* name;
    QPalette palette;
    const TColourScheme* expected;
  } cases[] = {
      {"the style's own", QApplication::style()->standardPalette(), &TColourScheme::Light()},
      {"yellowish", yellowish, &TColourScheme::Light()},
      {"Adwaita dark", AdwaitaDarkPalette(), &TColourScheme::Dark()},
      {"high contrast dark", highContrast, &TColourScheme::Dark()},
  };
  for (const auto& c : cases) EXPECT_EQ(&TColourScheme::For(c.palette), c.expected) << c.name;
  // The light scheme is the windows' colours on white, whatever the desktop.
  EXPECT_EQ(TColourScheme::Light().Background, QColor(Qt::white));
  EXPECT_EQ(TColourScheme::Light().Text, QColor(Qt::black));
}

TEST(ColourScheme, TheMergeStatesShowInTheSchemesColoursAndOtherColoursAsTheyAre) {
  for (const TColourScheme* scheme : {&TColourScheme::Light(), &TColourScheme::Dark()}) {
    EXPECT_EQ(scheme->Shown(0x000000), scheme->Text);
    EXPECT_EQ(scheme->Shown(0xFF0000), scheme->Old);
    EXPECT_EQ(scheme->Shown(0x0000FF), scheme->New);
    EXPECT_EQ(scheme->Shown(0x008080), QColor(0x00, 0x80, 0x80));
  }
}

// A pane on a desktop that turns dark: the background, the keywords and
// the gutter take the dark scheme (today's failure: black keywords on the
// desktop's dark grey), and go back when it turns light again.
TEST(ColourScheme, TheSourceEditorPaintsInTheSchemeOfTheDesktop) {
  TSourceEditor editor;
  Unsmoothed(editor);
  editor.resize(360, 200);
  ShowText(editor.Lines(), "begin end;\n{ note }\n");
  editor.show();
  auto check = [&](const TColourScheme& scheme, const char* name) {
    const QImage text = editor.viewport()->grab().toImage();
    const int rowHeight = editor.RowHeight();
    const QRect firstRow(0, 0, text.width(), rowHeight);
    EXPECT_EQ(text.pixelColor(text.width() - 2, text.height() - 2), scheme.Background) << name;
    EXPECT_GT(Pixels(text, scheme.Text, firstRow), 0) << name << ": the reserved words";
    EXPECT_GT(Pixels(text, scheme.Comment, QRect(0, rowHeight, text.width(), rowHeight)), 0) << name;
    EXPECT_EQ(editor.Colors()[static_cast<size_t>(TSymbolKind::Reserved)].FC, scheme.Text) << name;
    const QImage whole = editor.grab().toImage();
    EXPECT_EQ(whole.pixelColor(editor.frameWidth() + 1, whole.height() / 2), scheme.Gutter) << name;
  };
  check(TColourScheme::Light(), "light");
  {
    TApplicationPalette dark(AdwaitaDarkPalette());
    check(TColourScheme::Dark(), "dark");
    EXPECT_EQ(Pixels(editor.viewport()->grab().toImage(), Qt::black), 0) << "nothing black on the dark desktop";
  }
  check(TColourScheme::Light(), "light again");
}

TEST(ColourScheme, TheMergeTextShowsItsStatesInTheDarkScheme) {
  TApplicationPalette dark(AdwaitaDarkPalette());
  TRichLinesEdit edit;
  Unsmoothed(edit);
  edit.resize(360, 200);
  auto line = [](const char* text, uint32_t rgb) {
    TRtfFormat format;
    format.Color = rgb;
    return TRtfLine{{{text, format}}, format};
  };
  ASSERT_TRUE(edit.Load(RtfLinesSourceOf(
                            TRtfLines{line("both", 0x000000), line("old", 0xFF0000), line("new", 0x0000FF)}),
                        TTextCodec::Latin1()));
  edit.show();
  const QImage image = edit.viewport()->grab().toImage();
  const TColourScheme& scheme = TColourScheme::Dark();
  const int rowHeight = edit.RowHeight();
  const QColor expected[] = {scheme.Text, scheme.Old, scheme.New};
  for (int row = 0; row < 3; ++row)
    EXPECT_GT(Pixels(image, expected[row], QRect(0, row * rowHeight, image.width(), rowHeight)), 0) << row;
  for (const QColor& stored : {QColor(Qt::black), QColor(Qt::red), QColor(Qt::blue)})
    EXPECT_EQ(Pixels(image, stored), 0) << Name(stored).toStdString();
  EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), scheme.Background);
  // The states stay what they were: only their look follows the desktop.
  EXPECT_EQ(edit.Lines().FirstFormat(1).Color, std::optional<uint32_t>(0xFF0000));
}
