# Helpers that register test programs with ctest.
#
# qv_add_gtest(name SOURCES ... LIBS ... [PROPERTIES ...]): a GoogleTest program for portable
#   code; every test case is its own ctest entry, with the given test properties added.
# qv_add_qttest(name SOURCES ... LIBS ... [CLASSES ...]): a QtTest program for widgets, run
#   offscreen. With CLASSES, the program's main runs qvtest::runTestClasses and each class
#   is its own ctest entry (name.Class); without, the program is one entry.
# Both compile in tests/support/TestEnvironment.cpp: a private XDG_CONFIG_HOME, the
# offscreen platform, and qvtest:: helpers for scratch folders and the test data (tests/data).

set(QV_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)
set(QV_TEST_SCRATCH ${CMAKE_BINARY_DIR}/test-scratch)
# The throwaway MariaDB server of one test run (the ctest fixture "mariadb", tests/CMakeLists.txt).
# Its Unix socket path must stay short, so the folder is under /tmp, one per build tree.
string(MD5 _qv_build_hash ${CMAKE_BINARY_DIR})
string(SUBSTRING ${_qv_build_hash} 0 12 _qv_build_hash)
set(QV_MARIADB_FOLDER /tmp/qv-mariadb-${_qv_build_hash})

function(_qv_test_program name)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    QV_TEST_SCRATCH="${QV_TEST_SCRATCH}/${name}"
    QV_TEST_DATA_DIR="${QV_TEST_DATA_DIR}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_PROGRAM_DIR="${QV_PROGRAM_DIR}"
    QV_MARIADB_FOLDER="${QV_MARIADB_FOLDER}")
  file(MAKE_DIRECTORY ${QV_TEST_SCRATCH}/${name})
endfunction()

function(qv_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _qv_test_program(${name})
  target_compile_definitions(${name} PRIVATE QV_GTEST_PROGRAM)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${QV_TEST_SCRATCH}/${name}
    PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(qv_add_qttest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CLASSES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _qv_test_program(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  if(ARG_CLASSES)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/QtTestRunner.cpp)
    foreach(class ${ARG_CLASSES})
      add_test(NAME ${name}.${class} COMMAND ${name} --class ${class} WORKING_DIRECTORY ${QV_TEST_SCRATCH}/${name})
      set_tests_properties(${name}.${class} PROPERTIES TIMEOUT 300 ENVIRONMENT QV_TEST_CLASS=${class})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${QV_TEST_SCRATCH}/${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()
