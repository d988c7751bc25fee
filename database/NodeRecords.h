#pragma once
// One node of an article tree or a book tree as the tree panes keep it in memory.

#include <string>

// Node types stored in tree_table.type.
enum NodeType : int {
  NODE_STAGE = 0,  // a folder-like group of stages and leaves
  NODE_LEAF = 1,   // an article in an article database, a book in a book database
};

struct ArticleNodeRecord {
  int id = 0;
  int parent_id = 0;  // 0 for a node at the top level
  int type = NODE_STAGE;
  std::string name;  // UTF-8
};

struct BookNodeRecord {
  int id = 0;
  int parent_id = 0;  // 0 for a node at the top level
  int type = NODE_STAGE;
  std::string path_name;  // UTF-8: a stage's name, or a book's full file path
};
