#include "PhoneBookDlg.h"
#include <windowsx.h>
#include <cstring>
#include <vector>
#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "ScopedGdi.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

// The main window's keys (search field and list), the list's context menu and copying rows as text.

// Keys pressed in the list: Del deletes the selection, Ctrl+A selects every row, Ctrl+C copies the
// selected rows as text. True when the key was used.
bool CPhoneBookDlg::OnListKey(const NMLVKEYDOWN& key)
{
    const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool other = (::GetKeyState(VK_SHIFT) & 0x8000) != 0 || (::GetKeyState(VK_MENU) & 0x8000) != 0;
    if (key.wVKey == VK_DELETE && !control && !other) {
        OnDelete();
        return true;
    }
    if (control && !other && key.wVKey == 'A') {
        m_list->SelectAll();
        return true;
    }
    if (control && !other && key.wVKey == 'C') {
        CopyRowsToClipboard();
        return true;
    }
    return false;
}

// Enter (the dialog's IDOK): on the list it edits the selected row; in the search field it goes to the
// list, so that the arrow keys and Enter continue there.
void CPhoneBookDlg::OnEnterKey()
{
    HWND focus = ::GetFocus();
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    if (list && focus == list) {
        if (m_phonebook && m_phonebook->GetSelectedCount() == 1)
            OnEdit();
        return;
    }
    if (list && focus == ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT) && m_list->GetItemCount() > 0) {
        ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
        if (m_list->GetNextSelectedItem(0) < 0)
            m_list->SelectOnly(0);
    }
}

// Esc (the dialog's IDCANCEL): in the search field it clears the search; elsewhere it does nothing (the
// main window is closed with its close box or Alt+F4).
void CPhoneBookDlg::OnEscapeKey()
{
    HWND search = ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT);
    if (::GetFocus() == search && ::GetWindowTextLengthW(search) > 0)
        ::SetWindowTextW(search, L"");  // its EN_CHANGE shows the whole book again
}

void CPhoneBookDlg::CopyRowsToClipboard()
{
    if (!m_list)
        return;
    const CPString text = m_list->GetSelectedRowsText();
    if (text.IsEmpty() || !::OpenClipboard(m_window))
        return;
    ::EmptyClipboard();
    const SIZE_T bytes = (static_cast<SIZE_T>(text.GetLength()) + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = ::GlobalLock(memory)) {
            std::memcpy(target, text.GetString(), bytes);
            ::GlobalUnlock(memory);
            if (!::SetClipboardData(CF_UNICODETEXT, memory))
                ::GlobalFree(memory);
        } else {
            ::GlobalFree(memory);
        }
    }
    ::CloseClipboard();
}

// After a command, a refill or a drop: when the control that had the focus went away or was disabled,
// the focus goes to the list when it has rows, else to the search field.
void CPhoneBookDlg::KeepFocusOnAControl()
{
    if (!m_window || ::GetActiveWindow() != m_window)
        return;
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_window, focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus))
        return;
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    HWND target = list && m_list->GetItemCount() > 0 ? list : ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT);
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
}

// The list's context menu (right-click, Shift+F10 or the menu key): Edit, Delete, Copy and, when a
// personal book was given, Copy to personal book; each greyed while it cannot run.
void CPhoneBookDlg::OnContextMenu(HWND target, LPARAM position)
{
    if (OnHeaderContextMenu(target, position))
        return;
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    if (!list || target != list || !m_phonebook)
        return;
    POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (position == -1) {
        // From the keyboard: beside the focused (or first selected) row, else the list's corner.
        int row = ListView_GetNextItem(list, -1, LVNI_FOCUSED | LVNI_SELECTED);
        if (row < 0)
            row = m_list->GetNextSelectedItem(0);
        RECT place{};
        if (row < 0 || !ListView_GetItemRect(list, row, &place, LVIR_BOUNDS))
            place = RECT{0, 0, 0, 0};
        at = POINT{place.left + 8, place.bottom};
        ::ClientToScreen(list, &at);
    }
    const int selected = m_phonebook->GetSelectedCount();
    ScopedMenu owner(::CreatePopupMenu());
    HMENU menu = owner.Get();
    if (!menu)
        return;
    struct Item
    {
        UINT command;
        UINT textId;
        bool available;
        CPString shortcut;
    };
    std::vector<Item> items = {
        {ID_EDIT_SELECTED, TextId::EditEntry, selected == 1 && m_editable, ShortcutText(TextId::KeyNameEnter)},
        {ID_DELETE_SELECTED, TextId::Delete, selected >= 1 && m_editable, ShortcutText(TextId::KeyNameDelete)},
        {ID_COPY_ROWS, TextId::MenuCopyRows, selected >= 1, ShortcutText(TextId::KeyNameControl, L'C')},
    };
    if (!m_personalBookPath.IsEmpty())
        items.push_back({IDC_MAIN_COPY_TO_PERSONAL, TextId::CopyToPersonalBook, selected >= 1, CPString()});
    for (const Item& item : items) {
        const CPString text = TextResourceLoader::LoadStringW(item.textId) + item.shortcut;
        ::AppendMenuW(menu, MF_STRING | (item.available ? MF_ENABLED : MF_GRAYED), item.command, text.GetString());
    }
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    InsertUndoItems(menu, -1, false);
    const CPString print =
        TextResourceLoader::LoadStringW(TextId::MenuPrint) + ShortcutText(TextId::KeyNameControl, L'P');
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | (CanPrint() ? MF_ENABLED : MF_GRAYED), ID_BOOK_PRINT, print.GetString());
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_TOPALIGN | TPM_RIGHTBUTTON | MenuAlignment(), at.x, at.y, 0, m_window, nullptr));
    owner.Reset();
    if (chosen != 0)
        OnCommand(static_cast<WORD>(chosen));
}
