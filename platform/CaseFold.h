#pragma once
// Case folding of UTF-8 text, for matching that ignores letter case: two texts that differ
// only in case fold to the same bytes, in every script.
//
// The folding is Unicode's full case folding (CaseFolding.txt, status C and F, the table
// generated into CaseFoldTable.cpp): "Straße" and "STRASSE" both fold to "strasse", and a
// final sigma folds as any other sigma, so "ΣΊΣΥΦΟΣ" and "Σίσυφος" fold alike. One change
// from Unicode: U+0130 (capital I with dot above) folds to a plain "i", where Unicode gives
// "i" and a combining dot above; so "izmir" matches "İZMİR" and "i" matches "İstanbul". The
// Turkic mappings (status T) are not used: "I" folds to "i", not to a dotless i.
//
// Bytes that are not well-formed UTF-8 are copied as they are and never folded, so they
// match only the same bytes.

#include <string>
#include <string_view>

namespace platform {

// Appends the folded text to out.
void appendCaseFolded(std::string& out, std::string_view text);

// The folded text.
std::string caseFolded(std::string_view text);

}  // namespace platform
