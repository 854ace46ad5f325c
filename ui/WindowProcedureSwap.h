#pragma once
#include <windows.h>

// The one way the program replaces a window's procedure and puts it back (image buttons, restricted
// edit fields, the field list, the list view's subclasser).
//
// Install replaces the procedure and keeps the previous one, in the object and in a window property named
// after the replacing procedure, so that the replacing procedure can always pass a message on, even after
// its object has let go. Remove puts the previous procedure back only while the replacing one is still on
// top of the chain; when another procedure has been put on top since, the chain is left as it is and the
// replacing procedure, now in the middle, passes every message straight on (PassOn): detaching never cuts
// off what was subclassed before or after. The property goes with the window.
class WindowProcedureSwap
{
public:
    WindowProcedureSwap() = default;
    ~WindowProcedureSwap() { Remove(); }
    WindowProcedureSwap(const WindowProcedureSwap&) = delete;
    WindowProcedureSwap& operator=(const WindowProcedureSwap&) = delete;

    // Replaces window's procedure by procedure. False (nothing changed) when window is not a window or
    // its procedure could not be replaced. Removes an earlier installation first.
    bool Install(HWND window, WNDPROC procedure);
    // Lets go of the window: the previous procedure comes back when ours is still on top. Safe when
    // nothing is installed or the window has gone.
    void Remove();

    bool IsInstalled() const { return m_previous != nullptr; }
    HWND GetWindow() const { return m_window; }
    // The procedure that was in place before ours; null when nothing is installed.
    WNDPROC GetPrevious() const { return m_previous; }
    // True while window runs through procedure first.
    static bool IsOnTop(HWND window, WNDPROC procedure);

    // Passes a message that procedure does not handle itself on to the procedure before it on window (the
    // window's default procedure when none is known).
    static LRESULT PassOn(HWND window, WNDPROC procedure, UINT message, WPARAM wParam, LPARAM lParam);

    // The window procedure of an object that keeps itself in its window's GWLP_USERDATA and installs this
    // procedure with its member Swap. A message for a window without an object, or whose object has let go,
    // is passed on; every other goes to (object->*Handle)(window, message, wParam, lParam, result), which
    // answers true when it has answered the message itself (with result) and false to let the procedure
    // before it have the message as well. No exception crosses into the window manager: a handler that
    // throws lets the message go on as usual.
    template <class Owner, WindowProcedureSwap Owner::*Swap,
              bool (Owner::*Handle)(HWND, UINT, WPARAM, LPARAM, LRESULT&)>
    static LRESULT CALLBACK UserDataProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        constexpr WNDPROC procedure = &UserDataProcedure<Owner, Swap, Handle>;
        auto* self = reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || !(self->*Swap).IsInstalled())
            return PassOn(window, procedure, message, wParam, lParam);
        // Taken first: the handler may let go of the window (WM_NCDESTROY).
        const WNDPROC previous = (self->*Swap).GetPrevious();
        try {
            LRESULT result = 0;
            if ((self->*Handle)(window, message, wParam, lParam, result))
                return result;
        } catch (...) {
        }
        return ::CallWindowProcW(previous, window, message, wParam, lParam);
    }

private:
    static WNDPROC PreviousOf(HWND window, WNDPROC procedure);

    HWND m_window = nullptr;
    WNDPROC m_procedure = nullptr;
    WNDPROC m_previous = nullptr;
};
