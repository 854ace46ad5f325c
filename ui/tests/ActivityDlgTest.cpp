#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ActivityDlg.h"
#include "SlowCallIndicator.h"
#include "resource.h"

namespace {

HWND WaitForDialog(const CActivityDlg& busy, DWORD timeout = 3000)
{
    const ULONGLONG end = ::GetTickCount64() + timeout;
    while (!busy.GetDialogWindow() && ::GetTickCount64() < end)
        ::Sleep(10);
    return busy.GetDialogWindow();
}

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

TEST(BusyIndicator, WithoutAMessageShowsTheBarOnlyAndMovesIt)
{
    CActivityDlg busy(nullptr);
    ASSERT_TRUE(busy.Start(L"Converting the phone book", L""));
    HWND dialog = WaitForDialog(busy);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog), L"Converting the phone book");
    EXPECT_EQ(::GetDlgItem(dialog, IDC_BUSY_TEXT), nullptr);
    HWND bar = ::GetDlgItem(dialog, IDC_BUSY_PROGRESS);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 200);
    EXPECT_FALSE(::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_SYSMENU) << "no close box";

    ::Sleep(450);
    EXPECT_GT(::SendMessageW(bar, PBM_GETPOS, 0, 0), 0);

    // The user cannot move it.
    RECT before{}, after{};
    ::GetWindowRect(dialog, &before);
    ::SetWindowPos(dialog, nullptr, before.left + 40, before.top + 30, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(dialog, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);

    busy.Stop();
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(busy.IsRunning());
    busy.Stop();  // harmless
}

TEST(BusyIndicator, BarFillsInGrowingStepsThenStartsOverFromEmpty)
{
    CActivityDlg busy(nullptr);
    ASSERT_TRUE(busy.Start(L"Busy", L""));
    HWND dialog = WaitForDialog(busy);
    ASSERT_NE(dialog, nullptr);
    HWND bar = ::GetDlgItem(dialog, IDC_BUSY_PROGRESS);
    // The nearly full bar of the pause is not observable from here: the dialog thread answers only
    // after its pause. What is: the positions rise 1, 3, 6, 10, ... to the top, then start from empty.
    std::vector<int> rising;
    bool full = false, startedOver = false;
    const ULONGLONG end = ::GetTickCount64() + 8000;
    while (!startedOver && ::GetTickCount64() < end) {
        const int position = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
        if (!full && (rising.empty() || rising.back() != position))
            rising.push_back(position);
        if (position >= 190)
            full = true;
        else if (full && position < 10)
            startedOver = true;
        ::Sleep(5);
    }
    busy.Stop();
    EXPECT_TRUE(full);
    EXPECT_TRUE(startedOver);
    // Advances of 1, 2, 3, ... leave the bar at 1, 3, 6, 10, ... (or full), however many ticks a
    // sample misses.
    for (int position : rising) {
        int n = 0;
        while (n * (n + 1) / 2 < position)
            ++n;
        EXPECT_TRUE(position == 200 || n * (n + 1) / 2 == position) << position;
    }
}

TEST(BusyIndicator, WithAMessageShowsItAboveTheBarAndIsCentredOverTheOwner)
{
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    {
        CActivityDlg busy(owner);
        ASSERT_TRUE(busy.Start(L"Busy", L"Copying entries"));
        HWND dialog = WaitForDialog(busy);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(::GetDlgItem(dialog, IDC_BUSY_TEXT)), L"Copying entries");
        RECT rect{};
        ::GetWindowRect(dialog, &rect);
        EXPECT_NEAR((rect.left + rect.right) / 2, 400, 1);
        EXPECT_NEAR((rect.top + rect.bottom) / 2, 300, 1);
        // Destruction stops it.
    }
    ::DestroyWindow(owner);
}

TEST(BusyIndicator, StopAlwaysEndsADialogThatComesUpLate)
{
    CActivityDlg::SetCreationDelayForTesting(800);
    CActivityDlg busy(nullptr);
    ASSERT_TRUE(busy.Start(L"Late", L""));
    const ULONGLONG start = ::GetTickCount64();
    busy.Stop();
    CActivityDlg::SetCreationDelayForTesting(0);
    EXPECT_FALSE(busy.IsRunning());
    EXPECT_EQ(busy.GetDialogWindow(), nullptr);
    EXPECT_LT(::GetTickCount64() - start, 5000u);
}

TEST(BusyIndicator, StartedAndStoppedInQuickSuccessionNeverHangs)
{
    CActivityDlg busy(nullptr);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(busy.Start(L"Busy", (i % 2) ? L"Working" : L""));
        if (i % 3 == 1)
            ::Sleep(static_cast<DWORD>(i % 7) * 5);
        if (i % 5 == 4)
            continue;  // the next Start stops this one
        busy.Stop();
        ASSERT_FALSE(busy.IsRunning());
    }
    busy.Stop();
    EXPECT_FALSE(busy.IsRunning());
}

// A shown busy indicator of this process with that caption, or null.
HWND FindIndicator(const std::wstring& title)
{
    struct Search
    {
        std::wstring title;
        HWND found;
    } search{title, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) && Text(window) == s->title &&
                ::GetDlgItem(window, IDC_BUSY_PROGRESS)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A call that blocks this thread for ms milliseconds without pumping, as a store call waiting for a lock does;
// returns the indicator seen meanwhile (null: none) and after how many milliseconds it first showed.
HWND BlockingCall(CSlowCallIndicator& indicator, DWORD ms, const std::wstring& title, ULONGLONG* shownAfter)
{
    indicator.Begin(nullptr);
    const ULONGLONG start = ::GetTickCount64();
    HWND seen = nullptr;
    while (::GetTickCount64() - start < ms) {
        if (!seen && (seen = FindIndicator(title)) != nullptr && shownAfter)
            *shownAfter = ::GetTickCount64() - start;
        ::Sleep(10);
    }
    indicator.End();
    return seen;
}

TEST(SlowCallIndicator, ShowsOnlyWhileACallOutlastsTheDelayAndIsGoneWhenItReturns)
{
    CSlowCallIndicator indicator(300);
    indicator.SetTitle(L"Please wait");

    // Many quick calls, nested ones too, with pauses longer than the delay between them: nothing shows.
    for (int i = 0; i < 300; ++i) {
        indicator.Begin(nullptr);
        indicator.Begin(nullptr);
        indicator.End();
        indicator.End();
        if (i % 100 == 99)
            ::Sleep(400);
    }
    EXPECT_EQ(FindIndicator(L"Please wait"), nullptr);
    EXPECT_EQ(indicator.ShownCount(), 0u);

    // A call of a second: the indicator comes up after the delay, not before, and is gone when End returns.
    ULONGLONG shownAfter = 0;
    HWND seen = BlockingCall(indicator, 1000, L"Please wait", &shownAfter);
    ASSERT_NE(seen, nullptr);
    EXPECT_GE(shownAfter, 290u);
    EXPECT_FALSE(::IsWindow(seen)) << "the indicator outlived the call";
    EXPECT_EQ(indicator.ShownCount(), 1u);

    // After a long quiet time (the watch thread sleeps) a slow call still gets it.
    ::Sleep(2500);
    EXPECT_NE(BlockingCall(indicator, 800, L"Please wait", nullptr), nullptr);
    EXPECT_EQ(indicator.ShownCount(), 2u);

    // While another busy indicator runs (a conversion), no second one comes up.
    CActivityDlg conversion(nullptr);
    ASSERT_TRUE(conversion.Start(L"Converting", L""));
    EXPECT_EQ(BlockingCall(indicator, 800, L"Please wait", nullptr), nullptr);
    conversion.Stop();
    EXPECT_EQ(indicator.ShownCount(), 2u);
}

}  // namespace
