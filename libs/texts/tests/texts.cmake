# Loads every text id from every language library that the build makes.
pb_add_test(text_library_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextLibraryTest.cpp LIBS p2util usp10)
target_include_directories(text_library_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../../foundation)
add_dependencies(text_library_tests pb_texts)
