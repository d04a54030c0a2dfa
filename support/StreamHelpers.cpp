// Byte-exact stream encodings; every read checks that the bytes were there.
#include "support/StreamHelpers.h"

#include "base/Exceptions.h"

namespace {

// A zero count returns before touching the stream, so an empty string is read even from a stream
// already at its end; a short read leaves gcount below count and raises EReadError.
void ReadExactly(std::istream& stream, char* buffer, std::streamsize count) {
  if (count == 0) return;
  stream.read(buffer, count);
  if (stream.gcount() != count) throw EReadError("Stream read error: the stream ended early");
}

// As in ReadExactly, a zero count skips the state check, so an empty text writes without raising
// even on a failed stream.
void WriteExactly(std::ostream& stream, const char* buffer, std::streamsize count) {
  if (count == 0) return;
  stream.write(buffer, count);
  if (!stream) throw EWriteError("Stream write error");
}

uint8_t StreamReadByte(std::istream& stream) {
  char b = 0;
  ReadExactly(stream, &b, 1);
  return static_cast<uint8_t>(b);
}

}  // namespace

// Any nonzero byte reads as true, not only the 0xFF StreamWriteBoolean writes.
bool StreamReadBoolean(std::istream& stream) { return StreamReadByte(stream) != 0; }

// Little-endian: bytes 0x34 0x12 give 0x1234.
uint16_t StreamReadWord(std::istream& stream) {
  unsigned char b[2];
  ReadExactly(stream, reinterpret_cast<char*>(b), 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// The top byte is widened to uint32_t before its shift of 24, and the bytes are joined unsigned
// before the cast, so FF FF FF FF gives -1.
int32_t StreamReadInteger(std::istream& stream) {
  unsigned char b[4];
  ReadExactly(stream, reinterpret_cast<char*>(b), 4);
  const uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(u);
}

// The string is sized to n first so the bytes land directly in it; a length of 0 reads no further
// bytes.
void StreamReadString(std::istream& stream, std::string& s) {
  const uint16_t n = StreamReadWord(stream);
  s.assign(n, '\0');
  ReadExactly(stream, s.data(), n);
}

void StreamWriteByte(std::ostream& stream, uint8_t value) {
  const char b = static_cast<char>(value);
  WriteExactly(stream, &b, 1);
}

void StreamWriteBoolean(std::ostream& stream, bool value) {
  StreamWriteByte(stream, value ? 0xFF : 0x00);
}

void StreamWriteWord(std::ostream& stream, uint16_t value) {
  const char b[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  WriteExactly(stream, b, 2);
}

// The unsigned copy makes each shift yield the two's-complement bytes of a negative value.
void StreamWriteInteger(std::ostream& stream, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
  WriteExactly(stream, b, 4);
}

// The length is checked before anything is written, so a text that is too long leaves the stream
// untouched.
void StreamWriteString(std::ostream& stream, const std::string& s) {
  if (s.size() > 0xFFFF)
    throw EWriteError("Stream write error: a text of " + std::to_string(s.size()) +
                      " bytes is longer than the 65535 bytes the format can hold");
  StreamWriteWord(stream, static_cast<uint16_t>(s.size()));
  WriteExactly(stream, s.data(), static_cast<std::streamsize>(s.size()));
}
