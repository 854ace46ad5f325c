#pragma once
#include <windows.h>
#include "UtilExport.h"

// A printer handle, released on destruction.
class P2UTIL_API Printer
{
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    bool CreateHandle(const wchar_t* printerName);
    HANDLE GetPrinterHandle(bool flag) const;  // flag always false; null when none

private:
    HANDLE m_handle;
};
