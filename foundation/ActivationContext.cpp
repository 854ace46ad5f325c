/*
 * Builds an activation context from a module's manifest resource and holds it active on the
 * calling thread around one Win32 call at a time. Each static wrapper opens a Scope, whose default
 * argument fetches the shared context from Program(), and the Scope's destructor undoes the
 * activation after the call's result has been taken. INVALID_HANDLE_VALUE marks a missing context
 * throughout, and the code that creates, activates or deactivates one puts the thread's last-error
 * value back.
 */
#include "ActivationContext.h"

#include "resource.h"

namespace {

// The module that holds this code: the executable when the program's libraries are linked statically.
HMODULE ThisModule()
{
    HMODULE module = nullptr;
    // The function's own address identifies the module. The reference count is left alone, so the
    // handle needs no FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module ? module : GetModuleHandleW(nullptr);
}

HANDLE CreateFromResource(HMODULE module, int resourceId)
{
    // A null module is refused here because FindResourceW would take it to mean the executable.
    // The result matches CreateActCtxW's failure value, so callers need one test for both.
    if (!module || !FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(24)))  // RT_MANIFEST
        return INVALID_HANDLE_VALUE;
    ACTCTXW context = {};
    context.cbSize = sizeof(context);
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    context.hModule = module;
    context.lpResourceName = MAKEINTRESOURCEW(resourceId);
    return CreateActCtxW(&context);
}

}  // namespace

ActivationContext::ActivationContext(HMODULE module)
{
    // Scope's default argument runs this constructor on first use, before Scope saves the last
    // error, so it has to be preserved here too.
    DWORD lastError = GetLastError();
    m_context = CreateFromResource(module, IDR_MANIFEST_ACTCTX);
    // The second manifest is also tried when the first exists but CreateActCtxW rejects it.
    if (m_context == INVALID_HANDLE_VALUE)
        m_context = CreateFromResource(module, IDR_MANIFEST);
    SetLastError(lastError);
}

ActivationContext::~ActivationContext()
{
    if (m_context != INVALID_HANDLE_VALUE)
        ReleaseActCtx(m_context);
}

bool ActivationContext::IsValid() const
{
    return m_context != INVALID_HANDLE_VALUE;
}

HANDLE ActivationContext::GetHandle() const
{
    return m_context;
}

const ActivationContext& ActivationContext::Program()
{
    // A local static is initialised once even when several threads arrive together.
    static const ActivationContext program(ThisModule());
    return program;
}

ActivationContext::Scope::Scope(const ActivationContext& context)
{
    if (context.IsValid()) {
        DWORD lastError = GetLastError();
        // The cookie identifies this activation on the current thread, so a Scope must end on the
        // thread that began it.
        m_active = ActivateActCtx(context.GetHandle(), &m_cookie) != FALSE;
        SetLastError(lastError);
    }
}

ActivationContext::Scope::~Scope()
{
    if (m_active) {
        DWORD lastError = GetLastError();
        // With flags 0 the cookie must belong to the thread's topmost activation, so nested scopes
        // have to end in reverse order.
        DeactivateActCtx(0, m_cookie);
        SetLastError(lastError);
    }
}

ATOM ActivationContext::RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    Scope scope;
    // The leading :: reaches the Win32 function; without it the wrapper would call itself.
    return ::RegisterClassExW(windowClass);
}

HWND ActivationContext::CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                        LPVOID param)
{
    Scope scope;
    return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

HWND ActivationContext::CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                                           LPARAM initParam)
{
    Scope scope;
    return ::CreateDialogParamW(instance, templateName, owner, dialogProc, initParam);
}

INT_PTR ActivationContext::DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                                           LPARAM initParam)
{
    // The call returns only when the dialog ends, so the activation spans the whole modal loop.
    Scope scope;
    return ::DialogBoxParamW(instance, templateName, owner, dialogProc, initParam);
}

HWND ActivationContext::CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                                   DLGPROC dialogProc, LPARAM initParam)
{
    Scope scope;
    return ::CreateDialogIndirectParamW(instance, dialogTemplate, owner, dialogProc, initParam);
}

INT_PTR ActivationContext::DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                                   DLGPROC dialogProc, LPARAM initParam)
{
    Scope scope;
    return ::DialogBoxIndirectParamW(instance, dialogTemplate, owner, dialogProc, initParam);
}
