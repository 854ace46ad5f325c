#pragma once
#include <windows.h>

#include <vector>
#include "CPString.h"
#include "PrintLayout.h"
#include "ScopedGdi.h"

// A table to print: its title, date and page-number format for every page, column headings and rows.
struct PrintTable
{
    CPString title;       // at the top of every page, on the reading order's start side; read left to right
    CPString date;        // on the same line, on the other side
    CPString pageFormat;  // "%d" page, "%d" pages: the foot of every page
    std::vector<CPString> headers;
    std::vector<std::vector<CPString>> rows;
    bool rightToLeft = false;
    // Columns whose texts read left to right whatever the language (numbers), by index.
    std::vector<int> leftToRightColumns;
};

// Prints a PrintTable onto a device context: fonts sized for the DC's resolution (the user's message font
// face, 10 points, the title at 12 points bold), the layout of PrintLayout, and the pages drawn with
// DrawText. The DC is the caller's and must outlive the object; a printer DC for Print, any DC (a
// metafile, a memory DC) for DrawPage.
class TablePrinter
{
public:
    TablePrinter(HDC dc, const PrintTable& table);
    TablePrinter(const TablePrinter&) = delete;
    TablePrinter& operator=(const TablePrinter&) = delete;

    // False when the page cannot hold a single row (or the DC has no fonts): nothing can be printed.
    bool IsLaidOut() const { return m_laidOut; }
    const PrintLayout& GetLayout() const { return m_layout; }
    int GetPageCount() const { return m_layout.GetPageCount(); }

    // Draws page (0-based) onto the DC as it stands (the caller starts and ends the page).
    void DrawPage(int page);
    // Prints pages first..last (0-based, clamped to the pages there are) as one document named
    // documentName: StartDoc, each page, EndDoc. A failure aborts the document and returns false with the
    // system's error code (GetLastError; ERROR_CANCELLED when the user cancelled, e.g. a file prompt).
    bool Print(const CPString& documentName, int first, int last);

    // The metrics of the DC's page as the layout takes them.
    static PrintPageMetrics PageMetricsOf(HDC dc);

private:
    void DrawText(const CPString& text, RECT cell, UINT alignment, bool leftToRight);

    HDC m_dc;
    const PrintTable& m_table;
    ScopedFont m_bodyFont;
    ScopedFont m_boldFont;
    ScopedFont m_titleFont;
    PrintLayout m_layout;
    bool m_laidOut = false;
};
