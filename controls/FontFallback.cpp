// Installed font families, their measured width and the fixed-width
// stand-in for a missing family.
#include "controls/FontFallback.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

namespace {

// Large enough that hinting cannot round different widths to one.
constexpr int kMeasuringPixelSize = 64;

// The listed name of Family: the name itself, or the name with a foundry
// in brackets.
bool ListedAs(const QString& listed, const QString& family) {
  if (listed.compare(family, Qt::CaseInsensitive) == 0) return true;
  return listed.size() > family.size() + 2 && listed.startsWith(family + QLatin1String(" ["), Qt::CaseInsensitive);
}

}  // namespace

bool IsFixedWidthFamily(const QString& family) {
  QFont font(family);
  font.setPixelSize(kMeasuringPixelSize);
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char(' '));
  if (width <= 0) return false;
  for (char c = '!'; c <= '~'; ++c)
    if (metrics.horizontalAdvance(QLatin1Char(c)) != width) return false;
  return true;
}

QString ChooseFixedWidthFamily(const QString& systemFixed, const QStringList& families,
                               const std::function<bool(const QString&)>& isFixedWidth) {
  for (const QString& family : families)
    if (ListedAs(family, systemFixed) && isFixedWidth(family)) return family;
  for (const QString& family : families)
    if (isFixedWidth(family)) return family;
  return systemFixed;
}

QString InstalledFontFamily(const QString& name) {
  if (!name.isEmpty() && QFontDatabase::hasFamily(name)) return name;
  const QString systemFixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  return ChooseFixedWidthFamily(systemFixed, QFontDatabase::families(), IsFixedWidthFamily);
}
