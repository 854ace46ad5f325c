# Start-up options, activation context, help.
pb_add_test(app_tests
  SOURCES tests/ActivationContextTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_app pb_resource_ids)
