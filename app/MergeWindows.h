// The merge windows as the main window sees them: it asks for a new one on
// a merge document or on a saved workspace, and, before it closes, whether
// the open ones may go. app/Windows.cpp provides them, so that the main
// window never handles a merge window itself.
#pragma once

#include <functional>
#include <string>

#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeSources.h"

class TMergeWindows {
 public:
  virtual ~TMergeWindows() = default;

  // Told the share of the document loaded, in per cent, now and then;
  // returns false to stop.
  using TLoadProgress = std::function<bool(int percent)>;

  // Shows a new merge window and brings it to the front, calls Shown, then
  // loads Document (a merge document's lines), made from the files Sources
  // describes, into it, telling Progress how far it got. When Progress
  // stops the load, the window closes.
  virtual void OpenDocument(TMergeLines document, TMergeSources sources,
                            const std::function<void()>& shown, const TLoadProgress& progress) = 0;
  // Opens a saved workspace in a new merge window, which is shown once the
  // file is loaded; a file that cannot be read raises and leaves no window.
  virtual void OpenWorkspace(const std::string& fileName) = 0;
  // Asks about each open merge window with changes whether they are saved
  // or discarded; false as soon as one is cancelled. Only when none is are
  // the merge windows closed, without asking again, and true returned.
  virtual bool MayCloseAll() = 0;
};
