// The widget tests' fonts: the bare set of tests/fonts unless the run names
// another set through FONTCONFIG_FILE (ctest does for the desktop set), so
// that no test sees the machine's fonts. Called before the application
// object, which reads the fonts, is made.
#pragma once

#include <stdlib.h>

#include <string_view>

inline void UseTestFonts() { ::setenv("FONTCONFIG_FILE", QUARNEL_BARE_FONTS, 0); }

// The family the run's font set resolves "monospace" to.
inline const char* TestFontsMonospace() {
  const char* file = ::getenv("FONTCONFIG_FILE");
  return file != nullptr && std::string_view(file) == QUARNEL_DESKTOP_FONTS ? "Noto Sans Mono" : "DejaVu Sans Mono";
}
