# The delimited-text reader and writer and the import/export dialog, in-process against the real store
# library, with the view model's test support (books, lists from the program's templates).
set(_pb_exchange_test_deps p2fpd p2util)
if(TARGET pb_texts)
  list(APPEND _pb_exchange_test_deps pb_texts)
endif()
pb_add_test(exchange_tests
  SOURCES tests/DelimitedTextTest.cpp tests/ImportExportDlgTest.cpp tests/VCardTest.cpp tests/ExchangeTestSupport.cpp
          ${CMAKE_SOURCE_DIR}/model/tests/ModelTestSupport.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_exchange pb_model pb_store pb_ui pb_foundation pb_resource_ids comctl32 uxtheme)
target_include_directories(exchange_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/model/tests)
add_dependencies(exchange_tests ${_pb_exchange_test_deps})
