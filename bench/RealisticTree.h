#pragma once
// The realistic article tree the tree benchmarks share: about 2% stages nested up to 8
// deep, parents scattered over the whole id range (a stage's parent is as often stored after
// it as before), titles of one to a dozen words of mixed length with non-ASCII text. About
// 5% of the articles have "note" in their title in some letter case ("Note", "NOTE",
// "Footnote"); no other word contains it, and no word folds to ASCII from something else, so
// SQLite's LIKE and the program's Find agree on the hits.
//
// The same seed gives the same tree; the database file of each size is written once
// through the SQLite C API and kept for later runs (see realisticLibrary).

#include "bench/ArticleLibraryFile.h"
#include "bench/database_bench_folder.h"
#include "platform/TemporaryFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

struct RealisticNode {
  int id, parent, type;
  std::string title;
};

constexpr const char kRealisticFindText[] = "note";
constexpr int kRealisticMaxDepth = 8;

// Ids 1..nodes in stored order.
inline std::vector<RealisticNode> realisticTree(int nodes) {
  static const char* const words[] = {
      "Über",   "naïve",    "Straße",  "Привет",  "мир",     "日本語", "漢字の本", "café",    "résumé", "data",
      "system", "Ελληνικά", "project", "review",  "design",  "kernel", "Ångström", "smörgås", "façade", "π",
      "🙂",   "release",  "Zürich",  "indexes", "threads", "buffer", "señal",    "crème",   "query",  "layout"};
  static const char* const hits[] = {"Note", "NOTE", "note", "Footnote", "notes"};
  std::mt19937 random(2026);
  const auto below = [&random](std::size_t bound) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, bound - 1)(random));
  };
  std::vector<RealisticNode> tree(static_cast<std::size_t>(nodes));
  std::vector<int> stages;
  for (int id = 1; id <= nodes; ++id) {
    tree[static_cast<std::size_t>(id - 1)].id = id;
    const bool stage = id == 1 || below(50) == 0;
    tree[static_cast<std::size_t>(id - 1)].type = stage ? NODE_STAGE : NODE_LEAF;
    if (stage) stages.push_back(id);
  }
  // The stages' own tree, built in a random order unrelated to their ids.
  std::vector<int> order(stages);
  std::shuffle(order.begin(), order.end(), random);
  std::unordered_map<int, int> depth;
  for (std::size_t k = 0; k < order.size(); ++k) {
    int parent = 0;
    if (k > 0 && below(20) != 0) {
      for (int attempt = 0; attempt < 4 && parent == 0; ++attempt) {
        const int candidate = order[below(k)];
        if (depth[candidate] < kRealisticMaxDepth) parent = candidate;
      }
    }
    depth[order[k]] = parent == 0 ? 1 : depth[parent] + 1;
    tree[static_cast<std::size_t>(order[k] - 1)].parent = parent;
  }
  for (RealisticNode& node : tree) {
    if (node.type == NODE_LEAF) node.parent = below(500) == 0 ? 0 : stages[below(stages.size())];
    const std::size_t count = 1 + below(below(4) == 0 ? 12 : 4);
    for (std::size_t w = 0; w < count; ++w) node.title += (w ? " " : "") + std::string(words[below(std::size(words))]);
    if (node.type == NODE_LEAF && below(20) == 0) {
      const std::string hit = hits[below(std::size(hits))];
      node.title = below(2) == 0 ? hit + " " + node.title : node.title + " " + hit;
    }
    node.title += " " + std::to_string(node.id);
  }
  return tree;
}

// The children of each node of the generated tree (index 0: the top level), in stored order.
inline std::vector<std::vector<int>> realisticChildren(const std::vector<RealisticNode>& tree) {
  std::vector<std::vector<int>> children(tree.size() + 1);
  for (const RealisticNode& node : tree) children[static_cast<std::size_t>(node.parent)].push_back(node.id);
  return children;
}

// The ids of a node's subtree, root first, level by level.
inline std::vector<int> realisticSubtree(const std::vector<std::vector<int>>& children, int root) {
  std::vector<int> ids{root};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::vector<int>& below = children[static_cast<std::size_t>(ids[i])];
    ids.insert(ids.end(), below.begin(), below.end());
  }
  return ids;
}

// How many articles a Find for kRealisticFindText lists.
inline std::size_t realisticFindHits(const std::vector<RealisticNode>& tree) {
  std::size_t hits = 0;
  for (const RealisticNode& node : tree) {
    if (node.type != NODE_LEAF) continue;
    std::string lower = node.title;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower.find(kRealisticFindText) != std::string::npos) ++hits;
  }
  return hits;
}

// Bump when the generator changes, so that no process reuses a tree written by an older one.
constexpr int kRealisticTreeVersion = 1;

// The scratch folder of this process, removed at exit.
inline const std::filesystem::path& realisticScratch() {
  static BenchFolder folder("qv-realistic");
  return folder.path();
}

// The article database of the tree (a file of the program's own kind). Writing a large one
// takes longer than the measurements it serves, and each measurement is a process of its
// own, so each size is written once into a folder the processes share and then reused; it
// appears there whole, by a rename, or not at all.
inline std::string realisticLibrary(int nodes) {
  static std::map<int, std::string> made;
  if (const auto found = made.find(nodes); found != made.end()) return found->second;
  const std::filesystem::path cache = platform::temporaryFolder() / "qv-realistic-cache";
  std::filesystem::create_directories(cache);
  const std::string name = "realistic-v" + std::to_string(kRealisticTreeVersion) + "-" + std::to_string(nodes) + ".adb";
  const std::filesystem::path file = cache / name;
  if (!std::filesystem::exists(file)) {
    const std::filesystem::path partial = realisticScratch() / name;
    writeArticleLibrary(partial.string(), [nodes](const AddArticleNode& add) {
      for (const RealisticNode& node : realisticTree(nodes)) add(node.id, node.parent, node.type, node.title);
    });
    std::filesystem::rename(partial, file);
  }
  return made[nodes] = file.string();
}

// A copy of the database that a benchmark may change, removed when the copy goes.
class RealisticCopy {
 public:
  RealisticCopy(int nodes, const std::string& name) : m_file(realisticScratch() / (name + ".adb")) {
    std::filesystem::copy_file(realisticLibrary(nodes), m_file, std::filesystem::copy_options::overwrite_existing);
  }
  ~RealisticCopy() {
    std::error_code ignored;
    std::filesystem::remove(m_file, ignored);
  }
  RealisticCopy(const RealisticCopy&) = delete;
  RealisticCopy& operator=(const RealisticCopy&) = delete;
  std::string path() const { return m_file.string(); }

 private:
  std::filesystem::path m_file;
};

}  // namespace bench
