/*
 * Checks that windows, window classes and dialogs made through ActivationContext come into being
 * under the program's manifest context, and that this context is gone again afterwards. A window
 * or dialog procedure notes the context current during its creation message in g_contextSeen, and
 * the test compares that with the program's handle. The fixture checks before and after each test
 * that the context is not left active. Other tests cover the last error and a module without a
 * manifest.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "ActivationContext.h"
#include "ModalResponder.h"
#include "resource.h"

namespace {

// Kept only to be compared: the reference behind it has already been released.
HANDLE g_contextSeen;

// Records the activation context that is current while the window or dialog is being created.
void RecordCurrentContext()
{
    HANDLE current = nullptr;
    GetCurrentActCtx(&current);
    g_contextSeen = current;
    // GetCurrentActCtx adds a reference to the handle it returns, which has to be given back.
    if (current)
        ReleaseActCtx(current);
}

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE is sent before CreateWindowExW returns, so the context seen here is the one the
    // creation itself ran under.
    if (message == WM_CREATE)
        RecordCurrentContext();
    return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        RecordCurrentContext();
        // The modal tests pass 1 so that the dialog ends itself with 42 during initialization and
        // needs no user. The modeless ones pass 0, since EndDialog is for modal dialogs, and
        // destroy the window themselves.
        if (lParam == 1)
            EndDialog(dialog, 42);
        return TRUE;
    }
    return FALSE;
}

HANDLE CurrentContext()
{
    HANDLE current = nullptr;
    GetCurrentActCtx(&current);
    if (current)
        ReleaseActCtx(current);
    return current;
}

class ActivationContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_contextSeen = nullptr;
        ASSERT_TRUE(ActivationContext::Program().IsValid()) << "the executable's manifest was not found";
        // If the context were already current here, the tests would pass even when the wrappers
        // activated nothing.
        ASSERT_NE(CurrentContext(), ActivationContext::Program().GetHandle()) << "context left active";
    }
    void TearDown() override
    {
        EXPECT_NE(CurrentContext(), ActivationContext::Program().GetHandle()) << "context left active";
    }
    HANDLE Program() const { return ActivationContext::Program().GetHandle(); }
};

TEST_F(ActivationContextTest, WindowClassAndWindowAreMadeUnderTheProgramsContext)
{
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = RecordingWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PbActivationContextTestWindow";
    ASSERT_NE(ActivationContext::RegisterClassExW(&wc), 0);

    HWND window = ActivationContext::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                                     nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(g_contextSeen, Program());

    DestroyWindow(window);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST_F(ActivationContextTest, ModelessAndModalDialogsAreMadeUnderTheProgramsContext)
{
    HINSTANCE self = GetModuleHandleW(nullptr);
    HWND modeless =
        ActivationContext::CreateDialogParamW(self, MAKEINTRESOURCEW(IDD_MESSAGE), nullptr, RecordingDialogProc, 0);
    ASSERT_TRUE(modeless);
    EXPECT_EQ(g_contextSeen, Program());
    DestroyWindow(modeless);

    // Cleared before each further creation, so that the handle recorded by the previous one cannot
    // satisfy the check.
    g_contextSeen = nullptr;
    EXPECT_EQ(ActivationContext::DialogBoxParamW(self, MAKEINTRESOURCEW(IDD_MESSAGE), nullptr, RecordingDialogProc, 1),
              42);
    EXPECT_EQ(g_contextSeen, Program());

    // The indirect calls take a template in memory instead of a resource name, so the resource is
    // located and locked by hand.
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(IDD_MESSAGE_RTL), RT_DIALOG);
    ASSERT_TRUE(found);
    auto dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(self, found)));
    g_contextSeen = nullptr;
    modeless = ActivationContext::CreateDialogIndirectParamW(self, dialogTemplate, nullptr, RecordingDialogProc, 0);
    ASSERT_TRUE(modeless);
    EXPECT_EQ(g_contextSeen, Program());
    DestroyWindow(modeless);

    g_contextSeen = nullptr;
    EXPECT_EQ(ActivationContext::DialogBoxIndirectParamW(self, dialogTemplate, nullptr, RecordingDialogProc, 1), 42);
    EXPECT_EQ(g_contextSeen, Program());
}

TEST_F(ActivationContextTest, TheCallsOwnLastErrorSurvivesTheDeactivation)
{
    HINSTANCE self = GetModuleHandleW(nullptr);
    // The plain system call sets the standard: whatever error it leaves for an unknown class, the
    // wrapper must leave too, although it deactivates the context after the call failed.
    SetLastError(0);
    EXPECT_EQ(::CreateWindowExW(0, L"PbNoSuchWindowClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, self, nullptr),
              nullptr);
    DWORD plainError = GetLastError();
    ASSERT_NE(plainError, 0u);
    SetLastError(0);
    EXPECT_EQ(ActivationContext::CreateWindowExW(0, L"PbNoSuchWindowClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, self,
                                                 nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), plainError);

    SetLastError(0);
    // No dialog has this number, so the call fails with -1 before any dialog procedure runs.
    EXPECT_EQ(ActivationContext::DialogBoxParamW(self, MAKEINTRESOURCEW(4711), nullptr, RecordingDialogProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ActivationContextTest, AModuleWithoutManifestGivesAnInvalidContextAndScopesDoNothing)
{
    // The utility library carries no manifest resource.
    HMODULE library = LoadLibraryW(L"p2utilL8.dll");
    ASSERT_TRUE(library);
    ASSERT_FALSE(FindResourceW(library, MAKEINTRESOURCEW(IDR_MANIFEST_ACTCTX), MAKEINTRESOURCEW(24)));
    ASSERT_FALSE(FindResourceW(library, MAKEINTRESOURCEW(IDR_MANIFEST), MAKEINTRESOURCEW(24)));

    ActivationContext none(library);
    EXPECT_FALSE(none.IsValid());
    HANDLE before = CurrentContext();
    // An arbitrary value set beforehand: it must still be there after the scope has been both
    // entered and left.
    SetLastError(1234);
    {
        ActivationContext::Scope scope(none);
        EXPECT_FALSE(scope.IsActive());
        EXPECT_EQ(CurrentContext(), before);
    }
    EXPECT_EQ(GetLastError(), 1234u);
    FreeLibrary(library);
}

}  // namespace
