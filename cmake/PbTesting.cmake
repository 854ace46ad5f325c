# GoogleTest, cross-compiled from the Debian sources.
set(PB_GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${PB_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# pb_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One executable = one ctest entry (every entry is a Wine process start). It links the shared test
# main of tests/support, which installs the modal-window responder before any test runs.
function(pb_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pb_test_main ${T_LIBS} pb_win)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${PB_BIN} ${T_PROPERTIES})
endfunction()
