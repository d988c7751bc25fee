# Reading hostile text: the RTF reader and $(name) expansion must take time in proportion
# to the text (each benchmark reports its fitted complexity).
qv_add_benchmark(hostile_text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_text_bench.cpp
  LIBS qv_articles qv_xmlstore)
target_include_directories(hostile_text_bench PRIVATE ${CMAKE_SOURCE_DIR})
