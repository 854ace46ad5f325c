pb_add_test(checklist_tests
  SOURCES tests/CheckListTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_exchange pb_ui pb_ui_test_support uxtheme oleacc oleaut32 ole32 uuid)
