// The caption style of the program's windows and the rules that read it.
// On Linux the desktop draws every window's frame and caption in its own
// theme, so the style's caption and frame settings have no effect: each
// window asks whether the system draws its caption (always), and only the
// client bevel of modal and dialog windows, which the window paints itself,
// follows the style. The rules need no widget and are tested without a
// display.
#pragma once

#include <cstdint>

class TAdvFormCore;

// 0x00BBGGRR: blue in the third byte, red in the low byte.
using TColor = uint32_t;

enum class TCaptionFillStyle { fsDefault, fsGradient, fsFlat };

// The border of a window, as the base form reads it from the Qt window:
// frameless, fixed or sizeable, dialog, tool window.
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Whether the application is themed and a theme is active, fixed at start:
// True, as the desktop themes every window frame and caption.
extern const bool ThemeActive;

// True when the system draws the caption: always while ThemeActive; else
// for the default fill with Frame3D off, and for the default fill on any
// border but the sizeable ones.
bool UseSystemCaptionFor(bool themeActive, TCaptionFillStyle fillStyle, bool frame3D, TFormBorderStyle border);

// The bevel a window draws around its client area (DrawBevel styles: 0 none,
// 1 lowered, 2 raised): with Frame3D, for a modal window or a dialog border,
// lowered for the dialog and tool-window borders, raised for the sizeable
// ones, none for the frameless and the fixed single border.
int ClientBevelStyle(bool frame3D, bool modal, TFormBorderStyle border);

// Owned by its window, which it asks to refresh its frame after a change.
class TCaptionStyle {
 public:
  explicit TCaptionStyle(TAdvFormCore& form) : form_(form) {}
  TCaptionStyle(const TCaptionStyle&) = delete;
  TCaptionStyle& operator=(const TCaptionStyle&) = delete;

  bool Frame3D() const { return frame3D_; }
  void SetFrame3D(bool value);
  TCaptionFillStyle FillStyle() const { return fillStyle_; }
  void SetFillStyle(TCaptionFillStyle value);
  // Gradient steps, 8 to 512; other values are ignored.
  int Colors() const { return colors_; }
  void SetColors(int value);
  TColor CaptionTextColor() const { return captionTextColor_; }
  void SetCaptionTextColor(TColor value);
  TColor InactiveCaptionTextColor() const { return inactiveCaptionTextColor_; }
  void SetInactiveCaptionTextColor(TColor value);
  TColor GradientStartColor() const { return gradientStartColor_; }
  void SetGradientStartColor(TColor value);
  TColor GradientStopColor() const { return gradientStopColor_; }
  void SetGradientStopColor(TColor value);
  TColor GradientInactiveStartColor() const { return gradientInactiveStartColor_; }
  void SetGradientInactiveStartColor(TColor value);
  TColor GradientInactiveStopColor() const { return gradientInactiveStopColor_; }
  void SetGradientInactiveStopColor(TColor value);

 private:
  void Set(TColor& field, TColor value);

  TAdvFormCore& form_;
  bool frame3D_ = true;
  TCaptionFillStyle fillStyle_ = TCaptionFillStyle::fsGradient;
  int colors_ = 128;
  TColor captionTextColor_ = 0xFFFFFF;
  TColor inactiveCaptionTextColor_ = 0xC0C0C0;
  TColor gradientStartColor_ = 0;
  TColor gradientStopColor_ = 0xFF8000;
  TColor gradientInactiveStartColor_ = 0x808080;
  TColor gradientInactiveStopColor_ = 0xC0C0C0;
};
