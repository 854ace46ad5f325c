#include "TablePrinter.h"

#include <algorithm>

namespace {

constexpr int kBodyPoints = 10;
constexpr int kTitlePoints = 12;

// The user's message font face (the one the system's dialogs use) at points on dc, with weight.
ScopedFont CreatePrintFont(HDC dc, int points, int weight)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW font{};
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font = metrics.lfMessageFont;
    else
        wcscpy_s(font.lfFaceName, L"Tahoma");
    // Points to the DC's pixels: the printer's resolution, not the screen's.
    font.lfHeight = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWidth = 0;
    font.lfWeight = weight;
    font.lfItalic = FALSE;
    font.lfUnderline = FALSE;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfQuality = DEFAULT_QUALITY;
    return ScopedFont(::CreateFontIndirectW(&font));
}

int LineHeight(HDC dc, HFONT font)
{
    ScopedSelect select(dc, font);
    TEXTMETRICW metrics{};
    if (!select.Ok() || !::GetTextMetricsW(dc, &metrics))
        return 0;
    return metrics.tmHeight + metrics.tmExternalLeading;
}

// Left-to-right text kept in its order inside a right-to-left line (a number with "+" or brackets).
CPString LeftToRightRun(const CPString& text)
{
    if (text.IsEmpty())
        return text;
    CPString run = L"\x202A";
    run += text;
    run += L"\x202C";
    return run;
}

}  // namespace

PrintPageMetrics TablePrinter::PageMetricsOf(HDC dc)
{
    PrintPageMetrics page;
    page.printableWidth = ::GetDeviceCaps(dc, HORZRES);
    page.printableHeight = ::GetDeviceCaps(dc, VERTRES);
    page.offsetX = ::GetDeviceCaps(dc, PHYSICALOFFSETX);
    page.offsetY = ::GetDeviceCaps(dc, PHYSICALOFFSETY);
    page.paperWidth = ::GetDeviceCaps(dc, PHYSICALWIDTH);
    page.paperHeight = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
    page.dpiX = ::GetDeviceCaps(dc, LOGPIXELSX);
    page.dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
    return page;
}

TablePrinter::TablePrinter(HDC dc, const PrintTable& table) : m_dc(dc), m_table(table)
{
    if (!dc)
        return;
    m_bodyFont = CreatePrintFont(dc, kBodyPoints, FW_NORMAL);
    m_boldFont = CreatePrintFont(dc, kBodyPoints, FW_BOLD);
    m_titleFont = CreatePrintFont(dc, kTitlePoints, FW_BOLD);
    if (!m_bodyFont || !m_boldFont || !m_titleFont)
        return;
    const int lineHeight = LineHeight(dc, m_bodyFont.Get());
    const int titleHeight = LineHeight(dc, m_titleFont.Get());
    // Rows are measured in the body font, the headings in bold: the bold width stands for both.
    ScopedSelect select(dc, m_boldFont.Get());
    auto measure = [dc](const CPString& text) {
        SIZE size{};
        if (text.IsEmpty() || !::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size))
            return 0;
        return static_cast<int>(size.cx);
    };
    m_laidOut = m_layout.Compute(PageMetricsOf(dc), lineHeight, titleHeight, table.headers, table.rows, measure,
                                 table.rightToLeft);
}

void TablePrinter::DrawText(const CPString& text, RECT cell, UINT alignment, bool leftToRight)
{
    if (text.IsEmpty())
        return;
    // Not clipped to the cell: the printer may place a right-aligned run a little past the width measured for
    // it, into the padding; the ellipsis keeps the text itself within the measured width.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP | alignment;
    CPString shown = text;
    if (m_table.rightToLeft) {
        format |= DT_RTLREADING;
        if (leftToRight)
            shown = LeftToRightRun(text);
    }
    ::DrawTextW(m_dc, shown.GetString(), shown.GetLength(), &cell, format);
}

void TablePrinter::DrawPage(int page)
{
    if (!m_laidOut || page < 0 || page >= m_layout.GetPageCount())
        return;
    const bool rtl = m_table.rightToLeft;
    const UINT start = rtl ? DT_RIGHT : DT_LEFT;
    const UINT end = rtl ? DT_LEFT : DT_RIGHT;
    const int oldMode = ::SetBkMode(m_dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(m_dc, RGB(0, 0, 0));

    {
        ScopedSelect title(m_dc, m_titleFont.Get());
        // A file name keeps its left-to-right order ("Office.xpb") in a right-to-left page.
        DrawText(m_table.title, m_layout.GetTitleLine(), start, true);
    }
    ScopedSelect body(m_dc, m_bodyFont.Get());
    DrawText(m_table.date, m_layout.GetTitleLine(), end, false);

    // One cell: the text inside the padding, shortened with "..." when it is wider.
    const int padding = m_layout.GetCellPadding();
    auto cell = [&](const RECT& line, int column, const CPString& text) {
        RECT box = m_layout.GetCell(line, column);
        box.left += padding;
        box.right -= padding;
        const bool leftToRight = std::find(m_table.leftToRightColumns.begin(), m_table.leftToRightColumns.end(),
                                           column) != m_table.leftToRightColumns.end();
        DrawText(text, box, start, leftToRight);
    };

    const int columns = static_cast<int>(m_table.headers.size());
    {
        ScopedSelect bold(m_dc, m_boldFont.Get());
        for (int c = 0; c < columns; ++c)
            cell(m_layout.GetHeadingLine(), c, m_table.headers[c]);
    }
    // Rules under the title and the headings, one point thick at the printer's resolution.
    const int thickness = std::max(1, ::GetDeviceCaps(m_dc, LOGPIXELSY) / 72);
    ScopedPen pen(::CreatePen(PS_SOLID, thickness, RGB(0, 0, 0)));
    {
        ScopedSelect selectPen(m_dc, pen.Get());
        for (int y :
             {static_cast<int>(m_layout.GetHeadingLine().top), static_cast<int>(m_layout.GetHeadingLine().bottom)}) {
            ::MoveToEx(m_dc, m_layout.GetContent().left, y, nullptr);
            ::LineTo(m_dc, m_layout.GetContent().right, y);
        }
    }

    const int first = m_layout.GetFirstRow(page);
    const int count = m_layout.GetRowCountOnPage(page);
    for (int i = 0; i < count; ++i) {
        const std::vector<CPString>& row = m_table.rows[static_cast<size_t>(first + i)];
        const RECT line = m_layout.GetRowLine(i);
        const int cells = std::min(columns, static_cast<int>(row.size()));
        for (int c = 0; c < cells; ++c)
            cell(line, c, row[static_cast<size_t>(c)]);
    }

    CPString number;
    number.Format(m_table.pageFormat.GetString(), page + 1, m_layout.GetPageCount());
    DrawText(number, m_layout.GetFootLine(), DT_CENTER, false);

    ::SetTextColor(m_dc, oldColour);
    ::SetBkMode(m_dc, oldMode);
}

bool TablePrinter::Print(const CPString& documentName, int first, int last)
{
    if (!m_laidOut) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    first = std::max(first, 0);
    last = std::min(last, m_layout.GetPageCount() - 1);
    DOCINFOW document{};
    document.cbSize = sizeof(document);
    document.lpszDocName = documentName.GetString();
    if (::StartDocW(m_dc, &document) <= 0) {
        // The spooler's reason, or the user's cancel of a file prompt.
        if (::GetLastError() == ERROR_SUCCESS)
            ::SetLastError(ERROR_CANCELLED);
        return false;
    }
    for (int page = first; page <= last; ++page) {
        if (::StartPage(m_dc) <= 0) {
            const DWORD error = ::GetLastError();
            ::AbortDoc(m_dc);
            ::SetLastError(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
            return false;
        }
        DrawPage(page);
        if (::EndPage(m_dc) <= 0) {
            const DWORD error = ::GetLastError();
            ::AbortDoc(m_dc);
            ::SetLastError(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
            return false;
        }
    }
    if (::EndDoc(m_dc) <= 0) {
        if (::GetLastError() == ERROR_SUCCESS)
            ::SetLastError(ERROR_GEN_FAILURE);
        return false;
    }
    return true;
}
