#include "PhoneBookDlg.h"
#include <commctrl.h>
#include <shellapi.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <windowsx.h>
#include "AboutDlg.h"
#include "ActivityDlg.h"
#include "AddButtonTip.h"
#include "BookOpenFlow.h"
#include "ByteBuffer.h"
#include "CPhonebook.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "ImportExportDlg.h"
#include "ListViewUIControl.h"
#include "PhonebookEntryDlg.h"
#include "PhonebookGroupDlg.h"
#include "MessageDialog.h"
#include "RegistryKey.h"
#include "ScopedGdi.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UIFileSelectionDialog.h"
#include "resource.h"

const CPhoneBookDlg::ButtonItem CPhoneBookDlg::kButtons[ButtonCount] = {
    {IDC_MAIN_EDIT, IDB_EDIT, IDB_EDIT_DISABLED, TextId::EditEntry},
    {IDC_MAIN_NEW_ENTRY, IDB_NEW_ENTRY, IDB_NEW_ENTRY_DISABLED, TextId::NewEntry},
    {IDC_MAIN_NEW_GROUP, IDB_NEW_GROUP, IDB_NEW_GROUP_DISABLED, TextId::NewGroup},
    {IDC_MAIN_DELETE, IDB_DELETE, IDB_DELETE_DISABLED, TextId::Delete},
    {IDC_MAIN_BOOK_MENU, IDB_BOOK_MENU, IDB_BOOK_MENU_DISABLED, TextId::BookMenu},
    {IDC_MAIN_HELP, IDB_HELP, 0, TextId::Help},
    {IDC_MAIN_COPY_TO_PERSONAL, IDB_COPY_TO_PERSONAL, IDB_COPY_TO_PERSONAL_DISABLED, TextId::CopyToPersonalBook},
};

CPhoneBookDlg::CPhoneBookDlg() : CDialogBase(IDD_MAIN_WINDOW, IDD_MAIN_WINDOW_RTL)
{
    AnswerTrueBeforeInit();
    m_icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
    m_rightToLeft = TextResourceLoader::IsRightToLeftLanguage();
}

// The view model and the list wrapper are gone by now (closing or WM_DESTROY deleted them); unique_ptr
// covers an object whose window was never created.
CPhoneBookDlg::~CPhoneBookDlg() = default;

HWND CPhoneBookDlg::Create(HWND owner)
{
    return CreateModeless(owner, m_rightToLeft);
}

INT_PTR CPhoneBookDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY:
        CDialogBase::OnMessage(message, wParam, lParam);
        return message == WM_INITDIALOG ? TRUE : FALSE;
    case WM_DRAWITEM:
        if (lParam)
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info && m_minimumSize.cx > 0) {
            info->ptMinTrackSize.x = m_minimumSize.cx;
            info->ptMinTrackSize.y = m_minimumSize.cy;
        }
        break;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            OnSize();
        break;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        break;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_MAIN_SYS_ABOUT)
            OnAbout();
        break;  // default handling follows in every case
    case WM_CLOSE:
        OnClose();
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case kRefillMessage:
        m_refillPosted = false;
        OnRefillDue();
        break;
    case WM_TIMER:
        if (wParam == kRefillTimer) {
            ::KillTimer(m_window, kRefillTimer);
            OnRefillDue();
        }
        break;
    default:
        break;
    }
    return FALSE;
}

BOOL CPhoneBookDlg::OnInitDialog()
{
    Edit_LimitText(::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT), kSearchLimit);

    // 21 x 22 pixels at 96 dpi; the buttons grow with the window's DPI and take the images drawn for it.
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonItem& item = kButtons[i];
        SetUpImageButton(m_window, {21, 22, 14, 13},
                         {m_buttons[i], item.controlId, item.normalBitmap, item.disabledBitmap, 0});
    }
    // The buttons' tips are made once the window has been painted: each is a window of its own, and nobody
    // points at a button before the window shows.
    AfterFirstPaint([this] { AddButtonTips(); });

    const CPString aboutItem = TextResourceLoader::LoadStringW(TextId::SystemMenuAbout);
    if (!aboutItem.IsEmpty()) {
        if (HMENU systemMenu = ::GetSystemMenu(m_window, FALSE)) {
            ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(systemMenu, MF_STRING, IDM_MAIN_SYS_ABOUT, aboutItem.GetString());
        }
    }

    ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));

    RECT rect{};
    ::GetWindowRect(m_window, &rect);
    // The template's size is the smallest; the controls' places at it are what the layout starts from.
    m_minimumSize = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    CaptureLayout();
    SIZE size = InitialSize();
    POINT corner{rect.left, rect.top};
    if (RestoreSavedSize(size)) {
        // A larger window than the template's stays on the screen: moved left and up as far as needed.
        MONITORINFO monitor{sizeof monitor};
        if (::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
            corner.x = std::max(monitor.rcWork.left, std::min(corner.x, monitor.rcWork.right - size.cx));
            corner.y = std::max(monitor.rcWork.top, std::min(corner.y, monitor.rcWork.bottom - size.cy));
        }
    }
    ::MoveWindow(m_window, corner.x, corner.y, size.cx, size.cy, TRUE);

    m_list = std::make_unique<ListViewUIControl>(static_cast<WORD>(IDC_MAIN_LIST));
    m_list->Attach(m_window);
    m_list->AddObserver(this);

    m_phonebook = std::make_unique<CPhonebook>(m_window);
    m_phonebook->AttachPrimaryList(m_list.get());
    SpreadColumns();
    // The list's name for screen readers (a list view shows no window text of its own).
    TextResourceLoader::LoadStringW(TextId::MainListAccessibleName).SetWindowTextW(m_list->GetListWindow());
    // The search field's name: the hidden static before it (its grey prompt is no name).
    TextResourceLoader::LoadStringW(TextId::MainSearchAccessibleName)
        .SetWindowTextW(::GetDlgItem(m_window, IDC_MAIN_SEARCH_LABEL));

    SetControlTexts();

    if (!m_bookPath.IsEmpty()) {
        m_location = LocationLocal;
        CPString path = std::move(m_bookPath);
        m_bookPath.Empty();
        if (OpenBook(path)) {
            m_phonebook->ToggleSort(CPhonebook::ColumnName);
            if (ListViewUIControl* current = m_phonebook->GetCurrentList())
                current->ClearSelection();
        }
    } else {
        m_location = LocationNone;
        EnableNewButtons(false);
    }

    UpdateCopyButton();
    SetTitle();
    return TRUE;
}

// 364 x 268 pixels, the size the window is designed for with the standard dialog font at 96 dpi. Where the
// dialog font or the resolution make the controls larger, the window grows just enough to show them all
// (with a margin of 4 pixels), so that no button is cut off.
SIZE CPhoneBookDlg::InitialSize() const
{
    RECT needed{0, 0, 0, 0};
    for (HWND child = ::GetWindow(m_window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        ::GetWindowRect(child, &place);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&place), 2);
        needed.right = std::max(needed.right, std::max(place.left, place.right) + kControlMargin);
        needed.bottom = std::max(needed.bottom, place.bottom + kControlMargin);
    }
    RECT window{}, client{};
    ::GetWindowRect(m_window, &window);
    ::GetClientRect(m_window, &client);
    const int frameWidth = (window.right - window.left) - (client.right - client.left);
    const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    return SIZE{std::max<LONG>(kInitialWidth, needed.right + frameWidth),
                std::max<LONG>(kInitialHeight, needed.bottom + frameHeight)};
}

void CPhoneBookDlg::SetControlTexts()
{
    m_editsLive = false;
    // The prompt is a cue banner, shown grey while the field is empty (also while it has the focus), never
    // the field's content: the field itself starts empty.
    HWND search = ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT);
    ::SetWindowTextW(search, L"");
    const CPString prompt = TextResourceLoader::LoadStringW(TextId::SearchInitialText);
    // Sent raw: Edit_SetCueBannerText would hide the prompt while the field has the focus.
    ::SendMessageW(search, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(prompt.GetString()));
    for (const ButtonItem& button : kButtons)
        TextResourceLoader::LoadStringW(button.textId).SetWindowTextW(::GetDlgItem(m_window, button.controlId));
    m_editsLive = true;
}

bool CPhoneBookDlg::IsReadOnlyBookOpen() const
{
    return m_phonebook && m_phonebook->IsBookOpen() && m_phonebook->m_db.IsReadOnly();
}

void CPhoneBookDlg::SetTitle()
{
    // Without a book the title is the program's name. With one it names the book's file and says in words
    // why editing is off: read-only (asked for, or the file cannot be written), or a shared location.
    if (!m_phonebook || !m_phonebook->IsBookOpen() || m_bookPath.IsEmpty()) {
        TextResourceLoader::LoadStringW(TextId::MainWindowTitle).SetWindowTextW(m_window);
        return;
    }
    UINT id = TextId::MainWindowTitleWithBook;
    if (m_readOnlyRequest)
        id = TextId::MainWindowTitleWithBookReadOnly;
    else if (JudgeLocation(m_bookPath) == LocationShared)
        id = TextId::MainWindowTitleWithBookShared;
    else if (IsReadOnlyBookOpen())
        id = TextId::MainWindowTitleWithBookReadOnly;
    CPString name = FileNameOf(m_bookPath);
    // A file name keeps its left-to-right order inside a right-to-left title.
    if (m_rightToLeft)
        name = L"\x202A" + name + L"\x202C";
    CPString title;
    title.Format(TextResourceLoader::LoadStringW(id).GetString(), name.GetString());
    title.SetWindowTextW(m_window);
}

CPString CPhoneBookDlg::FileNameOf(const CPString& path)
{
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return path.Mid(slash + 1);
}

void CPhoneBookDlg::EnableNewButtons(bool enable)
{
    SetButtonEnabled(IDC_MAIN_NEW_ENTRY, enable);
    SetButtonEnabled(IDC_MAIN_NEW_GROUP, enable);
    // Called wherever the editable state changes: the selection's buttons depend on it too.
    UpdateSelectionButtons();
}

// Disabling a window costs a round trip and a WM_CANCELMODE even when it is disabled already: a button is
// touched only when its state really changes.
void CPhoneBookDlg::SetButtonEnabled(int controlId, bool enable)
{
    HWND button = ::GetDlgItem(m_window, controlId);
    if (button && (::IsWindowEnabled(button) != FALSE) != enable)
        ::EnableWindow(button, enable);
}

// Edit for exactly one selected row, Delete for one or more (both only while the book is editable), Copy to
// the personal book for one or more.
void CPhoneBookDlg::UpdateSelectionButtons()
{
    const int selected =
        m_list && m_list->GetListWindow() ? static_cast<int>(ListView_GetSelectedCount(m_list->GetListWindow())) : 0;
    SetButtonEnabled(IDC_MAIN_EDIT, selected == 1 && m_editable);
    SetButtonEnabled(IDC_MAIN_DELETE, selected >= 1 && m_editable);
    SetButtonEnabled(IDC_MAIN_COPY_TO_PERSONAL, selected >= 1 && !m_personalBookPath.IsEmpty());
}

int CPhoneBookDlg::JudgeLocation(const CPString& path)
{
    const wchar_t first = path.GetAt(0);
    if (path.GetAt(1) == L':' && ((first >= L'G' && first <= L'Z') || (first >= L'g' && first <= L'z')))
        return LocationShared;
    if (first == L'\\' && path.GetAt(1) == L'\\')
        return LocationShared;
    return LocationLocal;
}

CPString CPhoneBookDlg::SiblingPath(const CPString& path)
{
    return BookOpenFlow::SiblingPath(path);
}

bool CPhoneBookDlg::OpenBook(const CPString& path)
{
    if (!m_phonebook)
        return false;
    if (path.IsEmpty()) {
        SetTitle();
        return true;
    }
    PhonebookDB& db = m_phonebook->m_db;
    CPString openedPath;
    const bool ok =
        BookOpenFlow(*m_phonebook, m_window, m_rightToLeft).Open(path, m_bookPath, m_readOnlyRequest, openedPath);
    if (ok) {
        ClearSearch();  // another book starts unsearched
        m_phonebook->Refresh(true);
        m_bookPath = openedPath;
        m_location = m_readOnlyRequest ? LocationShared : JudgeLocation(m_bookPath);
        m_editable = !db.IsReadOnly() && m_location != LocationShared;
        EnableNewButtons(m_editable);
    } else if (!m_bookPath.IsEmpty()) {
        m_phonebook->Refresh(true);
    }
    UpdateCopyButton();
    SetTitle();
    return ok;
}

bool CPhoneBookDlg::OnControlNotification(WORD id, WORD code, HWND control)
{
    if (id == IDC_MAIN_SEARCH_TEXT && code == EN_CHANGE) {
        OnSearchChanged();
        return true;
    }
    return false;
}

bool CPhoneBookDlg::OnCommand(WORD id)
{
    const bool handled = RunCommand(id);
    KeepFocusOnAControl();
    return handled;
}

bool CPhoneBookDlg::RunCommand(WORD id)
{
    switch (id) {
    case IDC_MAIN_HELP:
    case ID_SHOW_HELP:
        OnHelp();
        break;
    case IDC_MAIN_EDIT:
    case ID_EDIT_SELECTED:
        OnEdit();
        break;
    case IDC_MAIN_NEW_ENTRY:
    case ID_NEW_ENTRY:
        OnNewEntry();
        break;
    case IDC_MAIN_NEW_GROUP:
    case ID_NEW_GROUP:
        OnNewGroup();
        break;
    case IDC_MAIN_DELETE:
    case ID_DELETE_SELECTED:
        OnDelete();
        break;
    case IDC_MAIN_BOOK_MENU:
        OnBookMenu();
        break;
    case IDC_MAIN_COPY_TO_PERSONAL:
        OnCopyToPersonalBook();
        break;
    case ID_BOOK_NEW:
        OnNewBook();
        break;
    case ID_BOOK_OPEN:
        OnOpenBookCommand();
        break;
    case ID_BOOK_SAVE_COPY:
        OnSaveCopy();
        break;
    case ID_ABOUT:
        OnAbout();
        break;
    case ID_BOOK_IMPORT:
        if (CanImport())
            CImportExportDlg::RunCommand(m_window, *m_phonebook, CImportExportDlg::ImportMode, m_rightToLeft);
        break;
    case ID_BOOK_EXPORT:
        if (CanExport())
            CImportExportDlg::RunCommand(m_window, *m_phonebook, CImportExportDlg::ExportMode, m_rightToLeft);
        break;
    case ID_FOCUS_SEARCH:
        FocusSearch();
        break;
    case ID_COPY_ROWS:
        CopyRowsToClipboard();
        break;
    case IDOK:
        OnEnterKey();
        break;
    case IDCANCEL:
        OnEscapeKey();
        break;
    default:
        return false;
    }
    return true;
}

void CPhoneBookDlg::OnSearchChanged()
{
    if (!m_editsLive || !m_phonebook)
        return;
    CPString text;
    text.GetWindowTextW(::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT));
    m_phonebook->SetSearchText(text);
    m_phonebook->m_db.SetSearchText(text);
    // The refill follows once the messages already waiting are handled (EN_CHANGE arrives inside the
    // field's own handling of the key): the field paints first, and keys typed in a burst refill once.
    m_refillPending = true;
    if (!m_refillPosted)
        m_refillPosted = ::PostMessageW(m_window, kRefillMessage, 0, 0) != FALSE;
}

void CPhoneBookDlg::OnRefillDue()
{
    if (!m_refillPending || !m_phonebook)
        return;
    // More keys waiting (a key released is none): they are handled first (posted messages come before
    // input), and the timer, which comes after input and painting, refills once for all of them.
    MSG waiting;
    if (::PeekMessageW(&waiting, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD) ||
        ::PeekMessageW(&waiting, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD)) {
        ::SetTimer(m_window, kRefillTimer, kRefillTimerMs, nullptr);
        return;
    }
    m_refillPending = false;
    ::UpdateWindow(::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT));
    m_phonebook->Refresh(true);
}

// Empties the search field without a refill of its own; the next Refresh reads the whole book.
void CPhoneBookDlg::ClearSearch()
{
    m_editsLive = false;
    ::SetWindowTextW(::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT), L"");
    m_editsLive = true;
    if (m_phonebook) {
        m_phonebook->SetSearchText(L"");
        m_phonebook->m_db.SetSearchText(L"");
    }
}

void CPhoneBookDlg::FocusSearch()
{
    HWND search = ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT);
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(search), TRUE);
    Edit_SetSel(search, 0, -1);
}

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

UINT CPhoneBookDlg::MenuAlignment() const
{
    return m_rightToLeft ? (TPM_RIGHTALIGN | TPM_LAYOUTRTL) : TPM_LEFTALIGN;
}

// "\t" and the key's name, as a menu shows a shortcut: the Ctrl key's name and a letter, or a key alone.
CPString CPhoneBookDlg::ShortcutText(UINT keyNameId, wchar_t key) const
{
    CPString text = L"\t";
    text += TextResourceLoader::LoadStringW(keyNameId);
    if (key) {
        text += L'+';
        text += key;
    }
    return text;
}

// The list's context menu (right-click, Shift+F10 or the menu key): Edit, Delete, Copy and, when a
// personal book was given, Copy to personal book; each greyed while it cannot run.
void CPhoneBookDlg::OnContextMenu(HWND target, LPARAM position)
{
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
    ui::ScopedMenu owner(::CreatePopupMenu());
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
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_TOPALIGN | TPM_RIGHTBUTTON | MenuAlignment(), at.x, at.y, 0, m_window, nullptr));
    owner.Reset();
    if (chosen != 0)
        OnCommand(static_cast<WORD>(chosen));
}

INT_PTR CPhoneBookDlg::OnNotify(const NMHDR& notification)
{
    const NMHDR* header = &notification;
    if (header->idFrom != IDC_MAIN_LIST || !m_list)
        return FALSE;
    if (header->code == LVN_KEYDOWN)
        return OnListKey(*reinterpret_cast<const NMLVKEYDOWN*>(header)) ? TRUE : FALSE;
    // The buttons follow the selection: they are computed when a row's selection changes and when every
    // row goes, not on each of the thousands of notifications a refill sends.
    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
            UpdateSelectionButtons();
    } else if (header->code == LVN_DELETEALLITEMS) {
        // Sent before the rows go: nothing is selected afterwards.
        SetButtonEnabled(IDC_MAIN_EDIT, false);
        SetButtonEnabled(IDC_MAIN_DELETE, false);
        SetButtonEnabled(IDC_MAIN_COPY_TO_PERSONAL, false);
    }
    m_list->OnNotify(WM_NOTIFY, static_cast<UINT>(header->idFrom), header);
    return FALSE;
}

void CPhoneBookDlg::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    for (int i = 0; i < ButtonCount; ++i) {
        if (static_cast<int>(item.CtlID) != kButtons[i].controlId)
            continue;
        if (i == ButtonCopy && !IsReadOnlyBookOpen())
            return;  // not painted: the copy button shows only beside a read-only book
        m_buttons[i].DrawItem(item);
        return;
    }
}

void CPhoneBookDlg::OnSize()
{
    LayOutControls();
    if (m_list && m_list->GetListWindow()) {
        HWND list = m_list->GetListWindow();
        SpreadColumns();
        int row = m_list->GetNextSelectedItem(0);
        if (row < 0)
            row = 0;
        ListView_EnsureVisible(list, row, FALSE);
    }
    ::InvalidateRect(m_window, nullptr, TRUE);
}

// The window moved to a screen of another DPI: the smallest size, the controls' places and the image
// buttons follow it, and the window takes the place the system suggests.
void CPhoneBookDlg::OnDpiChanged(UINT dpi, const RECT* suggested)
{
    const UINT previous = m_buttons[0].GetDpi();
    if (dpi == 0 || previous == 0)
        return;
    if (dpi != previous) {
        const auto scale = [&](LONG length) { return static_cast<LONG>(::MulDiv(length, dpi, previous)); };
        m_minimumSize = SIZE{scale(m_minimumSize.cx), scale(m_minimumSize.cy)};
        m_layoutClient = SIZE{scale(m_layoutClient.cx), scale(m_layoutClient.cy)};
        for (ControlPlace& p : m_places)
            p.place = RECT{scale(p.place.left), scale(p.place.top), scale(p.place.right), scale(p.place.bottom)};
    }
    for (CImageButton& button : m_buttons)
        button.SetDpi(dpi);
    if (suggested)
        ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    OnSize();
}

// Notes where every control sits at the template's size (client coordinates, mirrored ones in a
// right-to-left window, which the layout then uses as they are).
void CPhoneBookDlg::CaptureLayout()
{
    static constexpr struct
    {
        int controlId;
        Anchor anchor;
    } kAnchors[] = {
        {IDC_MAIN_SEARCH_TEXT, AnchorGrowWidth},
        {IDC_MAIN_BOOK_MENU, AnchorRight},
        {IDC_MAIN_LIST, AnchorGrowBoth},
        {IDC_MAIN_HELP, AnchorBottom},
        {IDC_MAIN_NEW_ENTRY, AnchorBottom},
        {IDC_MAIN_NEW_GROUP, AnchorBottom},
        {IDC_MAIN_EDIT, AnchorBottom},
        {IDC_MAIN_DELETE, AnchorBottom},
        {IDC_MAIN_COPY_TO_PERSONAL, AnchorBottom},
    };
    RECT client{};
    ::GetClientRect(m_window, &client);
    m_places.clear();
    for (const auto& anchor : kAnchors) {
        HWND control = ::GetDlgItem(m_window, anchor.controlId);
        if (!control)
            continue;
        RECT place{};
        ::GetWindowRect(control, &place);
        ::MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&place), 2);
        if (place.left > place.right)
            std::swap(place.left, place.right);
        m_places.push_back(ControlPlace{anchor.controlId, anchor.anchor, place});
    }
    m_layoutClient = SIZE{client.right, client.bottom};
}

// The list grows with the window, the search field widens, the book-menu button keeps to the right edge
// and the row of buttons to the bottom edge. At the template's size every control is where the template
// puts it.
void CPhoneBookDlg::LayOutControls()
{
    if (m_places.empty() || m_layoutClient.cx <= 0)
        return;
    RECT client{};
    ::GetClientRect(m_window, &client);
    const int dx = std::max<int>(0, client.right - m_layoutClient.cx);
    const int dy = std::max<int>(0, client.bottom - m_layoutClient.cy);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_places.size()));
    for (const ControlPlace& p : m_places) {
        RECT r = p.place;
        switch (p.anchor) {
        case AnchorGrowWidth:
            r.right += dx;
            break;
        case AnchorRight:
            ::OffsetRect(&r, dx, 0);
            break;
        case AnchorGrowBoth:
            r.right += dx;
            r.bottom += dy;
            break;
        case AnchorBottom:
            ::OffsetRect(&r, 0, dy);
            break;
        }
        HWND control = ::GetDlgItem(m_window, p.controlId);
        if (batch)
            batch = ::DeferWindowPos(batch, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        ::EndDeferWindowPos(batch);
}

// Shares the list's width between its columns so that they fill it without a horizontal scroll bar, room
// for the vertical one kept whether or not it shows.
void CPhoneBookDlg::SpreadColumns()
{
    HWND list = m_list ? m_list->GetListWindow() : nullptr;
    const int columns = m_list ? m_list->GetColumnCount() : 0;
    if (!list || columns == 0)
        return;
    RECT inside{};
    ::GetClientRect(list, &inside);
    int width = inside.right - inside.left;
    if (!(::GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL))
        width -= ::GetSystemMetrics(SM_CXVSCROLL);
    width = std::max(width, columns);
    for (int c = 0; c < columns; ++c) {
        const int share = c + 1 < columns ? width / columns : width - (columns - 1) * (width / columns);
        ListView_SetColumnWidth(list, c, share);
    }
}

// The size written when the window last closed, kept at least the smallest size and at most the work
// area of the screen. False (size unchanged) when none was written.
bool CPhoneBookDlg::RestoreSavedSize(SIZE& size) const
{
    CPString keyPath = L"Software\\Pellam\\";
    keyPath += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, keyPath.GetString(), KEY_QUERY_VALUE))
        return false;
    DWORD width = 0, height = 0;
    if (!key.GetDwordValue(L"InitSize_X", width) || !key.GetDwordValue(L"InitSize_Y", height))
        return false;
    MONITORINFO monitor{sizeof monitor};
    ::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG maxWidth = monitor.rcWork.right - monitor.rcWork.left;
    const LONG maxHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    size.cx = std::max<LONG>(m_minimumSize.cx, static_cast<LONG>(std::min<DWORD>(width, 0x7FFF)));
    size.cy = std::max<LONG>(m_minimumSize.cy, static_cast<LONG>(std::min<DWORD>(height, 0x7FFF)));
    if (maxWidth > 0)
        size.cx = std::min(size.cx, std::max(maxWidth, m_minimumSize.cx));
    if (maxHeight > 0)
        size.cy = std::min(size.cy, std::max(maxHeight, m_minimumSize.cy));
    return true;
}

void CPhoneBookDlg::OnDropFiles(HDROP drop)
{
    if (!drop)
        return;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    CPString path;
    if (count == 1) {
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        wchar_t* buffer = path.GetBuffer(static_cast<int>(length) + 1);
        ::DragQueryFileW(drop, 0, buffer, length + 1);
        path.ReleaseBuffer();
    }
    ::DragFinish(drop);
    // A window locked to its book opens no other book, dropped or chosen.
    if (count == 1 && !path.IsEmpty() && CanOpenBook())
        OpenBook(path);
    KeepFocusOnAControl();
}

void CPhoneBookDlg::OnClose()
{
    m_phonebook.reset();
    m_list.reset();
    WriteWindowSize();
    if (HWND owner = ::GetWindow(m_window, GW_OWNER))
        ::PostMessageW(owner, WM_CLOSE, 0, 0);
    ::EndDialog(m_window, IDOK);
}

void CPhoneBookDlg::OnDestroy()
{
    // The view model points at the list wrapper: it goes first.
    m_phonebook.reset();
    m_list.reset();
}

void CPhoneBookDlg::WriteWindowSize()
{
    // The window's own size, also when it is maximised or minimised: the size it takes when restored.
    RECT rect{};
    WINDOWPLACEMENT placement{sizeof placement};
    if (::GetWindowPlacement(m_window, &placement) && placement.showCmd != SW_SHOWNORMAL)
        rect = placement.rcNormalPosition;
    else
        ::GetWindowRect(m_window, &rect);
    CPString keyPath = L"Software\\Pellam\\";
    keyPath += TextResourceLoader::LoadStringW(TextId::MainWindowClassName);
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, keyPath.GetString(), KEY_QUERY_VALUE | KEY_SET_VALUE))
        return;
    key.SetDwordValue(L"InitSize_X", static_cast<DWORD>(rect.right - rect.left));
    key.SetDwordValue(L"InitSize_Y", static_cast<DWORD>(rect.bottom - rect.top));
}

void CPhoneBookDlg::Notify(std::uint32_t subjectId)
{
    if (!m_list || subjectId != m_list->GetSubjectId())
        return;
    if (m_list->IsActivated() && m_list->GetNextSelectedItem(0) >= 0)
        OnEdit();
    else if (m_list->IsColumnClicked() && m_phonebook)
        m_phonebook->ToggleSort(m_list->GetClickedColumn());
}

// ---- Commands ---------------------------------------------------------------------------------------------

bool CPhoneBookDlg::CanNewBook() const
{
    return !m_locked && m_editable;
}

bool CPhoneBookDlg::CanOpenBook() const
{
    return !m_locked;
}

bool CPhoneBookDlg::CanSaveCopy() const
{
    return !m_locked && m_phonebook && m_phonebook->IsBookOpen();
}

bool CPhoneBookDlg::CanImport() const
{
    return m_editable && m_phonebook && m_phonebook->IsBookOpen();
}

bool CPhoneBookDlg::CanExport() const
{
    return m_phonebook && m_phonebook->IsBookOpen() && m_phonebook->GetRowCount() > 0;
}

void CPhoneBookDlg::OnBookMenu()
{
    // The items come from the book menu resource; their texts and states from here.
    ui::ScopedMenu resource(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_BOOK_MENU)));
    HMENU menu = resource ? ::GetSubMenu(resource.Get(), 0) : nullptr;
    if (!menu)
        return;
    struct Item
    {
        UINT command;
        UINT textId;
        bool available;
        wchar_t shortcut;  // with Ctrl; 0 for none
    };
    const std::array<Item, 6> items = {{
        {ID_BOOK_NEW, TextId::MenuNewBook, CanNewBook(), L'N'},
        {ID_BOOK_OPEN, TextId::MenuOpenBook, CanOpenBook(), L'O'},
        {ID_BOOK_SAVE_COPY, TextId::MenuSaveCopy, CanSaveCopy(), L'S'},
        {ID_BOOK_IMPORT, TextId::MenuImport, CanImport(), 0},
        {ID_BOOK_EXPORT, TextId::MenuExport, CanExport(), 0},
        {ID_ABOUT, TextId::MenuAbout, true, 0},
    }};
    for (const Item& item : items) {
        CPString text = TextResourceLoader::LoadStringW(item.textId);
        if (item.shortcut)
            text += ShortcutText(TextId::KeyNameControl, item.shortcut);
        ::ModifyMenuW(menu, item.command, MF_BYCOMMAND | MF_STRING | (item.available ? MF_ENABLED : MF_GRAYED),
                      item.command, text.GetString());
    }
    HWND bookButton = ::GetDlgItem(m_window, IDC_MAIN_BOOK_MENU);
    // The button's tip would stay over the menu.
    ::SendMessageW(bookButton, WM_MOUSELEAVE, 0, 0);
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t name[32] = {};
            if (::GetClassNameW(window, name, 32) && std::wcscmp(name, TOOLTIPS_CLASSW) == 0)
                ::SendMessageW(window, TTM_POP, 0, 0);
            return TRUE;
        },
        0);
    RECT button{};
    ::GetWindowRect(bookButton, &button);
    // The menu hangs from the button's bottom edge, at its left corner (its right corner, laid out right to
    // left, in a right-to-left language), in screen coordinates.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_TOPALIGN | MenuAlignment(),
                                                           m_rightToLeft ? button.right : button.left, button.bottom, 0,
                                                           m_window, nullptr));
    resource.Reset();
    if (chosen != 0)
        OnCommand(static_cast<WORD>(chosen));
}

namespace {

// Phone books first, then every file.
ByteBuffer BookFilterList()
{
    const std::array<UINT, 2> labels = {TextId::FilterPhoneBooks, TextId::FilterAllFiles};
    const std::array<const wchar_t*, 2> patterns = {L"*.xpb; *.pb", L"*.*"};
    return UIFileSelectionDialog::BuildFilterList(labels, patterns);
}

// The save-style dialogs of New book and Save a copy: ask before a file is replaced, and never hand back a
// read-only file or a path that does not exist.
constexpr DWORD kNewFileFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
static_assert(kNewFileFlags == 0x8806);

}  // namespace

void CPhoneBookDlg::OnNewBook()
{
    if (!CanNewBook() || !m_phonebook)
        return;
    PhonebookDB& db = m_phonebook->m_db;
    // The save-style dialog: it asks before an existing file is replaced, and gives a name typed without
    // an extension the extension "xpb".
    UIFileSelectionDialog dialog(true, L"xpb", L"", kNewFileFlags, BookFilterList(), m_window);
    dialog.title = TextResourceLoader::LoadStringW(TextId::NewBookDialogTitle);
    DWORD error = 0;
    if (dialog.Show(error)) {
        // The open book is closed first: it may be the very file the user agreed to replace.
        m_phonebook->CloseBook();
        const CPString path = dialog.GetSelectedPath();
        if (db.Create(path)) {
            m_bookPath = path;
            m_phonebook->SetSearchText(L"");
            db.SetSearchText(L"");
        } else if (!m_bookPath.IsEmpty()) {
            // Nothing was created: the previous book comes back, its rows with the next refresh (there is
            // none to re-open when no book was open, and opening an empty path would only report a failure).
            db.Reopen(m_bookPath, false);
        }
    }
    SetControlTexts();
    SetTitle();
    m_location = LocationLocal;
    // The binding counts "no book" as read-only. With no book open (dialog cancelled or nothing created
    // before any book was open) the window is as it was at start: New book stays available, and the
    // new-entry and new-group buttons stay off until there is a book to add to.
    const bool open = m_phonebook->IsBookOpen();
    m_editable = !open || !db.IsReadOnly();
    EnableNewButtons(m_editable && open);
    UpdateCopyButton();
}

void CPhoneBookDlg::OnSaveCopy()
{
    if (!CanSaveCopy())
        return;
    PhonebookDB& db = m_phonebook->m_db;
    const bool current = db.IsCurrentFormat();
    const CPString proposed = FileNameOf(m_bookPath);
    UIFileSelectionDialog dialog(true, current ? L".xpb" : L".pb", proposed.GetString(), kNewFileFlags,
                                 UIFileSelectionDialog::BuildFilter(current ? L"*.xpb" : L"*.pb"), m_window);
    dialog.title = TextResourceLoader::LoadStringW(TextId::SaveCopyDialogTitle);
    DWORD error = 0;
    if (!dialog.Show(error))
        return;
    const CPString target = dialog.GetSelectedPath();
    const bool copied = db.CopyBookTo(target);
    const DWORD copyError = ::GetLastError();
    m_phonebook->CloseBook();
    ::SetLastError(copyError);
    if (copied) {
        // From now on the window works on the copy, read-only when that was asked for at start.
        m_bookPath = target;
        db.Reopen(m_bookPath, m_readOnlyRequest);
        m_phonebook->Refresh(true);
        SetTitle();
        ::InvalidateRect(::GetDlgItem(m_window, IDC_MAIN_COPY_TO_PERSONAL), nullptr, TRUE);
        return;
    }
    // The system's own words for what went wrong.
    const DWORD failure = ::GetLastError();
    CPString text;
    wchar_t* buffer = nullptr;
    if (::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, failure, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr) &&
        buffer) {
        text = buffer;
        ::LocalFree(buffer);
    }
    ::MessageBeep(MB_ICONWARNING);
    ::MessageBoxW(m_window, text.GetString(), nullptr,
                  MB_OK | MB_ICONWARNING | (m_rightToLeft ? MB_RTLREADING | MB_RIGHT : 0));
    // The book that could not be copied is open again (read-only again when that was asked for at start);
    // its rows come back with the next refresh.
    db.Reopen(m_bookPath, m_readOnlyRequest);
}

void CPhoneBookDlg::OnOpenBookCommand()
{
    if (!CanOpenBook())
        return;
    UIFileSelectionDialog dialog(false, L".xpb", L"", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                                 BookFilterList(), m_window);
    dialog.title = TextResourceLoader::LoadStringW(TextId::OpenBookDialogTitle);
    // It starts in the open book's folder.
    if (!m_bookPath.IsEmpty())
        dialog.initialDirectory =
            m_bookPath.Left(static_cast<int>(m_bookPath.GetLength() - FileNameOf(m_bookPath).GetLength()));
    DWORD error = 0;
    if (dialog.Show(error))
        OpenBook(dialog.GetSelectedPath());
}

void CPhoneBookDlg::OnEdit()
{
    if (!m_phonebook || !m_list || m_phonebook->GetSelectedCount() != 1)
        return;
    CPhonebook& book = *m_phonebook;
    const int row = book.GetSelectedRow();
    // A book that may not be changed from this window (read-only, or on a shared location) is only shown.
    const bool readOnly = book.m_db.IsReadOnly() || !m_editable;
    if (book.IsEntryRow(row)) {
        CPhonebookEntryDlg editor(true, m_location == LocationShared);
        editor.SetPhonebook(&book);
        editor.SetNewEntry(false);
        editor.SetReadOnly(readOnly);
        editor.Run(m_window);
    } else {
        const auto groupId = static_cast<WORD>(m_list->GetItemParam(row) & 0xFFFF);
        if (groupId == 255)
            return;
        {
            CPhonebookGroupDlg editor(groupId);
            editor.SetReadOnly(readOnly);
            if (editor.Begin(&book, false))
                editor.Run(m_window);
            book.UsePrimaryList(m_list.get());
        }
    }
    RefreshAfterEditor();
}

void CPhoneBookDlg::OnNewEntry()
{
    if (!CanAddRecords() || m_phonebook->m_db.CheckFull(m_phonebook->GetRowCount(), true))
        return;
    {
        CPhonebookEntryDlg editor(true, m_location == LocationShared);
        editor.SetPhonebook(m_phonebook.get());
        editor.SetNewEntry(true);
        editor.SetReadOnly(false);
        editor.Run(m_window);
        m_phonebook->AttachPrimaryList(m_list.get());
    }
    RefreshAfterEditor();
}

void CPhoneBookDlg::OnNewGroup()
{
    if (!CanAddRecords() || m_phonebook->m_db.CheckFull(m_phonebook->GetRowCount(), true))
        return;
    {
        CPhonebookGroupDlg editor(0);
        if (editor.Begin(m_phonebook.get(), true))
            editor.Run(m_window);
        m_phonebook->AttachPrimaryList(m_list.get());
    }
    RefreshAfterEditor();
}

bool CPhoneBookDlg::CanAddRecords() const
{
    // The same rule as the enabled state of the new-entry and new-group buttons.
    return m_phonebook && m_list && m_editable && m_phonebook->IsBookOpen();
}

void CPhoneBookDlg::RefreshAfterEditor()
{
    // The row the user worked on (the editor may have stepped to another) stays selected when it is
    // still listed; otherwise the refresh's own first row is.
    const int row = m_phonebook->GetSelectedRow();
    const LPARAM param = row >= 0 ? m_list->GetItemParam(row) : 0;
    m_phonebook->Refresh(true);
    m_phonebook->UsePrimaryList(m_list.get());
    if (row < 0)
        return;
    const int found = m_list->FindItemByParam(param);
    if (found >= 0) {
        m_phonebook->SelectRow(found);
        ListView_EnsureVisible(m_list->GetListWindow(), found, FALSE);
    }
}

void CPhoneBookDlg::OnDelete()
{
    if (!m_phonebook || m_phonebook->GetSelectedCount() < 1 || !m_editable || !m_list)
        return;
    const int before = m_list->GetItemCount();
    const int first = m_list->GetNextSelectedItem(0);
    std::vector<LPARAM> chosen;
    for (int row = first; row >= 0; row = m_list->GetNextSelectedItem(row + 1))
        chosen.push_back(m_list->GetItemParam(row));
    m_phonebook->DeleteSelected();
    if (m_list->GetItemCount() == before) {
        // Nothing was deleted (the question was cancelled): the same rows stay selected.
        for (LPARAM param : chosen) {
            const int row = m_list->FindItemByParam(param);
            if (row < 0)
                continue;
            ListView_SetItemState(m_list->GetListWindow(), row, LVIS_SELECTED, LVIS_SELECTED);
        }
    } else {
        // The row that followed the deleted ones (or the last row) is selected, to go on from there.
        m_list->SelectOnly(first);
    }
    // Rows deleted while selected need not report their selection's end: the buttons are set once here.
    UpdateSelectionButtons();
}

void CPhoneBookDlg::OnCopyToPersonalBook()
{
    if (!m_phonebook || m_personalBookPath.IsEmpty())
        return;
    m_phonebook->CopySelectedToBook(m_bookPath, m_personalBookPath);
    // The title and the buttons say what the open book really is now.
    const bool open = m_phonebook->IsBookOpen();
    m_editable = open && !m_phonebook->m_db.IsReadOnly() && m_location != LocationShared;
    EnableNewButtons(m_editable);
    SetTitle();
    UpdateCopyButton();
}

void CPhoneBookDlg::AddButtonTips()
{
    for (const ButtonItem& item : kButtons)
        AddButtonTip(::GetDlgItem(m_window, item.controlId), 1,
                     TextResourceLoader::LoadStringW(item.textId).GetString());
}

void CPhoneBookDlg::UpdateCopyButton()
{
    HWND button = ::GetDlgItem(m_window, IDC_MAIN_COPY_TO_PERSONAL);
    if (m_personalBookPath.IsEmpty()) {
        // Without a personal book there is nothing to copy to: the button neither shows nor takes the focus.
        ::EnableWindow(button, FALSE);
        ::ShowWindow(button, SW_HIDE);
        return;
    }
    ::ShowWindow(button, SW_SHOWNA);
    // Painted only while a read-only book is open.
    ::InvalidateRect(button, nullptr, TRUE);
}

void CPhoneBookDlg::OnHelp()
{
    ShowHelpTopic(L"wi_fax_phonebook");
}

void CPhoneBookDlg::OnAbout()
{
    CAboutDlg::Run(m_window, m_rightToLeft);
}
