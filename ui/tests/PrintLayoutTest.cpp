#include <windows.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>
#include "PrintLayout.h"
#include "ScopedGdi.h"
#include "TablePrinter.h"

namespace {

// An A4 page as a 300-dpi printer reports it: 2480 x 3508 pixels of paper, 0.25 inch it cannot print on
// each side.
PrintPageMetrics A4(int dpi)
{
    PrintPageMetrics page;
    page.paperWidth = 2480 * dpi / 300;
    page.paperHeight = 3508 * dpi / 300;
    page.offsetX = page.offsetY = dpi / 4;
    page.printableWidth = page.paperWidth - 2 * page.offsetX;
    page.printableHeight = page.paperHeight - 2 * page.offsetY;
    page.dpiX = page.dpiY = dpi;
    return page;
}

// Every character 10 units wide.
int TenPerCharacter(const CPString& text)
{
    return 10 * static_cast<int>(text.GetLength());
}

std::vector<std::vector<CPString>> Rows(int count)
{
    std::vector<std::vector<CPString>> rows;
    for (int i = 0; i < count; ++i) {
        wchar_t name[32];
        swprintf_s(name, L"Entry %04d", i);
        rows.push_back({name, L"+49 30 1234567", L"Org", L"030 1"});
    }
    return rows;
}

const std::vector<CPString> kHeaders = {L"Name", L"Fax Number", L"Organization", L"Phone Number"};

TEST(PrintColumns, FitTheWidthWhetherTheTextsAreNarrowOrWide)
{
    struct Case
    {
        std::vector<int> natural;
        int available;
        std::vector<int> expected;
    } cases[] = {
        // Room to spare: shared in proportion to the need, the rounding left over to the last column.
        {{100, 50, 50}, 400, {200, 100, 100}},
        {{10, 10, 10}, 100, {33, 33, 34}},
        // Exactly the width.
        {{300, 200}, 500, {300, 200}},
        // Too wide: the narrow columns keep their need, the wide ones share the rest equally.
        {{1000, 50, 300, 40}, 600, {255, 50, 255, 40}},
        {{900, 900}, 600, {300, 300}},
        // No room or no columns.
        {{100, 100}, 0, {0, 0}},
        {{}, 100, {}},
    };
    for (const Case& c : cases) {
        const std::vector<int> widths = PrintLayout::FitColumns(c.natural, c.available);
        EXPECT_EQ(widths, c.expected) << "available " << c.available;
        if (!c.natural.empty() && c.available > 0) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.available);
        }
    }
}

TEST(PrintLayout, PaginatesWholeRowsInsideTheMarginsAtAnyResolution)
{
    PrintLayout layout;
    ASSERT_TRUE(layout.Compute(A4(300), 50, 60, kHeaders, Rows(1000), TenPerCharacter, false));
    const int perPage = layout.GetRowsPerPage();
    ASSERT_GT(perPage, 20);
    EXPECT_EQ(layout.GetPageCount(), (1000 + perPage - 1) / perPage);

    // 15 mm from the paper's edge (177 pixels at 300 dpi), measured in the printable area's coordinates.
    EXPECT_EQ(layout.GetContent().left, 177 - 75);
    EXPECT_EQ(layout.GetContent().top, 177 - 75);
    EXPECT_EQ(layout.GetContent().right, 2480 - 177 - 75);
    // Title, headings, rows and foot one below the other; the last row of a full page ends above the foot,
    // and one more would not.
    EXPECT_LE(layout.GetTitleLine().bottom, layout.GetHeadingLine().top);
    EXPECT_LE(layout.GetHeadingLine().bottom, layout.GetRowLine(0).top);
    EXPECT_LT(layout.GetRowLine(perPage - 1).bottom, layout.GetFootLine().top);
    // (half a line, 25 units, stays free above the foot)
    EXPECT_LE(layout.GetRowLine(perPage - 1).bottom, layout.GetFootLine().top - 25);
    EXPECT_GT(layout.GetRowLine(perPage).bottom, layout.GetFootLine().top - 25);
    EXPECT_LE(layout.GetFootLine().bottom, layout.GetContent().bottom);

    // Every row on exactly one page, in order.
    int next = 0;
    for (int page = 0; page < layout.GetPageCount(); ++page) {
        EXPECT_EQ(layout.GetFirstRow(page), next);
        const int count = layout.GetRowCountOnPage(page);
        EXPECT_GE(count, 1);
        EXPECT_LE(count, perPage);
        next += count;
    }
    EXPECT_EQ(next, 1000);
    EXPECT_EQ(layout.GetRowCountOnPage(layout.GetPageCount()), 0);

    // Twice the resolution with the font twice as many pixels high: the same rows on a page (give or take
    // the rounding of the spacing).
    PrintLayout fine;
    ASSERT_TRUE(fine.Compute(A4(600), 100, 120, kHeaders, Rows(1000), TenPerCharacter, false));
    EXPECT_NEAR(fine.GetRowsPerPage(), perPage, 1);
    EXPECT_EQ(fine.GetContent().left, 2 * layout.GetContent().left);
}

TEST(PrintLayout, PageCountAtTheEdgesOfAPage)
{
    PrintLayout layout;
    ASSERT_TRUE(layout.Compute(A4(300), 50, 60, kHeaders, Rows(1), TenPerCharacter, false));
    const int perPage = layout.GetRowsPerPage();
    struct Case
    {
        int rows;
        int pages;
        int onLastPage;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {perPage, 1, perPage}, {perPage + 1, 2, 1}, {2 * perPage, 2, perPage}};
    for (const Case& c : cases) {
        ASSERT_TRUE(layout.Compute(A4(300), 50, 60, kHeaders, Rows(c.rows), TenPerCharacter, false));
        EXPECT_EQ(layout.GetPageCount(), c.pages) << c.rows << " rows";
        EXPECT_EQ(layout.GetRowCountOnPage(c.pages - 1), c.onLastPage) << c.rows << " rows";
    }
    // A page that cannot hold the title, the headings, the foot and one row lays out nothing.
    PrintPageMetrics tiny = A4(300);
    tiny.paperHeight = 600;
    tiny.printableHeight = 450;
    EXPECT_FALSE(layout.Compute(tiny, 50, 60, kHeaders, Rows(3), TenPerCharacter, false));
    EXPECT_EQ(layout.GetPageCount(), 0);
    EXPECT_FALSE(layout.Compute(A4(300), 50, 60, {}, Rows(3), TenPerCharacter, false));
}

TEST(PrintLayout, ColumnsFollowTheWidestTextAndMirrorRightToLeft)
{
    std::vector<std::vector<CPString>> rows = Rows(3);
    rows[1][2] = L"A much longer organisation name";
    PrintLayout ltr, rtl;
    ASSERT_TRUE(ltr.Compute(A4(300), 50, 60, kHeaders, rows, TenPerCharacter, false));
    ASSERT_TRUE(rtl.Compute(A4(300), 50, 60, kHeaders, rows, TenPerCharacter, true));
    const std::vector<int>& widths = ltr.GetColumnWidths();
    ASSERT_EQ(widths.size(), 4u);
    // The organisation column holds its longest text, the others their headings or numbers.
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_GE(widths[2], 310 + 2 * ltr.GetCellPadding());
    EXPECT_EQ(rtl.GetColumnWidths(), widths);

    const RECT line = ltr.GetRowLine(0);
    const RECT& content = ltr.GetContent();
    EXPECT_EQ(ltr.GetCell(line, 0).left, content.left);
    EXPECT_EQ(ltr.GetCell(line, 3).right, content.right);
    EXPECT_EQ(rtl.GetCell(line, 0).right, content.right);
    EXPECT_EQ(rtl.GetCell(line, 3).left, content.left);
    for (int c = 0; c < 4; ++c) {
        const RECT left = ltr.GetCell(line, c);
        const RECT right = rtl.GetCell(line, c);
        EXPECT_EQ(right.left - content.left, content.right - left.right) << "column " << c;
        EXPECT_EQ(right.right - right.left, left.right - left.left) << "column " << c;
    }
}

// ---- Drawing: the pages recorded in a metafile stand in for a printer ------------------------------------

struct DrawnText
{
    std::wstring text;
    POINTL at;
};

// The texts a metafile draws, in drawing order.
std::vector<DrawnText> TextsOf(HENHMETAFILE metafile)
{
    std::vector<DrawnText> texts;
    ::EnumEnhMetaFile(
        nullptr, metafile,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM param) -> int {
            if (record->iType == EMR_EXTTEXTOUTW) {
                const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
                const auto* chars =
                    reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + text->emrtext.offString);
                reinterpret_cast<std::vector<DrawnText>*>(param)->push_back(
                    {std::wstring(chars, text->emrtext.nChars), text->emrtext.ptlReference});
            }
            return 1;
        },
        &texts, nullptr);
    return texts;
}

// Draws page of table into a metafile made for the screen and returns what it drew; pages: the page count.
std::vector<DrawnText> DrawPage(const PrintTable& table, int page, int* pages = nullptr)
{
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    std::vector<DrawnText> texts;
    {
        TablePrinter printer(dc, table);
        EXPECT_TRUE(printer.IsLaidOut());
        if (pages)
            *pages = printer.GetPageCount();
        printer.DrawPage(page);
    }
    HENHMETAFILE metafile = ::CloseEnhMetaFile(dc);
    texts = TextsOf(metafile);
    ::DeleteEnhMetaFile(metafile);
    return texts;
}

const DrawnText* Find(const std::vector<DrawnText>& texts, const std::wstring& part)
{
    for (const DrawnText& text : texts) {
        if (text.text.find(part) != std::wstring::npos)
            return &text;
    }
    return nullptr;
}

PrintTable TableOf(int rows, bool rightToLeft)
{
    PrintTable table;
    table.title = L"Office.xpb";
    table.date = L"Friday, 18 December 2026";
    table.pageFormat = L"Page %d of %d";
    table.headers = kHeaders;
    table.rows = Rows(rows);
    table.rightToLeft = rightToLeft;
    table.leftToRightColumns = {1, 3};
    return table;
}

TEST(TablePrinter, EveryPageCarriesTitleDateHeadingsItsRowsAndItsNumber)
{
    const PrintTable table = TableOf(200, false);
    int pages = 0;
    const std::vector<DrawnText> first = DrawPage(table, 0, &pages);
    ASSERT_GE(pages, 3);
    const std::wstring lastNumber = L"Page " + std::to_wstring(pages) + L" of " + std::to_wstring(pages);
    for (const std::wstring& part :
         {std::wstring(L"Office.xpb"), std::wstring(L"December 2026"), std::wstring(L"Fax Number"),
          std::wstring(L"Phone Number"), std::wstring(L"Entry 0000"), L"Page 1 of " + std::to_wstring(pages)})
        EXPECT_NE(Find(first, part), nullptr) << "page 1 lacks " << std::string(part.begin(), part.end());

    const std::vector<DrawnText> last = DrawPage(table, pages - 1);
    EXPECT_NE(Find(last, L"Entry 0199"), nullptr);
    EXPECT_NE(Find(last, lastNumber), nullptr);
    EXPECT_NE(Find(last, L"Office.xpb"), nullptr);
    EXPECT_NE(Find(last, L"Organization"), nullptr);
    // No row on two pages.
    EXPECT_EQ(Find(last, L"Entry 0000"), nullptr);
    EXPECT_EQ(Find(first, L"Entry 0199"), nullptr);
    size_t rowsDrawn = 0;
    for (int page = 0; page < pages; ++page) {
        for (const DrawnText& text : DrawPage(table, page))
            rowsDrawn += text.text.rfind(L"Entry ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(rowsDrawn, 200u);
}

TEST(TablePrinter, RightToLeftPutsTheNameColumnRightAndKeepsNumbersInOrder)
{
    const std::vector<DrawnText> ltr = DrawPage(TableOf(5, false), 0);
    const std::vector<DrawnText> rtl = DrawPage(TableOf(5, true), 0);
    const DrawnText* nameLtr = Find(ltr, L"Entry 0001");
    const DrawnText* faxLtr = Find(ltr, L"+49 30 1234567");
    const DrawnText* nameRtl = Find(rtl, L"Entry 0001");
    const DrawnText* faxRtl = Find(rtl, L"+49 30 1234567");
    ASSERT_TRUE(nameLtr && faxLtr && nameRtl && faxRtl);
    EXPECT_LT(nameLtr->at.x, faxLtr->at.x);
    EXPECT_GT(nameRtl->at.x, faxRtl->at.x);
    // The number is drawn as one left-to-right run inside the right-to-left line.
    EXPECT_EQ(faxRtl->text, L"\x202A+49 30 1234567\x202C");
    EXPECT_EQ(nameRtl->text, L"Entry 0001");
    // So is the book's file name.
    ASSERT_TRUE(Find(rtl, L"Office.xpb"));
    EXPECT_EQ(Find(rtl, L"Office.xpb")->text, L"\x202AOffice.xpb\x202C");
}

TEST(TablePrinter, FontsFollowTheResolutionOfTheDC)
{
    // A printer-like DC is not to be had without a printer; a screen metafile has the screen's 96 dpi, and
    // the row height must come out of the font sized for it (10 points: 13 pixels plus spacing).
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const PrintTable table = TableOf(10, false);
    {
        TablePrinter printer(dc, table);
        ASSERT_TRUE(printer.IsLaidOut());
        const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
        const int rowHeight = printer.GetLayout().GetRowHeight();
        EXPECT_GE(rowHeight, ::MulDiv(10, dpi, 72));
        EXPECT_LE(rowHeight, 2 * ::MulDiv(10, dpi, 72));
    }
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(dc));
}

}  // namespace
