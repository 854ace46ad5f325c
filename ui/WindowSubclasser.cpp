/*
 * Lets an object see a window's messages ahead of the procedure the window had before. Subclass
 * stores the object and the old procedure as window properties and then swaps the procedure; the
 * static dispatcher finds the object again through its property. Detach takes this back, and the
 * dispatcher copes with being called after that.
 */
#include "WindowSubclasser.h"

namespace {
constexpr wchar_t kProcProperty[] = L"PelWndSubclassProp";
constexpr wchar_t kObjectProperty[] = L"PelWndSubclassPropCallerData";
}  // namespace

WindowSubclasser::~WindowSubclasser()
{
    Detach();
}

bool WindowSubclasser::Subclass(HWND window)
{
    if (!window || !::IsWindow(window))
        return false;
    // One object serves one window at a time, so an earlier window is let go before m_window is
    // overwritten.
    Detach();
    m_window = window;
    // The object must be findable before the first message reaches the dispatcher.
    ::SetPropW(window, kObjectProperty, static_cast<HANDLE>(this));
    ::SetPropW(window, kProcProperty, reinterpret_cast<HANDLE>(::GetWindowLongPtrW(window, GWLP_WNDPROC)));
    if (!m_swap.Install(window, &WindowSubclasser::Dispatch)) {
        ::RemovePropW(window, kObjectProperty);
        ::RemovePropW(window, kProcProperty);
        m_window = nullptr;
        return false;
    }
    return true;
}

void WindowSubclasser::Detach()
{
    if (m_window && ::IsWindow(m_window) && m_swap.IsInstalled()) {
        // Asked before Remove, which may change the procedure this check looks at.
        const bool onTop = WindowProcedureSwap::IsOnTop(m_window, &WindowSubclasser::Dispatch);
        m_swap.Remove();
        ::RemovePropW(m_window, kObjectProperty);
        // Left in the middle of the chain, the dispatcher still finds its predecessor here.
        if (onTop)
            ::RemovePropW(m_window, kProcProperty);
    }
    m_swap.Remove();
    m_window = nullptr;
}

LRESULT WindowSubclasser::HandleMessage(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT CALLBACK WindowSubclasser::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<WindowSubclasser*>(::GetPropW(window, kObjectProperty));
    // Reached after Detach when a later subclass still calls this dispatcher; the stored procedure
    // keeps the chain going.
    if (!self) {
        auto previous = reinterpret_cast<WNDPROC>(::GetPropW(window, kProcProperty));
        return previous ? ::CallWindowProcW(previous, window, message, wParam, lParam)
                        : ::DefWindowProcW(window, message, wParam, lParam);
    }

    LRESULT result = 0;
    try {
        result = self->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        // No exception crosses into the window manager; the previous procedure still runs.
        self->m_consumed = false;
        self->m_skipDefault = false;
    }
    // Read before Detach removes the swap, because WM_DESTROY must still reach the previous
    // procedure below.
    const WNDPROC previous = self->m_swap.GetPrevious();
    if (message == WM_DESTROY)
        self->Detach();
    if (!self->m_skipDefault && previous) {
        const LRESULT defaultResult = ::CallWindowProcW(previous, window, message, wParam, lParam);
        if (!self->m_consumed)
            result = defaultResult;
    }
    self->m_consumed = false;
    self->m_skipDefault = false;
    return result;
}
