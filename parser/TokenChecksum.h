// The token checksum: a rolling hash over the CRC-32 registers of the tokens
// in their order, so that the same tokens in another order count as a change.
#pragma once

#include <cstdint>

// A declaration's checksum as the model keeps it.
using TTokenChecksum = int64_t;

// The running value takes each token's register C as H := H x B + C, modulo
// 2^64. A run of N tokens then has the checksum After - Before x B^N,
// whatever came before it, so a declaration's value comes from the running
// values around it, as a sum's would.
//
// B is odd and 5 modulo 8. Swapping two different tokens D places apart
// changes the value by (C1 - C2) x B^k x (B^D - 1), where C1 - C2 has at
// most 31 factors 2 and B^D - 1 has exactly 2 + (those of D): below 64 for
// every distance in a text under 2 GiB, so a swap of two tokens is never
// missed. 64 bits rather than 32: at 32 bits a swap of neighbours would be
// missed for one pair of registers in 2^30, and one 256 tokens apart for
// one in 2^22.
inline constexpr uint64_t kChecksumBase = 0x9E3779B97F4A7C15;
static_assert(kChecksumBase % 8 == 5);

constexpr uint64_t ChecksumStep(uint64_t running, uint32_t tokenRegister) {
  return running * kChecksumBase + tokenRegister;
}

// B^N modulo 2^64, from tables of the powers of each byte of N: one look-up
// for the short runs most declarations are.
uint64_t ChecksumBasePower(uint64_t n);

// The checksum of the tokens consumed between two running values, Tokens
// being the count of tokens consumed at each.
inline TTokenChecksum ChecksumOfRun(uint64_t beforeHash, uint64_t beforeTokens, uint64_t afterHash,
                                    uint64_t afterTokens) {
  return static_cast<TTokenChecksum>(afterHash - beforeHash * ChecksumBasePower(afterTokens - beforeTokens));
}
