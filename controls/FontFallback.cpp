// Installed font families and the fixed-width fallback.
#include "controls/FontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>

QString InstalledFontFamily(const QString& name) {
  if (!name.isEmpty() && QFontDatabase::hasFamily(name)) return name;
  // The family the fixed font resolves to, which the font lists show.
  return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}
