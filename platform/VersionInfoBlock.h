#pragma once
// A VS_VERSIONINFO block held in memory and the queries made on it: the fixed file
// information ("\"), the translation table ("\VarFileInfo\Translation") and string
// values ("\StringFileInfo\040904B0\FileVersion"). Every length and offset is checked
// against the enclosing node, so a damaged block answers "not found".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One value found by a query: its raw bytes and the node's type (1 text, 0 binary).
struct VersionValue {
  std::uint16_t type = 0;
  std::string bytes;
  // The value as UTF-8 text: UTF-16LE up to the first NUL (or the end of the bytes).
  std::string text() const;
};

// The fixed file information of the root node (the first 52 bytes of its value).
struct FixedFileVersion {
  std::uint32_t fileVersionMS = 0;
  std::uint32_t fileVersionLS = 0;
  std::uint32_t productVersionMS = 0;
  std::uint32_t productVersionLS = 0;
};

class VersionInfoBlock {
 public:
  explicit VersionInfoBlock(std::string bytes);

  // Looks up a sub-block path ('\'-separated, keys compared ignoring ASCII case).
  // "\" gives the root's value, which must be a signed 52-byte fixed file information.
  std::optional<VersionValue> query(std::string_view subBlock) const;

  // The fixed file information, when the root carries a valid one.
  std::optional<FixedFileVersion> fixedFileVersion() const;

  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// One entry of "\VarFileInfo\Translation": a language id and a code page.
struct TranslationPair {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
};

// The pairs of a translation value: length / 4 little-endian pairs, the rest ignored.
std::vector<TranslationPair> decodeTranslationPairs(std::string_view bytes);

// Decodes UTF-16LE bytes up to the first NUL into UTF-8; bad surrogates become U+FFFD.
std::string utf16LeToUtf8(std::string_view bytes);

// Little-endian fields of bytes already read; the caller has checked the bounds.
std::uint16_t littleEndianU16(std::string_view bytes, std::size_t at);
std::uint32_t littleEndianU32(std::string_view bytes, std::size_t at);
std::uint64_t littleEndianU64(std::string_view bytes, std::size_t at);

}  // namespace platform
