// The RTF reader and writer: what the rich-text editor shows survives a write and a read,
// foreign RTF is read for its visible text and formats, and what is not RTF is refused.

#include "articles/RtfReader.h"
#include "articles/RtfWriter.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace articles;

namespace {

// The other fields keep their defaults, so a test sets only the formats it is about.
RtfRun run(std::string text) {
  RtfRun r;
  r.text = std::move(text);
  return r;
}

RtfParagraph paragraph(RtfAlignment alignment, std::vector<RtfRun> runs) { return {alignment, std::move(runs)}; }

// The plain text of a document, paragraphs joined by '|'.
std::string plainText(const RtfDocument& document) {
  std::string text;
  for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
    // The separator goes before each paragraph but the first, so in a longer document an empty
    // paragraph still shows, as an extra bar.
    if (i > 0) text += '|';
    for (const RtfRun& r : document.paragraphs[i].runs) text += r.text;
  }
  return text;
}

}  // namespace

TEST(RtfRoundTrip, FormatsAlignmentsAndEveryCharacterSurvive) {
  RtfRun bold = run("bold {braces} \\ back");
  bold.bold = true;
  bold.font = "Courier New";
  bold.pointSize = 14;
  // The '\n' is a line break within the paragraph and must not come back as a second paragraph.
  RtfRun colored = run("Grüße 日本 😀\tafter tab\nnext line");
  colored.italic = true;
  colored.underline = true;
  colored.color = 0xFF8000;
  RtfRun plain = run("plain");
  RtfDocument document;
  // The right-aligned paragraph has no runs, so its alignment must survive without any text to
  // carry it.
  document.paragraphs = {paragraph(RtfAlignment::Left, {plain, bold}), paragraph(RtfAlignment::Center, {colored}),
                         paragraph(RtfAlignment::Right, {}), paragraph(RtfAlignment::Justify, {run("last")})};

  const std::string rtf = writeRtf(document);
  // Non-ASCII characters must leave the writer as escapes: one byte outside tab, line ends and
  // printable ASCII fails here.
  EXPECT_EQ(rtf.find_first_not_of("\t\n\r !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                  "abcdefghijklmnopqrstuvwxyz{|}~"),
            std::string::npos)
      << "RTF is 7-bit text";
  const std::optional<RtfDocument> read = readRtf(rtf);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, document);
}

TEST(RtfRoundTrip, StreamWriteReportsFailure) {
  RtfDocument document;
  document.paragraphs = {paragraph(RtfAlignment::Left, {run("x")})};
  std::ostringstream good;
  EXPECT_TRUE(writeRtf(document, good));
  std::ostringstream broken;
  // With badbit set the stream accepts no output, so the writer has to report the stream's state.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(writeRtf(document, broken));
}

TEST(RtfReader, ReadsForeignRtfForItsVisibleText) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1 Courier New;}}\n"
      "{\\colortbl ;\\red255\\green0\\blue0;}\n"
      "{\\*\\generator Riched20 10.0;}{\\info{\\title Hidden}}{\\stylesheet{\\s0 Normal;}}\n"
      "\\viewkind4\\uc1\\pard\\qc\\f1\\fs24 Caf\\'e9 \\b bold\\b0  \\cf1 red\\cf0\\par\n"
      "\\pard {\\pict\\wmetafile8 0102}\\u8364?\\~x{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}\\par\n"
      "\\ulnone\\unknownword12 end\\line two\\tab t}";
  const std::optional<RtfDocument> read = readRtf(rtf);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(plainText(*read), "Café bold red|€\u00A0xlink|end\ntwo\tt");
  const RtfParagraph& first = read->paragraphs[0];
  EXPECT_EQ(first.alignment, RtfAlignment::Center);
  ASSERT_GE(first.runs.size(), 3u);
  EXPECT_EQ(first.runs[0].font, "Courier New");
  // \fs counts half points, so 24 gives 12.
  EXPECT_EQ(first.runs[0].pointSize, 12);
  EXPECT_FALSE(first.runs[0].bold);
  EXPECT_TRUE(first.runs[1].bold);
  EXPECT_EQ(first.runs[1].text, "bold");
  EXPECT_EQ(first.runs.back().text, "red");
  // The empty entry before the first ';' of the colour table is number 0, so \cf1 is the red one.
  EXPECT_EQ(first.runs.back().color, std::optional<std::uint32_t>(0xFF0000));
  EXPECT_EQ(read->paragraphs[1].alignment, RtfAlignment::Left) << "\\pard resets the alignment";
}

TEST(RtfReader, UnicodeSkipCountAndSurrogatePairs) {
  const std::optional<RtfDocument> read = readRtf("{\\rtf1\\uc2 a\\u-10179\\'3f\\'3f\\u-8704??b\\uc0\\u233 c}");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(plainText(*read), "a😀béc");
}

TEST(RtfReader, RefusesWhatIsNotRtf) {
  const char* const cases[] = {
      "",                             // empty file
      "plain text",                   // no RTF header
      "{\\rtf1 unbalanced",           // group never closed
      "<html><body>x</body></html>",  // another format
  };
  for (const char* text : cases) EXPECT_FALSE(readRtf(text).has_value()) << text;
  EXPECT_FALSE(readRtf(std::string(100000, '{').insert(0, "{\\rtf1 ")).has_value()) << "absurd nesting is refused";
  EXPECT_FALSE(readRtf(std::string("{\\rtf1 a\0b", 10)).has_value()) << "zero byte, no closing brace";
}

TEST(RtfReader, TheDocumentEndsAtItsOwnClosingBrace) {
  const std::optional<RtfDocument> read = readRtf("{\\rtf1 x}} trailing");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(plainText(*read), "x");
}

TEST(RtfReader, ZeroBytesAndInvalidBytesDoNotStopTheText) {
  // The raw byte 0xff reads as ÿ, and \'zz, which has no hex digits, vanishes whole. The expected
  // length is 7 because ÿ takes two bytes in UTF-8.
  const std::optional<RtfDocument> read = readRtf(std::string("{\\rtf1 a\0b\xff\\'zz c}", 18));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(plainText(*read), std::string("a\0bÿ c", 7));
}

TEST(RtfRoundTrip, NonAsciiAndDelimiterFontNamesSurvive) {
  RtfDocument document;
  // A ';' ends a font table entry, and braces and backslashes are RTF's own syntax.
  for (const char* font : {"微软雅黑", "Café", "MS ゴシック", "Noto 😀 Emoji", "A;B{c}\\d", ";", "x;;y;"}) {
    RtfRun r = run(std::string("in ") + font);
    r.font = font;
    document.paragraphs.push_back(paragraph(RtfAlignment::Left, {r}));
  }
  const std::string written = writeRtf(document);
  // The fifth name has number 5, so the first one is \f1. Its ';' must be written as \'3b, since a
  // plain one would end the entry early.
  EXPECT_NE(written.find("{\\f5\\fnil\\fcharset0 A\\'3bB\\{c\\}\\\\d;}"), std::string::npos) << written;
  const std::optional<RtfDocument> read = readRtf(written);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, document);
}

TEST(RtfReader, UnicodeFontNamesHonourTheSkipCount) {
  const std::optional<RtfDocument> read =
      readRtf("{\\rtf1{\\fonttbl{\\f0\\uc2 Caf\\u233\\'3f\\'3f;}{\\f1 \\uc0\\u26085\\u26412 ;}}\\f0 a\\f1 b}");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->paragraphs.size(), 1u);
  ASSERT_EQ(read->paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(read->paragraphs[0].runs[0].font, "Café");
  EXPECT_EQ(read->paragraphs[0].runs[1].font, "日本");
}

// Every run carries a copy of its font name: a name of absurd length is cut, so that
// the copies stay small however many runs the text makes.
TEST(RtfReader, AnAbsurdlyLongFontNameIsCut) {
  const std::string name(100000, 'n');
  std::string rtf = "{\\rtf1{\\fonttbl{\\f0 " + name + ";}{\\f1 Short;}}";
  // The change of font makes each letter a run of its own: 1000 rounds give 2000 runs, half of
  // them naming the long font.
  for (int i = 0; i < 1000; ++i) rtf += "\\f0 a\\f1 b";
  rtf += "}";
  const std::optional<RtfDocument> read = readRtf(rtf);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->paragraphs.size(), 1u);
  ASSERT_EQ(read->paragraphs[0].runs.size(), 2000u);
  const std::string& font = read->paragraphs[0].runs[0].font;
  EXPECT_LE(font.size(), 256u);
  EXPECT_EQ(font, name.substr(0, font.size()));
  EXPECT_EQ(read->paragraphs[0].runs[1].font, "Short");
}
