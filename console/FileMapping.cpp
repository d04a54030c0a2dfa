// TFileMapping over open(2) and mmap(2).
#include "console/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/Exceptions.h"

namespace {

int OpenFlags(uint16_t mode) {
  if (mode == fmCreate) return O_RDWR | O_CREAT | O_TRUNC;
  return (mode & fmOpenReadWrite) ? O_RDWR : O_RDONLY;
}

// Read blocks kept per thread for the next files: allocating and freeing a
// block of 64 KB or more makes the allocator merge all its small free
// blocks each time, which costs more than the read itself when thousands of
// sources are compared. A pair of files is open at once, so two are kept,
// and none above kMaxSpareBytes, so that little memory stays held.
class TSpareBlocks {
 public:
  static constexpr size_t kMaxSpare = 2;
  static constexpr size_t kMaxSpareBytes = size_t{1} << 20;

  struct TBlock {
    std::unique_ptr<char[]> Bytes;
    size_t Capacity = 0;
  };

  ~TSpareBlocks() { gone_ = true; }

  // The smallest spare block of at least Size bytes, else a new one.
  static TBlock Take(size_t size) {
    if (!gone_) {
      auto& spare = Spare().blocks_;
      auto best = spare.end();
      for (auto it = spare.begin(); it != spare.end(); ++it)
        if (it->Capacity >= size && (best == spare.end() || it->Capacity < best->Capacity)) best = it;
      if (best != spare.end()) {
        TBlock block = std::move(*best);
        spare.erase(best);
        return block;
      }
    }
    return {std::make_unique_for_overwrite<char[]>(size), size};
  }

  // Keeps Block for the next Take when it is small enough, in place of the
  // smallest spare one when the spares are full.
  static void Give(TBlock block) {
    if (gone_ || !block.Bytes || block.Capacity > kMaxSpareBytes) return;
    auto& spare = Spare().blocks_;
    if (spare.size() < kMaxSpare) {
      spare.push_back(std::move(block));
      return;
    }
    auto smallest = std::min_element(spare.begin(), spare.end(),
                                     [](const TBlock& a, const TBlock& b) { return a.Capacity < b.Capacity; });
    if (smallest->Capacity < block.Capacity) *smallest = std::move(block);
  }

 private:
  static TSpareBlocks& Spare() {
    thread_local TSpareBlocks spare;
    return spare;
  }
  // Set once the thread's spares are destroyed (at its exit); a file closed
  // after that frees its block.
  static inline thread_local bool gone_ = false;
  std::vector<TBlock> blocks_;
};

}  // namespace

int64_t GetFileSizeByHandle(int handle) {
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  const off_t size = ::lseek(handle, 0, SEEK_END);
  ::lseek(handle, position, SEEK_SET);
  return size;
}

TFileMapping::TFileMapping(const std::string& fileName, uint16_t mode, int32_t offset,
                           int32_t count) {
  // Write-only access cannot be mapped; it is widened to read-write.
  if (mode != fmCreate && (mode & fmOpenWrite)) mode = static_cast<uint16_t>((mode & ~fmOpenWrite) | fmOpenReadWrite);
  handle_ = ::open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  struct stat st {};
  if (handle_ >= 0 && (::fstat(handle_, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(handle_);
    handle_ = -1;
  }
  if (handle_ < 0) throw EFOpenError("Cannot open file " + fileName);
  bool attached = false;
  try {
    attached = Attach(st, mode);
  } catch (...) {
    ::close(handle_);
    throw;
  }
  if (!attached) {
    ::close(handle_);
    throw EFOpenError("Cannot open file " + fileName);
  }
  Map(offset, count);
}

std::unique_ptr<TFileMapping> TFileMapping::OpenRegularFile(const std::string& fileName) {
  const int handle = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (handle < 0) return nullptr;
  struct stat st {};
  if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(handle);
    return nullptr;
  }
  std::unique_ptr<TFileMapping> mapping(new TFileMapping());
  mapping->handle_ = handle;
  if (!mapping->Attach(st, fmOpenRead)) return nullptr;
  mapping->Map(0, 0);
  return mapping;
}

bool TFileMapping::Attach(const struct stat& st, uint16_t mode) {
  if (mode == fmCreate || (mode & fmOpenReadWrite)) {
    PageProtect = PAGE_READWRITE;
    MapAccess = FILE_MAP_ALL_ACCESS;
  }
  // A regular file's size is in its status; of other kinds only the end
  // of the file tells.
  const int64_t size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : GetFileSizeByHandle(handle_);
  // The size is a 32-bit value: a file of 2 GiB or more is refused rather
  // than parsed with a wrapped length. A folder has no size to map either.
  if (size < 0 || size >= INT64_C(0x80000000)) return false;
  Size = static_cast<int32_t>(size);
  mapping_ = Size > 0;
  if (mapping_ && MapAccess == FILE_MAP_READ) ReadWholeFile();
  return true;
}

// A file that shrank while it was read keeps the bytes that were there.
void TFileMapping::ReadWholeFile() {
  const size_t size = static_cast<size_t>(Size);
  TSpareBlocks::TBlock block = TSpareBlocks::Take(size);
  contents_ = std::move(block.Bytes);
  contentsCapacity_ = block.Capacity;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(handle_, contents_.get() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  Size = static_cast<int32_t>(done);
  mapping_ = Size > 0;
}

TFileMapping::~TFileMapping() {
  Unmap();
  if (handle_ >= 0) ::close(handle_);
  TSpareBlocks::Give({std::move(contents_), contentsCapacity_});
}

void TFileMapping::Unmap() {
  if (view_ && viewLength_ > 0) ::munmap(view_, viewLength_);
  view_ = nullptr;
  viewLength_ = 0;
}

void TFileMapping::Map(int32_t offset, int32_t count) {
  Unmap();
  // A view beyond the end of the file is refused, as the system refused it.
  if (mapping_ && offset >= 0 && offset < Size && count >= 0 && count <= Size - offset) {
    if (MapAccess == FILE_MAP_READ) {
      view_ = contents_.get() + offset;
    } else {
      const size_t length = static_cast<size_t>(count > 0 ? count : Size - offset);
      void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, handle_, offset);
      if (view != MAP_FAILED) {
        view_ = view;
        viewLength_ = length;
      }
    }
  }
  ViewChanged();
}
