/*
 * Asks Windows for the module's path and cuts it after the last backslash, so a caller can append
 * a file name directly.
 */
#include "ModuleFolder.h"

CPString GetModuleFolder(HMODULE module)
{
    wchar_t buffer[261] = {};
    DWORD length = GetModuleFileNameW(module, buffer, 261);
    if (length == 0)
        return CPString();
    if (length >= 261)
        length = 260;  // truncated: the buffer holds 260 characters and the terminator
    CPString path(buffer, static_cast<int>(length));
    int separator = path.ReverseFind(L'\\');
    if (separator < 0)
        return CPString();
    return path.Left(separator + 1);
}
