// A read-only, private memory mapping of a whole file: the one way the system
// reads source files and file checksums. An empty file has no view.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class MappedFile {
 public:
  enum class Status { Ok, CannotOpen, TooLarge, CannotMap };

  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps FileName; an empty file opens with no view. Files of 2 GiB or more
  // are refused: the system describes a file's size with 32 bits.
  Status Open(const std::string& fileName);
  void Close();

  const char* Data() const { return data_; }
  size_t Size() const { return size_; }
  std::string_view View() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};
