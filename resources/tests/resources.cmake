# Tests of the compiled resources: a GoogleTest executable that links the resource object like the
# editor does, and the layout check of the shared tools on that executable (and on the editor once it
# is built).
pb_add_test(resources_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ResourcesTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_resource_ids comctl32 gdi32 user32)

# check-dialogs fails when the shared tools are missing (cmake/PbSharedTools.cmake).
pb_add_shared_tool_test(resources_check_dialogs check-dialogs $<TARGET_FILE:resources_tests>)

# The editor is declared after this folder; look for it once every folder has been read.
function(pb_check_editor_dialogs)
  if(TARGET PhoneBookEditor)
    pb_add_shared_tool_test(editor_check_dialogs check-dialogs $<TARGET_FILE:PhoneBookEditor>)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pb_check_editor_dialogs)
