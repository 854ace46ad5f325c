# The store library under Wine, through its exported entry points.
add_executable(store_adder ${CMAKE_CURRENT_SOURCE_DIR}/tests/StoreAdder.cpp)
target_link_libraries(store_adder PRIVATE pb_store_layout pb_win)
target_include_directories(store_adder PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_options(store_adder PRIVATE -municode)

pb_add_test(store_library_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/StoreLibraryTest.cpp
  LIBS pb_store_layout)
target_include_directories(store_library_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
add_dependencies(store_library_tests p2fpd store_adder pbtool)
