#pragma once
#include <windows.h>
#include <cstdint>
#include "CPString.h"

// Small text helpers of the store binding's sources.
namespace storetext {

// The text of a text id from the text library.
CPString LoadText(UINT id);
// The format text of id filled with the arguments (the Windows printf).
CPString FormatText(UINT id, ...);
// The decimal value of a mailbox text: leading white space skipped, then the leading digits; 0 without.
int32_t ParseMailbox(const CPString& text);
// The same for a field of size characters (it may end earlier, at a terminator).
int32_t ParseMailbox(const wchar_t* text, int size);
// The store's reason for a refusing code, as the user reads it.
CPString StoreReason(int code);
// The same for a read that the store could not answer.
CPString StoreReadReason(int code);
// A record's text field up to its terminator or its end.
CPString FieldText(const wchar_t* field, int size);
// text to be kept on one line inside a sentence (a name, a fax number): blanks become no-break spaces and
// hyphens non-breaking hyphens, so that a message wraps around it rather than through it.
CPString OnOneLine(const CPString& text);

}  // namespace storetext
