# The entry editor, its warning dialog, the group editor and the add-members dialog, in-process from their
# real templates, against the real store library, with the view model's test fixture (model/tests).
set(_pb_editors_test_deps p2fpd p2util)
if(TARGET pb_texts)
  list(APPEND _pb_editors_test_deps pb_texts)
endif()
pb_add_test(editors_tests
  SOURCES tests/EditorsTest.cpp tests/FindDuplicatesDlgTest.cpp ${CMAKE_SOURCE_DIR}/model/tests/ModelTestSupport.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_editors pb_model pb_store pb_ui pb_foundation pb_resource_ids comctl32)
target_include_directories(editors_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/model/tests)
add_dependencies(editors_tests ${_pb_editors_test_deps})
