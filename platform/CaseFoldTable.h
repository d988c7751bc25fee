#pragma once
// The table behind platform/CaseFold: what each code point folds to. Generated with the
// table itself (CaseFoldTable.cpp, by scripts/make_case_fold_table.py).

#include <cstdint>

namespace platform::casefold {

constexpr int kBlockBits = 7;  // the code points are looked up in blocks of 1 << kBlockBits
constexpr int kLongestFold = 3;

extern const char32_t kEnd;                              // no code point from here on folds
extern const std::uint16_t kBlockOf[];                   // per block: its row of kEntryOf, 0 when nothing in it folds
extern const std::uint16_t kEntryOf[][1 << kBlockBits];  // per code point: 0, or 1 + its row of kFolds
extern const char32_t kFolds[][kLongestFold];            // the code points of a fold, padded with zeros

// What c folds to (up to kLongestFold code points, ending early at a zero), or nullptr when
// c folds to itself.
inline const char32_t* foldOf(char32_t c) {
  if (c >= kEnd) return nullptr;
  const std::uint16_t entry = kEntryOf[kBlockOf[c >> kBlockBits]][c & ((1u << kBlockBits) - 1)];
  return entry == 0 ? nullptr : kFolds[entry - 1];
}

}  // namespace platform::casefold
