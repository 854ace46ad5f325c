pb_add_test(pedit_tests SOURCES tests/PEditTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PEdit.cpp $<TARGET_OBJECTS:pb_resources> LIBS pb_ui_toolkit)
target_include_directories(pedit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
