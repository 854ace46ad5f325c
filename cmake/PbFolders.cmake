# pb_editor_folder(TARGET DEPS dep1 dep2 ... [EXCLUDE file.cpp ...])
# Makes the static library of one folder of the editor from every .cpp file in it (so that several
# people can add files to a folder without touching this file), and includes every tests/*.cmake
# file of the folder, each of which declares its own test executables with pb_add_test.
function(pb_editor_folder target)
  cmake_parse_arguments(F "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${F_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC pb_win ${F_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE pb_win ${F_DEPS})
  endif()
endfunction()

# Includes the tests/*.cmake files of the calling folder.
macro(pb_folder_tests)
  file(GLOB _pb_test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cmake)
  foreach(_f ${_pb_test_files})
    include(${_f})
  endforeach()
endmacro()
