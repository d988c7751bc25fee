// Texts built to make a careless reader quadratic, at growing sizes:
// - RTF whose one font name is half the file, the other half text in that font;
// - a property value made of $(name) references, each replaced in place;
// - a value whose references all name different keys of a document that size.
// The fitted complexity ("BigO") should read N, not N^2.

#include "articles/RtfReader.h"
#include "xmlstore/CPropertyDocument.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string rtfWithLongFontName(std::size_t size) {
  return "{\\rtf1{\\fonttbl{\\f0 " + std::string(size / 2, 'n') + ";}}\\f0 " + std::string(size / 2, 't') + "}";
}

void BM_RtfLongFontName(benchmark::State& state) {
  const std::string rtf = rtfWithLongFontName(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(articles::readRtf(rtf));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RtfLongFontName)->RangeMultiplier(2)->Range(1 << 16, 1 << 21)->Complexity();

// A property document of its own in a scratch folder, with no per-user file to find.
class ScratchDocument {
 public:
  explicit ScratchDocument(const std::string& xml) {
    char pattern[] = "/tmp/qv-bench-XXXXXX";
    m_folder = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", (m_folder / "home").c_str(), 1);
    m_document = std::make_unique<CPropertyDocument>();
    std::ofstream(m_folder / "settings.xml") << xml;
    m_document->LoadPropertyFile(m_folder / "settings.xml");
  }
  ~ScratchDocument() { fs::remove_all(m_folder); }
  const CPropertyDocument& document() const { return *m_document; }

 private:
  fs::path m_folder;
  std::unique_ptr<CPropertyDocument> m_document;
};

void BM_ExpandRepeatedReferences(benchmark::State& state) {
  std::string value;
  while (value.size() < static_cast<std::size_t>(state.range(0))) value += "$(b) ";
  ScratchDocument scratch("<settings><a>" + value + "</a><b>xy</b></settings>");
  for (auto _ : state) benchmark::DoNotOptimize(scratch.document().GetExpandedValue("a"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandRepeatedReferences)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Complexity();

void BM_ExpandDistinctReferences(benchmark::State& state) {
  std::string value, keys;
  for (int i = 0; i < state.range(0); ++i) {
    value += "$(k" + std::to_string(i) + ")";
    keys += "<k" + std::to_string(i) + ">v</k" + std::to_string(i) + ">";
  }
  ScratchDocument scratch("<settings><a>" + value + "</a>" + keys + "</settings>");
  for (auto _ : state) benchmark::DoNotOptimize(scratch.document().GetExpandedValue("a"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandDistinctReferences)->RangeMultiplier(2)->Range(1 << 8, 1 << 13)->Complexity();

}  // namespace
