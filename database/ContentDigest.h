#pragma once
// A 64-bit digest of an article's stored values, to tell whether another program changed
// them. Not a cryptographic hash: it reads about as fast as memory is copied, so taking it
// at each load and save costs little beside the database's own work, and a change that is
// not made on purpose to collide changes it.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace database {

// The values in order; each value's length takes part, so values never run into each other.
std::uint64_t contentDigest(std::initializer_list<std::string_view> values);

}  // namespace database
