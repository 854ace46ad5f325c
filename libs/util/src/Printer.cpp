#include "Printer.h"

#include <winspool.h>

namespace {

// The print spooler's client library is loaded when a printer is first asked for: most runs name no
// printer, and loading it with the program costs every start about 15 ms.
struct Spooler
{
    decltype(&::OpenPrinterW) open = nullptr;
    decltype(&::ClosePrinter) close = nullptr;
};

const Spooler& TheSpooler()
{
    static const Spooler spooler = [] {
        Spooler s;
        if (HMODULE module = ::LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            s.open =
                reinterpret_cast<decltype(s.open)>(reinterpret_cast<void*>(::GetProcAddress(module, "OpenPrinterW")));
            s.close =
                reinterpret_cast<decltype(s.close)>(reinterpret_cast<void*>(::GetProcAddress(module, "ClosePrinter")));
            if (!s.open || !s.close)
                s = Spooler{};
        }
        return s;
    }();
    return spooler;
}

}  // namespace

Printer::Printer() : m_handle(nullptr) {}

Printer::~Printer()
{
    if (m_handle)
        TheSpooler().close(m_handle);
}

bool Printer::CreateHandle(const wchar_t* printerName)
{
    if (m_handle) {
        TheSpooler().close(m_handle);
        m_handle = nullptr;
    }
    if (!printerName || !*printerName || !TheSpooler().open)
        return false;
    HANDLE handle = nullptr;
    // Read access only: the handle is used to ask about the printer, never to print.
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!TheSpooler().open(const_cast<wchar_t*>(printerName), &handle, &defaults))
        return false;
    m_handle = handle;
    return true;
}

HANDLE Printer::GetPrinterHandle(bool /*flag*/) const
{
    return m_handle;
}
