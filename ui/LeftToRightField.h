#pragma once
#include <windows.h>

namespace ui {

// Fields that hold numbers, addresses or paths (fax and phone numbers, e-mail addresses, mailboxes, file
// names) read left to right in every language: "+49 30 5550001" keeps its "+" in front. In a mirrored
// (right-to-left) dialog such a field is taken out of the mirroring, so that it lays out and reads its text
// like a left-to-right field; its template in the mirrored twin aligns the text to the right (ES_RIGHT),
// the leading edge of a right-to-left dialog. Names and other words stay right to left. Nothing changes
// for a field that is not mirrored.
void KeepLeftToRight(HWND field);

}  // namespace ui
