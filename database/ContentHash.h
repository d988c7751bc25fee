#pragma once
// A 128-bit hash (XXH3, from libxxhash) of an article's stored values, to tell whether
// another program changed them since this program loaded or stored them. Not made to
// withstand a collision sought on purpose, but every small edit, and any text unlike the
// stored one, gives another hash; it reads about as fast as memory is copied, so taking it
// at each load and save costs little beside the database's own work.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace database {

struct ContentHash {
  std::uint64_t low = 0, high = 0;
  bool operator==(const ContentHash& other) const { return low == other.low && high == other.high; }
  bool operator!=(const ContentHash& other) const { return !(*this == other); }
};

// The values in order; each value's length takes part, so values never run into each other.
ContentHash contentHash(std::initializer_list<std::string_view> values);

}  // namespace database
