# The activation context of the program's manifest, made from the program's own resources; bidirectional
# text marks.
pb_add_test(foundation_tests
  SOURCES tests/ActivationContextTest.cpp tests/BidiTextTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_foundation pb_resource_ids)
