// The process entry of the phone-book editor: start-up options and text library, a hidden top window that
// owns the main window and ends the run, the main window, and the program's only message loop.
#include <windows.h>

#include <memory>

#include "ActivationContext.h"
#include "CommandLineOptions.h"
#include "Help.h"
#include "PhoneBookDlg.h"
#include "RecentBooks.h"
#include "ProcessState.h"
#include "StartupOptions.h"
#include "SystemLibraries.h"
#include "TextIds.h"
#include "TimingTrace.h"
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
    timing::Mark("WinMain");
    ProcessState::SetModuleInstance(instance);
    // COM (a single-threaded apartment on this thread) begins at its first use: the file dialogs, the shell
    // and the field chooser's accessible rows ask for it (systemlib::EnsureComApartment); the first paint
    // does not need it.

    // The wide command line: paths with characters outside the ANSI code page arrive whole.
    const CommandLineOptions options = ReadWideStartupOptions(ArgumentsOf(::GetCommandLineW()));
    LoadTextLibrary(options.printerName);
    UseShippedHelpWhenNoneGiven();
    timing::Mark("text library loaded");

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

    timing::Mark("main window: creating");
    g_mainDialog = mainWindow->Create(top);
    timing::Mark("main window: created");
    if (g_mainDialog) {
        ::ShowWindow(g_mainDialog, SW_SHOW);
        timing::Mark("main window: shown");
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
    systemlib::EndComApartment();
    return 0;
}
