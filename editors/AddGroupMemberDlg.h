#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include "DialogBase.h"
#include "ImageButton.h"
#include "CPString.h"
#include "Observer.h"

class CPhonebook;
class CPhonebookGroupDlg;
class ListViewUIControl;

// The add-members dialog of the group editor: a modal dialog (template 191, 32800 right to left) with the
// book's individual entries above, narrowed by its own search field, and the group's prospective members
// below, starting as a copy of the group editor's member list. Add copies the selected entries down (an
// entry already below is skipped), Remove deletes the selected rows below, OK replaces the group editor's
// member list with the lower list. The store is not touched: the group editor writes on its own OK.
//
// While it runs the upper list is the view model's primary list and the lower list its secondary list;
// when it ends the view model has no primary list, the group editor's member list as secondary list, and
// uses the secondary list. The dialog's search is its own: the upper list starts with every entry, and the
// view model's search text (the main window's) is restored when the dialog ends.
class CAddGroupMemberDlg : public CDialogBase, public Observer
{
public:
    explicit CAddGroupMemberDlg(CPhonebookGroupDlg& groupEditor);
    ~CAddGroupMemberDlg() override;

    void SetPhonebook(CPhonebook* phonebook) { m_phonebook = phonebook; }

    // Runs the dialog modally over owner (right-to-left twin by the group editor's flag) and points the
    // view model back at the group editor afterwards. IDOK or IDCANCEL; -1 when it cannot be created.
    INT_PTR Run(HWND owner);

    // Observer: the two lists report double-clicks, selection changes and header clicks.
    void Notify(std::uint32_t subjectId) override;

    ListViewUIControl* GetEntryList() const { return m_upper.get(); }
    ListViewUIControl* GetMemberList() const { return m_lower.get(); }

private:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    bool OnControlNotification(WORD id, WORD code, HWND control) override;
    INT_PTR OnNotify(const NMHDR& header) override;

    void OnSearch();
    // Makes text the view model's search text and hands it to the store binding.
    void SetSearch(const CPString& text);
    void OnAdd();
    void OnRemove();
    void OnOK();
    void UpdateAddButton();
    void UpdateRemoveButton();
    void ShowEntry(bool fromUpperList);

    CPhonebookGroupDlg& m_groupEditor;
    CPhonebook* m_phonebook = nullptr;
    std::unique_ptr<ListViewUIControl> m_upper;
    std::unique_ptr<ListViewUIControl> m_lower;
    bool m_searchEnabled = false;
    bool m_initialised = false;
    bool m_rightToLeft;
    CImageButton m_addButton;
    CImageButton m_removeButton;
    CImageButton m_helpButton;
};
