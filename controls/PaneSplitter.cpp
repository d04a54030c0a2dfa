// The two-pane splitter: a first pane size given before the splitter shows is
// kept until it does, and on a resize the owner decides the first pane's size.
#include "controls/PaneSplitter.h"

#include <QResizeEvent>

#include <algorithm>
#include <utility>

#include "controls/Placement.h"

void SetFirstPaneSize(QSplitter& splitter, int storedSize) {
  const int size = ClampScreenSize(storedSize);  // often read from the settings file
  int total = 0;
  for (const int part : splitter.sizes()) total += part;
  splitter.setSizes({size, std::max(0, total - size)});
}

int TPaneSplitter::FirstSize() const { return pendingFirstSize_ ? *pendingFirstSize_ : sizes().value(0); }

void TPaneSplitter::SetFirstSize(int size) {
  if (!isVisible()) {
    pendingFirstSize_ = size;
    return;
  }
  pendingFirstSize_.reset();
  SetFirstPaneSize(*this, size);
}

void TPaneSplitter::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  // Shown, the splitter has its final size.
  if (const std::optional<int> size = std::exchange(pendingFirstSize_, std::nullopt)) SetFirstPaneSize(*this, *size);
}

void TPaneSplitter::resizeEvent(QResizeEvent* event) {
  const QList<int> before = sizes();
  QSplitter::resizeEvent(event);
  if (!OnCanResize || before.size() < 2 || !event->oldSize().isValid()) return;
  const std::optional<int> first = OnCanResize(event->size(), event->oldSize(), before.front());
  if (!first) return;
  int total = 0;
  for (const int size : sizes()) total += size;
  setSizes({*first, std::max(0, total - *first)});
}
