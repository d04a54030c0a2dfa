// Copying menu items with their submenus into another menu.
#include "controls/xMenu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// Separators read as "-". The text of each copy carries a tab and its shortcut, as the
// expectations show.
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

TEST(xMenu, CopiesVisibleItemsWithTheirStatesAndSubmenus) {
  QMenu source;
  QAction* open = source.addAction("&Open");
  open->setShortcut(QKeySequence("Ctrl+O"));
  QAction* hidden = source.addAction("Hidden");
  hidden->setMenu(new QMenu(&source));
  hidden->menu()->addAction("Child of hidden");
  hidden->setVisible(false);
  source.addAction("-");
  QAction* checked = source.addAction("Checked");
  checked->setCheckable(true);
  checked->setChecked(true);
  QAction* grayed = source.addAction("Grayed");
  grayed->setEnabled(false);
  auto* group = new QActionGroup(&source);
  QAction* radio = source.addAction("Radio");
  radio->setCheckable(true);
  group->addAction(radio);
  QMenu* more = source.addMenu("More");
  more->addAction("Inner");
  more->addSeparator();
  more->addAction("Last")->setShortcut(QKeySequence(Qt::Key_F2));
  source.setDefaultAction(checked);

  QMenu target;
  for (QAction* item : source.actions()) AppendMenuItem(target, *item);
  // The hidden item and its submenu are left out, so the copies' indexes shift: 1 is the separator
  // made from the "-" item, 2 Checked, 3 Grayed, 4 Radio and 5 More.
  EXPECT_EQ(Texts(target), (QStringList{"&Open\tCtrl+O", "-", "Checked", "Grayed", "Radio", "More"}));
  const QList<QAction*> copies = target.actions();
  EXPECT_TRUE(copies[2]->isChecked());
  EXPECT_EQ(target.defaultAction(), copies[2]);
  EXPECT_FALSE(copies[3]->isEnabled());
  // The source radio sits in a QActionGroup, and its copy must get a group of its own that is
  // exclusive.
  ASSERT_NE(copies[4]->actionGroup(), nullptr);
  EXPECT_TRUE(copies[4]->actionGroup()->isExclusive());
  EXPECT_TRUE(copies[1]->isSeparator()) << "an item \"-\" becomes a separator";
  ASSERT_NE(copies[5]->menu(), nullptr);
  EXPECT_EQ(Texts(*copies[5]->menu()), (QStringList{"Inner", "-", "Last\tF2"}));

  int opened = 0;
  // The handler is connected only after copying, so the copy reaches the source action when it is
  // triggered and keeps no snapshot of earlier connections.
  QObject::connect(open, &QAction::triggered, [&] { ++opened; });
  copies[0]->trigger();
  EXPECT_EQ(opened, 1);
}

// An item taken from a menu bar gets no tab and no shortcut text, even though it has F1.
TEST(xMenu, TopLevelItemsOfAMenuBarShowNoShortcut) {
  QMenuBar bar;
  QAction* help = bar.addAction("Help");
  help->setShortcut(QKeySequence(Qt::Key_F1));
  QMenu target;
  AppendMenuItem(target, *help);
  EXPECT_EQ(Texts(target), QStringList{"Help"});
}

}  // namespace
