/*
 * Copies the text Windows allocates, then frees that buffer, which takes LocalFree.
 */
#include "SystemErrorText.h"

CPString SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    // Inserts such as %1 stay as written, because no arguments are passed.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    CPString text;
    if (length > 0 && buffer)
        text = CPString(buffer, static_cast<int>(length));
    if (buffer)
        ::LocalFree(buffer);
    text.Trim();
    return text;
}
