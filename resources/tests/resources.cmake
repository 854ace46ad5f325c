# Tests of the compiled resources: a GoogleTest executable that links the resource object like the
# editor does, and the layout check of the shared tools on that executable (and on the editor once it
# is built).
pb_add_test(resources_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ResourcesTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_resource_ids comctl32 gdi32 user32)

set(PB_SHARED_TOOLS ${CMAKE_SOURCE_DIR}/../shared/tools CACHE PATH "Shared tools (check-dialogs, check-texts)")
find_program(PB_PYTHON3 python3)
if(PB_PYTHON3 AND EXISTS ${PB_SHARED_TOOLS}/check-dialogs)
  add_test(NAME resources_check_dialogs
    COMMAND ${PB_PYTHON3} ${PB_SHARED_TOOLS}/check-dialogs $<TARGET_FILE:resources_tests>)

  # The editor is declared after this folder; look for it once every folder has been read.
  function(pb_check_editor_dialogs)
    if(TARGET PhoneBookEditor)
      add_test(NAME editor_check_dialogs
        COMMAND ${PB_PYTHON3} ${PB_SHARED_TOOLS}/check-dialogs $<TARGET_FILE:PhoneBookEditor>)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pb_check_editor_dialogs)
endif()
