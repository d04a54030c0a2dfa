// mmap-based file views; the descriptor is closed as soon as the view exists.
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

MappedFile::~MappedFile() { Close(); }

MappedFile::Status MappedFile::Open(const std::string& fileName) {
  // Any earlier view is dropped first, so a failed Open leaves no view.
  Close();
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::CannotOpen;
  struct stat st {};
  // A folder counts as a file that cannot be opened.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Status::CannotOpen;
  }
  // 0x80000000 bytes is 2 GiB, the first size the 32-bit limit refuses.
  if (st.st_size >= INT64_C(0x80000000)) {
    ::close(fd);
    return Status::TooLarge;
  }
  Status status = Status::Ok;
  // A zero-length mapping would fail, so an empty file stays Ok with null data and an empty
  // View().
  if (st.st_size > 0) {
    void* view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                        MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
      status = Status::CannotMap;
    } else {
      // The mapping stays valid after the descriptor is closed below.
      data_ = static_cast<const char*>(view);
      size_ = static_cast<size_t>(st.st_size);
    }
  }
  ::close(fd);
  return status;
}

void MappedFile::Close() {
  // munmap takes a non-const pointer; the view itself is never written.
  if (data_) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}
