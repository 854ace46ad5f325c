#include "WindowProcedureSwap.h"

#include <cwchar>

namespace {

// "PbPreviousProc" and the replacing procedure's address: one property per replacing procedure, so that
// two of the program's procedures on one window each know their own predecessor.
struct PropertyName
{
    wchar_t text[48];
    explicit PropertyName(WNDPROC procedure)
    {
        std::swprintf(text, sizeof text / sizeof text[0], L"PbPreviousProc%llX",
                      static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(procedure)));
    }
};

}  // namespace

bool WindowProcedureSwap::IsOnTop(HWND window, WNDPROC procedure)
{
    return window && ::GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(procedure);
}

bool WindowProcedureSwap::Install(HWND window, WNDPROC procedure)
{
    Remove();
    if (!window || !::IsWindow(window) || !procedure)
        return false;
    const auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (!previous || previous == procedure)
        return false;
    // The predecessor must be findable before the first message reaches the new procedure.
    const PropertyName name(procedure);
    ::SetPropW(window, name.text, reinterpret_cast<HANDLE>(previous));
    if (!::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure))) {
        ::RemovePropW(window, name.text);
        return false;
    }
    m_window = window;
    m_procedure = procedure;
    m_previous = previous;
    return true;
}

void WindowProcedureSwap::Remove()
{
    if (m_previous && m_window && ::IsWindow(m_window) && IsOnTop(m_window, m_procedure)) {
        ::SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        ::RemovePropW(m_window, PropertyName(m_procedure).text);
    }
    // Not on top any more: the property stays, so that our procedure in the middle still passes on.
    m_window = nullptr;
    m_procedure = nullptr;
    m_previous = nullptr;
}

WNDPROC WindowProcedureSwap::PreviousOf(HWND window, WNDPROC procedure)
{
    return reinterpret_cast<WNDPROC>(::GetPropW(window, PropertyName(procedure).text));
}

LRESULT WindowProcedureSwap::PassOn(HWND window, WNDPROC procedure, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC previous = PreviousOf(window, procedure);
    if (message == WM_NCDESTROY && previous)
        ::RemovePropW(window, PropertyName(procedure).text);
    return previous ? ::CallWindowProcW(previous, window, message, wParam, lParam)
                    : ::DefWindowProcW(window, message, wParam, lParam);
}
