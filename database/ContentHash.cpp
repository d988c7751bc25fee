#include "database/ContentHash.h"

// The state's layout, so that it can live on the stack.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace database {

ContentHash contentHash(std::initializer_list<std::string_view> values) {
  // On the stack: a hash taken at every load and save allocates nothing.
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_128bits_reset(&state);
  for (std::string_view value : values) {
    // The length as eight bytes of a fixed order, then the bytes.
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(std::uint64_t(value.size()) >> (8 * i));
    XXH3_128bits_update(&state, length, sizeof length);
    XXH3_128bits_update(&state, value.data(), value.size());
  }
  const XXH128_hash_t hash = XXH3_128bits_digest(&state);
  return {hash.low64, hash.high64};
}

}  // namespace database
