# The activation context of the program's manifest, made from the program's own resources; bidirectional
# text marks; the message box the user is told things in, and the system's error texts.
pb_add_test(foundation_tests
  SOURCES tests/ActivationContextTest.cpp tests/BidiTextTest.cpp tests/UserMessageBoxTest.cpp
    $<TARGET_OBJECTS:pb_resources>
  LIBS pb_foundation pb_resource_ids)
add_dependencies(foundation_tests pb_texts)
