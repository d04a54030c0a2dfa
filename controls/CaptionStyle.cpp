// The caption style's setters and the caption and bevel rules.
#include "controls/CaptionStyle.h"

#include "controls/AdvForm.h"

// Since this is true, every call to UseSystemCaptionFor that passes it returns true, whatever the
// fill, frame or border.
const bool ThemeActive = true;

// With the theme off, a gradient or flat fill always gives false. The default fill gives true
// without Frame3D. With Frame3D it gives false for bsSizeable and bsSizeToolWin, and true for
// bsDialog or bsSingle.
bool UseSystemCaptionFor(bool themeActive, TCaptionFillStyle fillStyle, bool frame3D, TFormBorderStyle border) {
  if (themeActive) return true;
  if (fillStyle != TCaptionFillStyle::fsDefault) return false;
  if (!frame3D) return true;
  return border != TFormBorderStyle::bsSizeable && border != TFormBorderStyle::bsSizeToolWin;
}

int ClientBevelStyle(bool frame3D, bool modal, TFormBorderStyle border) {
  // A modal bsSingle or bsNone window with Frame3D passes this test but falls to the default case,
  // so it gets no bevel either.
  if (!frame3D || (!modal && border != TFormBorderStyle::bsDialog)) return 0;
  switch (border) {
    case TFormBorderStyle::bsDialog:
    case TFormBorderStyle::bsToolWindow:
      return 1;
    case TFormBorderStyle::bsSizeable:
    case TFormBorderStyle::bsSizeToolWin:
      return 2;
    default:
      return 0;
  }
}

void TCaptionStyle::SetFrame3D(bool value) {
  frame3D_ = value;
  form_.RefreshFrame();
}

void TCaptionStyle::SetFillStyle(TCaptionFillStyle value) {
  fillStyle_ = value;
  form_.RefreshFrame();
}

void TCaptionStyle::SetColors(int value) {
  // 4 or 600 are dropped, and so is the current value: setting 128 again while it is 128 skips the
  // refresh.
  if (value < 8 || value > 512 || value == colors_) return;
  colors_ = value;
  form_.RefreshFrame();
}

// Shared by the six colour setters. Unlike SetColors, it refreshes even when the value is
// unchanged.
void TCaptionStyle::Set(TColor& field, TColor value) {
  field = value;
  form_.RefreshFrame();
}

void TCaptionStyle::SetCaptionTextColor(TColor value) { Set(captionTextColor_, value); }
void TCaptionStyle::SetInactiveCaptionTextColor(TColor value) { Set(inactiveCaptionTextColor_, value); }
void TCaptionStyle::SetGradientStartColor(TColor value) { Set(gradientStartColor_, value); }
void TCaptionStyle::SetGradientStopColor(TColor value) { Set(gradientStopColor_, value); }
void TCaptionStyle::SetGradientInactiveStartColor(TColor value) { Set(gradientInactiveStartColor_, value); }
void TCaptionStyle::SetGradientInactiveStopColor(TColor value) { Set(gradientInactiveStopColor_, value); }
