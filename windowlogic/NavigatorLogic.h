// What the folder navigator works out without any widget: whether a file
// has a namesake in the other folder and whether the two are identical (on
// a thread of its own, so that no file delays the window), the namesake a
// click selects, the pair a double click loads, and the width of the left
// columns. The window (app/DiffNavigator.h) shows the results.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// A file's standing against the other folder: no file of its name there, a
// file of its name that differs, or an identical one.
enum class TNamesake { nsNone, nsDiffers, nsIdentical };

// The path of Name's namesake in Folder: the file of that name, or else one
// whose name differs from it in ASCII letter case only (the first of them
// in byte order), as on the file systems the navigator was made for; empty
// when there is none.
std::string NamesakePath(const std::string& folder, const std::string& name);

// The two file lists, as they were when their standings were asked for.
enum class TListSide { lsOld, lsNew };
struct TNamesakeJob {
  std::string OldFolder;
  std::vector<std::string> OldNames;
  std::string NewFolder;
  std::vector<std::string> NewNames;
};

// The standing of one row of one list.
struct TItemStanding {
  TListSide Side;
  size_t Row;
  TNamesake Standing;
  bool operator==(const TItemStanding&) const = default;
};

// Hands the standing of every row of both lists to Sink as it becomes
// known: first those that need no file read (no namesake, another size, one
// file), then those whose contents are compared, the smallest first, so
// that one large file holds up no other. A pair of files is compared once
// for both lists. Returns as soon as Stop is requested, leaving the rest
// unreported. A file with no file of its name in the other folder has
// none; one that is the same file, or of the same size and the same bytes,
// is identical; one that cannot be read differs, and so does one that
// changes each time it is compared. Contents are read a block at a time, up
// to the first difference.
void ScanNamesakes(const TNamesakeJob& job, const std::stop_token& stop,
                   const std::function<void(const TItemStanding&)>& sink);

// Runs ScanNamesakes on a thread of its own, one job at a time: a new job
// stops the one running (at its next file or block) and drops what that one
// found. The thread starts with the first job.
class TNamesakeScanner {
 public:
  // Wake is called on the scanning thread when standings or the end of a
  // scan wait for Take and nothing waited before; the owner then calls Take
  // on its own thread.
  explicit TNamesakeScanner(std::function<void()> wake);
  // Stops the job and waits for the thread, which ends after the block it
  // is reading.
  ~TNamesakeScanner();
  TNamesakeScanner(const TNamesakeScanner&) = delete;
  TNamesakeScanner& operator=(const TNamesakeScanner&) = delete;

  void Start(TNamesakeJob job);
  void Stop();

  struct TFound {
    std::vector<TItemStanding> Standings;
    bool Finished = false;  // every standing of the job is among those taken
  };
  // What the latest job found since the last Take.
  TFound Take();
  // A job was started and not all that it finds has been taken yet (a
  // stopped job counts as done).
  bool Busy() const;

 private:
  void Run(const std::stop_token& threadStop);
  // Under the lock: keeps what job Id found for Take.
  void Found(uint64_t id, const TItemStanding* standing, bool finished);

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable_any jobReady_;
  std::optional<TNamesakeJob> next_;
  uint64_t latest_ = 0;  // the number of the latest job
  std::stop_source running_;
  TFound found_;
  bool busy_ = false;
  // Last: it starts when everything else exists and is joined first.
  std::jthread thread_;
};

// The selection a click on a file (FileName, a full path or empty) gives the
// other list: nothing to change when both are the same folder (compared
// exactly: folders differing in letter case are two); else the namesake in
// OtherFolder when it exists, or the empty string (no selection).
std::optional<std::string> NamesakeSelection(const std::string& fileName, const std::string& folder,
                                             const std::string& otherFolder);

// What a double click loads: each selected file that exists (else empty).
struct TNavigatorPair {
  std::string Old;
  std::string New;
  bool Any() const { return !Old.empty() || !New.empty(); }
  bool Both() const { return !Old.empty() && !New.empty(); }
  bool operator==(const TNavigatorPair&) const = default;
};
TNavigatorPair SelectedPair(const std::string& oldFileName, const std::string& newFileName);

// The width of the left folder tree and file list in a client area of
// ClientWidth: two 4-pixel borders and a 3-pixel gap go off, the rest is
// shared.
int32_t NavigatorColumnWidth(int32_t clientWidth);
