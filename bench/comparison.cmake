# Side-by-side comparisons: each measure of the program beside its anchor (a plain SQLite C
# API program, or a bare Qt program), run together by bench/compare.py.
qv_add_benchmark(compare_tree_open_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_tree_open_bench.cpp
  LIBS qv_articles_widgets qv_panes PkgConfig::SQLITE3)
qv_add_benchmark(compare_find_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_find_bench.cpp
  LIBS qv_articles_widgets qv_panes PkgConfig::SQLITE3)
qv_add_benchmark(compare_content_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_content_bench.cpp
  LIBS qv_database PkgConfig::SQLITE3)

# The start-up probe runs beside the program's files, so it finds the files the program finds.
add_executable(startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE qv_app)
qv_run_beside_program(startup_probe)
add_executable(bare_main_window ${CMAKE_CURRENT_LIST_DIR}/bare_main_window.cpp)
target_include_directories(bare_main_window PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(bare_main_window PRIVATE Qt6::Widgets)
set_target_properties(bare_main_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
# The same menus, tool bars (with the program's pictures), panes and status bar, made with Qt alone.
add_executable(furnished_main_window ${CMAKE_CURRENT_LIST_DIR}/furnished_main_window.cpp
  ${CMAKE_BINARY_DIR}/app/CommandImages.qrc)
target_include_directories(furnished_main_window PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(furnished_main_window PRIVATE qv_resources Qt6::Widgets)
set_target_properties(furnished_main_window PROPERTIES AUTORCC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
qv_add_benchmark(compare_startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_startup_bench.cpp LIBS qv_platform)
target_compile_definitions(compare_startup_bench PRIVATE QV_STARTUP_PROBE="$<TARGET_FILE:startup_probe>"
  QV_BARE_MAIN_WINDOW="$<TARGET_FILE:bare_main_window>" QV_FURNISHED_MAIN_WINDOW="$<TARGET_FILE:furnished_main_window>")
add_dependencies(compare_startup_bench startup_probe bare_main_window furnished_main_window)
