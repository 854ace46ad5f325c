# Tests of the store binding. The records tests need no store; the binding tests run against the real
# p2fpd02.dll beside them, and against a small test store library (tests/FakeStore.cpp, loaded by path from
# its own folder) only for what the real store cannot produce. The program's notifier (model/StoreMessages)
# shows what the bindings tell the user, as in the program.

foreach(_variant complete incomplete)
  set(_t pb_fake_store_${_variant})
  add_library(${_t} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakeStore.cpp)
  set_target_properties(${_t} PROPERTIES OUTPUT_NAME p2fpd02 PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${PB_BIN}/fakestore-${_variant}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/fakestore-${_variant})
  target_link_libraries(${_t} PRIVATE pb_store_layout pb_win)
  if(_variant STREQUAL incomplete)
    target_compile_definitions(${_t} PRIVATE FAKE_STORE_INCOMPLETE)
  endif()
endforeach()

set(_pb_store_test_deps p2fpd pbtool p2util pb_fake_store_complete pb_fake_store_incomplete)
if(TARGET pb_texts)
  list(APPEND _pb_store_test_deps pb_texts)
endif()

pb_add_test(store_records_tests
  SOURCES tests/RecordsTest.cpp tests/StoreTestSupport.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_store pb_model)
add_dependencies(store_records_tests ${_pb_store_test_deps})

pb_add_test(store_binding_tests
  SOURCES tests/BindingTest.cpp tests/EditingTest.cpp tests/ConversionTest.cpp tests/StoreTestSupport.cpp
    $<TARGET_OBJECTS:pb_resources>
  LIBS pb_store pb_model)
add_dependencies(store_binding_tests ${_pb_store_test_deps})
