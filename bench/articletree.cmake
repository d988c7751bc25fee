# Building the article tree pane's items for a large database.
qv_add_benchmark(articletree_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/articletree_bench.cpp LIBS qv_articles_widgets)
