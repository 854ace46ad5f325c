#include "Printer.h"

#include <winspool.h>

Printer::Printer() : m_handle(nullptr) {}

Printer::~Printer()
{
    if (m_handle)
        ClosePrinter(m_handle);
}

bool Printer::CreateHandle(const wchar_t* printerName)
{
    if (m_handle) {
        ClosePrinter(m_handle);
        m_handle = nullptr;
    }
    if (!printerName || !*printerName)
        return false;
    HANDLE handle = nullptr;
    // Read access only: the handle is used to ask about the printer, never to print.
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<wchar_t*>(printerName), &handle, &defaults))
        return false;
    m_handle = handle;
    return true;
}

HANDLE Printer::GetPrinterHandle(bool /*flag*/) const
{
    return m_handle;
}
