# Helpers the toolkit's tests share with the tests of the field list and the restricted edit field.
add_library(pb_ui_test_support INTERFACE)
target_include_directories(pb_ui_test_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/tests)

pb_add_test(ui_toolkit_tests
  SOURCES tests/DialogBaseTest.cpp tests/ListViewTest.cpp tests/ImageButtonTest.cpp tests/SubclasserTest.cpp tests/FileDialogTest.cpp
          tests/ActivityDlgTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_ui pb_ui_test_support uxtheme)
# The file-filter labels and the right-to-left decoration need the text libraries beside the tests.
add_dependencies(ui_toolkit_tests pb_texts)
