// A source file in memory, so that the parser reads the whole text in place
// as one block with a known length. Files opened for writing are mapped, so
// that writing through the view reaches the file; a file opened for reading
// is read into a block of its own (platform/FileReading.h), which on the
// machines we run on costs a tenth of mapping and unmapping it (page faults
// and unmapping dominate when thousands of small sources are compared), and
// which a file that shrinks while it is read cannot turn into a signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileReading.h"

struct stat;

// Open modes of the class library's file streams.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmCreate = 0xFFFF;

// Page protections and view accesses, as the mapping object records them.
constexpr int32_t PAGE_READONLY = 2;
constexpr int32_t PAGE_READWRITE = 4;
constexpr int32_t FILE_MAP_READ = 4;
constexpr int32_t FILE_MAP_ALL_ACCESS = 0xF001F;

class TFileMapping {
 public:
  // Opens FileName in Mode and maps Count bytes from Offset (Count 0: to
  // the end). Raises EFOpenError "Cannot open file " + FileName and the
  // reason when the file cannot be opened or is 2 GiB or larger. Read mode
  // reads what quarnel reads: anything but a folder, to its end. An empty
  // file has no view.
  TFileMapping(const std::string& fileName, uint16_t mode, int32_t offset, int32_t count);
  // Reads FileName whole as Readable says; null, with Failure saying why,
  // when it cannot be read.
  static std::unique_ptr<TFileMapping> Read(const std::string& fileName, TReadable readable,
                                            TReadOutcome& failure);
  virtual ~TFileMapping();
  TFileMapping(const TFileMapping&) = delete;
  TFileMapping& operator=(const TFileMapping&) = delete;

  // Replaces the view; Offset must be a multiple of the page size. A
  // refused view stays absent.
  void Map(int32_t offset, int32_t count);
  // Called after every Map, for descendants that follow the view.
  virtual void ViewChanged() {}

  int Handle() const { return handle_; }
  bool Mapping() const { return mapping_; }
  const char* View() const { return static_cast<const char*>(view_); }
  char* WritableView() const { return MapAccess == FILE_MAP_ALL_ACCESS ? static_cast<char*>(view_) : nullptr; }
  int32_t Size = 0;
  int32_t PageProtect = PAGE_READONLY;
  int32_t MapAccess = FILE_MAP_READ;

 private:
  TFileMapping() = default;
  // Takes on the bytes read, for a view into them; Failure when there are
  // none.
  bool TakeContent(const std::string& fileName, TReadable readable, TReadOutcome& failure);
  // Takes on the open handle_, in a write mode, of a file of status St;
  // false when it is too large to map or has no size.
  bool Attach(const struct stat& st);
  void Unmap();

  int handle_ = -1;
  bool mapping_ = false;  // whether the file has anything to map
  void* view_ = nullptr;
  size_t viewLength_ = 0;  // of a mapped view; 0 for a view into contents_
  // The bytes of a file opened for reading, given back to the thread's
  // spare blocks when the file is closed.
  TReadBlock contents_;
};

// The size of an open file; the file position is left where it was.
int64_t GetFileSizeByHandle(int handle);
