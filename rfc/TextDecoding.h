#pragma once
// The one decoder of RFC text: UTF-8 bytes to code points. It never throws; each
// maximal ill-formed subpart (a byte that starts no sequence, or the longest start of a
// sequence that is then broken or cut short) becomes one U+FFFD, as Unicode recommends,
// and a zero byte is kept as a character like any other. A leading byte-order mark is
// dropped (with any repeats of it): the view drops one at the start of its text, and
// indexes and view must count the same characters.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace rfc {

std::wstring decodeUtf8(std::string_view bytes);
// The same into a given string, whose room is used where it has enough.
void decodeUtf8(std::string_view bytes, std::wstring& text);
// The same as UTF-16 units (a character beyond the BMP as a surrogate pair), written to
// `out`, which has room for bytes.size() units: never more are needed. Returns how many
// were written.
std::size_t decodeUtf8(std::string_view bytes, char16_t* out);

// The same decoding of a text that arrives a block at a time (a file as it is read): a
// sequence cut by a block's end is held back until the next block shows how it goes on,
// so the units are exactly those of decoding the whole at once. One decoder per text.
class Utf8Decoder {
 public:
  // Decodes the next block into `out`, which has room for pending() + block.size()
  // units; returns how many were written.
  std::size_t decode(std::string_view block, char16_t* out);
  // The text has ended: decodes what was held back (at most pending() units).
  std::size_t finish(char16_t* out);
  // The bytes held back from the blocks so far (never more than three).
  std::size_t pending() const { return m_heldLength; }

 private:
  struct Step {
    std::size_t taken = 0;    // bytes of the input decoded or dropped
    std::size_t written = 0;  // units written
  };
  Step step(std::string_view bytes, char16_t* out, bool last);
  void hold(std::string_view bytes);

  char m_held[4] = {};
  std::size_t m_heldLength = 0;
  bool m_atStart = true;  // only byte-order marks, if anything, were seen
};

// Where a file's decoded text goes: asked for room for `units` units in all, it returns
// the start of at least that much, with the units written before in place. It may throw
// (std::bad_alloc for a text too large to hold); the exception leaves the reading.
using Utf16Room = std::function<char16_t*(std::size_t units)>;

// Reads the regular file at `path` and decodes it as decodeUtf8 does, a block at a time
// straight into the room, so the text is never held beside a whole copy of its bytes.
// The room is first asked for as many units as the file has bytes: all that a file that
// does not grow meanwhile needs. Returns the number of units, or nullopt with ec when the
// file cannot be read.
std::optional<std::size_t> decodeUtf8File(const std::filesystem::path& path, const Utf16Room& room,
                                          std::error_code& ec);

// Code points back to UTF-8 (for headings and labels).
std::string encodeUtf8(std::wstring_view text);

}  // namespace rfc
