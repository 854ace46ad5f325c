#include "PrintDialog.h"

#include <cderr.h>
#include <climits>
#include <commdlg.h>
#include <mutex>
#include "ActivationContext.h"
#include "RuntimeLink.h"

namespace {

using PrintDlgFn = BOOL(WINAPI*)(LPPRINTDLGW);
using ExtendedErrorFn = DWORD(WINAPI*)();

// Comdlg32.dll, loaded on the first print for the whole process and never unloaded.
struct PrintFunctions
{
    PrintDlgFn printDialog = nullptr;
    ExtendedErrorFn extendedError = nullptr;
};

const PrintFunctions& Functions()
{
    static PrintFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = ::LoadLibraryW(L"Comdlg32.dll");
        functions.printDialog = GetProc<PrintDlgFn>(module, "PrintDlgW");
        functions.extendedError = GetProc<ExtendedErrorFn>(module, "CommDlgExtendedError");
    });
    return functions;
}

// The printer and settings of the last dialog (global memory owned here for the life of the process).
HGLOBAL g_devMode = nullptr;
HGLOBAL g_devNames = nullptr;

// An information context made from the settings of the last dialog.
HDC InformationFromSettings()
{
    const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(g_devNames));
    if (!names)
        return nullptr;
    const auto* text = reinterpret_cast<const wchar_t*>(names);
    const auto* mode = static_cast<const DEVMODEW*>(g_devMode ? ::GlobalLock(g_devMode) : nullptr);
    HDC dc = ::CreateICW(text + names->wDriverOffset, text + names->wDeviceOffset, nullptr, mode);
    if (mode)
        ::GlobalUnlock(g_devMode);
    ::GlobalUnlock(g_devNames);
    return dc;
}

}  // namespace

ScopedMemoryDC PrintDialog::CurrentPrinterInformation()
{
    if (g_devNames)
        return ScopedMemoryDC(InformationFromSettings());
    const PrintFunctions& functions = Functions();
    if (!functions.printDialog)
        return ScopedMemoryDC();
    PRINTDLGW request{};
    request.lStructSize = sizeof(request);
    // The default printer's settings, without a dialog; they become the next dialog's start.
    request.Flags = PD_RETURNDEFAULT | PD_RETURNIC | PD_NOWARNING;
    if (!functions.printDialog(&request))
        return ScopedMemoryDC();
    g_devMode = request.hDevMode;
    g_devNames = request.hDevNames;
    return ScopedMemoryDC(request.hDC);
}

PrintDialog::Result PrintDialog::Show(HWND owner, bool selectionAvailable, int maxPage)
{
    m_dc.Reset();
    m_error = 0;
    const PrintFunctions& functions = Functions();
    if (!functions.printDialog) {
        m_error = ::GetLastError();
        return Result::Failed;
    }
    if (maxPage < 1)
        maxPage = 1;
    PRINTDLGW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = owner;
    request.hDevMode = g_devMode;
    request.hDevNames = g_devNames;
    // Without PD_NOWARNING: the system itself says that no printer is installed (Wine says so even with it).
    request.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | (selectionAvailable ? PD_SELECTION : PD_NOSELECTION);
    request.nFromPage = 1;
    request.nToPage = static_cast<WORD>(maxPage > 0xFFFF ? 0xFFFF : maxPage);
    request.nMinPage = 1;
    request.nMaxPage = request.nToPage;
    request.nCopies = 1;

    BOOL chosen = FALSE;
    {
        // The system dialog uses the same common controls as the rest of the program.
        ActivationContext::Scope manifest;
        chosen = functions.printDialog(&request);
    }
    // The dialog may have replaced the settings' memory: keep what it hands back.
    g_devMode = request.hDevMode;
    g_devNames = request.hDevNames;
    if (!chosen) {
        m_error = functions.extendedError ? functions.extendedError() : 0;
        if (m_error == 0)
            return Result::Cancelled;
        if (m_error == PDERR_NODEFAULTPRN || m_error == PDERR_NODEVICES)
            return Result::NoPrinter;
        return Result::Failed;
    }
    m_dc.Reset(request.hDC);
    if (!m_dc) {
        m_error = PDERR_CREATEICFAILURE;
        return Result::Failed;
    }
    m_selection = (request.Flags & PD_SELECTION) != 0;
    if (request.Flags & PD_PAGENUMS) {
        m_fromPage = request.nFromPage;
        m_toPage = request.nToPage;
        if (m_fromPage < 1)
            m_fromPage = 1;
        if (m_toPage < m_fromPage)
            m_toPage = m_fromPage;
    } else {
        // Every page, however many the chosen printer and paper make of the list.
        m_fromPage = 1;
        m_toPage = INT_MAX;
    }
    return Result::Print;
}
