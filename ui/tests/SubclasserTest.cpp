/*
 * Runs WindowSubclasser and WindowProcedureSwap on real windows and checks whose result
 * SendMessageW returns and what chain is left after removal. The window's own procedure answers 7
 * and the probe 42, so the number tells which one won. The namespace-level call counters are
 * shared, and each test that compares them zeroes them first. The chain tests depend on order: the
 * object under test goes in first, OuterProc goes on top, and only then is the object removed.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <vector>
#include "TestDialog.h"
#include "WindowProcedureSwap.h"
#include "WindowSubclasser.h"

namespace {

constexpr UINT kAsk = WM_APP + 1;

class Probe : public WindowSubclasser
{
public:
    std::vector<UINT> seen;
    bool consume = false;
    bool skip = false;

protected:
    // The 42 is only an offer: the first test expects it to reach the sender when SetConsumed or
    // SkipDefault was called during this message, and to be dropped otherwise.
    LRESULT HandleMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        seen.push_back(message);
        if (message == kAsk) {
            if (consume)
                SetConsumed();
            if (skip)
                SkipDefault();
            return 42;
        }
        return 0;
    }
};

// The window's own procedure answers kAsk with 7 and counts the calls.
int g_ownCalls = 0;
LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAsk) {
        ++g_ownCalls;
        return 7;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Registering the class again in a later test fails because it already exists; the result is
// ignored and CreateWindowExW uses the earlier registration. Without WS_VISIBLE the popup stays
// hidden.
HWND MakeWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OwnProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SubclasserProbeWindow";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(WindowSubclasser, ResultComesFromThePreviousProcedureUnlessConsumed)
{
    HWND window = MakeWindow();
    Probe probe;
    ASSERT_TRUE(probe.Subclass(window));
    // The probe is converted to its WindowSubclasser base before it becomes an untyped HANDLE,
    // since the two addresses need not be equal.
    EXPECT_EQ(::GetPropW(window, L"PelWndSubclassPropCallerData"),
              static_cast<HANDLE>(static_cast<WindowSubclasser*>(&probe)));
    EXPECT_EQ(::GetPropW(window, L"PelWndSubclassProp"), reinterpret_cast<HANDLE>(&OwnProc));

    g_ownCalls = 0;
    EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 7);
    EXPECT_EQ(g_ownCalls, 1);

    // Consuming changes the result, not the call: OwnProc still runs, taking the count from 1 to
    // 2, but its 7 gives way to 42.
    probe.consume = true;
    EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 42);
    EXPECT_EQ(g_ownCalls, 2);

    probe.consume = false;
    probe.skip = true;
    EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 42);
    EXPECT_EQ(g_ownCalls, 2) << "skip-default keeps the previous procedure out";

    // The per-message flags do not stick.
    probe.skip = false;
    EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 7);

    probe.Detach();
    EXPECT_EQ(::GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OwnProc));
    EXPECT_EQ(::GetPropW(window, L"PelWndSubclassProp"), nullptr);
    EXPECT_EQ(::GetPropW(window, L"PelWndSubclassPropCallerData"), nullptr);
    probe.Detach();  // harmless twice
    ::DestroyWindow(window);
}

TEST(WindowSubclasser, DetachesItselfWhenTheWindowIsDestroyed)
{
    HWND window = MakeWindow();
    Probe probe;
    ASSERT_TRUE(probe.Subclass(window));
    ::DestroyWindow(window);
    // The probe outlives its window here, so it must let go of the handle while the window is
    // being destroyed.
    EXPECT_EQ(probe.GetSubclassedWindow(), nullptr);
    EXPECT_NE(std::find(probe.seen.begin(), probe.seen.end(), static_cast<UINT>(WM_DESTROY)), probe.seen.end());

    Probe never;
    never.Detach();
    EXPECT_FALSE(never.Subclass(nullptr));
}

}  // namespace

namespace {

// A procedure put on top of the chain after the program's own, as another component might.
WNDPROC g_belowOuter = nullptr;
int g_outerCalls = 0;
// Forwards to the address saved when it was installed and does not look it up again, so a lower
// layer that detaches must leave that address callable.
LRESULT CALLBACK OuterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAsk)
        ++g_outerCalls;
    return ::CallWindowProcW(g_belowOuter, window, message, wParam, lParam);
}

}  // namespace

// Letting go of a window whose procedure another subclass has since covered keeps the whole chain: the
// later subclass stays on top and messages still reach the window's own procedure.
TEST(WindowSubclasser, DetachingBelowAnotherSubclassKeepsTheChain)
{
    HWND window = MakeWindow();
    g_ownCalls = 0;
    g_outerCalls = 0;
    {
        Probe probe;
        ASSERT_TRUE(probe.Subclass(window));
        g_belowOuter = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));
        EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 7);
        probe.Detach();
        EXPECT_EQ(::GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OuterProc));
        EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 7);
        EXPECT_EQ(probe.seen.size(), 1u) << "the detached object is not called again";
    }
    // The object is gone; the chain still runs through to the window's own procedure.
    EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 7);
    EXPECT_EQ(g_outerCalls, 3);
    EXPECT_EQ(g_ownCalls, 3);
    ::DestroyWindow(window);
}

TEST(WindowProcedureSwap, RemovingBelowAnotherSubclassKeepsTheChain)
{
    HWND window = MakeWindow();
    g_ownCalls = 0;
    g_outerCalls = 0;
    static int middleCalls = 0;
    // A local struct can't use the test's automatic variables, hence the static counter. Proc
    // gives PassOn its own address and no swap object, which lets it forward after the swap is
    // gone.
    struct Middle
    {
        static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
        {
            if (m == kAsk)
                ++middleCalls;
            return WindowProcedureSwap::PassOn(w, &Proc, m, wp, lp);
        }
    };
    {
        WindowProcedureSwap swap;
        ASSERT_TRUE(swap.Install(window, &Middle::Proc));
        EXPECT_EQ(swap.GetPrevious(), &OwnProc);
        g_belowOuter = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));
    }
    EXPECT_EQ(::GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OuterProc));
    EXPECT_EQ(::SendMessageW(window, kAsk, 0, 0), 7);
    EXPECT_EQ(g_outerCalls, 1);
    // Middle::Proc still runs although swap has left its scope, since g_belowOuter holds its
    // address.
    EXPECT_EQ(middleCalls, 1);
    EXPECT_EQ(g_ownCalls, 1);

    // On top, removing puts the window's own procedure back.
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnProc));
    {
        WindowProcedureSwap swap;
        ASSERT_TRUE(swap.Install(window, &Middle::Proc));
    }
    EXPECT_EQ(::GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OwnProc));
    ::DestroyWindow(window);
}
