#pragma once
#include <windows.h>
#include <optional>
#include <memory>
#include "CPString.h"
#include "DialogBase.h"
#include "ImageButton.h"
#include "MessageOwnerScope.h"
#include "PEdit.h"

class CPhonebook;
class PbeBuffer;

// The entry editor: a modal dialog (template 186, 32802 right to left) in which one individual entry is
// created, changed or looked at: name, fax number, organisation, phone number, e-mail address, mailbox.
// It works on the row the view model has selected in its current list and writes back through the view
// model; previous and next step to the neighbouring entry rows (wrapping, group rows skipped), saving a
// change on the way. Opened from the main window on a book on a shared location, a check box lets the user
// also add the entry to the personal book "My Documents\default.pb" in the user's profile.
//
// Modes: edit (the selected row), new entry (empty fields, no previous/next) and read-only (fields read-only,
// OK only closes). The opener sets the view model and the modes, runs the dialog once and destroys it.
class CPhonebookEntryDlg : public CDialogBase
{
public:
    // fromMainWindow: the main window opened the editor; bookShared: its book lies on a shared location
    // (only then is the personal-book check box shown).
    CPhonebookEntryDlg(bool fromMainWindow, bool bookShared);
    ~CPhonebookEntryDlg() override;

    void SetPhonebook(CPhonebook* phonebook) { m_phonebook = phonebook; }
    void SetNewEntry(bool newEntry) { m_newEntry = newEntry; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsNewEntry() const { return m_newEntry; }
    bool IsReadOnly() const { return m_readOnly; }

    // Runs the dialog modally over owner, from the right-to-left twin when the language reads right to
    // left. IDOK or IDCANCEL; -1 when it cannot be created.
    INT_PTR Run(HWND owner);

    // Limits of the six fields in characters (name, fax, organisation, phone, e-mail, mailbox).
    static constexpr int kNameLimit = 31;
    static constexpr int kFaxLimit = 46;
    static constexpr int kOrganizationLimit = 59;
    static constexpr int kPhoneLimit = 46;
    static constexpr int kEmailLimit = 59;
    static constexpr int kMailboxLimit = 3;
    // Characters a name (and a group name) may not hold, and those no other free-text field may hold.
    static constexpr const wchar_t* kNameForbidden = L"|[]";
    static constexpr const wchar_t* kBarForbidden = L"|";

    // The personal book the check box adds to: the user's profile folder, then "My Documents\default.pb".
    // Empty when the profile folder cannot be found.
    static CPString PersonalBookPath();

private:
    enum Field
    {
        FieldName,
        FieldFax,
        FieldOrganization,
        FieldPhone,
        FieldEmail,
        FieldMailbox,
        FieldCount
    };

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;

    void OnOK();
    void OnStep(bool forward);
    // Reads the row's entry whole (one store look-up) into m_record; false after telling the user why not.
    bool ReadRow(int row);
    // Shows the entry read last in the six fields.
    void ShowRecord();
    // Reads the six controls into the working texts (pasted characters a field refuses removed first).
    void ReadFields();
    bool CheckRequiredFields();
    bool Save();
    // Save of an entry being changed: when another program has changed or deleted it since the editor read
    // it, the user chooses first whether this window's version is written (nothing is overwritten unseen).
    bool SaveEdited();
    void CopyToPersonalBook();
    void FocusName();
    bool ShowsPersonalCheckBox() const { return m_fromMainWindow && m_bookShared; }

    PEdit m_fields[FieldCount];
    CPString m_texts[FieldCount];
    CImageButton m_previousButton;
    CImageButton m_nextButton;
    CImageButton m_helpButton;
    CPhonebook* m_phonebook = nullptr;
    // The entry being changed, as the store gave it when it was opened (null for a new entry).
    std::unique_ptr<PbeBuffer> m_record;
    bool m_fromMainWindow;
    bool m_bookShared;
    bool m_newEntry = false;
    bool m_readOnly = false;
    bool m_rightToLeft;
    std::optional<MessageOwnerScope> m_messageOwner;  // from WM_INITDIALOG until WM_DESTROY
};
