#pragma once
// Time marks for finding where a slow step spends its time. Off unless the environment variable
// PB_TIMING_TRACE names a file: then each mark appends a line "<ms since the first mark> <label>" to it,
// the milliseconds from the performance counter. Off, a mark costs one test of a flag read once.
namespace timing {

// True when marks are written (PB_TIMING_TRACE was set when the first mark was asked for).
bool Enabled();

// Appends label (plain ASCII, no line break) with the time since the first mark of the process.
void Mark(const char* label);

}  // namespace timing
