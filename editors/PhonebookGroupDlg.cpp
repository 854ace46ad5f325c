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
#include "TimingTrace.h"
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
        m_phonebook->GetDB().ReleaseWorkEntry();
    }
}

bool CPhonebookGroupDlg::Begin(CPhonebook* phonebook, bool newGroup)
{
    m_phonebook = phonebook;
    m_newGroup = newGroup;
    if (!phonebook)
        return false;
    m_readOnly = m_readOnly || phonebook->GetDB().IsReadOnly();
    if (!phonebook->GetDB().CreateWorkEntry())
        return false;
    if (!newGroup) {
        const int row = phonebook->GetSelectedRow();
        if (row < 0 || phonebook->IsEntryRow(row))
            return false;
        if (!phonebook->LoadGroupRecord(row))
            return false;
        // The members are read before the editor shows: a group whose members cannot all be read is not
        // opened (the user is told why), so that it is never shown, nor written back, with members missing.
        const int code = phonebook->GetDB().GetGroupMembers(m_memberRecords);
        if (code != PhonebookDB::kCodeOk) {
            phonebook->GetDB().ShowReadFailed(TextId::RecordNotOpenedMessage, code);
            return false;
        }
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
    if (message == WM_DESTROY)
        m_messageOwner.reset();
    return CDialogBase::OnMessage(message, wParam, lParam);
}

BOOL CPhonebookGroupDlg::OnInitDialog()
{
    timing::Mark("group editor: init");
    // The binding's messages (duplicate name, full book) are modal over this dialog while it runs.
    if (m_phonebook)
        m_messageOwner.emplace(m_phonebook->GetDB(), m_window);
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

    timing::Mark("group editor: texts and name field");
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
             })] {
            timing::Mark("group editor: first paint done");
            AddImageButtonTips(m_window, tips);
        });
    timing::Mark("group editor: image buttons");

    FillMembers();
    timing::Mark("group editor: members filled");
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
        // In the order the user selected them: each copy goes to the top, so the last selected goes first.
        const std::vector<int> rows = primary->GetSelectedItemsInSelectionOrder();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (!book.GetFaxNumber(*row).IsEmpty())
                primary->CopyItemTo(*row, *m_members);
        }
        return;
    }
    book.GetName(book.GetSelectedRow()).SetWindowTextW(GetItem(IDC_GROUP_NAME));
    book.GetResultList() = m_memberRecords;
    if (!m_memberRecords.empty()) {
        // Every member gets its row, whatever its number holds: a member the user cannot see is one that OK
        // would take out of the group.
        book.Fill(false, true);
    }
    m_shownMembers.clear();
    for (int row = 0; row < m_members->GetItemCount(); ++row)
        m_shownMembers.push_back(static_cast<WORD>(m_members->GetItemParam(row) & 0xFFFF));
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
    PhonebookDB& db = m_phonebook->GetDB();
    m_name.Clean();
    const CPString name = ItemText(IDC_GROUP_NAME);
    if (name.IsBlank()) {
        UserMessageBox(m_window, TextResourceLoader::LoadStringW(TextId::RequiredFieldTitle),
                       TextResourceLoader::LoadStringW(TextId::GroupNameEmpty), MB_OK | MB_ICONWARNING);
        FocusName();
        return;
    }
    // The name and the members are one change of the book: one wait for a book another program keeps
    // busy, written whole or not at all. A book in use has been said; the editor stays open.
    if (!db.BeginUserChanges())
        return;
    const bool batch = db.InUserChanges();
    const WORD groupBefore = m_groupId;
    const bool newBefore = m_newGroup;
    bool written = false;
    if (m_newGroup) {
        WORD id = 0;
        written = db.AddGroup(name, &id, true);
        m_phonebook->SetUsePrimary(m_phonebook->GetSecondaryList() == nullptr);
        if (written) {
            // From here on the group exists: should its members fail without a batch, OK again changes it
            // instead of adding it a second time.
            m_groupId = id;
            m_newGroup = false;
        }
    } else {
        written = db.RenameGroup(name);
    }
    const int refusal = written ? WriteMembership() : 0;
    if (db.EndUserChanges(written && refusal == 0)) {
        End(IDOK);
        return;
    }
    if (batch) {
        // Nothing of the batch reached the book.
        m_groupId = groupBefore;
        m_newGroup = newBefore;
    }
    if (refusal != 0)
        ShowMembersRefused(refusal);
    // The work PBE follows the store, so that the next OK compares with what the group now holds.
    if (!m_newGroup)
        db.LoadGroup(m_groupId);
    if (!written)
        FocusName();
}

int CPhonebookGroupDlg::WriteMembership()
{
    PhonebookDB& db = m_phonebook->GetDB();
    int refusal = 0;
    // Only the members the user took out of the list leave the group; every other member keeps its place.
    for (WORD member : m_shownMembers) {
        if (m_phonebook->ContainsId(member, *m_members))
            continue;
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
    return refusal;
}

void CPhonebookGroupDlg::ShowMembersRefused(int code)
{
    const CPString name = ItemText(IDC_GROUP_NAME);
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(TextId::GroupMembersNotSaved).GetString(), name.GetString(), code);
    ShowMessageDialog(m_window, TextResourceLoader::LoadStringW(TextId::GroupEditorTitle), text,
                      TextResourceLoader::LoadStringW(TextId::MessageButton), m_rightToLeft);
}
