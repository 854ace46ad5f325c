#include "PhoneBookDlg.h"
#include "BidiText.h"
#include <shlwapi.h>

#include <array>
#include <cstring>
#include <vector>
#include "AboutDlg.h"
#include "ByteBuffer.h"
#include "CPhonebook.h"
#include "FindDuplicatesDlg.h"
#include "Help.h"
#include "ImportExportDlg.h"
#include "ListViewUIControl.h"
#include "PhonebookEntryDlg.h"
#include "PhonebookGroupDlg.h"
#include "RecentBooks.h"
#include "ScopedGdi.h"
#include "SystemErrorText.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UIFileSelectionDialog.h"
#include "UserMessageBox.h"
#include "TimingTrace.h"
#include "SystemLibraries.h"
#include "resource.h"

// The main window's commands: the dispatch of buttons, book menu, accelerators and system menu, the book
// menu itself, and each command.

namespace {

// True when a and b name the same file: the same full path (case ignored), or, both existing, the same
// file of the same volume under two names (a short name, another spelling of the path, a hard link).
bool SameFile(const wchar_t* a, const wchar_t* b)
{
    wchar_t fullA[MAX_PATH * 4], fullB[MAX_PATH * 4];
    const DWORD lengthA = ::GetFullPathNameW(a, MAX_PATH * 4, fullA, nullptr);
    const DWORD lengthB = ::GetFullPathNameW(b, MAX_PATH * 4, fullB, nullptr);
    if (lengthA > 0 && lengthA < MAX_PATH * 4 && lengthB > 0 && lengthB < MAX_PATH * 4 &&
        ::CompareStringOrdinal(fullA, -1, fullB, -1, TRUE) == CSTR_EQUAL)
        return true;
    auto identity = [](const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info) {
        ScopedHandle file(::CreateFileW(path, FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file && ::GetFileInformationByHandle(file.Get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
    return identity(a, infoA) && identity(b, infoB) && infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

}  // namespace

bool CPhoneBookDlg::RunCommand(WORD id)
{
    if (id >= ID_BOOK_RECENT_FIRST && id < ID_BOOK_RECENT_FIRST + RecentBooks::kMost) {
        OnRecentBook(id - ID_BOOK_RECENT_FIRST);
        return true;
    }
    switch (id) {
    case IDC_MAIN_HELP:
    case ID_SHOW_HELP:
        OnHelp();
        break;
    case ID_VIEW_REFRESH:
        RefreshKeepingView();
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
    case ID_BOOK_FIND_DUPLICATES:
        if (m_phonebook && m_phonebook->IsBookOpen()) {
            // Merged entries are gone, and the region of national numbers may have changed the search.
            CFindDuplicatesDlg::Run(m_window, *m_phonebook, m_rightToLeft);
            RefreshAfterEditor();
        }
        break;
    case ID_BOOK_PRINT:
        OnPrint();
        break;
    case ID_BOOK_EXPORT_SELECTED_VCARD:
        if (CanExportSelected())
            CImportExportDlg::ExportSelectedAsCards(m_window, *m_phonebook, m_rightToLeft);
        break;
    case ID_FOCUS_SEARCH:
        FocusSearch();
        break;
    case ID_COPY_ROWS:
        CopyRowsToClipboard();
        break;
    case ID_UNDO:
    case ID_REDO:
        OnUndo(id == ID_REDO);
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

bool CPhoneBookDlg::CanExportSelected() const
{
    if (!CanExport() || !m_list)
        return false;
    for (int row = m_list->GetNextSelectedItem(0); row >= 0; row = m_list->GetNextSelectedItem(row + 1)) {
        if (m_phonebook->IsEntryRow(row))
            return true;
    }
    return false;
}

void CPhoneBookDlg::OnBookMenu()
{
    // The items come from the book menu resource; their texts and states from here.
    ScopedMenu resource(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_BOOK_MENU)));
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
    const std::array<Item, 7> items = {{
        {ID_BOOK_NEW, TextId::MenuNewBook, CanNewBook(), L'N'},
        {ID_BOOK_OPEN, TextId::MenuOpenBook, CanOpenBook(), L'O'},
        {ID_BOOK_SAVE_COPY, TextId::MenuSaveCopy, CanSaveCopy(), L'S'},
        {ID_BOOK_IMPORT, TextId::MenuImport, CanImport(), 0},
        {ID_BOOK_EXPORT, TextId::MenuExport, CanExport(), 0},
        {ID_BOOK_FIND_DUPLICATES, TextId::MenuFindDuplicates, m_phonebook && m_phonebook->IsBookOpen(), 0},
        {ID_ABOUT, TextId::MenuAbout, true, 0},
    }};
    for (const Item& item : items) {
        CPString text = TextResourceLoader::LoadStringW(item.textId);
        if (item.shortcut)
            text += ShortcutText(TextId::KeyNameControl, item.shortcut);
        ::ModifyMenuW(menu, item.command, MF_BYCOMMAND | MF_STRING | (item.available ? MF_ENABLED : MF_GRAYED),
                      item.command, text.GetString());
    }
    // Print follows Export.
    const CPString print =
        TextResourceLoader::LoadStringW(TextId::MenuPrint) + ShortcutText(TextId::KeyNameControl, L'P');
    ::InsertMenuW(menu, ID_ABOUT, MF_BYCOMMAND | MF_STRING | (CanPrint() ? MF_ENABLED : MF_GRAYED), ID_BOOK_PRINT,
                  print.GetString());
    // Export of the selected entries as contact cards, right after Export.
    for (int position = 0; position < ::GetMenuItemCount(menu); ++position) {
        if (::GetMenuItemID(menu, position) != ID_BOOK_EXPORT)
            continue;
        ::InsertMenuW(menu, static_cast<UINT>(position + 1),
                      MF_BYPOSITION | MF_STRING | (CanExportSelected() ? MF_ENABLED : MF_GRAYED),
                      ID_BOOK_EXPORT_SELECTED_VCARD,
                      TextResourceLoader::LoadStringW(TextId::ExportSelectedAsVCard).GetString());
        break;
    }
    AddRecentBooks(menu);
    InsertUndoItems(menu, 0, true);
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
    PhonebookDB& db = m_phonebook->GetDB();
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
    PhonebookDB& db = m_phonebook->GetDB();
    const bool current = db.IsCurrentFormat();
    // "Sample - Copy.xpb": a name beside the book that Enter, Enter cannot turn into the book itself.
    const CPString name = FileNameOf(m_bookPath);
    const int dot = name.ReverseFind(L'.');
    CPString proposed;
    proposed.Format(TextResourceLoader::LoadStringW(TextId::SaveCopyProposedName).GetString(),
                    (dot > 0 ? name.Left(dot) : name).GetString());
    proposed += dot > 0 ? name.Mid(dot) : CPString(current ? L".xpb" : L".pb");
    UIFileSelectionDialog dialog(true, current ? L".xpb" : L".pb", proposed.GetString(), kNewFileFlags,
                                 UIFileSelectionDialog::BuildFilter(current ? L"*.xpb" : L"*.pb"), m_window);
    dialog.title = TextResourceLoader::LoadStringW(TextId::SaveCopyDialogTitle);
    DWORD error = 0;
    if (!dialog.Show(error))
        return;
    const CPString target = dialog.GetSelectedPath();
    // The open book itself is refused before anything is closed: the copy would have to read and replace
    // the same file.
    if (SameFile(target.GetString(), m_bookPath.GetString())) {
        UserMessageBox(m_window, dialog.title.GetString(),
                       TextResourceLoader::LoadStringW(TextId::SaveCopyOverOpenBook).GetString(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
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
    const CPString text = SystemErrorText(::GetLastError());
    UserMessageBox(m_window, nullptr, text, MB_OK | MB_ICONWARNING);
    // The book that could not be copied is open again (read-only again when that was asked for at start),
    // with its rows shown as before.
    db.Reopen(m_bookPath, m_readOnlyRequest);
    m_phonebook->Refresh(true);
}

void CPhoneBookDlg::AddRecentBooks(HMENU menu) const
{
    if (!CanOpenBook())
        return;
    const std::vector<CPString> books = RecentBooks::Load();
    if (books.empty())
        return;
    for (size_t i = 0; i < books.size(); ++i) {
        // "&1 C:\...\Sample.xpb": a long path shortened in its middle; a path keeps its left-to-right order in
        // a right-to-left menu.
        wchar_t shown[64] = {};
        if (!systemlib::PathCompactPathExW(shown, books[i].GetString(), 60, 0))
            wcsncpy_s(shown, books[i].GetString(), _TRUNCATE);
        CPString text;
        // (No access key in a right-to-left menu: its underline would land inside the embedded path.)
        text.Format(m_rightToLeft ? L"%d \x202A%s\x202C" : L"&%d %s", static_cast<int>(i + 1), shown);
        ::InsertMenuW(menu, ID_ABOUT, MF_BYCOMMAND | MF_STRING, ID_BOOK_RECENT_FIRST + i, text.GetString());
    }
    ::InsertMenuW(menu, ID_BOOK_RECENT_FIRST, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    ::InsertMenuW(menu, ID_ABOUT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

void CPhoneBookDlg::OnRecentBook(int index)
{
    const std::vector<CPString> books = RecentBooks::Load();
    if (!CanOpenBook() || index < 0 || index >= static_cast<int>(books.size()))
        return;
    const CPString path = books[static_cast<size_t>(index)];
    // A book that is gone is said to be missing by the open itself; it leaves the list.
    if (!OpenBook(path) && ::GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES)
        RecentBooks::Remove(path);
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
    const bool readOnly = book.GetDB().IsReadOnly() || !m_editable;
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
            timing::Mark("group editor: asked for");
            CPhonebookGroupDlg editor(groupId);
            editor.SetReadOnly(readOnly);
            const bool begun = editor.Begin(&book, false);
            timing::Mark("group editor: members read");
            if (begun)
                editor.Run(m_window);
            book.UsePrimaryList(m_list.get());
        }
    }
    RefreshAfterEditor();
}

void CPhoneBookDlg::OnNewEntry()
{
    if (!CanAddRecords() || m_phonebook->GetDB().CheckFull(m_phonebook->GetRowCount(), true))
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
    if (!CanAddRecords() || m_phonebook->GetDB().CheckFull(m_phonebook->GetRowCount(), true))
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
    // An editor that made the list primary again gave it its two columns only.
    ApplyOptionalColumns(false);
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
    m_editable = open && !m_phonebook->GetDB().IsReadOnly() && m_location != LocationShared;
    EnableNewButtons(m_editable);
    SetTitle();
    UpdateCopyButton();
}

bool CPhoneBookDlg::CanUndo(bool redo) const
{
    if (!m_phonebook || !m_list || !m_editable || !m_phonebook->IsBookOpen() || m_phonebook->GetDB().IsReadOnly())
        return false;
    const UndoHistory& history = m_phonebook->GetUndo();
    return redo ? history.CanRedo() : history.CanUndo();
}

void CPhoneBookDlg::InsertUndoItems(HMENU menu, int position, bool separate) const
{
    // Position -1 appends (InsertMenuW by position takes -1 as the end).
    UINT at = position < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
    for (bool redo : {false, true}) {
        CPString text = m_phonebook ? m_phonebook->GetUndo().MenuText(redo)
                                    : TextResourceLoader::LoadStringW(redo ? TextId::RedoMenu : TextId::UndoMenu);
        const CPString key = TextResourceLoader::LoadStringW(redo ? TextId::KeyNameY : TextId::KeyNameZ);
        text += ShortcutText(TextId::KeyNameControl, key.GetAt(0));
        // The step names a record; menus draw no isolates, so its reading order is kept by embeddings.
        const std::wstring shown = IsolatesAsEmbeddings(text.GetString());
        ::InsertMenuW(menu, at, MF_BYPOSITION | MF_STRING | (CanUndo(redo) ? MF_ENABLED : MF_GRAYED),
                      redo ? ID_REDO : ID_UNDO, shown.c_str());
        if (position >= 0)
            ++at;
    }
    if (separate)
        ::InsertMenuW(menu, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void CPhoneBookDlg::OnUndo(bool redo)
{
    // Typing in the search field is undone there, as in any edit field.
    HWND search = ::GetDlgItem(m_window, IDC_MAIN_SEARCH_TEXT);
    if (!redo && ::GetFocus() == search && ::SendMessageW(search, EM_CANUNDO, 0, 0)) {
        ::SendMessageW(search, WM_UNDO, 0, 0);
        return;
    }
    if (!CanUndo(redo))
        return;
    m_phonebook->UndoStep(redo);
    UpdateSelectionButtons();
}

void CPhoneBookDlg::OnHelp()
{
    ShowHelpTopic(L"wi_fax_phonebook");
}

void CPhoneBookDlg::OnAbout()
{
    CAboutDlg::Run(m_window, m_rightToLeft);
}
