#include "rfc/TextDecoding.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The units of decoding the whole at once: what every other way must give.
std::u16string decodedWhole(const std::string& bytes) {
  std::u16string units(bytes.size(), u'\0');
  units.resize(rfc::decodeUtf8(bytes, units.data()));
  return units;
}

// The bytes fed to one decoder in blocks of the given sizes (the last takes the rest);
// each block's room is exactly what the decoder says it may need.
std::u16string decodedInBlocks(const std::string& bytes, const std::vector<std::size_t>& sizes) {
  rfc::Utf8Decoder decoder;
  std::u16string units;
  std::size_t at = 0;
  auto feed = [&](std::size_t length) {
    const std::size_t written = units.size();
    units.resize(written + decoder.pending() + length, u'#');
    units.resize(written + decoder.decode(std::string_view(bytes).substr(at, length), units.data() + written));
    at += length;
  };
  for (const std::size_t size : sizes) feed(std::min(size, bytes.size() - at));
  feed(bytes.size() - at);
  const std::size_t written = units.size();
  units.resize(written + decoder.pending(), u'#');
  units.resize(written + decoder.finish(units.data() + written));
  return units;
}

std::u16string decodedFile(const fs::path& file) {
  std::u16string units;
  std::error_code ec;
  const auto written = rfc::decodeUtf8File(
      file,
      [&units](std::size_t needed) {
        if (needed > units.size()) units.resize(needed, u'#');
        return units.data();
      },
      ec);
  EXPECT_TRUE(written.has_value()) << ec.message();
  units.resize(written.value_or(0));
  return units;
}

fs::path writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// A text read a block at a time must decode exactly as the whole: a sequence cut by a
// block's end, a broken one, and the byte-order marks at the start, wherever the cuts fall.
TEST(TextDecodingInBlocks, AnyCutsGiveTheUnitsOfTheWhole) {
  const unsigned char kinds[] = {'a',  '\r', '\n', 0x00, 0x7F, 0x80, 0x9F, 0xA0, 0xBB, 0xBF, 0xC0,
                                 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  const std::string samples[] = {
      "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF \xE2\x82\xAC",         // four-, four- and three-byte characters
      kByteOrderMark + kByteOrderMark + "a" + kByteOrderMark,  // marks, then one that is a character
      kByteOrderMark + "\xEF\xBB",                             // a mark, then one cut short
      "\xEF\xBB\xBF\xEF",                                      // a mark, then a lone lead
      "\xE2\x82",                                              // a character cut short at the end
  };
  for (const std::string& sample : samples)
    for (std::size_t first = 0; first <= sample.size(); ++first)
      for (std::size_t second = 0; first + second <= sample.size(); ++second)
        EXPECT_EQ(decodedInBlocks(sample, {first, second, 1}), decodedWhole(sample))
            << ::testing::PrintToString(sample) << " cut after " << first << " and " << second;
  std::mt19937 random(20240612);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = round % 5 == 0 ? kByteOrderMark + kByteOrderMark : "";
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(kinds[random() % sizeof(kinds)]);
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 6; ++i) sizes.push_back(random() % 5);
    EXPECT_EQ(decodedInBlocks(bytes, sizes), decodedWhole(bytes)) << ::testing::PrintToString(bytes);
  }
}

// The reader's own path, from the file: real RFCs, and fixtures whose sequences and
// marks straddle the blocks the file is read in (64 KiB).
TEST(TextDecodingInBlocks, FilesDecodeAsTheirWholeBytes) {
  const fs::path folder = qvtest::freshFolder();
  constexpr std::size_t kBlock = 65536;
  std::string repeatedMarks;
  while (repeatedMarks.size() < kBlock + 6) repeatedMarks += kByteOrderMark;
  std::vector<std::string> texts = {
      std::string(kBlock - 1, 'a') + "\xE2\x82\xAC" + "b",      // a character across the cut
      std::string(kBlock - 2, 'a') + "\xF0\x9F\x98\x80" + "b",  // a pair across the cut
      std::string(kBlock - 1, 'a') + "\xE2\x82",                // cut short at the file's end
      repeatedMarks + "1.  Introduction\r\n",                   // marks across the cut
      std::string(kBlock - 1, 'a') + kByteOrderMark + "b",      // a mark inside the text
      "",
  };
  for (const char* name : {"rfc20.txt", "rfc5661.txt", "rfc8446.txt"})
    texts.push_back(qvtest::readFile(qvtest::dataFolder() / "rfc" / name));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::u16string units = decodedFile(writeFile(folder / (std::to_string(i) + ".txt"), texts[i]));
    EXPECT_EQ(units.size(), decodedWhole(texts[i]).size()) << "text " << i;
    EXPECT_TRUE(units == decodedWhole(texts[i])) << "text " << i;
  }
}

TEST(TextDecodingInBlocks, WhatIsNoReadableFileFailsWithItsReason) {
  const fs::path folder = qvtest::freshFolder();
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  for (const fs::path& path : {folder / "missing.txt", folder, folder / "fifo"}) {
    std::error_code ec;
    bool asked = false;
    const auto written = rfc::decodeUtf8File(
        path,
        [&asked](std::size_t) -> char16_t* {
          asked = true;
          return nullptr;
        },
        ec);
    EXPECT_FALSE(written.has_value()) << path;
    EXPECT_TRUE(ec) << path;
    EXPECT_FALSE(asked) << path << ": room is only asked for a file that is read";
  }
}

}  // namespace
