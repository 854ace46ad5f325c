pb_add_test(comms_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkInterfacesTest.cpp LIBS p2coms iphlpapi)
