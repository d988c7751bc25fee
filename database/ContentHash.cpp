#include "database/ContentHash.h"

#include <memory>
#include <xxhash.h>

namespace database {

ContentHash contentHash(std::initializer_list<std::string_view> values) {
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
  if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) throw std::bad_alloc();
  for (std::string_view value : values) {
    // The length as eight bytes of a fixed order, then the bytes.
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(std::uint64_t(value.size()) >> (8 * i));
    XXH3_128bits_update(state.get(), length, sizeof length);
    XXH3_128bits_update(state.get(), value.data(), value.size());
  }
  const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
  return {hash.low64, hash.high64};
}

}  // namespace database
