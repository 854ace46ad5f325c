# Run by a check whose shared tool is missing (cmake -DPB_MISSING_TOOL=... -P): it fails, saying why.
message(FATAL_ERROR "${PB_MISSING_TOOL}")
