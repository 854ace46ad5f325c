# Fax-line keys checked against libphonenumber-js as the peer: node reads tests/data/fax-numbers.tsv at
# build time and writes what the package makes of each number beside the test executable.
add_custom_command(OUTPUT ${PB_BIN}/fax-number-keys.tsv
  COMMAND ${PB_NODE} ${PB_NUMBERING}/expect-keys.cjs ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fax-numbers.tsv
    ${PB_BIN}/fax-number-keys.tsv
  DEPENDS ${PB_NUMBERING}/expect-keys.cjs ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fax-numbers.tsv ${PB_NUMBERING_PACKAGE}
  COMMENT "Fax-line keys of the test numbers from libphonenumber-js")
add_custom_target(pb_fax_number_keys DEPENDS ${PB_BIN}/fax-number-keys.tsv)

pb_add_test(faxline_tests
  SOURCES tests/FaxLineKeyTest.cpp
  LIBS pb_foundation)
add_dependencies(faxline_tests pb_fax_number_keys pb_texts)
