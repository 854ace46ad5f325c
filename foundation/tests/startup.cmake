# Start-up options, text library loading and help. The tests load the text libraries from the output
# folder.
pb_add_test(app_tests
  SOURCES tests/StartupOptionsTest.cpp tests/HelpTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_foundation pb_resource_ids)
add_dependencies(app_tests pb_texts)
