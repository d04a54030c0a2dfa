// Reading the version block: its queries, and finding its section in an ELF
// file through the section headers, with every offset checked against the
// file, since the file may be anything.
#include "platform/VersionBlock.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <vector>

#include "platform/FileDescriptor.h"
#include "base/AsciiCase.h"

bool QueryVersionValue(std::string_view block, std::string_view subBlock, std::string_view& value) {
  if (!block.starts_with("QVB1")) return false;
  block.remove_prefix(4);
  while (!block.empty()) {
    const size_t end = block.find('\0');
    if (end == std::string_view::npos || block.size() - end - 1 < 4) return false;
    const std::string_view path = block.substr(0, end);
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
      length = length << 8 | static_cast<unsigned char>(block[end + 1 + i]);
    block.remove_prefix(end + 5);
    if (length > block.size()) return false;
    if (ascii::Equal(path, subBlock)) {
      value = block.substr(0, length);
      return true;
    }
    block.remove_prefix(length);
  }
  return false;
}

namespace {

// A version block is a few hundred bytes; anything far larger is not one.
constexpr uint64_t kMaxBlockSize = 1 << 20;
constexpr uint64_t kMaxNamesSize = 16 << 20;
constexpr uint64_t kMaxSections = 1 << 16;

class ElfFile {
 public:
  explicit ElfFile(const std::string& fileName)
      : file_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    if (file_.get() >= 0 && ::fstat(file_.get(), &st) == 0 && S_ISREG(st.st_mode))
      size_ = static_cast<uint64_t>(st.st_size);
  }

  // Reads Count bytes at Offset; false when they are not all in the file.
  bool Read(uint64_t offset, void* data, uint64_t count) const {
    if (offset > size_ || count > size_ - offset) return false;
    auto* p = static_cast<char*>(data);
    while (count > 0) {
      const ssize_t n = ::pread(file_.get(), p, count, static_cast<off_t>(offset));
      if (n <= 0) return false;
      p += n;
      offset += static_cast<uint64_t>(n);
      count -= static_cast<uint64_t>(n);
    }
    return true;
  }

  std::optional<std::string> ReadBytes(uint64_t offset, uint64_t count) const {
    std::string bytes(count, '\0');
    if (!Read(offset, bytes.data(), count)) return std::nullopt;
    return bytes;
  }

 private:
  FileDescriptor file_;
  uint64_t size_ = 0;  // 0 when the file cannot be read, so every read fails
};

template <typename Ehdr, typename Shdr>
std::optional<std::string> FindVersionSection(const ElfFile& file) {
  Ehdr header{};
  if (!file.Read(0, &header, sizeof header) || header.e_shoff == 0 ||
      header.e_shentsize != sizeof(Shdr))
    return std::nullopt;
  // Section 0 holds the counts that do not fit the header's 16 bits.
  Shdr first{};
  if (!file.Read(header.e_shoff, &first, sizeof first)) return std::nullopt;
  const uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  const uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  if (count > kMaxSections || namesIndex >= count) return std::nullopt;

  std::vector<Shdr> sections(count);
  if (!file.Read(header.e_shoff, sections.data(), count * sizeof(Shdr))) return std::nullopt;
  const Shdr& namesSection = sections[namesIndex];
  if (namesSection.sh_size > kMaxNamesSize) return std::nullopt;
  const auto names = file.ReadBytes(namesSection.sh_offset, namesSection.sh_size);
  if (!names) return std::nullopt;

  const std::string_view wanted(QUARNEL_VERSION_SECTION, sizeof QUARNEL_VERSION_SECTION);
  for (const Shdr& section : sections) {
    if (section.sh_name >= names->size() ||
        names->compare(section.sh_name, wanted.size(), wanted) != 0)
      continue;  // the comparison takes in the name's terminating zero
    if (section.sh_type == SHT_NOBITS || section.sh_size > kMaxBlockSize) return std::nullopt;
    return file.ReadBytes(section.sh_offset, section.sh_size);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadVersionBlock(const std::string& fileName) {
  const ElfFile file(fileName);
  unsigned char ident[EI_NIDENT] = {};
  if (!file.Read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
    return std::nullopt;
  // Only files in this machine's byte order are read; the section headers
  // are then used as they are.
  const unsigned char nativeData =
      std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (ident[EI_DATA] != nativeData) return std::nullopt;
  if (ident[EI_CLASS] == ELFCLASS64) return FindVersionSection<Elf64_Ehdr, Elf64_Shdr>(file);
  if (ident[EI_CLASS] == ELFCLASS32) return FindVersionSection<Elf32_Ehdr, Elf32_Shdr>(file);
  return std::nullopt;
}
