// The updater's command line: which mode each form of it selects, and the refusals.

#include "updater/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using updater::UpdaterMode;

// Each row gives typed words and the mode they must select. The two rollback rows hold the same
// words in both orders and give the same mode, so precedence is fixed and not positional; likewise
// "-e" wins over "-c". An option that selects no mode, such as "--prompt", leaves the dialog. A
// word the parser rejects overrides the rest, so "--help --bogus" is refused and does not show
// help.
TEST(CommandLineTest, TheFirstOptionOfTheFixedOrderDecides) {
  struct Case {
    std::vector<std::string> words;
    UpdaterMode mode;
  } cases[] = {
      {{}, UpdaterMode::Dialog},
      {{"-h"}, UpdaterMode::Help},
      {{"--help"}, UpdaterMode::Help},
      {{"--rollback", "--filelist"}, UpdaterMode::Rollback},
      {{"--filelist", "--rollback"}, UpdaterMode::Rollback},
      {{"-f"}, UpdaterMode::FileList},
      {{"--exit"}, UpdaterMode::Exit},
      {{"-e", "-c"}, UpdaterMode::Exit},
      {{"--check"}, UpdaterMode::Check},
      {{"-c"}, UpdaterMode::Check},
      {{"--checkonly"}, UpdaterMode::CheckOnly},
      {{"-o"}, UpdaterMode::CheckOnly},
      {{"--prompt"}, UpdaterMode::Dialog},
      {{"--multi"}, UpdaterMode::Dialog},
      {{"--mul"}, UpdaterMode::Dialog},
      {{"word", "another"}, UpdaterMode::Dialog},  // positional words are ignored
      {{"--help", "--bogus"}, UpdaterMode::Refused},
  };
  // The trace joins the words of the row, so a failure names the command line that caused it; for
  // the row without words it is empty.
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += w + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(updater::parseCommandLine(c.words).mode, c.mode);
  }
}

// Both "--merge" and "--multi" begin with m, so the short form has to be pinned to one of them.
// The four spellings, with the value as a separate word, glued on or after '=', must give the same
// mode and target.
TEST(CommandLineTest, MergeTakesItsValueAndShortMIsMerge) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"-m", "list.xml"}, {"-mlist.xml"}, {"--merge", "list.xml"}, {"--merge=list.xml"}}) {
    const auto line = updater::parseCommandLine(words);
    EXPECT_EQ(line.mode, UpdaterMode::Merge) << words[0];
    EXPECT_EQ(line.mergeTarget, "list.xml") << words[0];
  }
  // The prompt is a modifier: it sets its own flag and leaves the mode to "-f".
  const auto withPrompt = updater::parseCommandLine({"-f", "-p"});
  EXPECT_EQ(withPrompt.mode, UpdaterMode::FileList);
  EXPECT_TRUE(withPrompt.prompt);
}

// "--che" is a prefix of both "--check" and "--checkonly" and so is ambiguous, while the complete
// word "--check" is accepted. A missing value is reported under the long name even when "-m" was
// typed.
TEST(CommandLineTest, RefusalsCarryTheParsersMessageAndTheOptions) {
  struct Case {
    std::vector<std::string> words;
    std::string begins;
  } cases[] = {
      {{"--bogus"}, "unrecognised option '--bogus'"},
      {{"--che"}, "option '--che' is ambiguous"},
      {{"-m"}, "the required argument for option '--merge' is missing"},
  };
  for (const auto& c : cases) {
    const auto line = updater::parseCommandLine(c.words);
    ASSERT_EQ(line.mode, UpdaterMode::Refused) << c.words[0];
    // A reverse search starting at position 0 can only match there, so the result 0 means that the
    // message begins with the expected text.
    EXPECT_EQ(line.error.rfind(c.begins, 0), 0u) << line.error;
    EXPECT_NE(line.error.find("\r\nAvailable arguments:\n"), std::string::npos);
    EXPECT_NE(line.error.find("--filelist"), std::string::npos);
  }
}

// Words that made the refusal's message grow without end, found by fuzzing the command
// line: each is refused at once, and the message names the word as it was typed.
TEST(CommandLineTest, WordsHoldingTheParsersPlaceholdersAreRefusedAsTyped) {
  // Bytes 1 to 31, once each; 0 is left out. Passed as a word of its own, this string occupies
  // each of those control bytes, which the last row needs.
  const std::string everyControlByte = [] {
    std::string bytes;
    for (char byte = 1; byte < ' '; ++byte) bytes += byte;
    return bytes;
  }();
  struct Case {
    std::vector<std::string> words;
    std::string begins;
  } cases[] = {
      {{"-he-%original_token%he"}, "unrecognised option '-he-%original_token%he'"},
      {{"-%canonical_option%"}, "unrecognised option '-%canonical_option%'"},
      {{"--h%canonical_option%lp"}, "unrecognised option '--h%canonical_option%lp'"},
      {{"--mul%original_token%"}, "unrecognised option '--mul%original_token%'"},
      {{"", "-p%original_token%o"}, "unrecognised option '-p%original_token%o'"},
      {{"-%original_token%", "-", "", ""}, "unrecognised option '-%original_token%'"},
      {{"-%canonical_option%m%"}, "unrecognised option '-%canonical_option%m%'"},
      // These ended, but named another word than the one typed.
      {{"--%option%"}, "unrecognised option '--%option%'"},
      {{"--%prefix%"}, "unrecognised option '--%prefix%'"},
      {{"--exit", "--merge=%value%", "--merge=x"}, "option '--merge' cannot be specified more than once"},
      // No byte is left to stand in for '%': refused without naming the words.
      {{"-x%original_token%", everyControlByte}, "the command line cannot be read\r\nAvailable arguments:\n"},
  };
  // The texts expected here hold the placeholders literally. A message in which one was expanded,
  // for example "%original_token%" replaced by the word around it, would fail the prefix test.
  for (const auto& c : cases) {
    const auto line = updater::parseCommandLine(c.words);
    ASSERT_EQ(line.mode, UpdaterMode::Refused) << c.begins;
    EXPECT_EQ(line.error.rfind(c.begins, 0), 0u) << line.error;
    // The option list has to follow the message unchanged, down to the layout of its first entry.
    EXPECT_NE(line.error.find("\r\nAvailable arguments:\n  -h [ --help ]"), std::string::npos) << line.error;
  }
}

// Whatever is done to '%' while parsing has to be undone in the result: a merge target is a file
// name and must come back byte for byte, whether it holds a placeholder or an ordinary "%20".
TEST(CommandLineTest, AcceptedWordsKeepTheirPercentSigns) {
  for (const std::string& target : {std::string("%original_token%"), std::string("list%20%value%.xml")}) {
    const auto line = updater::parseCommandLine({"-m", target});
    EXPECT_EQ(line.mode, UpdaterMode::Merge);
    EXPECT_EQ(line.mergeTarget, target);
  }
}

// "--multi" and "--checkonly" are accepted by the parser but kept out of the help. The search is
// for the bare words, so a mention in another option's description would fail too.
TEST(CommandLineTest, TheHelpTextShowsOnlyTheVisibleOptions) {
  const std::string text = updater::visibleOptionsText();
  for (const char* shown : {"-h [ --help ]", "-m [ --merge ] arg", "-e [ --exit ]", "Run as rollback mode"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  EXPECT_EQ(text.find("multi"), std::string::npos);
  EXPECT_EQ(text.find("checkonly"), std::string::npos);
}

}  // namespace

namespace {

// Feeds the parser 3000 command lines built from fragments and checks one rule that must hold for
// whatever comes out. An exception or an endless loop in the parser would show here as well.
TEST(CommandLineTest, RandomCommandLinesAlwaysGiveOneMode) {
  std::vector<std::string> tokens = {"-",     "--", "-m", "--merge", "=",           "x",    "-mx",
                                     "--che", "-c", "-e", "--multi", "-",           "\xff", "--help=1",
                                     "-hfx",  "",   " ",  "-o",      "--checkonly", "\x01"};
  // The placeholders of the parser's messages, which a typed word may hold too.
  for (const char* placeholder : {"%", "%original_token%", "%canonical_option%", "%option%", "%value%", "%prefix%"})
    tokens.push_back(placeholder);
  // The fixed seed makes every run draw the same command lines, so a failure can be repeated.
  // Unsigned arithmetic wraps by definition; with 32 bits the first draw is 3554416254, a multiple
  // of 6, so the first round tests the empty command line.
  unsigned state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> words;
    const unsigned count = next() % 6;
    for (unsigned i = 0; i < count; ++i) {
      std::string word = tokens[next() % tokens.size()];
      // About one word in three is glued from two fragments, which yields forms the list does not
      // spell out, such as "-m%value%" or "--merge=".
      if (next() % 3 == 0) word += tokens[next() % tokens.size()];
      words.push_back(word);
    }
    const auto line = updater::parseCommandLine(words);
    // The rule works both ways: a refusal always carries a message, and an accepted line never
    // does.
    EXPECT_EQ(line.error.empty(), line.mode != UpdaterMode::Refused);
  }
}

}  // namespace
