# Both RFC indexes as the reader builds them, file by file and over 46 MB, beside
# `grep -cP` of the same patterns.
qv_add_benchmark(rfc_index_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rfc_index_bench.cpp LIBS qv_rfc)
target_include_directories(rfc_index_bench PRIVATE ${CMAKE_SOURCE_DIR})
