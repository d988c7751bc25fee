# Importing a folder tree of 50,000 files into a book database, beside `find` over the tree.
qv_add_benchmark(books_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/books_import_bench.cpp LIBS qv_books qv_database)
