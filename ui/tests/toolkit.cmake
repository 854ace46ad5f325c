# The toolkit's sources as one library for the toolkit's own tests (and those of the field list and the
# restricted edit field), so that they build without the rest of the program.
set(_pb_toolkit_sources)
foreach(_f ObserverSubject ListViewUIControl WindowSubclasser TransparentBitmap ImageButton AddButtonTip
           UIFileSelectionDialog ActivityDlg)
  list(APPEND _pb_toolkit_sources ${CMAKE_CURRENT_SOURCE_DIR}/${_f}.cpp)
endforeach()
# The activation-context wrappers of app/ are compiled in too, so that these tests need nothing else of app/.
add_library(pb_ui_toolkit STATIC ${_pb_toolkit_sources} ${PROJECT_SOURCE_DIR}/app/ActivationContext.cpp)
target_include_directories(pb_ui_toolkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(pb_ui_toolkit PUBLIC pb_win pb_resource_ids p2util comctl32 gdi32 msimg32 user32 uxtheme)

pb_add_test(ui_toolkit_tests
  SOURCES tests/ListViewTest.cpp tests/ImageButtonTest.cpp tests/SubclasserTest.cpp tests/FileDialogTest.cpp
          tests/ActivityDlgTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_ui_toolkit)
