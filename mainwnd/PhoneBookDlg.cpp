#include "PhoneBookDlg.h"
#include "RecentBooks.h"
#include <algorithm>
#include <windowsx.h>
#include "AddButtonTip.h"
#include "BookOpenFlow.h"
#include "CPhonebook.h"
#include "ImageButtonSet.h"
#include "ImportExportDlg.h"
#include "ListViewUIControl.h"
#include "ScopedGdi.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "SystemLibraries.h"
#include "TimingTrace.h"
#include "UserMessageBox.h"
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
    LRESULT result = 0;
    if (message == WM_NOTIFY && lParam && OnListViewNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    switch (message) {
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_NOTIFY:
        CDialogBase::OnMessage(message, wParam, lParam);
        return message == WM_INITDIALOG ? TRUE : FALSE;
    case WM_DRAWITEM:
        // The copy button shows only beside a read-only book; elsewhere it is left unpainted.
        if (wParam == IDC_MAIN_COPY_TO_PERSONAL && !IsReadOnlyBookOpen())
            return FALSE;
        return CDialogBase::OnMessage(message, wParam, lParam);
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
    case kCountMessage:
        UpdateCount();
        break;
    case kRefillMessage:
        m_refillPosted = false;
        OnRefillDue();
        break;
    case WM_TIMER:
        if (wParam == kRefillTimer) {
            ::KillTimer(m_window, kRefillTimer);
            OnRefillDue();
        } else if (wParam == kFollowTimer) {
            FollowBook();
        }
        break;
    case WM_ENTERMENULOOP:
        m_inMenu = true;
        break;
    case WM_EXITMENULOOP:
        m_inMenu = false;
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
        AttachImageButton({21, 22, 14, 13}, {m_buttons[i], item.controlId, item.normalBitmap, item.disabledBitmap, 0});
    }
    // The buttons' tips are made once the window has been painted: each is a window of its own, and nobody
    // points at a button before the window shows.
    AfterFirstPaint([this] {
        timing::Mark("main window: first paint done");
        AddButtonTips();
    });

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
    ReadOptionalColumns();
    ApplyOptionalColumns(true);
    // The list's name for screen readers (a list view shows no window text of its own).
    TextResourceLoader::LoadStringW(TextId::MainListAccessibleName).SetWindowTextW(m_list->GetListWindow());
    // The search field's name: the hidden static before it (its grey prompt is no name).
    TextResourceLoader::LoadStringW(TextId::MainSearchAccessibleName)
        .SetWindowTextW(::GetDlgItem(m_window, IDC_MAIN_SEARCH_LABEL));

    SetControlTexts();
    timing::Mark("main window: controls ready");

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
    ::SetTimer(m_window, kFollowTimer, kFollowTimerMs, nullptr);
    return TRUE;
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
    return m_phonebook && m_phonebook->IsBookOpen() && m_phonebook->GetDB().IsReadOnly();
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

bool CPhoneBookDlg::OpenBook(const CPString& path)
{
    if (!m_phonebook)
        return false;
    if (path.IsEmpty()) {
        SetTitle();
        return true;
    }
    PhonebookDB& db = m_phonebook->GetDB();
    CPString openedPath;
    const bool ok =
        BookOpenFlow(*m_phonebook, m_window, m_rightToLeft).Open(path, m_bookPath, m_readOnlyRequest, openedPath);
    if (ok) {
        timing::Mark("book opened");
        ClearSearch();  // another book starts unsearched
        m_phonebook->Refresh(true);
        timing::Mark("book: list filled");
        m_bookPath = openedPath;
        // Listed among the recent books once the window has shown it (the system's recent documents cost a
        // shell link written).
        AfterFirstPaint([path = m_bookPath] { RecentBooks::Add(path); });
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

void CPhoneBookDlg::OnSearchChanged()
{
    if (!m_editsLive || !m_phonebook)
        return;
    const CPString text = ItemText(IDC_MAIN_SEARCH_TEXT);
    m_phonebook->SetSearchText(text);
    m_phonebook->GetDB().SetSearchText(text);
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
        m_phonebook->GetDB().SetSearchText(L"");
    }
}

void CPhoneBookDlg::FocusSearch()
{
    HWND search = ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT);
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(search), TRUE);
    Edit_SetSel(search, 0, -1);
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

void CPhoneBookDlg::OnDropFiles(HDROP drop)
{
    if (!drop)
        return;
    const UINT count = systemlib::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    CPString path;
    if (count == 1) {
        const UINT length = systemlib::DragQueryFileW(drop, 0, nullptr, 0);
        wchar_t* buffer = path.GetBuffer(static_cast<int>(length) + 1);
        systemlib::DragQueryFileW(drop, 0, buffer, length + 1);
        path.ReleaseBuffer();
    }
    systemlib::DragFinish(drop);
    if (count == 1 && IsImportFile(path)) {
        // Text and contact files go into the open book through the import, never opened as books.
        if (CanImport()) {
            CImportExportDlg::RunCommand(m_window, *m_phonebook, CImportExportDlg::ImportMode, m_rightToLeft, path);
        } else {
            CPString text;
            text.Format(TextResourceLoader::LoadStringW(TextId::ImportDropNeedsBook).GetString(), path.GetString());
            UserMessageBox(m_window, TextResourceLoader::LoadStringW(TextId::ImportTitle).GetString(), text.GetString(),
                           MB_OK | MB_ICONINFORMATION);
        }
    } else if (count == 1 && !path.IsEmpty() && CanOpenBook()) {
        // A window locked to its book opens no other book, dropped or chosen.
        OpenBook(path);
    }
    KeepFocusOnAControl();
}

bool CPhoneBookDlg::IsImportFile(const CPString& path)
{
    const int dot = path.ReverseFind(L'.');
    if (dot < 0 || dot < path.ReverseFind(L'\\'))
        return false;
    const CPString extension = path.Mid(dot);
    for (const wchar_t* known : {L".csv", L".txt", L".vcf"}) {
        if (::CompareStringOrdinal(extension.GetString(), -1, known, -1, TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

void CPhoneBookDlg::OnClose()
{
    ::KillTimer(m_window, kFollowTimer);
    m_phonebook.reset();
    m_list.reset();
    WriteWindowSize();
    if (HWND owner = ::GetWindow(m_window, GW_OWNER))
        ::PostMessageW(owner, WM_CLOSE, 0, 0);
    ::EndDialog(m_window, IDOK);
}

void CPhoneBookDlg::OnDestroy()
{
    ::KillTimer(m_window, kFollowTimer);
    // The view model points at the list wrapper: it goes first.
    m_phonebook.reset();
    m_list.reset();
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
