pb_add_test(pedit_tests SOURCES tests/PEditTest.cpp $<TARGET_OBJECTS:pb_resources> LIBS pb_editors pb_ui_test_support)
target_include_directories(pedit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
