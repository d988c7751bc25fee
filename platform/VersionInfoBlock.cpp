/*
 * Reads a version block as a tree of nodes, each with a length, a key, a value and children packed
 * inside it. A query parses the root, splits the path at backslashes and goes down one findChild
 * call per part. Nothing is indexed or cached, so each query starts again from the root. Nodes
 * hold offsets into the block's bytes, while the answer is a copy that can outlive the block. The
 * little-endian helpers also serve the code that reads the files.
 */
#include "platform/VersionInfoBlock.h"

#include "platform/AsciiText.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kNodeHeaderSize = 6;  // wLength, wValueLength, wType
constexpr std::size_t kFixedFileInfoSize = 52;
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint16_t kTextType = 1;

std::size_t alignTo4(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

// Offset of the UTF-16 NUL at or after `from` and before `end`, or `end` when none.
std::size_t findUtf16Nul(std::string_view data, std::size_t from, std::size_t end) {
  // Steps over whole 16-bit units, so zero bytes of two neighbouring units are not taken for a
  // NUL.
  for (std::size_t at = from; at + 2 <= end; at += 2)
    if (littleEndianU16(data, at) == 0) return at;
  return end;
}

// One node of the block: offsets are absolute within the block's bytes.
struct Node {
  std::size_t end = 0;
  std::uint16_t type = 0;
  std::string key;
  std::size_t valueStart = 0;
  std::size_t valueEnd = 0;
  std::size_t childrenStart = 0;
};

// Parses the node at `start`, which must lie wholly before `limit`.
std::optional<Node> parseNode(std::string_view data, std::size_t start, std::size_t limit) {
  // The first test keeps the subtraction from wrapping below zero.
  if (start > limit || limit - start < kNodeHeaderSize) return std::nullopt;
  const std::uint16_t length = littleEndianU16(data, start);
  if (length < kNodeHeaderSize || length > limit - start) return std::nullopt;
  Node node;
  node.end = start + length;
  const std::uint16_t valueLength = littleEndianU16(data, start + 2);
  node.type = littleEndianU16(data, start + 4);
  const std::size_t keyStart = start + kNodeHeaderSize;
  const std::size_t keyEnd = findUtf16Nul(data, keyStart, node.end);
  if (keyEnd == node.end) return std::nullopt;  // a key must end inside its node
  node.key = utf16LeToUtf8(data.substr(keyStart, keyEnd - keyStart));
  // The root key VS_VERSION_INFO takes bytes 6 to 35 and its NUL 36 and 37, so the value starts at
  // 40. The clamp keeps a node that ends before its padding valid, with an empty value.
  node.valueStart = std::min(alignTo4(keyEnd + 2), node.end);
  if (node.type == kTextType) {
    // Text is counted in 16-bit units, but producers disagree: read to the NUL instead.
    node.valueEnd = valueLength == 0 ? node.valueStart : findUtf16Nul(data, node.valueStart, node.end);
    // Children are still placed by the declared length, taken as 16-bit units: 8 means 16 bytes,
    // wherever the NUL was found.
    node.childrenStart = std::min(alignTo4(node.valueStart + std::size_t{valueLength} * 2), node.end);
  } else {
    // A binary value has no terminator to search for, so one that overruns its node makes the
    // whole node invalid.
    if (valueLength > node.end - node.valueStart) return std::nullopt;
    node.valueEnd = node.valueStart + valueLength;
    node.childrenStart = std::min(alignTo4(node.valueEnd), node.end);
  }
  return node;
}

// Gives the first sibling whose key matches. With parent.end as the limit, a child cannot reach
// into its parent's neighbour; a damaged sibling hides those after it.
std::optional<Node> findChild(std::string_view data, const Node& parent, std::string_view key) {
  std::size_t at = parent.childrenStart;
  while (at < parent.end) {
    const auto child = parseNode(data, at, parent.end);
    if (!child) return std::nullopt;  // a zero or overlong length ends the walk
    if (equalsIgnoringAsciiCase(child->key, key)) return child;
    at = alignTo4(child->end);  // strictly forward: every node is at least 6 bytes long
  }
  return std::nullopt;
}

// Empty parts are dropped, so a lone backslash gives no parts, which query takes to mean the root.
// The parts are views into the path, which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t next = std::min(path.find('\\', at), path.size());
    if (next > at) parts.push_back(path.substr(at, next - at));
    at = next + 1;
  }
  return parts;
}

}  // namespace

std::uint16_t littleEndianU16(std::string_view bytes, std::size_t at) {
  // The unsigned casts keep a byte such as 0xB0 from being sign-extended over the other half: B0
  // 04 gives 0x04B0.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t littleEndianU32(std::string_view bytes, std::size_t at) {
  return littleEndianU16(bytes, at) | (static_cast<std::uint32_t>(littleEndianU16(bytes, at + 2)) << 16);
}

std::uint64_t littleEndianU64(std::string_view bytes, std::size_t at) {
  return littleEndianU32(bytes, at) | (static_cast<std::uint64_t>(littleEndianU32(bytes, at + 4)) << 32);
}

std::string utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  // Clearing the low bit drops an odd last byte, which cannot form a unit.
  const std::size_t end = findUtf16Nul(bytes, 0, bytes.size() & ~static_cast<std::size_t>(1));
  for (std::size_t at = 0; at < end; at += 2) {
    const char16_t unit = littleEndianU16(bytes, at);
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 4 <= end) {
      const char16_t low = littleEndianU16(bytes, at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below skips the
        // low half.
        appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    appendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{unit});
  }
  return out;
}

std::string VersionValue::text() const { return utf16LeToUtf8(bytes); }

VersionInfoBlock::VersionInfoBlock(std::string bytes) : m_bytes(std::move(bytes)) {}

std::optional<VersionValue> VersionInfoBlock::query(std::string_view subBlock) const {
  const std::string_view data = m_bytes;
  auto node = parseNode(data, 0, data.size());
  if (!node || !equalsIgnoringAsciiCase(node->key, "VS_VERSION_INFO")) return std::nullopt;
  const auto parts = splitPath(subBlock);
  if (parts.empty()) {
    // Only a query for the root itself is held to this; a path to a child works without valid
    // fixed information.
    const std::size_t size = node->valueEnd - node->valueStart;
    if (node->type == kTextType || size < kFixedFileInfoSize ||
        littleEndianU32(data, node->valueStart) != kFixedFileInfoSignature)
      return std::nullopt;
  }
  for (const auto part : parts) {
    node = findChild(data, *node, part);
    if (!node) return std::nullopt;
  }
  return VersionValue{node->type, std::string(data.substr(node->valueStart, node->valueEnd - node->valueStart))};
}

std::optional<FixedFileVersion> VersionInfoBlock::fixedFileVersion() const {
  const auto root = query("\\");
  if (!root) return std::nullopt;
  const std::string_view value = root->bytes;
  FixedFileVersion version;
  // The query has already required 52 bytes, so these reads, which end at byte 23, stay inside the
  // value.
  version.fileVersionMS = littleEndianU32(value, 8);
  version.fileVersionLS = littleEndianU32(value, 12);
  version.productVersionMS = littleEndianU32(value, 16);
  version.productVersionLS = littleEndianU32(value, 20);
  return version;
}

std::vector<TranslationPair> decodeTranslationPairs(std::string_view bytes) {
  std::vector<TranslationPair> pairs;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
    pairs.push_back({littleEndianU16(bytes, at), littleEndianU16(bytes, at + 2)});
  return pairs;
}

}  // namespace platform
