# Help on the running editor: a help path too long for the shell, through F1 and the Help button. It drives
# the real window with xdotool, so it runs alone, like the end-to-end journeys.
function(pb_help_e2e)
  if(TARGET PhoneBookEditor AND TARGET mainwnd_fixture)
    add_test(NAME help_e2e COMMAND ${CMAKE_SOURCE_DIR}/app/tests/help_e2e ${CMAKE_BINARY_DIR})
    set_tests_properties(help_e2e PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pb_help_e2e)
