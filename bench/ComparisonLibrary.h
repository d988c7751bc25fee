#pragma once
// The article database the side-by-side comparisons read: stages of 99 articles each, of
// which 90 have "Article" in their title and 9 do not (a Find for "article" hits 90% of
// the articles), written once per size through the SQLite C API and removed at exit.

#include "bench/ArticleLibraryFile.h"
#include "bench/database_bench_folder.h"
#include "database/NodeRecords.h"

#include <map>
#include <string>

namespace bench {

constexpr int kArticlesPerStage = 99;
constexpr int kFindHitsPerStage = 90;
const char kFindText[] = "article";

inline std::string nodeTitle(int id, int indexInStage) {
  return (indexInStage < kFindHitsPerStage ? "Article " : "Note ") + std::to_string(id);
}

// The file of a library of the given number of nodes, made on first use.
inline std::string comparisonLibrary(int nodes) {
  static BenchFolder folder("qv-comparison");
  static std::map<int, std::string> made;
  if (const auto found = made.find(nodes); found != made.end()) return found->second;
  const std::string file = (folder.path() / ("library-" + std::to_string(nodes) + ".adb")).string();
  writeArticleLibrary(file, [nodes](const AddArticleNode& add) {
    int id = 0;
    while (id < nodes) {
      const int stage = ++id;
      add(stage, 0, NODE_STAGE, "Stage " + std::to_string(stage));
      for (int i = 0; i < kArticlesPerStage && id < nodes; ++i) {
        ++id;
        add(id, stage, NODE_LEAF, nodeTitle(id, i));
      }
    }
  });
  return made[nodes] = file;
}

}  // namespace bench
