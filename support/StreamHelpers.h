// The primitive encodings of the declaration stream format: little-endian
// integers, Booleans as 0 or 0xFF, strings as a 16-bit length and bytes.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// A stream that ends early raises EReadError rather than yielding garbage.
bool StreamReadBoolean(std::istream& stream);
uint16_t StreamReadWord(std::istream& stream);
int32_t StreamReadInteger(std::istream& stream);
void StreamReadString(std::istream& stream, std::string& s);

void StreamWriteBoolean(std::ostream& stream, bool value);
void StreamWriteByte(std::ostream& stream, uint8_t value);
void StreamWriteWord(std::ostream& stream, uint16_t value);
void StreamWriteInteger(std::ostream& stream, int32_t value);
// A text longer than 65535 bytes cannot be described by the 16-bit length
// and raises EWriteError instead of writing a corrupt record.
void StreamWriteString(std::ostream& stream, const std::string& s);
