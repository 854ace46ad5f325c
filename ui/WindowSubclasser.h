#pragma once
#include <windows.h>

#include "WindowProcedureSwap.h"

// Subclasses one window through two window properties: "PelWndSubclassProp" holds the previous window
// procedure and "PelWndSubclassPropCallerData" this object. Every message goes to HandleMessage first;
// then the previous procedure runs unless the handler called SkipDefault(), and its result is returned
// unless the handler called SetConsumed() (then HandleMessage's result is). The window detaches itself
// on WM_DESTROY. The procedure is swapped through WindowProcedureSwap, so detaching never cuts off a
// subclass put on the window after this one.
class WindowSubclasser
{
public:
    WindowSubclasser() = default;
    virtual ~WindowSubclasser();
    WindowSubclasser(const WindowSubclasser&) = delete;
    WindowSubclasser& operator=(const WindowSubclasser&) = delete;

    // False when the window is not a window or its procedure could not be replaced.
    bool Subclass(HWND window);
    // Puts the previous procedure back if the window still carries ours. Safe when never subclassed.
    void Detach();

    HWND GetSubclassedWindow() const { return m_window; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // For the message being handled: keep HandleMessage's result / do not call the previous procedure.
    void SetConsumed() { m_consumed = true; }
    void SkipDefault() { m_skipDefault = true; }

private:
    static LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    WindowProcedureSwap m_swap;
    bool m_consumed = false;
    bool m_skipDefault = false;
};
