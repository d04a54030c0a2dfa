// The caption style of the program's windows: which caption draws, the
// style's settings, the border a Qt window reads as, and the client bevel of
// modal and dialog windows.
#include "controls/CaptionStyle.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/AdvForm.h"

namespace {

using B = TFormBorderStyle;
using F = TCaptionFillStyle;

// Per the table: themed always uses the system caption. Unthemed gradient or flat fill does not.
// Default fill uses it without a 3D frame, and with one only for dialog and single borders.
TEST(CaptionStyle, TheSystemCaptionWhileThemedOrAsked) {
  const struct {
    bool themed;
    F fill;
    bool frame3D;
    B border;
    bool system;
  } cases[] = {
      {true, F::fsGradient, true, B::bsSizeable, true},  {false, F::fsGradient, true, B::bsSizeable, false},
      {false, F::fsFlat, false, B::bsDialog, false},     {false, F::fsDefault, false, B::bsSizeable, true},
      {false, F::fsDefault, true, B::bsSizeable, false}, {false, F::fsDefault, true, B::bsSizeToolWin, false},
      {false, F::fsDefault, true, B::bsDialog, true},    {false, F::fsDefault, true, B::bsSingle, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UseSystemCaptionFor(c.themed, c.fill, c.frame3D, c.border), c.system)
        << c.themed << " " << int(c.fill) << " " << c.frame3D << " " << int(c.border);
}

// Style 1 applies to dialog and tool-window borders with a 3D frame, modal or not. Style 2 applies
// to modal sizeable borders. Every other case, and any window without a 3D frame, gets 0.
TEST(CaptionStyle, BevelOfModalAndDialogWindows) {
  const struct {
    bool frame3D;
    bool modal;
    B border;
    int style;
  } cases[] = {
      {true, false, B::bsDialog, 1},     {true, true, B::bsDialog, 1},     {true, true, B::bsToolWindow, 1},
      {true, true, B::bsSizeable, 2},    {true, true, B::bsSizeToolWin, 2}, {true, true, B::bsSingle, 0},
      {true, true, B::bsNone, 0},        {true, false, B::bsSizeable, 0},  {true, false, B::bsToolWindow, 0},
      {false, true, B::bsDialog, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClientBevelStyle(c.frame3D, c.modal, c.border), c.style)
        << c.frame3D << " " << c.modal << " " << int(c.border);
}

TEST(CaptionStyle, DefaultsAndTheRangeOfColours) {
  TAdvDialog dialog;
  TCaptionStyle& style = dialog.CaptionStyle();
  EXPECT_TRUE(style.Frame3D());
  EXPECT_EQ(style.FillStyle(), F::fsGradient);
  EXPECT_EQ(style.CaptionTextColor(), 0xFFFFFFu);
  EXPECT_EQ(style.InactiveCaptionTextColor(), 0xC0C0C0u);
  EXPECT_EQ(style.GradientStartColor(), 0u);
  EXPECT_EQ(style.GradientStopColor(), 0xFF8000u);
  EXPECT_EQ(style.GradientInactiveStartColor(), 0x808080u);
  EXPECT_EQ(style.GradientInactiveStopColor(), 0xC0C0C0u);
  // Colours starts at 128. 7 and 513 are ignored and 128 stays; 8 and 512 are taken; 0 is ignored,
  // so 512 stays. Values outside 8 to 512 keep the previous count.
  for (const auto& [value, kept] : {std::pair{7, 128}, {513, 128}, {8, 8}, {512, 512}, {0, 512}})
    EXPECT_EQ((style.SetColors(value), style.Colors()), kept) << value;
  style.SetGradientStopColor(0x123456);
  EXPECT_EQ(style.GradientStopColor(), 0x123456u);
  style.SetFillStyle(F::fsDefault);
  style.SetFrame3D(false);
  // An unsized dialog reads as sizeable. With default fill and no 3D frame, the table above gives
  // the system caption.
  EXPECT_TRUE(dialog.UseSystemCaption());
}

// A fixed size makes a dialog bsDialog and a tool window bsToolWindow; a frameless dialog is
// bsNone. Without a fixed size they are bsSizeable and bsSizeToolWin. A plain form with a fixed
// size is bsSingle.
TEST(CaptionStyle, BordersAsTheQtWindowShowsThem) {
  TAdvDialog dialog;
  dialog.setFixedSize(200, 100);
  EXPECT_EQ(dialog.BorderStyle(), B::bsDialog);
  // A dialog's close button keeps its frame; a frameless one asks for no
  // buttons.
  dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  EXPECT_EQ(dialog.BorderStyle(), B::bsNone);

  TAdvDialog sizeable;
  EXPECT_EQ(sizeable.BorderStyle(), B::bsSizeable);
  TAdvDialog tool(nullptr);
  tool.setWindowFlags(Qt::Tool);
  EXPECT_EQ(tool.BorderStyle(), B::bsSizeToolWin);
  tool.setFixedSize(50, 50);
  EXPECT_EQ(tool.BorderStyle(), B::bsToolWindow);

  TAdvForm form;
  EXPECT_EQ(form.BorderStyle(), B::bsSizeable);
  form.setFixedSize(300, 200);
  EXPECT_EQ(form.BorderStyle(), B::bsSingle);
}

// The colours of the window's outermost pixels: top-left, bottom-right.
std::pair<QRgb, QRgb> Corners(QWidget& window) {
  // grab renders the widget without showing it, so corners can be read from windows that are never
  // shown.
  const QImage image = window.grab().toImage();
  return {image.pixel(0, 0), image.pixel(image.width() - 1, image.height() - 1)};
}

// A lowered bevel has the dark colour top-left and the light one bottom-right; a raised bevel is
// the reverse. The assertion makes sure dark and face colours differ, so the checks can tell a
// bevel apart.
TEST(CaptionStyle, ModalAndDialogWindowsHaveABevelInsideTheirEdge) {
  const QPalette palette = QApplication::palette();
  const QRgb shadow = palette.color(QPalette::Dark).rgb();
  const QRgb light = palette.color(QPalette::Light).rgb();
  const QRgb face = palette.color(QPalette::Window).rgb();
  ASSERT_NE(shadow, face);

  TAdvDialog dialog;
  dialog.setFixedSize(120, 80);
  EXPECT_EQ(Corners(dialog), std::pair(shadow, light)) << "lowered on a dialog border";
  dialog.CaptionStyle().SetFrame3D(false);
  EXPECT_EQ(Corners(dialog).first, face);

  TAdvDialog sizeable;
  sizeable.resize(120, 80);
  EXPECT_EQ(Corners(sizeable).first, face) << "no bevel on a sizeable window that is not modal";
  sizeable.setWindowModality(Qt::ApplicationModal);
  EXPECT_EQ(Corners(sizeable), std::pair(light, shadow)) << "raised on a modal sizeable window";
}

// Switching to the MDI child style makes the form report inactive even though its window is the
// active one.
TEST(CaptionStyle, AnMdiChildIsNeverTheActiveCaption) {
  TAdvForm form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_TRUE(form.GetFormActive());
  form.SetFormStyle(TFormStyle::fsMDIChild);
  EXPECT_FALSE(form.GetFormActive());
}

}  // namespace
