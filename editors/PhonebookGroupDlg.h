#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include "DialogBase.h"
#include "ImageButton.h"
#include "MessageOwnerScope.h"
#include "Observer.h"
#include "PEdit.h"
#include "RecordList.h"

class CPhonebook;
class ListViewUIControl;

// The group editor: a modal dialog (template 190, 32799 right to left) in which a group is created or
// changed: its name and its member list. The member list is the view model's secondary list while the
// dialog runs. Members come from the add-members dialog and are removed in the list; nothing reaches the
// store before OK, which renames or creates the group and then brings the store's membership in line with
// the list, all in one batch of the store when it has batches. A membership call the store refuses (other
// than "already a member" / "not a member") is shown and the dialog stays open, so a group is never left half
// updated without a word. Every member is listed, and only those the user removed leave the group.
//
// The opener constructs it, calls Begin, runs it only when Begin succeeded, and destroys it; destruction
// gives the view model its primary list back and releases the binding's work PBE.
class CPhonebookGroupDlg : public CDialogBase, public Observer
{
public:
    // groupId: the identifier of the group being changed (the row's), 0 for a new group.
    explicit CPhonebookGroupDlg(WORD groupId);
    ~CPhonebookGroupDlg() override;

    // Prepares the editor for phonebook: a new group, or the group of the view model's selected row.
    // False (show no dialog) when that row is an entry, or the group's record or members cannot be read
    // (the user is told why).
    bool Begin(CPhonebook* phonebook, bool newGroup);
    // Read-only also when the binding's book is writable (a book on a shared location); before Begin.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }

    // Runs the dialog modally over owner (right-to-left twin when the language reads right to left).
    // IDOK or IDCANCEL; -1 when it cannot be created.
    INT_PTR Run(HWND owner);

    // Observer: the member list reports double-clicks, selection changes and header clicks.
    void Notify(std::uint32_t subjectId) override;

    // The member list, read and replaced by the add-members dialog.
    ListViewUIControl* GetMemberList() const { return m_members.get(); }
    CPhonebook* GetPhonebook() const { return m_phonebook; }
    bool IsRightToLeft() const { return m_rightToLeft; }
    WORD GetGroupId() const { return m_groupId; }
    bool IsNewGroup() const { return m_newGroup; }

    // Group names take at most this many characters.
    static constexpr int kNameLimit = 29;
    // Store answers of the membership calls that leave the membership as wanted: the entry was already in
    // the group (add) or already out of it (remove). Every other refusal is shown (text 4401).
    static constexpr int kAlreadyMember = 22;
    static constexpr int kNotMember = 23;

    virtual void OnOK();
    virtual void OnCancel();

    // Updates the add and remove buttons (hidden when read-only; remove enabled with a selected member).
    void UpdateButtons();

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    INT_PTR OnNotify(const NMHDR& header) override;

    void FillMembers();
    void OnAddMembers();
    void FocusName();
    // Brings the store's membership of the group in line with the member list: the members the user took
    // out leave the group, the rows not yet in it join. Returns 0, or the first store code that refused for
    // another reason than the member being in or out already.
    int WriteMembership();
    // Says that the store refused a membership change (text 4401 with the group's name and code).
    void ShowMembersRefused(int code);

    PEdit m_name;
    CPhonebook* m_phonebook = nullptr;
    std::unique_ptr<ListViewUIControl> m_members;
    // The group's members as Begin read them.
    RecordList m_memberRecords;
    // The identifiers of the members the list showed when the editor opened.
    std::vector<WORD> m_shownMembers;
    bool m_newGroup = false;
    bool m_readOnly = false;
    WORD m_groupId;
    bool m_rightToLeft;
    std::optional<MessageOwnerScope> m_messageOwner;  // from WM_INITDIALOG until WM_DESTROY
    CImageButton m_addButton;
    CImageButton m_removeButton;
    CImageButton m_helpButton;
};
