# The activation context of the program's manifest, made from the program's own resources; bidirectional
# text marks; the message box the user is told things in, and the system's error texts; the system libraries
# loaded at their first use (read from the editor's import table).
pb_add_test(foundation_tests
  SOURCES tests/ActivationContextTest.cpp tests/BidiTextTest.cpp tests/UserMessageBoxTest.cpp
    tests/SystemLibrariesTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_foundation pb_resource_ids ole32)
add_dependencies(foundation_tests pb_texts PhoneBookEditor)
