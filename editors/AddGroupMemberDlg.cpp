#include "AddGroupMemberDlg.h"
#include <commctrl.h>
#include "CPhonebook.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "ListViewUIControl.h"
#include "PhonebookEntryDlg.h"
#include "PhonebookGroupDlg.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

CAddGroupMemberDlg::CAddGroupMemberDlg(CPhonebookGroupDlg& groupEditor)
    : CDialogBase(IDD_ADD_MEMBERS, IDD_ADD_MEMBERS_RTL), m_groupEditor(groupEditor),
      m_rightToLeft(TextResourceLoader::IsRightToLeftLanguage())
{}

CAddGroupMemberDlg::~CAddGroupMemberDlg() = default;

INT_PTR CAddGroupMemberDlg::Run(HWND owner)
{
    // The dialog searches on its own: it starts on every entry, and the main window's search comes back
    // when it ends, so the main list never stays narrowed by a search its field does not show.
    CPString mainSearch;
    if (m_phonebook) {
        mainSearch = m_phonebook->GetSearchText();
        SetSearch(CPString());
    }
    const INT_PTR result = RunModal(owner, m_groupEditor.IsRightToLeft());
    // Whichever way it ended, the view model goes back to the group editor before the lists' wrappers go.
    if (m_phonebook) {
        SetSearch(mainSearch);
        m_phonebook->AttachPrimaryList(nullptr);
        m_phonebook->AttachSecondaryList(m_groupEditor.GetMemberList());
        m_phonebook->SetUsePrimary(false);
    }
    m_initialised = false;
    return result;
}

BOOL CAddGroupMemberDlg::OnInitDialog()
{
    m_initialised = false;
    // The search field's starting text is no search: its EN_CHANGE is not acted on.
    m_searchEnabled = false;
    // The prompt is a cue banner, shown grey while the field is empty (also while it has the focus), never
    // the field's content. Sent raw: Edit_SetCueBannerText would hide it while the field has the focus.
    const CPString prompt = TextResourceLoader::LoadStringW(TextId::AddMembersSearchInitialText);
    ::SendMessageW(GetItem(IDC_ADDMEMBERS_SEARCH_TEXT), EM_SETCUEBANNER, TRUE,
                   reinterpret_cast<LPARAM>(prompt.GetString()));
    SetControlTexts(m_window, {
                                  {0, TextId::AddMembersTitle},
                                  {IDC_ADDMEMBERS_REMOVE, TextId::Remove},
                                  {IDC_ADDMEMBERS_ADD, TextId::AddMembersAdd},
                                  {IDOK, TextId::Ok},
                                  {IDCANCEL, TextId::Cancel},
                              });
    m_searchEnabled = true;

    m_upper = std::make_unique<ListViewUIControl>(static_cast<WORD>(IDC_ADDMEMBERS_ENTRIES));
    m_upper->Attach(m_window);
    m_upper->AddObserver(this);
    m_lower = std::make_unique<ListViewUIControl>(static_cast<WORD>(IDC_ADDMEMBERS_MEMBERS));
    m_lower->Attach(m_window);
    m_lower->AddObserver(this);
    if (m_phonebook) {
        m_phonebook->AttachPrimaryList(m_upper.get());
        m_phonebook->Refresh(false);
        m_phonebook->AttachSecondaryList(m_lower.get());
        m_phonebook->SetupColumns(*m_lower);
        if (ListViewUIControl* members = m_groupEditor.GetMemberList())
            m_phonebook->CopyRows(*members, *m_lower);
    }
    // Name and fax number share each list's width: no horizontal scroll bar for two short columns.
    m_upper->FitColumnsToClient();
    m_lower->FitColumnsToClient();

    // The tips (a window of their own) are made once the dialog shows.
    AfterFirstPaint([this, tips = AttachImageButtonsWithoutTips(
                               {21, 22, 14, 13}, {
                                                     {m_addButton, IDC_ADDMEMBERS_ADD, IDB_ADDMEMBERS_ADD,
                                                      IDB_ADDMEMBERS_ADD_DISABLED, TextId::AddMembersAddTip, 2},
                                                     {m_removeButton, IDC_ADDMEMBERS_REMOVE, IDB_REMOVE_MEMBER,
                                                      IDB_REMOVE_MEMBER_DISABLED, TextId::Remove, 4},
                                                     {m_helpButton, IDC_ADDMEMBERS_HELP, IDB_HELP, 0},
                                                 })] { AddImageButtonTips(m_window, tips); });
    UpdateAddButton();
    UpdateRemoveButton();
    m_initialised = true;
    return TRUE;
}

bool CAddGroupMemberDlg::OnCommand(WORD id)
{
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        End(IDCANCEL);
        return true;
    case IDC_ADDMEMBERS_ADD:
        OnAdd();
        return true;
    case IDC_ADDMEMBERS_REMOVE:
        OnRemove();
        return true;
    case IDC_ADDMEMBERS_HELP:
        ShowHelpTopic(L"db_add_to_group");
        return true;
    default:
        return false;
    }
}

bool CAddGroupMemberDlg::OnControlNotification(WORD id, WORD code, HWND)
{
    if (id == IDC_ADDMEMBERS_SEARCH_TEXT && code == EN_CHANGE) {
        if (m_searchEnabled)
            OnSearch();
        return true;
    }
    return false;
}

void CAddGroupMemberDlg::OnSearch()
{
    if (!m_phonebook || !m_upper)
        return;
    SetSearch(ItemText(IDC_ADDMEMBERS_SEARCH_TEXT));
    m_phonebook->Refresh(false);
    UpdateAddButton();
}

void CAddGroupMemberDlg::SetSearch(const CPString& text)
{
    m_phonebook->SetSearchText(text);
    m_phonebook->GetDB().SetSearchText(text);
}

void CAddGroupMemberDlg::OnAdd()
{
    if (!m_phonebook || !m_upper || !m_lower)
        return;
    HWND upper = m_upper->GetListWindow();
    HWND lower = m_lower->GetListWindow();
    for (int row = m_upper->GetNextSelectedItem(0); row >= 0; row = m_upper->GetNextSelectedItem(row + 1)) {
        ListView_SetItemState(upper, row, 0, LVIS_SELECTED);
        const int id = static_cast<int>(m_upper->GetItemParam(row) & 0xFFFF);
        if (m_phonebook->ContainsId(id, *m_lower))
            continue;
        m_upper->CopyItemTo(row, *m_lower);
        ::UpdateWindow(lower);
    }
    UpdateAddButton();
    UpdateRemoveButton();
}

void CAddGroupMemberDlg::OnRemove()
{
    if (!m_lower)
        return;
    m_lower->DeleteSelectedItems();
    UpdateRemoveButton();
}

void CAddGroupMemberDlg::OnOK()
{
    ListViewUIControl* members = m_groupEditor.GetMemberList();
    if (members && m_lower && m_phonebook) {
        members->RemoveAllItems();
        m_phonebook->CopyRows(*m_lower, *members);
        members->SetRedraw(true);
    }
    End(IDOK);
}

void CAddGroupMemberDlg::UpdateAddButton()
{
    EnableItem(IDC_ADDMEMBERS_ADD, m_upper && m_upper->GetNextSelectedItem(0) >= 0);
}

void CAddGroupMemberDlg::UpdateRemoveButton()
{
    EnableItem(IDC_ADDMEMBERS_REMOVE, m_lower && m_lower->GetNextSelectedItem(0) >= 0);
}

INT_PTR CAddGroupMemberDlg::OnNotify(const NMHDR& header)
{
    if (header.idFrom != IDC_ADDMEMBERS_MEMBERS && header.idFrom != IDC_ADDMEMBERS_ENTRIES)
        return FALSE;
    // A list emptied at once needs no notification per row: a refill of 1000 rows would send 1000.
    if (header.code == LVN_DELETEALLITEMS) {
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    // The buttons follow the selection; other notifications (a row inserted, ...) cannot change it, so a
    // refill does not cost a button update per row.
    if (header.idFrom == IDC_ADDMEMBERS_MEMBERS && m_lower) {
        if (m_lower->OnNotify(WM_NOTIFY, static_cast<UINT>(header.idFrom), &header) || header.code == NM_CLICK)
            UpdateRemoveButton();
    } else if (header.idFrom == IDC_ADDMEMBERS_ENTRIES && m_upper) {
        if (m_upper->OnNotify(WM_NOTIFY, static_cast<UINT>(header.idFrom), &header) || header.code == NM_CLICK)
            UpdateAddButton();
    }
    return FALSE;
}

void CAddGroupMemberDlg::Notify(std::uint32_t subjectId)
{
    if (!m_initialised || !m_phonebook)
        return;
    if (m_lower && subjectId == m_lower->GetSubjectId() && m_lower->IsActivated() &&
        m_lower->GetNextSelectedItem(0) >= 0) {
        ShowEntry(false);
        UpdateRemoveButton();
    } else if (m_upper && subjectId == m_upper->GetSubjectId() && m_upper->IsActivated() &&
               m_upper->GetNextSelectedItem(0) >= 0) {
        ShowEntry(true);
        UpdateAddButton();
    }
}

void CAddGroupMemberDlg::ShowEntry(bool fromUpperList)
{
    m_phonebook->SetUsePrimary(fromUpperList);
    CPhonebookEntryDlg entry(false, false);
    entry.SetPhonebook(m_phonebook);
    entry.SetReadOnly(true);
    entry.Run(m_window);
}
