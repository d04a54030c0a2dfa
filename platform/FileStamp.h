// What a file held when the program last read or wrote it, so that a save
// can tell whether another program (another editor, a git checkout) changed
// it since: its size, its modification time and a hash of its bytes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

struct TFileStamp {
  off_t Size = -1;  // -1: the text came from no file
  int64_t ModifiedNs = 0;
  size_t Hash = 0;

  bool Known() const { return Size >= 0; }
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of a file whose status is St and whose bytes are Bytes.
TFileStamp FileStampOf(const struct stat& st, std::string_view bytes);
// The stamp of FileName, just read as Bytes; not known when the file cannot
// be looked at. The status is taken after the read, so that a change made
// during the read shows as one later.
TFileStamp FileStampAfterRead(const std::string& fileName, std::string_view bytes);

enum class TDiskChange {
  dcNone,     // the file is as the stamp says (or the stamp is not known)
  dcChanged,  // another size or time, or where both agree, other bytes
  dcGone,     // no file has the name now
};
// How FileName stands against Stamp. The bytes are read only when size and
// time agree, to catch a change within the time's resolution or one made by
// a program that keeps the time. A file that cannot be read then counts as
// changed.
TDiskChange DiskChangeSince(const std::string& fileName, const TFileStamp& stamp);

// Whether the two names stand for one existing file now (through links, or
// as two hard links).
bool SameFile(const std::string& a, const std::string& b);
