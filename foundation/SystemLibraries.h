#pragma once
// System libraries the first paint does not need, loaded at their first use and kept for the process: the
// shell (help pages, recent documents, dropped files), its path helpers, COM, and the accessibility and
// automation libraries (the field chooser's accessible object). Each call answers as the system function
// does; when its library or entry point is missing it answers as a failure (noted per function).
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

namespace systemlib {

// COM for the calling (user-interface) thread as a single-threaded apartment, once; later calls do nothing.
// True when COM is usable on the thread. Callers about to use the shell, the common file dialogs or
// accessibility call this first.
bool EnsureComApartment();
// Ends the apartment EnsureComApartment began (at the end of the run); nothing when none was begun.
void EndComApartment();

// ShellExecuteW; null (0: out of resources) when the shell cannot be loaded.
HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                               INT show);
// SHAddToRecentDocs(SHARD_PATHW, path); nothing without the shell.
void AddToRecentDocuments(LPCWSTR path);
// DragQueryFileW and DragFinish; 0 and nothing without the shell.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
void DragFinish(HDROP drop);

// PathCompactPathExW; FALSE without the library. PathCreateFromUrlW; E_FAIL without it.
BOOL PathCompactPathExW(LPWSTR out, LPCWSTR path, UINT maxCharacters, DWORD flags);
HRESULT PathCreateFromUrlW(LPCWSTR url, LPWSTR path, DWORD* length, DWORD flags);

// CreateStdAccessibleObject and LresultFromObject; E_FAIL and 0 without the library.
HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID id, void** object);
LRESULT LresultFromObject(REFIID id, WPARAM wParam, IUnknown* object);
// SysAllocStringLen, SysStringLen and SysFreeString; null, 0 and nothing without the library.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
UINT SysStringLen(BSTR text);
void SysFreeString(BSTR text);

}  // namespace systemlib
