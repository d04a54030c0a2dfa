// The font a stored font name stands for on this machine. Settings carry
// Windows font names ("Courier New") that Linux often lacks; a pane then
// shows a fixed-width font of this machine while the stored name is kept.
// Fixed width is measured, not taken from the font's spacing flag: Debian's
// usual monospace font, "Noto Sans Mono", is not flagged as fixed pitch
// (it holds a few double-width signs), yet every Latin character of it has
// the same width.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// True when the printable ASCII characters of the family's regular face
// all have one width.
bool IsFixedWidthFamily(const QString& family);

// The fixed-width family that stands in for a missing one: the family the
// system's fixed font resolves to when it is fixed-width and listed, else
// the first fixed-width family of Families (in their order), else the
// system's fixed font all the same. Families may name a foundry in
// brackets ("Nimbus Sans [URW ]"); the listed name is returned.
QString ChooseFixedWidthFamily(const QString& systemFixed, const QStringList& families,
                               const std::function<bool(const QString&)>& isFixedWidth);

// Name when a font family of that name is installed, else the fixed-width
// family that stands in for it (ChooseFixedWidthFamily over the installed
// families), which the fixed-pitch font lists hold.
QString InstalledFontFamily(const QString& name);
