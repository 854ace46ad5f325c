#pragma once
#include <windows.h>

// The activation context of the program's application manifest (common controls 6). Every window class
// registration, window creation and dialog creation of the program goes through the wrappers below, which
// activate the context, make the one Win32 call, deactivate it and leave the call's own result and
// last-error value in place. When the module carries no manifest the calls are made plainly.
class ActivationContext
{
public:
    // The context of module's manifest resource: IDR_MANIFEST_ACTCTX, else IDR_MANIFEST. Invalid when the
    // module has neither or the manifest cannot be used.
    explicit ActivationContext(HMODULE module);
    ~ActivationContext();
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;

    bool IsValid() const;
    HANDLE GetHandle() const;  // INVALID_HANDLE_VALUE when invalid

    // The program's context: the manifest of the module this code is linked into (the executable, or a
    // test executable that links the program's resources). Made on first use, kept until the process ends.
    static const ActivationContext& Program();

    // Activates context (when valid) until the end of the scope. Leaving the scope deactivates it and
    // restores the last-error value that was current when the scope ended, so that code inside the scope
    // can report its own error.
    class Scope
    {
    public:
        explicit Scope(const ActivationContext& context = Program());
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool IsActive() const { return m_active; }

    private:
        ULONG_PTR m_cookie = 0;
        bool m_active = false;
    };

    // The Win32 calls, each made under the program's context. Arguments, results and last error are
    // those of the Win32 function of the same name.
    static ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
    static HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
    static HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                                   LPARAM initParam);
    static INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                                   LPARAM initParam);
    static HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                           DLGPROC dialogProc, LPARAM initParam);
    static INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                           DLGPROC dialogProc, LPARAM initParam);

private:
    HANDLE m_context;
};
