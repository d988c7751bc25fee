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

# Test programs that must run "beside the program" (the folder of /proc/self/exe), where
# the program finds its modules, crash library, updater and default files, run from a
# stand-in of the program folder that links to those files. The program folder itself
# holds only what installing copies.
set(QV_BESIDE_PROGRAM_DIR ${CMAKE_BINARY_DIR}/tests/beside-program)
file(GLOB _qv_default_names RELATIVE ${CMAKE_SOURCE_DIR}/resources/defaults ${CMAKE_SOURCE_DIR}/resources/defaults/*)
set(_qv_beside_links "")
set(_qv_beside_targets qvmysql qvtls qvarticleeditors faultcap updater)
foreach(target ${_qv_beside_targets})
  list(APPEND _qv_beside_links COMMAND ${CMAKE_COMMAND} -E create_symlink
    $<TARGET_FILE:${target}> ${QV_BESIDE_PROGRAM_DIR}/$<TARGET_FILE_NAME:${target}>)
endforeach()
foreach(name ${_qv_default_names})
  list(APPEND _qv_beside_links COMMAND ${CMAKE_COMMAND} -E create_symlink ${QV_PROGRAM_DIR}/${name} ${QV_BESIDE_PROGRAM_DIR}/${name})
endforeach()
add_custom_target(qv_beside_program_links
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BESIDE_PROGRAM_DIR}
  ${_qv_beside_links}
  COMMENT "Linking the program's files beside the test programs that need them"
  VERBATIM)
add_dependencies(qv_beside_program_links ${_qv_beside_targets} qv_default_files)

# Build trees from before kept these test programs in the program folder itself.
file(REMOVE ${QV_PROGRAM_DIR}/articles_editors_module_tests ${QV_PROGRAM_DIR}/database_module_tests
     ${QV_PROGRAM_DIR}/net_module_tests ${QV_PROGRAM_DIR}/startup_probe)

# qv_run_beside_program(target): builds the program `target` into that stand-in folder.
function(qv_run_beside_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_BESIDE_PROGRAM_DIR})
  add_dependencies(${target} qv_beside_program_links)
endfunction()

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
