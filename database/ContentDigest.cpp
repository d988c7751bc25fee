#include "database/ContentDigest.h"

#include <cstring>

namespace database {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

std::uint64_t rotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t word(const char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// One multiplication per word: the digest of a large value is bound by the speed of memory.
std::uint64_t round(std::uint64_t lane, std::uint64_t input) { return rotateLeft((lane ^ input) * kPrime1, 29); }

// Every bit of the result depends on every bit of the input.
std::uint64_t avalanche(std::uint64_t value) {
  value ^= value >> 33;
  value *= kPrime2;
  value ^= value >> 29;
  value *= kPrime3;
  return value ^ (value >> 32);
}

// Eight independent lanes over 64-byte blocks keep the processor busy, then the rest word
// by word and byte by byte.
std::uint64_t digestOf(std::string_view bytes) {
  constexpr int kLanes = 8;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  std::uint64_t lanes[kLanes];
  for (int lane = 0; lane < kLanes; ++lane) lanes[lane] = kPrime2 * static_cast<std::uint64_t>(lane + 1);
  for (; end - at >= 8 * kLanes; at += 8 * kLanes)
    for (int lane = 0; lane < kLanes; ++lane) lanes[lane] = round(lanes[lane], word(at + 8 * lane));
  std::uint64_t digest = bytes.size();
  for (int lane = 0; lane < kLanes; ++lane) digest = avalanche(digest ^ lanes[lane]);
  for (; end - at >= 8; at += 8) digest = round(digest, word(at)) + kPrime3;
  for (; at < end; ++at) digest = round(digest, static_cast<unsigned char>(*at)) + kPrime3;
  return avalanche(digest);
}

}  // namespace

std::uint64_t contentDigest(std::initializer_list<std::string_view> values) {
  std::uint64_t digest = kPrime3;
  for (std::string_view value : values) digest = avalanche(digest ^ digestOf(value)) + value.size();
  return digest;
}

}  // namespace database
