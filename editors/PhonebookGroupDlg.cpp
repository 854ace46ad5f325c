#include "PhonebookGroupDlg.h"
#include <commctrl.h>
#include <windowsx.h>
#include <vector>
#include "AddGroupMemberDlg.h"
#include "CPhonebook.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "ListViewUIControl.h"
#include "MessageDialog.h"
#include "PhonebookEntryDlg.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"
#include "resource.h"

CPhonebookGroupDlg::CPhonebookGroupDlg(WORD groupId)
    : CDialogBase(IDD_GROUP_EDITOR, IDD_GROUP_EDITOR_RTL), m_groupId(groupId),
      m_rightToLeft(TextResourceLoader::IsRightToLeftLanguage())
{}

CPhonebookGroupDlg::~CPhonebookGroupDlg()
{
    if (m_phonebook) {
        m_phonebook->SetUsePrimary(true);
        m_phonebook->AttachSecondaryList(nullptr);
        m_phonebook->m_db.ReleaseWorkEntry();
    }
}

bool CPhonebookGroupDlg::Begin(CPhonebook* phonebook, bool newGroup)
{
    m_phonebook = phonebook;
    m_newGroup = newGroup;
    if (!phonebook)
        return false;
    m_readOnly = m_readOnly || phonebook->m_db.IsReadOnly();
    if (!phonebook->m_db.CreateWorkEntry())
        return false;
    if (!newGroup) {
        const int row = phonebook->GetSelectedRow();
        if (row < 0 || phonebook->IsEntryRow(row))
            return false;
        if (!phonebook->LoadGroupRecord(row))
            return false;
    }
    phonebook->SetUsePrimary(phonebook->GetSecondaryList() == nullptr);
    return true;
}

INT_PTR CPhonebookGroupDlg::Run(HWND owner)
{
    return RunModal(owner, m_rightToLeft);
}

INT_PTR CPhonebookGroupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && m_phonebook)
        m_phonebook->m_db.SetOwnerWindow(m_previousMessageOwner);
    return CDialogBase::OnMessage(message, wParam, lParam);
}

BOOL CPhonebookGroupDlg::OnInitDialog()
{
    // The binding's messages (duplicate name, full book) are modal over this dialog while it runs.
    if (m_phonebook) {
        m_previousMessageOwner = m_phonebook->m_db.GetOwnerWindow();
        m_phonebook->m_db.SetOwnerWindow(m_window);
    }
    SetControlTexts(m_window, {
                                  {0, m_newGroup ? TextId::NewGroup : TextId::GroupEditorTitle},
                                  {IDC_GROUP_NAME_LABEL, TextId::LabelGroupName},
                                  {IDC_GROUP_REMOVE, TextId::Remove},
                                  {IDC_GROUP_ADD, TextId::GroupAddMembers},
                                  {IDOK, TextId::Ok},
                                  {IDCANCEL, TextId::Cancel},
                              });

    if (m_readOnly) {
        EnableItem(IDC_GROUP_NAME, false);
    } else {
        Edit_LimitText(GetItem(IDC_GROUP_NAME), kNameLimit);
        m_name.Attach(IDC_GROUP_NAME, m_window, nullptr);
        m_name.SetCharacters(CPhonebookEntryDlg::kNameForbidden, false);
    }

    m_members = std::make_unique<ListViewUIControl>(static_cast<WORD>(IDC_GROUP_MEMBERS));
    m_members->Attach(m_window);
    m_members->AddObserver(this);

    // The tips (a window of their own) are made once the dialog shows.
    AfterFirstPaint(
        [this,
         tips = AttachImageButtonsWithoutTips(
             {21, 22, 14, 13},
             {
                 {m_addButton, IDC_GROUP_ADD, IDB_GROUP_ADD, IDB_GROUP_ADD_DISABLED, TextId::GroupAddMembers, 3},
                 {m_removeButton, IDC_GROUP_REMOVE, IDB_REMOVE_MEMBER, IDB_REMOVE_MEMBER_DISABLED, TextId::Remove, 2},
                 {m_helpButton, IDC_GROUP_HELP, IDB_HELP, 0},
             })] { AddImageButtonTips(m_window, tips); });

    FillMembers();
    UpdateButtons();
    if (m_phonebook)
        m_phonebook->SetUsePrimary(m_phonebook->GetSecondaryList() == nullptr);
    return TRUE;
}

void CPhonebookGroupDlg::FillMembers()
{
    if (!m_phonebook || !m_members)
        return;
    CPhonebook& book = *m_phonebook;
    book.AttachSecondaryList(m_members.get());
    book.SetupColumns(*m_members);
    book.SetUsePrimary(true);
    if (m_newGroup) {
        // The entries selected in the main list start the group; groups (no fax number) are left out.
        ListViewUIControl* primary = book.GetPrimaryList();
        if (!primary)
            return;
        for (int row = primary->GetNextSelectedItem(0); row >= 0; row = primary->GetNextSelectedItem(row + 1)) {
            if (!book.GetFaxNumber(row).IsEmpty())
                primary->CopyItemTo(row, *m_members);
        }
        return;
    }
    book.GetName(book.GetSelectedRow()).SetWindowTextW(GetItem(IDC_GROUP_NAME));
    book.GetResultList().clear();
    const PbeBuffer* work = book.m_db.GetWorkEntry();
    if (work && work->GetMemberCount() > 0) {
        book.m_db.GetGroupMembers(book.GetResultList());
        book.Fill(false);
    }
}

void CPhonebookGroupDlg::UpdateButtons()
{
    if (m_readOnly) {
        ShowItem(IDC_GROUP_ADD, false);
        ShowItem(IDC_GROUP_REMOVE, false);
        return;
    }
    EnableItem(IDC_GROUP_ADD, true);
    const bool anySelected = m_members && m_members->GetNextSelectedItem(0) >= 0;
    EnableItem(IDC_GROUP_REMOVE, anySelected);
}

bool CPhonebookGroupDlg::OnCommand(WORD id)
{
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    case IDC_GROUP_HELP:
        ShowHelpTopic(m_newGroup ? L"db_new_book_group" : L"db_book_group");
        return true;
    case IDC_GROUP_REMOVE:
        if (!m_readOnly && m_members) {
            m_members->DeleteSelectedItems();
            UpdateButtons();
        }
        return true;
    case IDC_GROUP_ADD:
        if (!m_readOnly)
            OnAddMembers();
        return true;
    default:
        return false;
    }
}

INT_PTR CPhonebookGroupDlg::OnNotify(const NMHDR& header)
{
    if (header.idFrom != IDC_GROUP_MEMBERS || !m_members)
        return FALSE;
    // A list emptied at once needs no notification per row.
    if (header.code == LVN_DELETEALLITEMS) {
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    // Only a change of the selection (or a click) updates the buttons: filling 999 members sends a
    // notification per row, which must not cost a button update each.
    if (m_members->OnNotify(WM_NOTIFY, static_cast<UINT>(header.idFrom), &header) || header.code == NM_CLICK)
        UpdateButtons();
    return FALSE;
}

void CPhonebookGroupDlg::Notify(std::uint32_t subjectId)
{
    if (!m_members || !m_phonebook || subjectId != m_members->GetSubjectId())
        return;
    if (m_members->IsActivated() && m_members->GetNextSelectedItem(0) >= 0) {
        const int row = m_phonebook->GetSelectedRow();
        if (row >= 0 && m_phonebook->IsEntryRow(row)) {
            CPhonebookEntryDlg entry(false, false);
            entry.SetPhonebook(m_phonebook);
            entry.SetReadOnly(true);
            entry.Run(m_window);
        }
    } else if (m_members->IsSelectionChanged()) {
        UpdateButtons();
    } else if (m_members->IsColumnClicked()) {
        m_phonebook->ToggleSort(m_members->GetClickedColumn());
    }
}

void CPhonebookGroupDlg::OnAddMembers()
{
    CAddGroupMemberDlg dialog(*this);
    dialog.SetPhonebook(m_phonebook);
    dialog.Run(m_window);
    UpdateButtons();
}

void CPhonebookGroupDlg::FocusName()
{
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(IDC_GROUP_NAME)), TRUE);
}

void CPhonebookGroupDlg::OnCancel()
{
    End(IDCANCEL);
}

void CPhonebookGroupDlg::OnOK()
{
    if (m_readOnly || !m_phonebook) {
        End(IDOK);
        return;
    }
    PhonebookDB& db = m_phonebook->m_db;
    m_name.Clean();
    const CPString name = ItemText(IDC_GROUP_NAME);
    if (name.IsEmpty()) {
        UserMessageBox(m_window, TextResourceLoader::LoadStringW(TextId::RequiredFieldTitle),
                       TextResourceLoader::LoadStringW(TextId::GroupNameEmpty), MB_OK | MB_ICONWARNING);
        FocusName();
        return;
    }
    if (m_newGroup) {
        WORD id = 0;
        const bool added = db.AddGroup(name, &id, true);
        m_phonebook->SetUsePrimary(m_phonebook->GetSecondaryList() == nullptr);
        if (!added) {
            FocusName();
            return;
        }
        // From here on the group exists: should its members fail, OK again changes it instead of adding it
        // a second time.
        m_groupId = id;
        m_newGroup = false;
    } else if (!db.RenameGroup(name)) {
        FocusName();
        return;
    }
    if (!WriteMembership()) {
        // The work PBE follows the store, so that the next OK compares with what the group now holds.
        db.LoadGroup(m_groupId);
        return;
    }
    End(IDOK);
}

bool CPhonebookGroupDlg::WriteMembership()
{
    PhonebookDB& db = m_phonebook->m_db;
    int refusal = 0;
    std::vector<WORD> stale;
    if (const PbeBuffer* work = db.GetWorkEntry()) {
        for (int i = 0; i < work->GetMemberCount(); ++i) {
            const WORD member = work->GetMember(i);
            if (!m_phonebook->ContainsId(member, *m_members))
                stale.push_back(member);
        }
    }
    for (WORD member : stale) {
        const int code = db.CallRemoveFromGroup(m_groupId, member);
        if (code != PhonebookDB::kCodeOk && code != kNotMember && refusal == 0)
            refusal = code;
    }
    const int rows = m_members->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        const auto member = static_cast<WORD>(m_members->GetItemParam(row) & 0xFFFF);
        const int code = db.CallAddToGroup(m_groupId, member);
        if (code != PhonebookDB::kCodeOk && code != kAlreadyMember && refusal == 0)
            refusal = code;
    }
    if (refusal == 0)
        return true;
    const CPString name = ItemText(IDC_GROUP_NAME);
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(TextId::GroupMembersNotSaved).GetString(), name.GetString(), refusal);
    ShowMessageDialog(m_window, TextResourceLoader::LoadStringW(TextId::GroupEditorTitle), text,
                      TextResourceLoader::LoadStringW(TextId::MessageButton), m_rightToLeft);
    return false;
}
