// The editors as assistive technology sees them (a screen reader over
// AT-SPI): an editable text of several lines with its text, caret and
// selection, the characters, words and lines at an offset, where each
// character is on screen, and edits made through it as the user's own.
// Offsets count UTF-16 units of the whole text, lines joined by "\n", as
// Qt's own text controls count them.
#pragma once

#include <QAccessibleWidget>

#include "controls/editor/TextDocument.h"

class TLinesEditor;

class TEditorAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit TEditorAccessible(TLinesEditor* editor);

  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface: edits of the user's, refused while
  // the editor is read-only.
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  TLinesEditor& Editor() const;
  // The range of the unit of Boundary at Offset.
  void RangeAt(int offset, QAccessible::TextBoundaryType boundary, int& start, int& end) const;
};

// Makes the editors' accessible objects; once is enough.
void InstallEditorAccessibility();

// Whether a screen reader listens: the editors work out their events only
// then.
bool AccessibilityListens();
// Sends Event to the screen reader.
void TellAccessibility(QAccessibleEvent& event);

// For tests only: Qt's offscreen platform has no screen reader to turn its
// accessibility on; with a Listener set, the editors' events go to it.
struct TAccessibilitySeams {
  static inline void (*Listener)(QAccessibleEvent* event) = nullptr;
};
