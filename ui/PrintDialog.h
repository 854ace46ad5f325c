#pragma once
#include <windows.h>

#include "ScopedGdi.h"

// The system's print dialog (PrintDlgW from the common-dialog library, loaded at its first use together
// with the print spooler it brings in, never at start-up). The printer and its settings the user chose are
// kept for the next dialog of the process.
class PrintDialog
{
public:
    enum class Result
    {
        Print,      // the user chose OK: GetDC holds the printer's DC
        Cancelled,  // the user cancelled
        NoPrinter,  // no printer is installed (the system has said so)
        Failed,     // the dialog could not run (GetError: the common-dialog error code)
    };

    // selectionAvailable: the dialog offers "Selection" and starts with it chosen; otherwise the option is
    // greyed. Page numbers may be chosen from 1 up to maxPage.
    Result Show(HWND owner, bool selectionAvailable, int maxPage);

    // An information context of the printer the next dialog starts with (the one chosen last, else the
    // default printer), for measuring before the dialog shows; null when there is no printer. Shows nothing.
    static ScopedMemoryDC CurrentPrinterInformation();

    HDC GetDC() const { return m_dc.Get(); }
    bool SelectionChosen() const { return m_selection; }
    // The pages chosen, 1-based and inclusive; 1 .. INT_MAX when the user chose all pages.
    int GetFromPage() const { return m_fromPage; }
    int GetToPage() const { return m_toPage; }
    DWORD GetError() const { return m_error; }

private:
    ScopedMemoryDC m_dc;
    bool m_selection = false;
    int m_fromPage = 1;
    int m_toPage = 1;
    DWORD m_error = 0;
};
