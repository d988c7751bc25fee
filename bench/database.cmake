# Database layer: loading a large tree, storing and loading large article content.
qv_add_benchmark(database_tree_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_tree_bench.cpp LIBS qv_database)
qv_add_benchmark(database_content_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_content_bench.cpp LIBS qv_database)
