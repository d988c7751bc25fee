# Editing a realistic tree of a million nodes in the article pane, beside the SQLite C API
# doing the same deletions; run by bench/compare.py with the other comparisons.
qv_add_benchmark(compare_tree_edit_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_tree_edit_bench.cpp
  LIBS qv_articles_widgets qv_panes PkgConfig::SQLITE3)
