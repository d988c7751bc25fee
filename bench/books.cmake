# Importing a folder tree of 50,000 files into a book database, beside a walk plus C API
# anchor and `find` over the tree.
qv_add_benchmark(books_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/books_import_bench.cpp
  LIBS qv_books_widgets qv_database PkgConfig::SQLITE3)
