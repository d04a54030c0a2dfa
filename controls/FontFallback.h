// The font a stored font name stands for on this machine. Settings carry
// Windows font names ("Courier New") that Linux often lacks; a pane then
// shows the system's fixed-width font while the stored name is kept.
#pragma once

#include <QString>

// Name when a font family of that name is installed, else the family of
// the system's fixed-width font.
QString InstalledFontFamily(const QString& name);
