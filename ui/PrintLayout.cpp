/*
 * Turns page metrics, font heights and measured text widths into the rectangles, row counts and
 * column widths of a printed table. Compute does the work in one pass: it clears the old result,
 * sets the margins, stacks title, headings, rows and foot, counts the pages, then measures the
 * texts and hands the padded widths to FitColumns. The page and cell getters only read what
 * Compute stored, so they give useful answers only after it has returned true.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <numeric>

namespace {

int TenthsMmToDevice(int tenths, int dpi)
{
    // An inch is 254 tenths of a millimetre; MulDiv rounds to nearest, so 150 tenths at 600 dpi
    // give 354 pixels.
    return ::MulDiv(tenths, dpi, 254);
}

}  // namespace

std::vector<int> PrintLayout::FitColumns(const std::vector<int>& natural, int available)
{
    const int count = static_cast<int>(natural.size());
    std::vector<int> widths(natural.size(), 0);
    if (count == 0 || available <= 0)
        return widths;
    const long long total = std::accumulate(natural.begin(), natural.end(), 0LL);
    if (total <= available) {
        // Everything fits: the spare width goes to the columns in proportion to their need, the rounding
        // remainder to the last one, so that the table spans the page.
        int used = 0;
        for (int i = 0; i < count; ++i) {
            // The 64-bit total keeps the product from overflowing. Needs of 30 and 60 in 100 gain
            // 3 and 6, and the last column takes the odd pixel: 33 and 67. Needs that are all zero
            // share the width evenly.
            const long long extra = total > 0 ? (available - total) * natural[i] / total : (available - total) / count;
            widths[i] = natural[i] + static_cast<int>(extra);
            used += widths[i];
        }
        widths[count - 1] += available - used;
        return widths;
    }
    // Too wide: narrow columns keep their need, the wide ones share the rest equally.
    std::vector<int> order(natural.size());
    std::iota(order.begin(), order.end(), 0);
    // Going from narrowest to widest lets each column that keeps its need raise the share of those
    // after it. Needs 50, 300 and 200 in 300: 50 is kept, then the other two get 125 each.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return natural[a] < natural[b]; });
    int remaining = available;
    for (int k = 0; k < count; ++k) {
        const int share = remaining / (count - k);
        const int column = order[k];
        if (natural[column] <= share) {
            widths[column] = natural[column];
            remaining -= natural[column];
            continue;
        }
        for (int j = k; j < count; ++j) {
            // Dividing what is left by the columns still to serve loses no pixel to rounding: 100
            // over three gives 33, 33 and 34.
            widths[order[j]] = remaining / (count - j);
            remaining -= widths[order[j]];
        }
        break;
    }
    return widths;
}

void PrintLayout::Clear()
{
    *this = PrintLayout();
}

bool PrintLayout::Compute(const PrintPageMetrics& page, int lineHeight, int titleHeight,
                          const std::vector<CPString>& headers, const std::vector<std::vector<CPString>>& rows,
                          const MeasureText& measure, bool rightToLeft)
{
    Clear();
    const int columns = static_cast<int>(headers.size());
    if (columns == 0 || lineHeight <= 0 || page.printableWidth <= 0 || page.printableHeight <= 0 || !measure)
        return false;
    titleHeight = std::max(titleHeight, lineHeight);
    // Set after Clear, which resets this flag along with everything else.
    m_rightToLeft = rightToLeft;

    // Margins measured from the paper's edge, never outside the printable area.
    const int paperWidth = page.paperWidth > 0 ? page.paperWidth : page.printableWidth;
    const int paperHeight = page.paperHeight > 0 ? page.paperHeight : page.printableHeight;
    const int marginX = TenthsMmToDevice(kMarginTenthsMm, page.dpiX > 0 ? page.dpiX : 96);
    const int marginY = TenthsMmToDevice(kMarginTenthsMm, page.dpiY > 0 ? page.dpiY : 96);
    // The offset is subtracted because the origin is the printable area's corner, not the paper's:
    // a margin of 354 with an offset of 100 starts at 254.
    m_content.left = std::max(marginX - page.offsetX, 0);
    m_content.top = std::max(marginY - page.offsetY, 0);
    m_content.right = std::min(paperWidth - marginX - page.offsetX, page.printableWidth);
    m_content.bottom = std::min(paperHeight - marginY - page.offsetY, page.printableHeight);

    m_cellPadding = std::max(lineHeight / 4, 1);
    m_rowHeight = lineHeight + lineHeight / 3;
    const int gap = lineHeight / 2;
    m_title = RECT{m_content.left, m_content.top, m_content.right, m_content.top + titleHeight};
    m_heading = RECT{m_content.left, m_title.bottom + gap, m_content.right, m_title.bottom + gap + m_rowHeight};
    m_foot = RECT{m_content.left, m_content.bottom - lineHeight, m_content.right, m_content.bottom};
    // The rule under the headings takes part of the gap below them.
    m_rowsTop = m_heading.bottom + gap / 2;
    const int rowsBottom = m_foot.top - gap;
    const int width = m_content.right - m_content.left;
    // Room for one row is required here, which also keeps the divisor of the page count below from
    // being zero.
    if (width <= 0 || rowsBottom - m_rowsTop < m_rowHeight) {
        Clear();
        return false;
    }
    m_rowsPerPage = (rowsBottom - m_rowsTop) / m_rowHeight;
    m_rowCount = static_cast<int>(rows.size());
    // Rounds up: 15 rows at 7 a page make 3 pages.
    m_pageCount = std::max(1, (m_rowCount + m_rowsPerPage - 1) / m_rowsPerPage);

    // Each column as wide as its widest text (heading included), padding on both sides.
    std::vector<int> natural(headers.size(), 0);
    for (int c = 0; c < columns; ++c)
        natural[c] = measure(headers[c]);
    for (const std::vector<CPString>& row : rows) {
        // Cells beyond the headings are ignored.
        const int cells = std::min(columns, static_cast<int>(row.size()));
        for (int c = 0; c < cells; ++c) {
            if (!row[c].IsEmpty())
                natural[c] = std::max(natural[c], measure(row[c]));
        }
    }
    for (int& need : natural)
        need += 2 * m_cellPadding;
    m_widths = FitColumns(natural, width);
    return true;
}

int PrintLayout::GetFirstRow(int page) const
{
    // A page out of range starts past the last row, so its range of rows is empty.
    if (page < 0 || page >= m_pageCount)
        return m_rowCount;
    return std::min(page * m_rowsPerPage, m_rowCount);
}

int PrintLayout::GetRowCountOnPage(int page) const
{
    if (page < 0 || page >= m_pageCount)
        return 0;
    return std::min(m_rowsPerPage, m_rowCount - GetFirstRow(page));
}

RECT PrintLayout::GetRowLine(int index) const
{
    const int top = m_rowsTop + index * m_rowHeight;
    return RECT{m_content.left, top, m_content.right, top + m_rowHeight};
}

RECT PrintLayout::GetCell(const RECT& line, int column) const
{
    if (column < 0 || column >= static_cast<int>(m_widths.size()))
        return RECT{line.left, line.top, line.left, line.bottom};
    int start = 0;
    for (int c = 0; c < column; ++c)
        start += m_widths[c];
    const int width = m_widths[column];
    // Mirrored from the right edge: in a line from 0 to 300 with widths 50, 125 and 125, column 1
    // spans 125 to 250.
    if (m_rightToLeft)
        return RECT{line.right - start - width, line.top, line.right - start, line.bottom};
    return RECT{line.left + start, line.top, line.left + start + width, line.bottom};
}
