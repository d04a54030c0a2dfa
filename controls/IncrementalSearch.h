// The fast search of the search combo box: finding the first item that
// begins with the typed text, and building the search term of an edit-style
// combo box from its text, its selection and the typed character. Free of
// widgets so it is tested without a display.
#pragma once

#include <QString>
#include <QStringList>

// Order of the combo boxes' items: letter case aside.
int CompareText(QStringView a, QStringView b);

// The first item, in list order, that begins with Term without regard to
// letter case; -1 when none does. A sorted list is bisected.
int FindItemByPrefix(const QStringList& items, QStringView term, bool sorted);

struct TEditSearch {
  QString Term;
  int SelectFrom;  // where the completed part to select begins
};

// The text with the selection [selStart, selEnd) replaced by Typed, or for
// a backspace with the character before the selection removed as well.
TEditSearch EditSearchTerm(const QString& text, int selStart, int selEnd, QChar typed, bool backspace);
