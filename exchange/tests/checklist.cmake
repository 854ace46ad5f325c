pb_add_test(checklist_tests
  SOURCES tests/CheckListTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CheckListUIControl.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_ui_toolkit)
target_include_directories(checklist_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
