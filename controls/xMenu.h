// Copying a menu item with its submenus into another menu, the way the
// window menu took the items of a popup menu.
#pragma once

class QAction;
class QMenu;

// Appends a copy of Item (when it is visible) to Menu: its text, followed by
// a tab and its shortcut unless it is a top-level item of a menu bar; a
// separator for "-"; its check mark (round for an item of an exclusive
// group), its grayed and default states, and a copy of its submenu.
// Triggering the copy triggers Item.
void AppendMenuItem(QMenu& menu, QAction& item);
