#pragma once
#include <windows.h>
#include <vector>
#include "CPhonebook.h"
#include "DialogBase.h"
#include "RecordList.h"

// "Find duplicates": lists the groups of entries that are the same fax line under the same name (the
// view model's FindDuplicates), shows the entries of the selected group and, for each field, the values
// they hold. The user picks the entry that stays (the selected entry row: every field takes its value)
// and may pick another value per field; Merge asks once and merges the group through the view model in
// one batch, then lists what is left. The region national numbers are read in can be changed here
// (remembered for the user). Close ends it. The caller refills its lists afterwards.
class CFindDuplicatesDlg : public CDialogBase
{
public:
    explicit CFindDuplicatesDlg(CPhonebook& phonebook);

    // Runs the dialog over owner; returns how many groups were merged (0 when none, or the dialog could
    // not be shown).
    static int Run(HWND owner, CPhonebook& phonebook, bool rightToLeft);
    int GetMergedCount() const { return m_merged; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    bool OnControlNotification(WORD id, WORD code, HWND control) override;
    INT_PTR OnNotify(const NMHDR& header) override;

private:
    // Reads the groups again and lists them, selecting group (clamped to the list).
    void FindGroups(int group);
    // Lists the entries of group and selects its first (the one kept unless the user picks another).
    void ShowGroup(int group);
    // Every field's choice takes the value of the group's entry at row.
    void KeepEntry(int row);
    void OnMerge();
    void OnRegionChosen();
    void FillRegions();
    // The entry rows' texts of field (0 name ... 5 mailbox) of one record.
    static const wchar_t* FieldText(const PhonebookEntry& entry, int field);

    CPhonebook& m_phonebook;
    std::vector<RecordList> m_groups;
    int m_group = -1;
    int m_merged = 0;
    bool m_filling = false;
};
