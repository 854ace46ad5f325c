pb_add_test(util_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CPStringTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ServicesTest.cpp
  LIBS p2util)
