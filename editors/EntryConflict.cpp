#include "EntryConflict.h"
#include <algorithm>
#include "PbeBuffer.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"

namespace {

// The texts the next message box of this thread gets on its Yes and No buttons, and the hook that puts
// them there when it activates (the system's box has no way to name its buttons).
struct ButtonTexts
{
    HHOOK hook = nullptr;
    CPString yes;
    CPString no;
};
thread_local ButtonTexts g_buttons;

// Widens the three buttons (Yes, No, Cancel, in a row) to fit their new texts, and the box with them.
void FitButtons(HWND box)
{
    const int ids[] = {IDYES, IDNO, IDCANCEL};
    HWND buttons[3] = {};
    RECT places[3] = {};
    int needed = 0;
    HDC dc = ::GetDC(box);
    if (!dc)
        return;
    for (int i = 0; i < 3; ++i) {
        buttons[i] = ::GetDlgItem(box, ids[i]);
        if (!buttons[i]) {
            ::ReleaseDC(box, dc);
            return;
        }
        ::GetWindowRect(buttons[i], &places[i]);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&places[i]), 2);
        wchar_t text[128] = {};
        ::GetWindowTextW(buttons[i], text, 128);
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(buttons[i], WM_GETFONT, 0, 0)));
        RECT measure{};
        ::DrawTextW(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
        ::SelectObject(dc, old);
        needed = std::max<int>(needed, measure.right - measure.left + 2 * ::GetSystemMetrics(SM_CXEDGE) * 4);
    }
    ::ReleaseDC(box, dc);
    const int width = places[0].right - places[0].left;
    if (needed <= width)
        return;
    const int gap = std::max<int>(0, static_cast<int>(places[1].left - places[0].right));
    const int row = 3 * needed + 2 * gap;
    RECT client{};
    ::GetClientRect(box, &client);
    const int margin = std::max<int>(0, static_cast<int>(std::min(places[0].left, places[2].left)));
    if (row + 2 * margin > client.right) {
        RECT outer{};
        ::GetWindowRect(box, &outer);
        const int grow = row + 2 * margin - client.right;
        ::SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
                       outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetClientRect(box, &client);
    }
    // The row keeps the order the box gave it (left to right or mirrored), centred.
    const bool ascending = places[0].left <= places[2].left;
    int x = (client.right - row) / 2;
    for (int k = 0; k < 3; ++k) {
        const int i = ascending ? k : 2 - k;
        ::SetWindowPos(buttons[i], nullptr, x, places[i].top, needed, places[i].bottom - places[i].top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        x += needed + gap;
    }
}

LRESULT CALLBACK NameButtons(int code, WPARAM wParam, LPARAM lParam)
{
    const HHOOK hook = g_buttons.hook;
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        ::GetClassNameW(box, className, 16);
        if (lstrcmpW(className, L"#32770") == 0 && ::GetDlgItem(box, IDYES) && ::GetDlgItem(box, IDNO)) {
            ::SetDlgItemTextW(box, IDYES, g_buttons.yes.GetString());
            ::SetDlgItemTextW(box, IDNO, g_buttons.no.GetString());
            FitButtons(box);
            ::UnhookWindowsHookEx(g_buttons.hook);
            g_buttons.hook = nullptr;
        }
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

EntryConflictChoice AskAboutEntryConflict(HWND owner, const CPString& name, bool deleted)
{
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(deleted ? TextId::EditConflictDeleted : TextId::EditConflictChanged)
                    .GetString(),
                name.GetString());
    g_buttons.yes = TextResourceLoader::LoadStringW(TextId::EditConflictSaveMine);
    g_buttons.no =
        TextResourceLoader::LoadStringW(deleted ? TextId::EditConflictKeepDeleted : TextId::EditConflictKeepTheirs);
    g_buttons.hook = ::SetWindowsHookExW(WH_CBT, &NameButtons, nullptr, ::GetCurrentThreadId());
    const int answer = UserMessageBox(owner, TextResourceLoader::LoadStringW(TextId::EditConflictTitle).GetString(),
                                      text.GetString(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3);
    if (g_buttons.hook) {
        ::UnhookWindowsHookEx(g_buttons.hook);
        g_buttons.hook = nullptr;
    }
    if (answer == IDYES)
        return EntryConflictChoice::SaveMine;
    if (answer == IDNO)
        return EntryConflictChoice::KeepTheirs;
    return EntryConflictChoice::Cancel;
}

bool SameStoredRecord(const PbeBuffer& a, const PbeBuffer& b)
{
    if (a.IsCurrentFormat() != b.IsCurrentFormat() || a.GetKind() != b.GetKind() ||
        a.GetName().Compare(b.GetName()) != 0 || a.GetFaxNumber().Compare(b.GetFaxNumber()) != 0 ||
        a.GetMemberCount() != b.GetMemberCount())
        return false;
    const int fields = std::max(a.GetFieldCount(), b.GetFieldCount());
    for (int field = 0; field < fields; ++field) {
        if (a.GetExtra(field).Compare(b.GetExtra(field)) != 0)
            return false;
    }
    for (int i = 0; i < a.GetMemberCount(); ++i) {
        if (a.GetMember(i) != b.GetMember(i))
            return false;
    }
    return true;
}
