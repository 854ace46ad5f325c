#include "PhonebookEntryDlg.h"
#include <windowsx.h>
#include <memory>
#include "CPhonebook.h"
#include "EntryConflict.h"
#include "EntryWarningDlg.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "LeftToRightField.h"
#include "RuntimeLink.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace {

struct EntryField
{
    int editId;
    int limit;
};

const EntryField kEntryFields[] = {
    {IDC_ENTRY_NAME, CPhonebookEntryDlg::kNameLimit},
    {IDC_ENTRY_FAX, CPhonebookEntryDlg::kFaxLimit},
    {IDC_ENTRY_ORGANIZATION, CPhonebookEntryDlg::kOrganizationLimit},
    {IDC_ENTRY_PHONE, CPhonebookEntryDlg::kPhoneLimit},
    {IDC_ENTRY_EMAIL, CPhonebookEntryDlg::kEmailLimit},
    {IDC_ENTRY_MAILBOX, CPhonebookEntryDlg::kMailboxLimit},
};

using GetUserProfileDirectoryFn = BOOL(WINAPI*)(HANDLE, LPWSTR, LPDWORD);

}  // namespace

CPhonebookEntryDlg::CPhonebookEntryDlg(bool fromMainWindow, bool bookShared)
    : CDialogBase(IDD_ENTRY_EDITOR, IDD_ENTRY_EDITOR_RTL), m_fromMainWindow(fromMainWindow), m_bookShared(bookShared),
      m_rightToLeft(TextResourceLoader::IsRightToLeftLanguage())
{}

CPhonebookEntryDlg::~CPhonebookEntryDlg() = default;

INT_PTR CPhonebookEntryDlg::Run(HWND owner)
{
    // The entry is read once, before the editor shows: an entry the store cannot give (the book in use,
    // damaged) is not opened at all, so that OK can never write fields that were not read.
    if (!m_newEntry && m_phonebook) {
        const int row = m_phonebook->GetSelectedRow();
        if (row >= 0 && !ReadRow(row))
            return IDCANCEL;
    }
    return RunModal(owner, m_rightToLeft);
}

INT_PTR CPhonebookEntryDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        m_messageOwner.reset();
    return CDialogBase::OnMessage(message, wParam, lParam);
}

BOOL CPhonebookEntryDlg::OnInitDialog()
{
    // The binding's messages (duplicate, full book) belong to this dialog while it runs, so that they are
    // modal over it.
    if (m_phonebook)
        m_messageOwner.emplace(m_phonebook->GetDB(), m_window);
    SetControlTexts(m_window, {
                                  {0, m_newEntry ? TextId::NewEntry : TextId::EntryEditorTitle},
                                  {IDC_ENTRY_NAME_LABEL, TextId::LabelName},
                                  {IDC_ENTRY_FAX_LABEL, TextId::LabelFaxNumber},
                                  {IDC_ENTRY_ORGANIZATION_LABEL, TextId::LabelOrganisation},
                                  {IDC_ENTRY_PHONE_LABEL, TextId::LabelPhoneNumber},
                                  {IDC_ENTRY_EMAIL_LABEL, TextId::LabelEmailAddress},
                                  {IDC_ENTRY_MAILBOX_LABEL, TextId::LabelMailbox},
                                  {IDOK, TextId::Ok},
                                  {IDCANCEL, TextId::Cancel},
                                  {IDC_ENTRY_COPY_TO_PERSONAL, TextId::CopyToPersonalBook},
                              });
    // Numbers and addresses read left to right in a right-to-left dialog too; names stay right to left.
    for (int id : {IDC_ENTRY_FAX, IDC_ENTRY_PHONE, IDC_ENTRY_EMAIL, IDC_ENTRY_MAILBOX})
        ui::KeepLeftToRight(GetItem(id));

    // The arrows point the way the entries go: in a right-to-left dialog Previous stands on the right and
    // points right, Next on the left and points left (the images themselves are never mirrored).
    const UINT previousImage = m_rightToLeft ? IDB_NEXT_ENTRY : IDB_PREVIOUS_ENTRY;
    const UINT nextImage = m_rightToLeft ? IDB_PREVIOUS_ENTRY : IDB_NEXT_ENTRY;
    AttachImageButtons({24, 23, 14, 11},
                       {
                           {m_previousButton, IDC_ENTRY_PREVIOUS, previousImage, 0, TextId::PreviousEntry},
                           {m_nextButton, IDC_ENTRY_NEXT, nextImage, 0, TextId::NextEntry},
                       });
    AttachImageButton({21, 22, 14, 13}, {m_helpButton, IDC_ENTRY_HELP, IDB_HELP, 0});

    if (m_readOnly) {
        for (const EntryField& field : kEntryFields)
            Edit_SetReadOnly(GetItem(field.editId), TRUE);
    } else {
        const CPString faxCharacters = TextResourceLoader::LoadStringW(TextId::FaxCharacters);
        const CPString mailboxCharacters = TextResourceLoader::LoadStringW(TextId::MailboxCharacters);
        for (int i = 0; i < FieldCount; ++i)
            Edit_LimitText(GetItem(kEntryFields[i].editId), kEntryFields[i].limit);
        m_fields[FieldName].Attach(IDC_ENTRY_NAME, m_window, nullptr);
        m_fields[FieldName].SetCharacters(kNameForbidden, false);
        m_fields[FieldFax].Attach(IDC_ENTRY_FAX, m_window, faxCharacters.GetString());
        m_fields[FieldOrganization].Attach(IDC_ENTRY_ORGANIZATION, m_window, nullptr);
        m_fields[FieldOrganization].SetCharacters(kBarForbidden, false);
        m_fields[FieldPhone].Attach(IDC_ENTRY_PHONE, m_window, faxCharacters.GetString());
        m_fields[FieldPhone].SetCharacters(kBarForbidden, false);
        m_fields[FieldEmail].Attach(IDC_ENTRY_EMAIL, m_window, nullptr);
        m_fields[FieldEmail].SetCharacters(kBarForbidden, false);
        m_fields[FieldMailbox].Attach(IDC_ENTRY_MAILBOX, m_window, mailboxCharacters.GetString());
    }

    if (ShowsPersonalCheckBox())
        ShowItem(IDC_ENTRY_COPY_TO_PERSONAL, true);

    if (m_newEntry) {
        ShowItem(IDC_ENTRY_PREVIOUS, false);
        ShowItem(IDC_ENTRY_NEXT, false);
    } else if (m_record) {
        ShowRecord();
    }
    return TRUE;
}

bool CPhonebookEntryDlg::OnCommand(WORD id)
{
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        End(IDCANCEL);
        return true;
    case IDC_ENTRY_PREVIOUS:
        OnStep(false);
        return true;
    case IDC_ENTRY_NEXT:
        OnStep(true);
        return true;
    case IDC_ENTRY_HELP:
        ShowHelpTopic(m_newEntry ? L"db_new_book_entry" : L"db_book_entry");
        return true;
    default:
        return false;
    }
}

bool CPhonebookEntryDlg::ReadRow(int row)
{
    std::unique_ptr<PbeBuffer> record = m_phonebook->GetDB().CreatePbe();
    if (!record || !m_phonebook->ReadRowRecord(*record, row))
        return false;
    m_record = std::move(record);
    return true;
}

void CPhonebookEntryDlg::ShowRecord()
{
    const PbeBuffer& record = *m_record;
    const CPString texts[FieldCount] = {
        record.GetName(),
        record.GetFaxNumber(),
        record.GetExtra(PbeBuffer::Organization),
        record.GetExtra(PbeBuffer::PhoneNumber),
        record.GetExtra(PbeBuffer::EmailAddress),
        record.GetExtra(PbeBuffer::Mailbox),
    };
    for (int i = 0; i < FieldCount; ++i)
        texts[i].SetWindowTextW(GetItem(kEntryFields[i].editId));
}

void CPhonebookEntryDlg::ReadFields()
{
    for (int i = 0; i < FieldCount; ++i) {
        m_fields[i].Clean();
        m_texts[i] = ItemText(kEntryFields[i].editId);
    }
}

void CPhonebookEntryDlg::FocusName()
{
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(IDC_ENTRY_NAME)), TRUE);
}

bool CPhonebookEntryDlg::CheckRequiredFields()
{
    ReadFields();
    UINT missing = 0;
    int field = IDC_ENTRY_NAME;
    if (m_texts[FieldName].IsBlank()) {
        missing = TextId::NameMissing;
    } else if (m_texts[FieldFax].IsBlank()) {
        missing = TextId::FaxNumberMissing;
        field = IDC_ENTRY_FAX;
    } else {
        return true;
    }
    CEntryWarningDlg warning(TextId::RequiredFieldTitle, missing, TextId::MessageButton,
                             ::LoadIconW(nullptr, IDI_WARNING));
    warning.Run(m_window, m_rightToLeft);
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(field)), TRUE);
    return false;
}

bool CPhonebookEntryDlg::Save()
{
    if (m_readOnly || !m_phonebook)
        return false;
    if (!CheckRequiredFields())
        return false;
    ReadFields();
    if (m_newEntry) {
        return m_phonebook->AddNewEntry(m_texts[FieldName], m_texts[FieldFax], m_texts[FieldOrganization],
                                        m_texts[FieldPhone], m_texts[FieldEmail], m_texts[FieldMailbox], true,
                                        true) == CPhonebook::kCodeAdded;
    }
    return SaveEdited();
}

bool CPhonebookEntryDlg::SaveEdited()
{
    CPhonebook& book = *m_phonebook;
    PhonebookDB& db = book.GetDB();
    std::unique_ptr<PbeBuffer> now = m_record ? db.CreatePbe() : nullptr;
    // The entry as the book holds it now, by its identifier (its name or number may have changed too).
    const int found = now ? db.GetEntry(*now, CPString(), CPString(), m_record->GetId()) : PhonebookDB::kCodeNotBound;
    if (found != PhonebookDB::kCodeOk && found != PhonebookDB::kCodeNotFound && found != PhonebookDB::kCodeNotBound) {
        db.ShowChangeFailed(found);  // the book in use, unreadable: nothing is written
        return false;
    }
    const bool deleted = found == PhonebookDB::kCodeNotFound;
    const bool changed = found == PhonebookDB::kCodeOk && !SameStoredRecord(*now, *m_record);
    if (deleted || changed) {
        const bool edited =
            !book.IsRecordUnchanged(*m_record, m_texts[FieldName], m_texts[FieldFax], m_texts[FieldOrganization],
                                    m_texts[FieldPhone], m_texts[FieldEmail], m_texts[FieldMailbox]);
        const bool sameAsTheirs =
            changed && book.IsRecordUnchanged(*now, m_texts[FieldName], m_texts[FieldFax], m_texts[FieldOrganization],
                                              m_texts[FieldPhone], m_texts[FieldEmail], m_texts[FieldMailbox]);
        // Nothing of this window's would be lost by keeping the other version: it is kept without a question.
        EntryConflictChoice choice = EntryConflictChoice::KeepTheirs;
        if (edited && !sameAsTheirs)
            choice = AskAboutEntryConflict(m_window, m_record->GetName(), deleted);
        if (choice == EntryConflictChoice::Cancel)
            return false;
        const int row = book.GetSelectedRow();
        if (changed && row >= 0)
            book.SetRowTexts(row, *now, true);  // the row shows, and is found by, what the book holds
        if (choice == EntryConflictChoice::KeepTheirs) {
            if (changed)
                m_record = std::move(now);
            return true;
        }
        if (deleted) {
            // Written as a new entry; the main window's list shows it when the editor closes.
            return book.AddNewEntry(m_texts[FieldName], m_texts[FieldFax], m_texts[FieldOrganization],
                                    m_texts[FieldPhone], m_texts[FieldEmail], m_texts[FieldMailbox], true,
                                    false) == CPhonebook::kCodeAdded;
        }
    }
    if (!book.ModifySelectedEntry(m_texts[FieldName], m_texts[FieldFax], m_texts[FieldOrganization],
                                  m_texts[FieldPhone], m_texts[FieldEmail], m_texts[FieldMailbox]))
        return false;
    // What the book holds now is the base of the next save (the previous and next buttons stay on it).
    if (m_record && db.GetEntry(*m_record, CPString(), CPString(), m_record->GetId()) != PhonebookDB::kCodeOk)
        m_record.reset();
    return true;
}

void CPhonebookEntryDlg::OnOK()
{
    if (ShowsPersonalCheckBox() && Button_GetCheck(GetItem(IDC_ENTRY_COPY_TO_PERSONAL)) == BST_CHECKED)
        CopyToPersonalBook();
    if ((!m_newEntry && m_readOnly) || Save()) {
        End(IDOK);
        return;
    }
    // A warning has already put the focus on the field it names.
    if (!m_texts[FieldName].IsBlank() && !m_texts[FieldFax].IsBlank())
        FocusName();
}

void CPhonebookEntryDlg::OnStep(bool forward)
{
    if (!m_phonebook || m_newEntry)
        return;
    const int start = m_phonebook->GetSelectedRow();
    if (start < 0)
        return;
    bool mayStep = m_readOnly;
    if (!mayStep) {
        ReadFields();
        // Compared with the entry as it was read: no second look-up.
        mayStep = (m_record && m_phonebook->IsRecordUnchanged(*m_record, m_texts[FieldName], m_texts[FieldFax],
                                                              m_texts[FieldOrganization], m_texts[FieldPhone],
                                                              m_texts[FieldEmail], m_texts[FieldMailbox])) ||
                  Save();
    }
    if (!mayStep) {
        if (!m_texts[FieldName].IsBlank() && !m_texts[FieldFax].IsBlank())
            FocusName();
        return;
    }
    const int count = m_phonebook->GetRowCount();
    if (count <= 0)
        return;
    int row = start;
    do {
        row = forward ? (row + 1) % count : (row == 0 ? count - 1 : row - 1);
    } while (row != start && !m_phonebook->IsEntryRow(row));
    // An entry that cannot be read is said, and the editor stays on the one it shows.
    if (!ReadRow(row))
        return;
    m_phonebook->SelectRow(row);
    ShowRecord();
}

CPString CPhonebookEntryDlg::PersonalBookPath()
{
    // The system's own copy, never one from the current folder.
    wchar_t systemFolder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(systemFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 16)
        return CPString();
    CPString libraryPath = systemFolder;
    libraryPath += L"\\userenv.dll";
    HMODULE userenv = ::LoadLibraryW(libraryPath.GetString());
    if (!userenv)
        return CPString();
    CPString path;
    const auto getProfileDirectory = GetProc<GetUserProfileDirectoryFn>(userenv, "GetUserProfileDirectoryW");
    HANDLE token = nullptr;
    if (getProfileDirectory && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        wchar_t buffer[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (getProfileDirectory(token, buffer, &size))
            path = buffer;
        ::CloseHandle(token);
    }
    ::FreeLibrary(userenv);
    if (path.IsEmpty())
        return path;
    path += L"\\My Documents\\default.pb";
    return path;
}

void CPhonebookEntryDlg::CopyToPersonalBook()
{
    if (!CheckRequiredFields())
        return;
    ReadFields();
    const CPString path = PersonalBookPath();
    if (path.IsEmpty())
        return;
    auto personal = std::make_unique<CPhonebook>(m_window);
    personal->GetDB().SetCurrentFormat(true);
    if (personal->GetDB().Open(path, 0, false)) {
        // The new-entry texts ("change the name or the fax number") do not fit a copy: an entry the personal
        // book already holds, or a full personal book, is told in the copy's own words.
        const int code =
            personal->AddNewEntry(m_texts[FieldName], m_texts[FieldFax], m_texts[FieldOrganization],
                                  m_texts[FieldPhone], m_texts[FieldEmail], m_texts[FieldMailbox], false, true);
        CPhonebook::CopyOutcome outcome;
        outcome.alreadyHeld = code == PhonebookDB::kCodeDuplicate ? 1 : 0;
        outcome.firstHeldName = m_texts[FieldName];
        outcome.targetFull = code == PhonebookDB::kCodeFull;
        const CPString text = CPhonebook::DescribeCopy(outcome, false);
        if (!text.IsEmpty())
            personal->GetDB().ShowStoreMessage(TextResourceLoader::LoadStringW(TextId::CopyToPersonalBook), text);
        else if (code != PhonebookDB::kCodeOk && code != PhonebookDB::kCodeNotBound &&
                 code != CPhonebook::kCodeBlankName)
            personal->GetDB().ShowChangeFailed(code);  // any other refusal (in use, read-only) is said too
        personal->CloseBook();
    }
}
