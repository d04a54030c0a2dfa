// Menu copying over QMenu and QAction.
#include "controls/xMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// An item counts as top-level in a menu bar when a QMenuBar is among its associated objects; such
// items get no shortcut text.
bool IsMenuBarItem(const QAction& item) {
  for (const QObject* owner : item.associatedObjects())
    if (qobject_cast<const QMenuBar*>(owner)) return true;
  return false;
}

bool IsDefaultItem(const QAction& item) {
  for (const QObject* owner : item.associatedObjects())
    if (const auto* menu = qobject_cast<const QMenu*>(owner); menu && menu->defaultAction() == &item)
      return true;
  return false;
}

// The group that makes the radio items copied into one menu exclusive.
QActionGroup& RadioGroupOf(QMenu& menu) {
  // The group is looked up by name among Menu's direct children only. Every radio copy in one menu
  // therefore joins this one group, whatever group its source had, while a submenu keeps its own.
  auto* group = menu.findChild<QActionGroup*>(QStringLiteral("radioItems"), Qt::FindDirectChildrenOnly);
  if (!group) {
    group = new QActionGroup(&menu);
    group->setObjectName(QStringLiteral("radioItems"));
  }
  return *group;
}

}  // namespace

void AppendMenuItem(QMenu& menu, QAction& item) {
  if (!item.isVisible()) return;
  QString text = item.text();
  if (item.isSeparator() || text == QLatin1String("-")) {
    menu.addSeparator();
    return;
  }
  if (!item.shortcut().isEmpty() && !IsMenuBarItem(item))
    text += u'\t' + item.shortcut().toString(QKeySequence::NativeText);

  QAction* copy = menu.addAction(text);
  const bool radio = item.actionGroup() && item.actionGroup()->isExclusive();
  // A checked item becomes checkable so its mark shows. Checkability and the group are set before
  // setChecked, which a non-checkable action ignores.
  copy->setCheckable(item.isCheckable() || item.isChecked());
  if (radio) RadioGroupOf(menu).addAction(copy);
  copy->setChecked(item.isChecked());
  copy->setEnabled(item.isEnabled());
  if (IsDefaultItem(item)) menu.setDefaultAction(copy);
  // Item is the connection's context, so the connection ends when Item is destroyed.
  QObject::connect(copy, &QAction::triggered, &item, [&item] { item.trigger(); });

  if (QMenu* source = item.menu()) {
    auto* submenu = new QMenu(text, &menu);
    for (QAction* child : source->actions()) AppendMenuItem(*submenu, *child);
    copy->setMenu(submenu);
  }
}
