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

// Widens the three buttons (Yes, No, Cancel) to fit their new texts, and the box with them when the row no
// longer fits: the row is laid out anew, centred, Yes first in the reading order (from the right in a
// right-to-left language), each button keeping its height and line.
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
        wchar_t text[128] = {};
        ::GetWindowTextW(buttons[i], text, 128);
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(buttons[i], WM_GETFONT, 0, 0)));
        RECT measure{};
        ::DrawTextW(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
        ::SelectObject(dc, old);
        needed = std::max<int>(needed, measure.right - measure.left + 8 * ::GetSystemMetrics(SM_CXEDGE));
    }
    ::ReleaseDC(box, dc);
    if (needed <= places[0].right - places[0].left)
        return;
    const int gap = 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    const int margin = 3 * gap;
    const int row = 3 * needed + 2 * gap;
    RECT client{};
    ::GetClientRect(box, &client);
    if (row + 2 * margin > client.right) {
        RECT outer{};
        ::GetWindowRect(box, &outer);
        const int grow = row + 2 * margin - client.right;
        ::SetWindowPos(box, nullptr, outer.left - grow / 2, outer.top, outer.right - outer.left + grow,
                       outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetClientRect(box, &client);
    }
    // Positions in the box's client area; a mirrored box (right-to-left layout) counts them from its right
    // edge itself, so the reading order is then already the right one.
    const bool mirrored = (::GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    const bool fromRight = TextResourceLoader::IsRightToLeftLanguage() && !mirrored;
    POINT origin{0, 0};
    ::ClientToScreen(box, &origin);
    for (int i = 0; i < 3; ++i) {
        const int slot = fromRight ? 2 - i : i;
        const int x = (client.right - row) / 2 + slot * (needed + gap);
        const int top = static_cast<int>(places[i].top) - origin.y;
        ::SetWindowPos(buttons[i], nullptr, x, top, needed, places[i].bottom - places[i].top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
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
