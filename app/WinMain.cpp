// The process entry of the phone-book editor: start-up options and text library, a hidden top window that
// owns the main window and ends the run, the main window, and the program's only message loop.
#include <windows.h>
#include <objbase.h>

#include <memory>

#include "ActivationContext.h"
#include "CommandLineOptions.h"
#include "Help.h"
#include "PhoneBookDlg.h"
#include "RecentBooks.h"
#include "ProcessState.h"
#include "StartupOptions.h"
#include "TextIds.h"
#include "resource.h"

namespace {

// The main dialog, for TopWindowProc and the message loop.
HWND g_mainDialog = nullptr;

// The hidden top window: the main window's owner. Its WM_CLOSE (posted by the main window when it closes)
// ends the message loop.
LRESULT CALLBACK TopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        ::PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        if (g_mainDialog && ::IsWindow(g_mainDialog))
            ::DestroyWindow(g_mainDialog);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    ProcessState::SetModuleInstance(instance);
    // The UI thread is a single-threaded apartment: accessibility clients reach the objects the program's
    // controls hand out (the field chooser's rows and their check states) through COM.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // The wide command line: paths with characters outside the ANSI code page arrive whole.
    const CommandLineOptions options = ReadWideStartupOptions(ArgumentsOf(::GetCommandLineW()));
    LoadTextLibrary(options.printerName);
    UseShippedHelpWhenNoneGiven();

    const CPString className = ProcessState::GetTextResourceLoader().LoadStringW(TextId::MainWindowClassName);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    windowClass.lpfnWndProc = &TopWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className.GetString();
    ActivationContext::RegisterClassExW(&windowClass);

    HWND top =
        ActivationContext::CreateWindowExW(0, className.GetString(), className.GetString(), WS_OVERLAPPEDWINDOW,
                                           CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
    if (!top)
        return 0;
    ::ShowWindow(top, SW_HIDE);
    ::UpdateWindow(top);

    auto mainWindow = std::make_unique<CPhoneBookDlg>();
    HACCEL accelerators = ::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    // Started without a book (from the Start menu): the book used last, when it is still there.
    mainWindow->SetBookPath(options.bookPath.IsEmpty() ? RecentBooks::LastExisting() : options.bookPath);
    mainWindow->SetPersonalBookPath(options.personalBookPath);
    mainWindow->SetLocked(options.locked);
    mainWindow->SetReadOnlyRequest(options.readOnly);

    g_mainDialog = mainWindow->Create(top);
    if (g_mainDialog) {
        ::ShowWindow(g_mainDialog, SW_SHOW);
        MSG message{};
        for (;;) {
            const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
            if (got == 0 || got == -1)
                break;
            if (accelerators && ::TranslateAcceleratorW(g_mainDialog, accelerators, &message))
                continue;
            if (::IsDialogMessageW(g_mainDialog, &message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // Without a main dialog there is nothing to wait for: the loop is not entered and the program ends.

    // The main dialog is taken down while its object still lives, so that no message reaches a deleted
    // object; then the object goes.
    if (g_mainDialog && ::IsWindow(g_mainDialog))
        ::DestroyWindow(g_mainDialog);
    g_mainDialog = nullptr;
    mainWindow.reset();
    ::DestroyWindow(top);
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return 0;
}
