# The checks that the shared tools beside the repository make (../shared/tools: check-texts, check-dialogs).
# A missing tool or python3 never skips a check quietly: the configure step warns, and the check is still
# registered as a test that fails and names what is missing. A skipped check is a failed check.
set(PB_SHARED_TOOLS ${CMAKE_SOURCE_DIR}/../shared/tools CACHE PATH "Shared tools (check-dialogs, check-texts)")
get_filename_component(PB_SHARED_TOOLS_DIR ${PB_SHARED_TOOLS} ABSOLUTE)
find_program(PB_PYTHON3 python3)

# pb_add_shared_tool_test(NAME TOOL ARGS...): a test that runs python3 TOOL ARGS... from the shared tools.
function(pb_add_shared_tool_test name tool)
  set(path ${PB_SHARED_TOOLS_DIR}/${tool})
  if(PB_PYTHON3 AND EXISTS ${path})
    add_test(NAME ${name} COMMAND ${PB_PYTHON3} ${path} ${ARGN})
    return()
  endif()
  if(NOT PB_PYTHON3)
    set(missing "python3 was not found")
  else()
    set(missing "${path} does not exist")
  endif()
  set(text "${name}: not checked, ${missing} (set PB_SHARED_TOOLS to the shared tools folder)")
  message(WARNING "${text}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DPB_MISSING_TOOL=${text}" -P
    ${CMAKE_SOURCE_DIR}/cmake/PbMissingTool.cmake)
endfunction()
