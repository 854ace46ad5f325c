#pragma once
#include <windows.h>

#include "CPString.h"

// The system's own words for an error code (GetLastError's), in the user's language, without the line
// break the system ends them with. Empty when the system has no text for the code.
CPString SystemErrorText(DWORD error);
