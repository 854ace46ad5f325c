# Tests of the view model: in-process, against the real store library beside them, with list views from
# the program's own dialog templates (main window list 1045, group editor member list 1262).
set(_pb_model_test_deps p2fpd p2util)
if(TARGET pb_texts)
  list(APPEND _pb_model_test_deps pb_texts)
endif()

pb_add_test(model_tests
  SOURCES tests/ContentsTest.cpp tests/EditingTest.cpp tests/UndoTest.cpp tests/DuplicatesTest.cpp tests/ModelTestSupport.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_model pb_store pb_ui pb_foundation pb_resource_ids comctl32)
target_include_directories(model_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
add_dependencies(model_tests ${_pb_model_test_deps})
