#pragma once
#include <windows.h>

#include <functional>
#include <vector>
#include "CPString.h"

// What a printer's page offers, in its device units (pixels of the printer), as GetDeviceCaps reports it.
struct PrintPageMetrics
{
    int printableWidth = 0;   // HORZRES
    int printableHeight = 0;  // VERTRES
    int offsetX = 0;          // PHYSICALOFFSETX: from the paper's edge to the printable area
    int offsetY = 0;          // PHYSICALOFFSETY
    int paperWidth = 0;       // PHYSICALWIDTH; 0 (a display or a metafile) counts as the printable width
    int paperHeight = 0;      // PHYSICALHEIGHT; likewise
    int dpiX = 96;            // LOGPIXELSX
    int dpiY = 96;            // LOGPIXELSY
};

// The page layout of a printed table: a title line (title at the start, date at the end), the column
// headings, as many whole rows as fit, and the page number at the foot of each page. Every rectangle is in
// device units relative to the printable area (the origin of a printer DC). Rows are one line each and
// never cut across pages; a text wider than its column is shortened by the drawing, not wrapped. With
// right to left the columns run from the right edge (column 0 rightmost) and the title and date swap sides.
// Knows nothing of GDI: text widths come from the measuring function it is given.
class PrintLayout
{
public:
    // Width of text in device units, in the font the rows are drawn with.
    using MeasureText = std::function<int(const CPString&)>;

    // Lays out rowCount rows of the given cells (rows[i].size() == headers.size(); missing cells count as
    // empty). lineHeight: the body font's line (tmHeight + tmExternalLeading); titleHeight: the title
    // font's. False when the page cannot hold the title, the headings, the foot and one row, or has no
    // columns; the layout is then empty (PageCount 0).
    bool Compute(const PrintPageMetrics& page, int lineHeight, int titleHeight, const std::vector<CPString>& headers,
                 const std::vector<std::vector<CPString>>& rows, const MeasureText& measure, bool rightToLeft);

    int GetRowsPerPage() const { return m_rowsPerPage; }
    // Pages the rows fill; one page for no rows (the headings alone).
    int GetPageCount() const { return m_pageCount; }
    // The rows of page (0-based): [GetFirstRow(page), GetFirstRow(page) + GetRowCountOnPage(page)).
    int GetFirstRow(int page) const;
    int GetRowCountOnPage(int page) const;

    // Column widths in device units, in column order (whatever the reading order).
    const std::vector<int>& GetColumnWidths() const { return m_widths; }
    // The rectangle of a column within a line (row or headings), laid out in the reading order.
    RECT GetCell(const RECT& line, int column) const;
    // Space kept between a cell's edges and its text, on each side.
    int GetCellPadding() const { return m_cellPadding; }

    const RECT& GetContent() const { return m_content; }      // inside the margins
    const RECT& GetTitleLine() const { return m_title; }      // title and date
    const RECT& GetHeadingLine() const { return m_heading; }  // column headings
    const RECT& GetFootLine() const { return m_foot; }        // page number, centred
    // The line of the index-th row on a page (0 <= index < GetRowsPerPage()).
    RECT GetRowLine(int index) const;
    int GetRowHeight() const { return m_rowHeight; }
    bool IsRightToLeft() const { return m_rightToLeft; }

    // Margin kept from each edge of the paper, in tenths of a millimetre (or the printable area's edge, when
    // that lies further in).
    static constexpr int kMarginTenthsMm = 150;

    // Widths for columns whose widest texts need natural[i] (padding included) within available: when they
    // all fit, each gets its need and the rest is shared in proportion to it; otherwise the columns that
    // need less than an equal share keep their need and the others share what is left equally.
    static std::vector<int> FitColumns(const std::vector<int>& natural, int available);

private:
    void Clear();

    RECT m_content{};
    RECT m_title{};
    RECT m_heading{};
    RECT m_foot{};
    int m_rowsTop = 0;
    int m_rowHeight = 0;
    int m_rowsPerPage = 0;
    int m_rowCount = 0;
    int m_pageCount = 0;
    int m_cellPadding = 0;
    bool m_rightToLeft = false;
    std::vector<int> m_widths;
};
