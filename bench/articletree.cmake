# Building the article tree pane's items for a large database.
qv_add_benchmark(articletree_bench SOURCES articletree_bench.cpp LIBS qv_articles_widgets)
