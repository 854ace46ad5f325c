# Fixture books through the store library (shared by the dialog tests and the journeys' tool).
add_library(mainwnd_fixture_lib STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/BookFixture.cpp)
target_include_directories(mainwnd_fixture_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests
  ${CMAKE_SOURCE_DIR}/libs/bookstore/tests)
target_link_libraries(mainwnd_fixture_lib PUBLIC pb_win pb_store_layout)

# mainwnd_fixture.exe: makes and lists books for scripts/run and the end-to-end journeys.
add_executable(mainwnd_fixture ${CMAKE_CURRENT_SOURCE_DIR}/tests/FixtureTool.cpp)
target_link_libraries(mainwnd_fixture PRIVATE mainwnd_fixture_lib pb_win winspool)
target_link_options(mainwnd_fixture PRIVATE -municode)
add_dependencies(mainwnd_fixture p2fpd)

# The main window, the conversion prompt and the About box, in-process.
pb_add_test(mainwnd_tests
  SOURCES tests/MainWindowFixture.cpp tests/MainWindowTest.cpp tests/MainWindowLayoutTest.cpp
    tests/MainWindowCommandsTest.cpp tests/MainWindowViewTest.cpp tests/PromptAndAboutTest.cpp tests/FollowTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_mainwnd mainwnd_fixture_lib pb_resource_ids comctl32 shell32 advapi32 oleacc oleaut32 ole32 uuid)
add_dependencies(mainwnd_tests p2fpd pb_texts)
