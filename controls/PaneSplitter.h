// A splitter of two panes whose owner decides the first pane's size, and
// the setting of that size from a stored value.
#pragma once

#include <QSplitter>

#include <functional>
#include <optional>

// Gives the first pane of a two-pane splitter Size; the second takes the
// rest.
void SetFirstPaneSize(QSplitter& splitter, int size);

// A splitter that lets its owner decide the first pane's size whenever the
// splitter is resized: OnCanResize gets the new and the old size and the
// first pane's size, and returns the first pane's new size, or nothing to
// keep what the splitter did itself.
class TPaneSplitter : public QSplitter {
 public:
  using TCanResizeEvent =
      std::function<std::optional<int>(const QSize& newSize, const QSize& oldSize, int firstSize)>;

  using QSplitter::QSplitter;
  TCanResizeEvent OnCanResize;

  // The first pane's size. A splitter on a hidden page has no size of its
  // own yet, so there the size waits until the page is shown.
  int FirstSize() const;
  void SetFirstSize(int size);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::optional<int> pendingFirstSize_;
};
