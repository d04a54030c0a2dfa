// A source file in memory, so that the parser reads the whole text in place
// as one block with a known length. Files opened for writing are mapped, so
// that writing through the view reaches the file; a file opened for reading
// is read into a block of its own, which on the machines we run on costs a
// tenth of mapping and unmapping it (page faults and unmapping dominate when
// thousands of small sources are compared).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
  // the end). Raises EFOpenError "Cannot open file " + FileName when the
  // file cannot be opened or is 2 GiB or larger. An empty file has no view.
  TFileMapping(const std::string& fileName, uint16_t mode, int32_t offset, int32_t count);
  // Opens FileName for reading and reads it whole when it is a regular file
  // that opens and is under 2 GiB; else null. A FIFO is not waited for.
  static std::unique_ptr<TFileMapping> OpenRegularFile(const std::string& fileName);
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
  // Takes on the open handle_, in Mode, of a file of status St; false when
  // it is too large to map or has no size.
  bool Attach(const struct stat& st, uint16_t mode);
  void Unmap();
  void ReadWholeFile();

  int handle_ = -1;
  bool mapping_ = false;  // whether the file has anything to map
  void* view_ = nullptr;
  size_t viewLength_ = 0;  // of a mapped view; 0 for a view into contents_
  // The bytes of a file opened for reading, not zeroed before they are read;
  // a block of contentsCapacity_ bytes, given back to the thread's spare
  // blocks when the file is closed.
  std::unique_ptr<char[]> contents_;
  size_t contentsCapacity_ = 0;
};

// The size of an open file; the file position is left where it was.
int64_t GetFileSizeByHandle(int handle);
