// TFileMapping: read mode through platform/FileReading, write modes over mmap(2).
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

// The flags of a write mode.
int OpenFlags(uint16_t mode) { return mode == fmCreate ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR; }

// Read blocks kept per thread for the next files: allocating and freeing a
// block of 64 KB or more makes the allocator merge all its small free
// blocks each time, which costs more than the read itself when thousands of
// sources are compared. A pair of files is open at once, so two are kept,
// and none above kMaxSpareBytes, so that little memory stays held.
class TSpareBlocks : public TReadBlocks {
 public:
  static constexpr size_t kMaxSpare = 2;
  static constexpr size_t kMaxSpareBytes = size_t{1} << 20;

  // The blocks of the calling thread.
  static TSpareBlocks& OfThread() {
    static TSpareBlocks blocks;  // holds nothing itself
    return blocks;
  }

  // The smallest spare block of at least Size bytes, else a new one.
  TReadBlock Take(size_t size) override {
    if (!TSpare::gone) {
      auto& spare = Spare().Blocks;
      auto best = spare.end();
      for (auto it = spare.begin(); it != spare.end(); ++it)
        if (it->Capacity >= size && (best == spare.end() || it->Capacity < best->Capacity)) best = it;
      if (best != spare.end()) {
        TReadBlock block = std::move(*best);
        spare.erase(best);
        return block;
      }
    }
    return TReadBlocks::Take(size);
  }

  // Keeps Block for the next Take when it is small enough, in place of the
  // smallest spare one when the spares are full.
  void Give(TReadBlock block) override {
    if (TSpare::gone || !block.Bytes || block.Capacity > kMaxSpareBytes) return;
    auto& spare = Spare().Blocks;
    if (spare.size() < kMaxSpare) {
      spare.push_back(std::move(block));
      return;
    }
    auto smallest = std::min_element(spare.begin(), spare.end(),
                                     [](const TReadBlock& a, const TReadBlock& b) { return a.Capacity < b.Capacity; });
    if (smallest->Capacity < block.Capacity) *smallest = std::move(block);
  }

 private:
  struct TSpare {
    ~TSpare() { gone = true; }
    std::vector<TReadBlock> Blocks;
    // Set once the thread's spares are destroyed (at its exit); a file
    // closed after that frees its block.
    static inline thread_local bool gone = false;
  };
  static TSpare& Spare() {
    thread_local TSpare spare;
    return spare;
  }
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
  if (mode != fmCreate && !(mode & fmOpenReadWrite)) {
    TReadOutcome failure;
    if (!TakeContent(fileName, TReadable::rdAnyFile, failure)) RaiseReadFailure(fileName, failure);
    Map(offset, count);
    return;
  }
  handle_ = ::open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  struct stat st {};
  if (handle_ >= 0 && (::fstat(handle_, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(handle_);
    handle_ = -1;
  }
  if (handle_ < 0) throw EFOpenError("Cannot open file " + fileName);
  if (!Attach(st)) {
    ::close(handle_);
    throw EFOpenError("Cannot open file " + fileName);
  }
  Map(offset, count);
}

std::unique_ptr<TFileMapping> TFileMapping::Read(const std::string& fileName, TReadable readable,
                                                 TReadOutcome& failure) {
  std::unique_ptr<TFileMapping> mapping(new TFileMapping());
  if (!mapping->TakeContent(fileName, readable, failure)) return nullptr;
  mapping->Map(0, 0);
  return mapping;
}

bool TFileMapping::TakeContent(const std::string& fileName, TReadable readable, TReadOutcome& failure) {
  TFileContent content = ReadFileContent(fileName, readable, TSpareBlocks::OfThread());
  failure = content.Outcome;
  if (!failure.Ok()) return false;
  // The reading stops at 2 GiB, within the 32-bit size.
  Size = static_cast<int32_t>(content.Size);
  mapping_ = Size > 0;
  contents_ = std::move(content.Block);
  return true;
}

bool TFileMapping::Attach(const struct stat& st) {
  PageProtect = PAGE_READWRITE;
  MapAccess = FILE_MAP_ALL_ACCESS;
  // A regular file's size is in its status; of other kinds only the end
  // of the file tells.
  const int64_t size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : GetFileSizeByHandle(handle_);
  // The size is a 32-bit value: a file of 2 GiB or more is refused rather
  // than mapped with a wrapped length.
  if (size < 0 || size >= INT64_C(0x80000000)) return false;
  Size = static_cast<int32_t>(size);
  mapping_ = Size > 0;
  return true;
}

TFileMapping::~TFileMapping() {
  Unmap();
  if (handle_ >= 0) ::close(handle_);
  TSpareBlocks::OfThread().Give(std::move(contents_));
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
      view_ = contents_.Bytes.get() + offset;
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
