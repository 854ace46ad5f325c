/*
 * Checks image buttons, their bitmaps and their tips on real windows made from the program's
 * dialog templates. Painting tests send a draw request to an off-screen canvas and compare its
 * pixels with a second button without images, which yields the bare frame, and with the bitmap
 * taken straight from the resources or a frame drawn by the theme library. Later tests draw
 * pictures into dialogs, a mirrored one included, and search for them on the window's pixels. A
 * few dialog-base tests sit in between, and themed cases do not run where visual styles are off.
 */
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "AddButtonTip.h"
#include "DialogBase.h"
#include "ImageButton.h"
#include "OperatingSystem.h"
#include "ImageButtonSet.h"
#include "ModalResponder.h"
#include "TestDialog.h"
#include "TestFiles.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "TransparentBitmap.h"
#include "resource.h"

namespace {

constexpr WORD kButtonId = IDC_MAIN_NEW_ENTRY;  // in the main window, beside IDC_MAIN_EDIT of the same size
constexpr COLORREF kGreen = RGB(0, 128, 0);

// Handles nothing beyond accepting WM_INITDIALOG. Draw requests from the buttons get no answer
// here, so what the tests see comes from the button objects they call themselves.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// The main window's template, with its image buttons.
struct ButtonDialog
{
    ButtonDialog()
    {
        window = uitest::CreateFromTemplate(IDD_MAIN_WINDOW, &PlainProc);
        button = ::GetDlgItem(window, kButtonId);
        other = ::GetDlgItem(window, IDC_MAIN_EDIT);
    }
    // Tests declare this before their CImageButton objects. Locals are destroyed in reverse order,
    // so the buttons detach while their windows still exist.
    ~ButtonDialog() { ::DestroyWindow(window); }
    HWND window = nullptr;
    HWND button = nullptr;
    HWND other = nullptr;  // a second image button of the same size
};

// Paints the button as WM_DRAWITEM would, into a 32-bit canvas of the button's size.
std::unique_ptr<uitest::Canvas> Paint(CImageButton& b, HWND button, UINT state)
{
    RECT rect{};
    ::GetClientRect(button, &rect);
    // The canvas starts in a colour that is unlikely in any frame, so a pixel still holding it was
    // not painted.
    auto canvas = std::make_unique<uitest::Canvas>(rect.right, rect.bottom, RGB(1, 2, 3));
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = kButtonId;
    item.itemAction = ODA_DRAWENTIRE;
    // The state comes from the caller and not from the window, so a test can paint a pressed or
    // disabled look without changing the button.
    item.itemState = state;
    item.hwndItem = button;
    item.hDC = canvas->dc;
    item.rcItem = rect;
    b.DrawItem(item);
    return canvas;
}

// The bitmap stretched to the image size as the button stretches it, for comparison pixel by pixel.
std::unique_ptr<uitest::Canvas> Reference(UINT bitmapId, SIZE size)
{
    TransparentBitmap bitmap;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(bitmap.LoadBitmapResource(bitmapId));
    const SIZE natural = bitmap.GetSize();
    // When size equals the bitmap's own size the stretch copies pixel for pixel; COLORONCOLOR
    // keeps it from blending colours, which would blur the edge of the transparent green.
    auto canvas = std::make_unique<uitest::Canvas>(size.cx, size.cy, RGB(0, 0, 0));
    HDC memory = ::CreateCompatibleDC(canvas->dc);
    // The old object goes back in before the memory context is deleted; the bitmap stays owned by
    // the TransparentBitmap.
    HGDIOBJ old = ::SelectObject(memory, bitmap.GetHandle());
    ::SetStretchBltMode(canvas->dc, COLORONCOLOR);
    ::StretchBlt(canvas->dc, 0, 0, size.cx, size.cy, memory, 0, 0, natural.cx, natural.cy, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return canvas;
}

// Every image pixel shows the bitmap; every transparent one shows what the frame left there, combined
// with the mask background as the masked blit does (unchanged for a white background).
void ExpectImage(const uitest::Canvas& painted, const uitest::Canvas& frameOnly, const uitest::Canvas& reference,
                 POINT at, COLORREF background, int* opaqueCount = nullptr)
{
    int opaque = 0, transparent = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const COLORREF image = reference.At(x, y);
            const COLORREF got = painted.At(at.x + x, at.y + y);
            if (image == kGreen) {
                const COLORREF under = frameOnly.At(at.x + x, at.y + y);
                // Works bit by bit: where background has a 1 the pixel below shows, where it has a
                // 0 the image colour stays. Take the green channel with image 0x80 and under 0xF0.
                // A background of 0xFF gives ((0xF0 ^ 0x80) & 0xFF) ^ 0x80 = 0xF0, unchanged. A
                // background of 0xE3 gives (0x70 & 0xE3) ^ 0x80 = 0xE0.
                const COLORREF expected = ((under ^ image) & background) ^ image;
                ASSERT_EQ(got, expected) << "transparent pixel " << x << "," << y;
                ++transparent;
            } else {
                ASSERT_EQ(got, image) << "image pixel " << x << "," << y;
                ++opaque;
            }
        }
    // Both kinds must occur; with an image that is all green or has no green at all, one half of
    // the comparison would have tested nothing.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(transparent, 0);
    if (opaqueCount)
        *opaqueCount = opaque;
}

bool SameCanvas(const uitest::Canvas& a, const uitest::Canvas& b)
{
    // Walks the size of the first canvas, so the second must be at least as large. The callers
    // pass canvases made for buttons or windows of equal size.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

TEST(TransparentBitmap, LoadsProgramBitmapsAndReportsMissingOnes)
{
    TransparentBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmapResource(IDB_NEW_ENTRY));
    EXPECT_EQ(bitmap.GetSize().cx, 16);
    EXPECT_EQ(bitmap.GetTransparentColor(), kGreen);
    // A failed load also drops the bitmap loaded before, so the handle is null afterwards and the
    // old picture cannot be drawn by mistake.
    EXPECT_FALSE(bitmap.LoadBitmapResource(9999));
    EXPECT_EQ(bitmap.GetHandle(), nullptr);
}

TEST(ImageButton, AttachSizesTheButtonAndCentresTheImage)
{
    ButtonDialog d;
    CImageButton b;
    ASSERT_TRUE(b.SetBitmaps(IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED));
    b.Attach(d.window, d.button);
    RECT rect{};
    ::GetWindowRect(d.button, &rect);
    // Attach resizes the button itself; no size was given, so this is its default at 96 dpi.
    EXPECT_EQ(rect.right - rect.left, 21);
    EXPECT_EQ(rect.bottom - rect.top, 22);
    // The image keeps its own size, centred: never stretched or squeezed.
    EXPECT_EQ(b.GetImageSize().cx, 16);
    EXPECT_EQ(b.GetImageSize().cy, 16);
    // Whole-number division: (21 - 16) / 2 gives 2, which leaves 2 pixels on the left and 3 on the
    // right. Vertically (22 - 16) / 2 gives 3 on both sides.
    EXPECT_EQ(b.GetImageOffset().x, (21 - 16) / 2);
    EXPECT_EQ(b.GetImageOffset().y, (22 - 16) / 2);

    // A single missing bitmap is enough to make the call fail, whichever of the two it is.
    EXPECT_FALSE(b.SetBitmaps(IDB_NEW_ENTRY, 9999));
    EXPECT_FALSE(b.SetBitmaps(9999, IDB_NEW_ENTRY_DISABLED));
}

TEST(TransparentBitmap, TakesTheImageDrawnForTheNearestDpi)
{
    // The help image shows where the choice changes. Its sizes 16, 20, 24 and 32 belong to 96,
    // 120, 144 and 192 dpi. Halfway between two of them the larger is taken: 107 still gives 16
    // but 108 gives 20, 132 gives 24 and 168 gives 32. Above 192 there is nothing larger, so 288
    // stays at 32. The about picture has no image for 144 dpi and gives the smaller one there,
    // although 192 is just as near.
    static constexpr struct
    {
        UINT bitmap;
        UINT dpi;
        LONG width, height;
    } kCases[] = {
        {IDB_HELP, 96, 16, 16},
        {IDB_HELP, 107, 16, 16},
        {IDB_HELP, 108, 20, 20},
        {IDB_HELP, 120, 20, 20},
        {IDB_HELP, 132, 24, 24},
        {IDB_HELP, 144, 24, 24},
        {IDB_HELP, 168, 32, 32},
        {IDB_HELP, 192, 32, 32},
        {IDB_HELP, 288, 32, 32},
        {IDB_NEXT_ENTRY, 144, 21, 15},
        {IDB_CHECKBOX, 144, 51, 17},
        {IDB_CONVERT_PICTURE, 144, 72, 72},
        {IDB_ABOUT_PICTURE, 144, 496, 320},  // drawn at 96 and 192 dpi only: the smaller one
        {IDB_ABOUT_PICTURE, 192, 992, 640},
    };
    for (const auto& c : kCases) {
        TransparentBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmapResourceForDpi(c.bitmap, c.dpi)) << c.bitmap << " at " << c.dpi;
        EXPECT_EQ(bitmap.GetSize().cx, c.width) << c.bitmap << " at " << c.dpi;
        EXPECT_EQ(bitmap.GetSize().cy, c.height) << c.bitmap << " at " << c.dpi;
    }
    TransparentBitmap missing;
    EXPECT_FALSE(missing.LoadBitmapResourceForDpi(9999, 144));
}

// At 144 dpi (a window moved to such a screen) the button is half as large again, its image is the one
// drawn for 144 dpi, whole inside the button, and painted pixel for pixel as drawn.
TEST(ImageButton, At144DpiTheButtonGrowsAndItsImageIsDrawnForIt)
{
    ButtonDialog d;
    CImageButton b, frame;
    ASSERT_TRUE(b.SetBitmaps(IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED));
    b.Attach(d.window, d.button);
    // Called after Attach, as for a window that moves to another screen. The button goes from 21
    // by 22 to 32 by 33, since 21 * 144 / 96 = 31.5 is rounded up and 22 * 144 / 96 = 33.
    b.SetDpi(144);
    // The bare-frame button must be brought to the same dpi, or the two canvases would differ in
    // size.
    frame.Attach(d.window, d.other);
    frame.SetDpi(144);
    RECT rect{};
    ::GetClientRect(d.button, &rect);
    EXPECT_EQ(rect.right, 32);
    EXPECT_EQ(rect.bottom, 33);
    const SIZE image = b.GetImageSize();
    const POINT at = b.GetImageOffset();
    EXPECT_EQ(image.cx, 24);
    EXPECT_EQ(image.cy, 24);
    EXPECT_GE(at.x, 2);
    EXPECT_GE(at.y, 2);
    EXPECT_LE(at.x + image.cx, rect.right - 2);
    EXPECT_LE(at.y + image.cy + 1, rect.bottom - 2);  // pressed, one pixel lower, still inside the frame

    TransparentBitmap drawn;
    ASSERT_TRUE(drawn.LoadBitmapResourceForDpi(IDB_NEW_ENTRY, 144));
    // Names the 144-dpi resource by its own id, so the expected pixels do not depend on the choice
    // by dpi that is being tested. The size passed is the bitmap's own, which makes the stretch a
    // plain copy.
    auto reference = Reference(IDB_NEW_ENTRY + IDB_AT_144, drawn.GetSize());
    ExpectImage(*Paint(b, d.button, 0), *Paint(frame, d.other, 0), *reference, at, RGB(255, 255, 255));
    auto disabled = Reference(IDB_NEW_ENTRY_DISABLED + IDB_AT_144, drawn.GetSize());
    ExpectImage(*Paint(b, d.button, ODS_DISABLED), *Paint(frame, d.other, ODS_DISABLED), *disabled, at,
                RGB(255, 255, 255));

    // Back on a 96-dpi screen: the template's size and the small image again.
    b.SetDpi(96);
    ::GetClientRect(d.button, &rect);
    EXPECT_EQ(rect.right, 21);
    EXPECT_EQ(b.GetImageSize().cx, 16);
}

// The parameter picks the frame: true for the classic one, false for the one drawn by visual
// styles.
class ImageButtonPaint : public ::testing::TestWithParam<bool>
{};

TEST_P(ImageButtonPaint, ImageTransparencyPressedOffsetAndDisabledImage)
{
    const bool classic = GetParam();
    if (!classic && !OperatingSystem::IsUiThemeEnabled())
        GTEST_SKIP() << "visual styles are off on this system";
    ButtonDialog d;
    CImageButton b, frame;
    ASSERT_TRUE(b.SetBitmaps(IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED));
    b.Attach(d.window, d.button);
    if (classic) {
        // For b this comes after Attach and for frame before it; the painted frames have to match
        // either way.
        b.UseClassicFrame();
        frame.UseClassicFrame();
    }
    EXPECT_EQ(b.IsThemed(), !classic);
    frame.Attach(d.window, d.other);  // same geometry, no images: paints the frame alone
    const POINT at = b.GetImageOffset();
    // References are taken at the image size the button reports, so they line up with its painting
    // from the offset on.
    auto normalRef = Reference(IDB_NEW_ENTRY, b.GetImageSize());
    auto disabledRef = Reference(IDB_NEW_ENTRY_DISABLED, b.GetImageSize());

    {
        auto painted = Paint(b, d.button, 0);
        auto bare = Paint(frame, d.other, 0);
        ExpectImage(*painted, *bare, *normalRef, at, RGB(255, 255, 255));
        // The frame is drawn over the whole button: the canvas colour is gone from the corners' inside.
        EXPECT_NE(bare->At(2, bare->height / 2), RGB(1, 2, 3));
        if (classic) {
            // The classic frame has a black outline, checked halfway down the left edge and so
            // away from the corners.
            EXPECT_EQ(bare->At(0, bare->height / 2), RGB(0, 0, 0));
        }
    }
    {
        auto painted = Paint(b, d.button, ODS_SELECTED);
        auto bare = Paint(frame, d.other, ODS_SELECTED);
        // A pressed button draws its image one pixel lower. Its mask background is the highlight
        // colour and not white, so transparent pixels keep the frame only in the bits that are set
        // in that colour.
        ExpectImage(*painted, *bare, *normalRef, POINT{at.x, at.y + 1}, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    {
        auto painted = Paint(b, d.button, ODS_DISABLED);
        auto bare = Paint(frame, d.other, ODS_DISABLED);
        // The disabled image stays at the normal offset and uses the white mask background again.
        ExpectImage(*painted, *bare, *disabledRef, at, RGB(255, 255, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ImageButtonPaint, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Classic" : "Themed"; });

// Every pen, brush and bitmap a paint selects into the button's context is selected out again (an
// object left selected cannot be deleted and leaks with each paint), and the colours are put back.
TEST(ImageButton, PaintingLeavesTheContextAsItFoundIt)
{
    ButtonDialog d;
    for (const bool classic : {true, false}) {
        if (!classic && !OperatingSystem::IsUiThemeEnabled())
            continue;
        // A new button for each kind of frame. It is destroyed at the end of the pass, which gives
        // the window its procedure back before the next one attaches.
        CImageButton b;
        ASSERT_TRUE(b.SetBitmaps(IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED));
        if (classic)
            b.UseClassicFrame();
        b.Attach(d.window, d.button);
        // These states cover the raised, pressed, disabled and focused ways of drawing, and focus
        // together with press.
        for (const UINT state : {0u, unsigned(ODS_SELECTED), unsigned(ODS_DISABLED), unsigned(ODS_FOCUS),
                                 unsigned(ODS_FOCUS | ODS_SELECTED)}) {
            RECT rect{};
            ::GetClientRect(d.button, &rect);
            uitest::Canvas canvas(rect.right, rect.bottom, RGB(1, 2, 3));
            // Noted before the paint, so whatever the context held at first is the measure, not
            // some assumed default object.
            const HGDIOBJ pen = ::GetCurrentObject(canvas.dc, OBJ_PEN);
            const HGDIOBJ brush = ::GetCurrentObject(canvas.dc, OBJ_BRUSH);
            const HGDIOBJ bitmap = ::GetCurrentObject(canvas.dc, OBJ_BITMAP);
            const COLORREF text = ::GetTextColor(canvas.dc), background = ::GetBkColor(canvas.dc);
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = state;
            item.hwndItem = d.button;
            item.hDC = canvas.dc;
            item.rcItem = rect;
            b.DrawItem(item);
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_PEN), pen) << classic << " state " << state;
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_BRUSH), brush) << classic << " state " << state;
            EXPECT_EQ(::GetCurrentObject(canvas.dc, OBJ_BITMAP), bitmap) << classic << " state " << state;
            EXPECT_EQ(::GetTextColor(canvas.dc), text);
            EXPECT_EQ(::GetBkColor(canvas.dc), background);
        }
    }
}

TEST(ImageButton, WithoutADisabledImageADisabledButtonShowsOnlyItsFrame)
{
    ButtonDialog d;
    CImageButton b, frame;
    // Zero means that there is no disabled image and is accepted, unlike an id that cannot be
    // found.
    ASSERT_TRUE(b.SetBitmaps(IDB_HELP, 0));
    b.UseClassicFrame();
    frame.UseClassicFrame();
    b.Attach(d.window, d.button);
    frame.Attach(d.window, d.other);
    EXPECT_TRUE(SameCanvas(*Paint(b, d.button, ODS_DISABLED), *Paint(frame, d.other, ODS_DISABLED)));
    // The counterpart of the line above: in the normal state the image must show, so the equality
    // there is not due to an image that is never drawn.
    EXPECT_FALSE(SameCanvas(*Paint(b, d.button, 0), *Paint(frame, d.other, 0)));
}

TEST(ImageButton, ClassicFramesDifferByState)
{
    ButtonDialog d;
    CImageButton frame;
    frame.UseClassicFrame();
    frame.Attach(d.window, d.other);
    auto normal = Paint(frame, d.other, 0);
    auto pressed = Paint(frame, d.other, ODS_SELECTED);
    auto focused = Paint(frame, d.other, ODS_FOCUS);
    // Raised: highlight at the top left inside the black outline; pressed: shadow there instead.
    EXPECT_EQ(normal->At(2, 1 + 1), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    // While pressed the shadow lies on row 1, directly inside the outline, whereas the raised
    // highlight above is read on row 2.
    EXPECT_EQ(pressed->At(2, 1), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_FALSE(SameCanvas(*normal, *focused));
}

TEST(ImageButton, HoverTracksTheMouseOnlyWithVisualStyles)
{
    ButtonDialog d;
    ::SetActiveWindow(d.window);
    ::SetForegroundWindow(d.window);
    // Makes sure the mouse move arrives under the same condition as in the hover test with visual
    // styles below, so that the missing hover comes from the classic frame.
    ASSERT_NE(::GetActiveWindow(), nullptr);

    CImageButton classic;
    classic.UseClassicFrame();
    classic.Attach(d.window, d.button);
    ::SendMessageW(d.button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(classic.IsHot());
}

// Walks the hover state through its changes. A move with no mouse button down switches it on;
// leaving the button or losing the focus switches it off. It is switched on again before
// WM_KILLFOCUS, since otherwise that last check would pass without the message doing anything.
TEST(ImageButton, HoverWithVisualStyles)
{
    if (!OperatingSystem::IsUiThemeEnabled())
        GTEST_SKIP() << "visual styles are off on this system";
    ButtonDialog d;
    ::SetActiveWindow(d.window);
    ASSERT_NE(::GetActiveWindow(), nullptr);
    CImageButton b;
    b.Attach(d.window, d.button);
    ::SendMessageW(d.button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(b.IsHot()) << "a pressed mouse button does not make it hot";
    ::SendMessageW(d.button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(b.IsHot());
    ::SendMessageW(d.button, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(b.IsHot());
    ::SendMessageW(d.button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(b.IsHot());
    ::SendMessageW(d.button, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(b.IsHot());
}

TEST(ImageButton, DestructionGivesTheButtonItsProcedureBack)
{
    ButtonDialog d;
    // Taken before anything attaches, so it is the procedure the button had from its creation.
    const LONG_PTR original = ::GetWindowLongPtrW(d.button, GWLP_WNDPROC);
    {
        // The inner scope ends the object while the button window lives on, so the window's
        // procedure can be read afterwards.
        CImageButton b;
        b.Attach(d.window, d.button);
        EXPECT_NE(::GetWindowLongPtrW(d.button, GWLP_WNDPROC), original);
    }
    EXPECT_EQ(::GetWindowLongPtrW(d.button, GWLP_WNDPROC), original);
}

TEST(ButtonTip, OneToolWithTheTextCutTo259Characters)
{
    ButtonDialog d;
    HWND tip = AddButtonTip(d.button, 3, L"Add a new entry");
    ASSERT_NE(tip, nullptr);
    // A child cannot own a window: the tip is owned by the button's top-level window.
    EXPECT_EQ(::GetWindow(tip, GW_OWNER), d.window);
    EXPECT_TRUE(::GetWindowLongPtrW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    wchar_t text[300] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // A tooltip finds a tool by hwnd and uId together. The button itself is the hwnd here, so the
    // same number on another button would be another tool.
    tool.hwnd = d.button;
    tool.uId = 3;
    tool.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"Add a new entry");

    // The buffer of 300 has room for more than 259 characters, so the cut seen below is made when
    // the tool is added and not when the text is read.
    const std::wstring longText(400, L'a');
    // No tip window is passed, so this tool gets a window of its own and the count in the first
    // window does not change.
    HWND second = AddButtonTip(d.button, 4, longText.c_str());
    tool.uId = 4;
    // Emptied so that the text of the previous read cannot be taken for the answer to this one.
    text[0] = 0;
    ::SendMessageW(second, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text).size(), 259u);

    // A tool added to a tip window that exists already shares that window.
    EXPECT_EQ(AddButtonTip(d.button, 5, L"Remove", tip), tip);
    // Tools 3 and 5 are in this window; tool 4 is in the second one.
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    tool.uId = 5;
    text[0] = 0;
    ::SendMessageW(tip, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, L"Remove");
}

// The tip text the thread's tooltips hold for tool id of button; empty when none has that tool.
std::wstring TipTextOf(HWND button, UINT id)
{
    // Carries the question into the enumeration callback and the answer out of it. The callback
    // captures nothing, as it must to serve as a plain function pointer, and gets this through its
    // LPARAM.
    struct Search
    {
        HWND button;
        UINT id;
        std::wstring text;
    } search{button, id, L""};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            // The thread's other windows are passed over by class name. Returning TRUE goes on to
            // the next window.
            if (_wcsicmp(name, TOOLTIPS_CLASSW) != 0)
                return TRUE;
            wchar_t text[300] = {};
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.hwnd = s.button;
            tool.uId = s.id;
            tool.lpszText = text;
            // The tooltip answers zero when it does not know this tool, and the search goes on.
            // Asking for the text straight away would not tell an unknown tool from one with an
            // empty text.
            if (!::SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
                return TRUE;
            ::SendMessageW(window, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
            s.text = text;
            // Ends the enumeration at the first tooltip that has the tool.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

TEST(ImageButtonSet, EachButtonGetsItsImagesSizeAndOnlyTheTipItNames)
{
    pbtest::LoadEnglishTextsOnce();
    const std::wstring tipText = TextResourceLoader::LoadStringW(TextId::NewEntry).GetString();
    ASSERT_FALSE(tipText.empty()) << "the English text library is not loaded";
    ButtonDialog d;
    CImageButton withTip;
    CImageButton withoutTip;
    // Sets up both buttons from one table. The second row stops after its images and names no tip,
    // and its disabled image is 0.
    SetUpImageButtons(d.window, {24, 25, 14, 11},
                      {
                          {withTip, kButtonId, IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED, TextId::NewEntry, 2},
                          {withoutTip, IDC_MAIN_EDIT, IDB_EDIT, 0},
                      });
    for (HWND button : {d.button, d.other}) {
        RECT rect{};
        ::GetWindowRect(button, &rect);
        // The size asked for in the call replaces the default of 21 by 22.
        EXPECT_EQ(rect.right - rect.left, 24);
        EXPECT_EQ(rect.bottom - rect.top, 25);
    }
    EXPECT_EQ(withTip.GetButtonWindow(), d.button);
    EXPECT_EQ(withoutTip.GetButtonWindow(), d.other);
    // The image drawn for 96 dpi, at its own size.
    EXPECT_EQ(withTip.GetImageSize().cx, 16);
    EXPECT_EQ(withTip.GetImageSize().cy, 16);

    EXPECT_EQ(TipTextOf(d.button, 2), tipText);
    // Nothing may have been added for the second button, so the search over the thread's tooltips
    // comes back empty.
    EXPECT_EQ(TipTextOf(d.other, 1), L"");

    // The images came with the set-up: the disabled button shows its disabled image.
    ::EnableWindow(d.button, FALSE);
    auto disabled = Paint(withTip, d.button, ODS_DISABLED);
    auto plain = Paint(withTip, d.button, 0);
    // Painted from one and the same button object, so the two canvases can differ only through the
    // state passed in.
    EXPECT_FALSE(SameCanvas(*disabled, *plain));
}

// A modal dialog that asks, at WM_INITDIALOG, for work after its first paint, and notes how it found
// itself when the work ran.
class AfterPaintProbe : public CDialogBase
{
public:
    AfterPaintProbe() : CDialogBase(IDD_CONVERT_PROMPT, IDD_CONVERT_PROMPT) {}
    int runs = 0;
    // Set when WM_PAINT arrives. The work copies it into ranAfterPaint while it runs, because by
    // the end of the test it would be true whichever came first.
    bool painted = false;
    bool ranShown = false;
    bool ranAfterPaint = false;

protected:
    BOOL OnInitDialog() override
    {
        // The work is handed over while the dialog is still being initialised and runs later. It
        // uses this, so the probe must outlive the dialog, as the local in the test does.
        AfterFirstPaint([this] {
            ++runs;
            ranShown = ::IsWindowVisible(m_window) != FALSE;
            ranAfterPaint = painted;
        });
        return TRUE;
    }
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the base gets the message, so the mark is already there if the base starts
        // the work while handling this paint.
        if (message == WM_PAINT)
            painted = true;
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
};

// A modal dialog is shown only once the queue is empty; work timed from WM_INITDIALOG would run before the
// user sees anything.
TEST(DialogBase, WorkAfterTheFirstPaintRunsOnceTheDialogIsShownAndPainted)
{
    AfterPaintProbe probe;
    // Runs while RunModal blocks. It pumps messages for up to 100 rounds with a sleep of 5 ms,
    // about half a second, or until the work has run. The dialog is ended in either case, so a
    // failure shows up in the checks below and not as a hang.
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        for (int i = 0; i < 100 && probe.runs == 0; ++i) {
            pbtest::PumpMessages();
            ::Sleep(5);
        }
        ::EndDialog(w.window, IDCANCEL);
    });
    probe.RunModal(nullptr, false);
    // Exactly one run: further paints during the pumping must not start the work again.
    EXPECT_EQ(probe.runs, 1);
    EXPECT_TRUE(probe.ranShown);
    EXPECT_TRUE(probe.ranAfterPaint);
}

TEST(DialogBase, ControlTextTableSetsTitleAndControlsAndLeavesTextZeroAlone)
{
    ASSERT_TRUE(pbtest::LoadEnglishTextsOnce());
    ButtonDialog d;
    ::SetWindowTextW(d.other, L"kept");
    // Pairs of control id and text id. Control id 0 stands for the dialog's own title, and text id
    // 0 leaves the control as it is, which the text set just above makes visible.
    CDialogBase::SetControlTexts(d.window,
                                 {{0, TextId::MainWindowTitle}, {kButtonId, TextId::NewEntry}, {IDC_MAIN_EDIT, 0}});
    EXPECT_EQ(pbtest::WindowText(d.window), pbtest::Text(TextId::MainWindowTitle));
    EXPECT_EQ(pbtest::WindowText(d.button), pbtest::Text(TextId::NewEntry));
    EXPECT_EQ(pbtest::WindowText(d.other), L"kept");
}

}  // namespace

namespace {

// The client area of a shown window as the user sees it.
std::unique_ptr<uitest::Canvas> Snapshot(HWND window)
{
    // Reads from the window's own context, so the window has to be on screen with its painting
    // finished.
    RECT client{};
    ::GetClientRect(window, &client);
    auto canvas = std::make_unique<uitest::Canvas>(client.right, client.bottom, 0);
    HDC dc = ::GetDC(window);
    ::BitBlt(canvas->dc, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(window, dc);
    return canvas;
}

TEST(TransparentBitmap, DecorationIsPaintedAtItsPlaceholderWithTransparency)
{
    HWND dialog = uitest::CreateFromTemplate(IDD_CONVERT_PROMPT, &PlainProc);
    ASSERT_NE(dialog, nullptr);
    ::UpdateWindow(dialog);
    // Taken after the pending paint is done; a paint arriving later would change pixels that have
    // nothing to do with the picture.
    auto before = Snapshot(dialog);

    TransparentBitmap picture;
    ASSERT_TRUE(picture.LoadBitmapResource(IDB_CONVERT_PICTURE));
    picture.DrawAt(dialog, 4444);  // no such placeholder: nothing is drawn
    EXPECT_TRUE(SameCanvas(*before, *Snapshot(dialog)));

    picture.DrawAt(dialog, IDC_CONVERT_PICTURE);
    auto after = Snapshot(dialog);

    // Find the picture near the placeholder: its opaque pixels as they are, its transparent ones showing
    // the dialog behind.
    const SIZE size = picture.GetSize();
    // The picture's own pixels at its own size, green included, to compare with what appeared in
    // the dialog.
    uitest::Canvas image(size.cx, size.cy, 0);
    HDC memory = ::CreateCompatibleDC(image.dc);
    HGDIOBJ old = ::SelectObject(memory, picture.GetHandle());
    ::BitBlt(image.dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);

    RECT place{};
    ::GetWindowRect(::GetDlgItem(dialog, IDC_CONVERT_PICTURE), &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    auto matchesAt = [&](int left, int top) {
        // Keeps the comparison inside the snapshot for positions tried near the edges.
        if (left < 0 || top < 0 || left + size.cx > after->width || top + size.cy > after->height)
            return false;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const COLORREF pixel = image.At(x, y);
                // Green pixels must show what was there before the drawing, so a picture copied as
                // a plain rectangle does not match.
                const COLORREF expected = pixel == kGreen ? before->At(left + x, top + y) : pixel;
                if (after->At(left + x, top + y) != expected)
                    return false;
            }
        return true;
    };
    bool found = false;
    // Tries 17 by 17 positions around the placeholder's corner. The test pins down the pixels
    // exactly but allows the place to be off by up to 8 in each direction.
    for (int dy = -8; dy <= 8 && !found; ++dy)
        for (int dx = -8; dx <= 8 && !found; ++dx)
            found = matchesAt(place.left + dx, place.top + dy);
    EXPECT_TRUE(found) << "the picture at the placeholder " << place.left << "," << place.top;
    ::DestroyWindow(dialog);
}

// Where a decoration lands in a dialog, found on the dialog's pixels in device order (left to right on
// the screen, whatever the dialog's layout): the picture's top-left corner within 8 pixels of the
// placeholder's, either way round. Returns whether it was found.
bool FindDecoration(HWND dialog, TransparentBitmap& picture, UINT placeholderId)
{
    ::UpdateWindow(dialog);
    RECT client{};
    ::GetClientRect(dialog, &client);
    // Copies the client area with the layout of the context set to 0, so that a mirrored dialog is
    // read from left to right as it appears on the screen. The former layout is put back before
    // the context is released.
    auto grab = [&] {
        auto canvas = std::make_unique<uitest::Canvas>(client.right, client.bottom, 0);
        HDC dc = ::GetDC(dialog);
        const DWORD layout = ::GetLayout(dc);
        ::SetLayout(dc, 0);
        ::BitBlt(canvas->dc, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        ::SetLayout(dc, layout);
        ::ReleaseDC(dialog, dc);
        return canvas;
    };
    auto before = grab();
    // The single change between the two snapshots, so every difference comes from the picture.
    picture.DrawAt(dialog, placeholderId);
    auto after = grab();

    const SIZE size = picture.GetSize();
    uitest::Canvas image(size.cx, size.cy, 0);
    HDC memory = ::CreateCompatibleDC(image.dc);
    HGDIOBJ old = ::SelectObject(memory, picture.GetHandle());
    ::BitBlt(image.dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);

    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    ::GetWindowInfo(dialog, &info);
    RECT place{};
    ::GetWindowRect(::GetDlgItem(dialog, placeholderId), &place);
    // Both rectangles are in screen coordinates, so the difference is a distance from the left
    // edge of the screen side even in a mirrored dialog, where mapping to client coordinates would
    // count from the right. A placeholder at 500 with the client area at 420 gives 80.
    const int left = place.left - info.rcClient.left, top = place.top - info.rcClient.top;
    auto matchesAt = [&](int x0, int y0, bool flipped) {
        if (x0 < 0 || y0 < 0 || x0 + size.cx > after->width || y0 + size.cy > after->height)
            return false;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                // The flipped case reads the columns backwards: in a picture 4 pixels wide, x = 0
                // takes column 3 and x = 3 takes column 0.
                const COLORREF pixel = image.At(flipped ? size.cx - 1 - x : x, y);
                const COLORREF expected = pixel == kGreen ? before->At(x0 + x, y0 + y) : pixel;
                if (after->At(x0 + x, y0 + y) != expected)
                    return false;
            }
        return true;
    };
    // Accepts the picture either way round, since a mirrored context may or may not flip the
    // bitmap it draws.
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            if (matchesAt(left + dx, top + dy, false) || matchesAt(left + dx, top + dy, true))
                return true;
    return false;
}

std::wstring TextLibrary(const wchar_t* language)
{
    return pbtest::TextLibraryPath(language);
}

TEST(TransparentBitmap, DecorationOfAMirroredDialogIsPaintedAtItsPlaceholder)
{
    ASSERT_TRUE(TextResourceLoader::Initialize(TextLibrary(L"he-IL").c_str(), false));
    // Results are kept in variables and checked only after the dialog is destroyed and the text
    // library unloaded, because a failed ASSERT would return before that and leave the Hebrew
    // texts loaded for later tests.
    const bool rightToLeft = TextResourceLoader::IsRightToLeftLanguage();
    HWND dialog = uitest::CreateFromTemplate(IDD_CONVERT_PROMPT_RTL, &PlainProc);
    TransparentBitmap picture;
    const bool loaded = picture.LoadBitmapResource(IDB_CONVERT_PICTURE);
    // A dialog that could not be created skips the search and is reported by its own check below.
    const bool found = dialog && FindDecoration(dialog, picture, IDC_CONVERT_PICTURE);
    if (dialog)
        ::DestroyWindow(dialog);
    TextResourceLoader::Uninitialize();
    ASSERT_TRUE(rightToLeft);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(found) << "the picture at the mirrored placeholder";
}

}  // namespace

namespace {

// The themed push-button frame in one theme state, with the focus rectangle when asked, as a reference.
std::unique_ptr<uitest::Canvas> ThemedFrame(HWND button, int state, bool focus, POINT offset)
{
    using OpenFn = HANDLE(WINAPI*)(HWND, LPCWSTR);
    using DrawFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
    using CloseFn = HRESULT(WINAPI*)(HANDLE);
    // The theme functions are looked up at run time and called without a check, so this helper is
    // for systems with visual styles on; the test that uses it skips itself elsewhere.
    HMODULE uxtheme = ::LoadLibraryW(L"UxTheme.dll");
    auto open = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(::GetProcAddress(uxtheme, "OpenThemeData")));
    auto draw = reinterpret_cast<DrawFn>(reinterpret_cast<void*>(::GetProcAddress(uxtheme, "DrawThemeBackground")));
    auto close = reinterpret_cast<CloseFn>(reinterpret_cast<void*>(::GetProcAddress(uxtheme, "CloseThemeData")));
    RECT rect{};
    ::GetClientRect(button, &rect);
    auto canvas = std::make_unique<uitest::Canvas>(rect.right, rect.bottom, RGB(1, 2, 3));
    HANDLE theme = open(button, L"BUTTON");
    draw(theme, canvas->dc, 1, state, &rect, nullptr);
    close(theme);
    if (focus) {
        // The focus rectangle is inset by the offset on all four sides: 2,3 on a button of 21 by
        // 22 gives 2,3 to 19,19. DrawFocusRect inverts what lies under it, so it has to come after
        // the background and be drawn once.
        RECT inner{offset.x, offset.y, rect.right - offset.x, rect.bottom - offset.y};
        ::DrawFocusRect(canvas->dc, &inner);
    }
    return canvas;
}

TEST(ImageButton, ThemedFrameStateFollowsFocusHoverAndPress)
{
    if (!OperatingSystem::IsUiThemeEnabled())
        GTEST_SKIP() << "visual styles are off on this system";
    ButtonDialog d;
    ::SetActiveWindow(d.window);
    ASSERT_NE(::GetActiveWindow(), nullptr);
    CImageButton frame;  // no images: the frame alone
    frame.Attach(d.window, d.other);
    // The button insets its focus rectangle by this same offset, so the references below are built
    // with it.
    const POINT at = frame.GetImageOffset();
    HWND button = d.other;

    // The theme draws the states apart, so the comparisons below tell them apart.
    ASSERT_FALSE(SameCanvas(*ThemedFrame(button, 1, false, at), *ThemedFrame(button, 2, false, at)));
    ASSERT_FALSE(SameCanvas(*ThemedFrame(button, 2, false, at), *ThemedFrame(button, 3, false, at)));
    ASSERT_FALSE(SameCanvas(*ThemedFrame(button, 1, false, at), *ThemedFrame(button, 5, false, at)));

    // Not hot.
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, 0), *ThemedFrame(button, 1, false, at)));
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, ODS_SELECTED), *ThemedFrame(button, 3, false, at)));
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, ODS_DISABLED), *ThemedFrame(button, 4, false, at)));
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, ODS_FOCUS), *ThemedFrame(button, 5, true, at)));
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, ODS_FOCUS | ODS_SELECTED), *ThemedFrame(button, 5, true, at)))
        << "a focused button shows as defaulted even while pressed";

    // Under the mouse.
    ::SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(frame.IsHot());
    // Hover takes precedence over both focus and press: the frame is state 2 instead of 5 or 3.
    // The focus rectangle depends on focus alone and is still drawn over the hot frame.
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, ODS_FOCUS), *ThemedFrame(button, 2, true, at)));
    EXPECT_TRUE(SameCanvas(*Paint(frame, button, ODS_SELECTED), *ThemedFrame(button, 2, false, at)));
}

}  // namespace
