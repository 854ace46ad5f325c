# The printed table's page layout (no printer: text widths from a function or a DC) and its drawing onto
# a metafile DC standing in for a printer.
pb_add_test(ui_print_tests
  SOURCES tests/PrintLayoutTest.cpp
  LIBS pb_ui pb_foundation)
