# The digest of an installed file, as every update check computes it, beside md5sum.
if(TARGET qv_updater)
  qv_add_benchmark(updater_digest_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_digest_bench.cpp LIBS qv_updater)
  target_include_directories(updater_digest_bench PRIVATE ${CMAKE_SOURCE_DIR})
endif()

# The file-list generator over a 1 GiB tree, beside md5sum over the same files.
if(TARGET qv_updater)
  qv_add_benchmark(updater_filelist_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/updater_filelist_bench.cpp LIBS qv_updater)
  target_include_directories(updater_filelist_bench PRIVATE ${CMAKE_SOURCE_DIR})
endif()
