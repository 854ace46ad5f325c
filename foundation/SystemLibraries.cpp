/*
 * Binds system functions at run time: the wrappers take a module from a function that loads it
 * once, look up the export with GetProc and keep the result in a static local. A failed load or
 * lookup is kept as null too, so it is not tried again and the wrapper goes on giving its failure
 * value. Calls that open shell items or create accessible objects first go through
 * EnsureComApartment, whose outcome is held in g_apartment until EndComApartment resets it.
 */
#include "SystemLibraries.h"

#include <objbase.h>
#include <shlobj.h>

#include "RuntimeLink.h"

namespace {

// A system library by name, loaded on the first call from the system folder and kept for the process.
HMODULE SystemModule(const wchar_t* name)
{
    HMODULE module = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? module : ::LoadLibraryW(name);
}

HMODULE ShellModule()
{
    static const HMODULE module = SystemModule(L"shell32.dll");
    return module;
}

HMODULE PathHelpers()
{
    static const HMODULE module = SystemModule(L"shlwapi.dll");
    return module;
}

HMODULE Com()
{
    static const HMODULE module = SystemModule(L"ole32.dll");
    return module;
}

HMODULE Accessibility()
{
    static const HMODULE module = SystemModule(L"oleacc.dll");
    return module;
}

HMODULE Automation()
{
    static const HMODULE module = SystemModule(L"oleaut32.dll");
    return module;
}

// The state of the user-interface thread's apartment: not asked yet, begun (to be ended), or usable without
// an end of ours (begun by someone else), or not usable.
enum class Apartment
{
    NotAsked,
    Begun,
    Usable,
    Unusable
};
// One state for the process, although COM counts apartments per thread: both functions below
// belong on the same thread.
Apartment g_apartment = Apartment::NotAsked;

}  // namespace

namespace systemlib {

bool EnsureComApartment()
{
    if (g_apartment == Apartment::NotAsked) {
        using InitializeFn = HRESULT(WINAPI*)(LPVOID, DWORD);
        const auto initialize = GetProc<InitializeFn>(Com(), "CoInitializeEx");
        // RPC_E_CHANGED_MODE means the thread already has COM in another mode. That failed call
        // adds nothing to COM's count, so it must not be matched by CoUninitialize. Any other
        // failure is remembered as Unusable and not retried.
        const HRESULT result = initialize ? initialize(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
        // S_FALSE: already begun on this thread, which still takes an end of its own.
        g_apartment = SUCCEEDED(result)              ? Apartment::Begun
                      : result == RPC_E_CHANGED_MODE ? Apartment::Usable
                                                     : Apartment::Unusable;
    }
    return g_apartment == Apartment::Begun || g_apartment == Apartment::Usable;
}

void EndComApartment()
{
    // CoUninitialize has to balance a successful CoInitializeEx; an extra one would end an
    // apartment that somebody else still uses.
    if (g_apartment != Apartment::Begun)
        return;
    using UninitializeFn = void(WINAPI*)();
    if (const auto uninitialize = GetProc<UninitializeFn>(Com(), "CoUninitialize"))
        uninitialize();
    // Back to the start, so a later EnsureComApartment begins a new apartment.
    g_apartment = Apartment::NotAsked;
}

HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                               INT show)
{
    // The result is not looked at: the shell is asked even when COM is unusable, and its own
    // answer counts.
    EnsureComApartment();
    using Fn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const Fn function = GetProc<Fn>(ShellModule(), "ShellExecuteW");
    // ShellExecuteW reports success with values above 32, so null reads as a failure.
    return function ? function(window, operation, file, parameters, folder, show) : nullptr;
}

void AddToRecentDocuments(LPCWSTR path)
{
    EnsureComApartment();
    using Fn = void(WINAPI*)(UINT, LPCVOID);
    static const Fn function = GetProc<Fn>(ShellModule(), "SHAddToRecentDocs");
    // A null path is passed on as well, and the shell takes that as the order to clear its recent
    // documents.
    if (function)
        function(SHARD_PATHW, path);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size)
{
    using Fn = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
    static const Fn function = GetProc<Fn>(ShellModule(), "DragQueryFileW");
    // For index 0xFFFFFFFF the system function returns the number of files, so 0 then reads as
    // nothing dropped.
    return function ? function(drop, index, file, size) : 0;
}

void DragFinish(HDROP drop)
{
    using Fn = void(WINAPI*)(HDROP);
    static const Fn function = GetProc<Fn>(ShellModule(), "DragFinish");
    if (function)
        function(drop);
}

BOOL PathCompactPathExW(LPWSTR out, LPCWSTR path, UINT maxCharacters, DWORD flags)
{
    using Fn = BOOL(WINAPI*)(LPWSTR, LPCWSTR, UINT, DWORD);
    static const Fn function = GetProc<Fn>(PathHelpers(), "PathCompactPathExW");
    // maxCharacters includes the terminator.
    return function ? function(out, path, maxCharacters, flags) : FALSE;
}

HRESULT PathCreateFromUrlW(LPCWSTR url, LPWSTR path, DWORD* length, DWORD flags)
{
    using Fn = HRESULT(WINAPI*)(LPCWSTR, LPWSTR, DWORD*, DWORD);
    static const Fn function = GetProc<Fn>(PathHelpers(), "PathCreateFromUrlW");
    // Without the function, path and length stay as the caller left them.
    return function ? function(url, path, length, flags) : E_FAIL;
}

HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID id, void** object)
{
    EnsureComApartment();
    using Fn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    static const Fn function = GetProc<Fn>(Accessibility(), "CreateStdAccessibleObject");
    // On this E_FAIL object is not written, so the caller must test the result before using it.
    return function ? function(window, objectId, id, object) : E_FAIL;
}

LRESULT LresultFromObject(REFIID id, WPARAM wParam, IUnknown* object)
{
    using Fn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    static const Fn function = GetProc<Fn>(Accessibility(), "LresultFromObject");
    return function ? function(id, wParam, object) : 0;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    using Fn = BSTR(WINAPI*)(const OLECHAR*, UINT);
    static const Fn function = GetProc<Fn>(Automation(), "SysAllocStringLen");
    // Null stands for lack of memory as well as for a missing library. A string from here is freed
    // with SysFreeString.
    return function ? function(text, length) : nullptr;
}

UINT SysStringLen(BSTR text)
{
    using Fn = UINT(WINAPI*)(BSTR);
    static const Fn function = GetProc<Fn>(Automation(), "SysStringLen");
    // The length counts characters without the terminator, and a null string gives 0.
    return function ? function(text) : 0;
}

void SysFreeString(BSTR text)
{
    using Fn = void(WINAPI*)(BSTR);
    static const Fn function = GetProc<Fn>(Automation(), "SysFreeString");
    if (function)
        function(text);
}

}  // namespace systemlib
