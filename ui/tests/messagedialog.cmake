# The message dialog, shown from the program's own templates and answered by the modal responder.
pb_add_test(ui_message_dialog_tests
  SOURCES tests/MessageDialogTest.cpp $<TARGET_OBJECTS:pb_resources>
  LIBS pb_ui pb_foundation pb_resource_ids)
