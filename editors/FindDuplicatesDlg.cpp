/*
 * Takes the user through groups of duplicate entries and merges a group into one entry. FindGroups
 * fetches the groups and fills the group list, ShowGroup lists one group's entries and collects
 * their field values, and KeepEntry presets those values from one entry. OnMerge turns the choices
 * into a plan and goes back to FindGroups, as does the choice of another region. m_group is the
 * index of the group shown, or -1; m_filling is set while the code itself changes the lists, so
 * that OnNotify does not take those changes for the user's.
 */
#include "FindDuplicatesDlg.h"
#include <commctrl.h>
#include <cwchar>
#include <map>
#include <string>
#include "Help.h"
#include "NumberingPlan.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"
#include "UserRegion.h"
#include "resource.h"

namespace {
// The drop-down list of each field, in field order (name, fax number, organisation, phone, e-mail, mailbox).
constexpr int kFieldLists[6] = {IDC_DUP_NAME,  IDC_DUP_FAX,   IDC_DUP_ORGANIZATION,
                                IDC_DUP_PHONE, IDC_DUP_EMAIL, IDC_DUP_MAILBOX};
// Columns of the entry list: every field but the mailbox.
constexpr UINT kEntryColumns[5] = {TextId::ColumnName, TextId::ColumnFaxNumber, TextId::DuplicatesFieldOrganization,
                                   TextId::DuplicatesFieldPhone, TextId::DuplicatesFieldEmail};

void AddColumns(HWND list, const UINT* textIds, const int* widths, int count)
{
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    for (int i = 0; i < count; ++i) {
        CPString text = TextResourceLoader::LoadStringW(textIds[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        // The structure wants a writable pointer although inserting only reads it. The list keeps
        // its own copy, so text may go at the end of each pass.
        column.pszText = const_cast<wchar_t*>(text.GetString());
        column.cx = widths[i];
        column.iSubItem = i;
        ListView_InsertColumn(list, i, &column);
    }
}

void SetCell(HWND list, int row, int column, const wchar_t* text)
{
    ListView_SetItemText(list, row, column, const_cast<wchar_t*>(text));
}

// A number or address shown in a right-to-left layout keeps its own left-to-right order (an embedding);
// elsewhere it is shown as it stands.
void SetLeftToRightCell(HWND list, int row, int column, const wchar_t* text)
{
    // The layout is read from the list's parent, the dialog. An empty text stays empty instead of
    // becoming two invisible marks.
    if (*text && (::GetWindowLongW(::GetParent(list), GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) {
        const std::wstring embedded = L"\x202A" + std::wstring(text) + L"\x202C";
        SetCell(list, row, column, embedded.c_str());
    } else {
        SetCell(list, row, column, text);
    }
}

// Returns the index of the new row, or -1 on failure. The row has to exist before SetCell can fill
// its other columns.
int AddRow(HWND list, int row, const wchar_t* text)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text);
    return ListView_InsertItem(list, &item);
}

// Index -1 addresses all rows, so the old selection goes first; a negative row then leaves nothing
// selected. The list reports these changes while the calls run, so callers set m_filling around
// them.
void SelectOnly(HWND list, int row)
{
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0) {
        ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, row, FALSE);
    }
}

int SelectedRow(HWND list)
{
    return ListView_GetNextItem(list, -1, LVNI_SELECTED);
}

// The item of a drop-down list whose text is exactly text (letter case counts, unlike CB_FINDSTRINGEXACT);
// -1 for none.
int IndexOfText(HWND choice, const wchar_t* text)
{
    const int count = static_cast<int>(::SendMessageW(choice, CB_GETCOUNT, 0, 0));
    for (int at = 0; at < count; ++at) {
        const LRESULT length = ::SendMessageW(choice, CB_GETLBTEXTLEN, at, 0);
        if (length < 0)
            continue;
        // One character more than the length, because CB_GETLBTEXT also writes the terminator; it
        // is cut off again before the comparison, which would otherwise never match.
        std::wstring held(static_cast<size_t>(length) + 1, L'\0');
        ::SendMessageW(choice, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(held.data()));
        held.resize(static_cast<size_t>(length));
        if (held == text)
            return at;
    }
    return -1;
}

// Pixels from dialog units across.
int Across(HWND dialog, int units)
{
    // A horizontal dialog unit is a quarter of the dialog font's average character width: at 8
    // pixels a character, 160 units are 320 pixels. The columns thus grow with the font.
    RECT r{0, 0, units, 0};
    ::MapDialogRect(dialog, &r);
    return r.right;
}
}  // namespace

CFindDuplicatesDlg::CFindDuplicatesDlg(CPhonebook& phonebook)
    : CDialogBase(IDD_DUPLICATES, IDD_DUPLICATES_RTL), m_phonebook(phonebook)
{}

int CFindDuplicatesDlg::Run(HWND owner, CPhonebook& phonebook, bool rightToLeft)
{
    CFindDuplicatesDlg dialog(phonebook);
    dialog.RunModal(owner, rightToLeft);
    return dialog.GetMergedCount();
}

// The field numbers are shared: they index kFieldLists and the texts of a merge plan, and 0 to 4
// are also the columns of the entry list. A change of order has to be made in all of them.
const wchar_t* CFindDuplicatesDlg::FieldText(const PhonebookEntry& entry, int field)
{
    switch (field) {
    case 0:
        return entry.name;
    case 1:
        return entry.faxNumber;
    case 2:
        return entry.organization;
    case 3:
        return entry.phoneNumber;
    case 4:
        return entry.emailAddress;
    default:
        return entry.mailboxText;
    }
}

BOOL CFindDuplicatesDlg::OnInitDialog()
{
    SetControlTexts(m_window, {{0, TextId::DuplicatesTitle},
                               {IDC_DUP_ENTRIES_LABEL, TextId::DuplicatesEntriesLabel},
                               {IDC_DUP_KEEP_LABEL, TextId::DuplicatesKeepLabel},
                               {IDC_DUP_NAME_LABEL, TextId::DuplicatesFieldName},
                               {IDC_DUP_FAX_LABEL, TextId::DuplicatesFieldFax},
                               {IDC_DUP_ORGANIZATION_LABEL, TextId::DuplicatesFieldOrganization},
                               {IDC_DUP_PHONE_LABEL, TextId::DuplicatesFieldPhone},
                               {IDC_DUP_EMAIL_LABEL, TextId::DuplicatesFieldEmail},
                               {IDC_DUP_MAILBOX_LABEL, TextId::DuplicatesFieldMailbox},
                               {IDC_DUP_REGION_LABEL, TextId::DuplicatesRegionLabel},
                               {IDC_DUP_HELP, TextId::Help},
                               {IDC_DUP_MERGE, TextId::DuplicatesMerge},
                               {IDCANCEL, TextId::DuplicatesClose}});
    const UINT groupColumns[3] = {TextId::ColumnName, TextId::ColumnFaxNumber, TextId::DuplicatesCountColumn};
    const int groupWidths[3] = {Across(m_window, 160), Across(m_window, 110), Across(m_window, 45)};
    AddColumns(GetItem(IDC_DUP_GROUPS), groupColumns, groupWidths, 3);
    const int entryWidths[5] = {Across(m_window, 75), Across(m_window, 70), Across(m_window, 65), Across(m_window, 50),
                                Across(m_window, 60)};
    AddColumns(GetItem(IDC_DUP_ENTRIES), kEntryColumns, entryWidths, 5);
    FillRegions();
    // Comes after AddColumns, since cells can only be filled in columns that exist.
    FindGroups(0);
    return TRUE;
}

void CFindDuplicatesDlg::FillRegions()
{
    // The system's names of the regions it knows, by their two-letter codes.
    static std::map<std::wstring, std::wstring>* names = nullptr;
    std::map<std::wstring, std::wstring> found;
    // The callback of EnumSystemGeoID gets no context argument and a lambda that captures cannot
    // be passed, so the map is reached through a static pointer, valid only during the
    // enumeration. Two runs at the same time would disturb each other.
    names = &found;
    ::EnumSystemGeoID(GEOCLASS_NATION, 0, [](GEOID geo) -> BOOL {
        wchar_t iso2[8] = {};
        wchar_t name[128] = {};
        if (::GetGeoInfoW(geo, GEO_ISO2, iso2, 8, 0) > 0 && ::GetGeoInfoW(geo, GEO_FRIENDLYNAME, name, 128, 0) > 0)
            (*names)[iso2] = name;
        return TRUE;
    });
    names = nullptr;
    // Where the system gives no name for a region, the country name of one of its locales, in the user's
    // language.
    static std::map<std::wstring, std::wstring>* fromLocales = nullptr;
    fromLocales = &found;
    ::EnumSystemLocalesEx(
        [](LPWSTR locale, DWORD, LPARAM) -> BOOL {
            wchar_t iso2[8] = {};
            wchar_t name[128] = {};
            // Several locales share a region, as de-CH and fr-CH share CH: the first one with a
            // name counts, and a name found by the first enumeration is not replaced.
            if (::GetLocaleInfoEx(locale, LOCALE_SISO3166CTRYNAME, iso2, 8) > 0 &&
                ::GetLocaleInfoEx(locale, LOCALE_SLOCALIZEDCOUNTRYNAME, name, 128) > 0 && name[0] &&
                fromLocales->find(iso2) == fromLocales->end())
                (*fromLocales)[iso2] = name;
            return TRUE;
        },
        LOCALE_SPECIFICDATA, 0, nullptr);
    fromLocales = nullptr;
    HWND list = GetItem(IDC_DUP_REGION);
    const std::vector<NumberingPlan>& plans = NumberingPlan::All();
    const NumberingPlan& current = m_phonebook.GetNumberingPlan();
    for (size_t i = 0; i < plans.size(); ++i) {
        const auto name = found.find(plans[i].region);
        // Without a name from either source the code itself is shown, so a region reads "DE (+49)"
        // instead of "Germany (+49)".
        std::wstring text = name != found.end() ? name->second : std::wstring(plans[i].region);
        // The calling code reads left to right in every language.
        text += L" (\x202A+";
        text += plans[i].callingCode;
        text += L"\x202C)";
        // The position returned need not be i, as a sorted list puts the text where it belongs.
        // The index of the plan is therefore stored with the item and read back from there.
        const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0)
            ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    // Selecting waits until all items are in, when positions no longer shift. The current plan is
    // recognised by its address, so it has to be an element of the list All returns; otherwise
    // nothing is selected.
    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int at = 0; at < count; ++at) {
        const auto index = static_cast<size_t>(::SendMessageW(list, CB_GETITEMDATA, at, 0));
        if (index < plans.size() && &plans[index] == &current)
            ::SendMessageW(list, CB_SETCURSEL, at, 0);
    }
}

// The argument is the index of the group to show afterwards, not a filter. After a failed search
// the user is told and the lists are still filled from what m_groups holds.
void CFindDuplicatesDlg::FindGroups(int group)
{
    const int code = m_phonebook.FindDuplicates(m_groups);
    if (code != PhonebookDB::kCodeOk)
        m_phonebook.GetDB().ShowReadFailed(TextId::ReadStoppedMessage, code);
    m_filling = true;
    HWND list = GetItem(IDC_DUP_GROUPS);
    ListView_DeleteAllItems(list);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        // Relies on each group holding at least one entry, which then stands for the group in the
        // list.
        const PhonebookEntry& first = *m_groups[i].front();
        const int row = AddRow(list, static_cast<int>(i), first.name);
        SetLeftToRightCell(list, row, 1, first.faxNumber);
        SetCell(list, row, 2, std::to_wstring(m_groups[i].size()).c_str());
    }
    m_filling = false;
    CPString summary;
    if (m_groups.empty())
        summary = TextResourceLoader::LoadStringW(TextId::DuplicatesNone);
    else if (m_groups.size() == 1)
        summary = TextResourceLoader::LoadStringW(TextId::DuplicatesFoundOne);
    else
        summary.Format(TextResourceLoader::LoadStringW(TextId::DuplicatesFound).GetString(),
                       static_cast<int>(m_groups.size()));
    if (m_phonebook.GetDB().IsReadOnly()) {
        summary += L" ";
        summary += TextResourceLoader::LoadStringW(TextId::DuplicatesReadOnly);
    }
    summary.SetWindowTextW(GetItem(IDC_DUP_SUMMARY));
    const int count = static_cast<int>(m_groups.size());
    // Brings the wanted index into range: if the last of 5 groups (index 4) is merged away, 4 are
    // left and index 3 is shown. With no groups it is -1, which empties the lower part.
    ShowGroup(count == 0 ? -1 : (group < 0 ? 0 : (group >= count ? count - 1 : group)));
}

void CFindDuplicatesDlg::ShowGroup(int group)
{
    // Set before anything else because KeepEntry, called at the end, finds its entry through it.
    m_group = group;
    m_filling = true;
    SelectOnly(GetItem(IDC_DUP_GROUPS), group);
    HWND list = GetItem(IDC_DUP_ENTRIES);
    ListView_DeleteAllItems(list);
    // Emptied for -1 too, so no values of a group shown earlier remain on offer.
    for (int field = 0; field < 6; ++field)
        ::SendMessageW(GetItem(kFieldLists[field]), CB_RESETCONTENT, 0, 0);
    if (group >= 0) {
        const RecordList& entries = m_groups[static_cast<size_t>(group)];
        for (size_t i = 0; i < entries.size(); ++i) {
            const int row = AddRow(list, static_cast<int>(i), entries[i]->name);
            for (int column = 1; column < 5; ++column) {
                // The organisation is ordinary text and follows its own direction; the other
                // columns here hold numbers or addresses.
                if (column == 2)
                    SetCell(list, row, column, FieldText(*entries[i], column));
                else
                    SetLeftToRightCell(list, row, column, FieldText(*entries[i], column));
            }
        }
        // Each field offers the values the entries hold, each once, in entry order.
        for (int field = 0; field < 6; ++field) {
            HWND choice = GetItem(kFieldLists[field]);
            for (const auto& entry : entries) {
                const wchar_t* text = FieldText(*entry, field);
                // Letter case counts, so "Miller" and "MILLER" are both offered. An empty value is
                // offered as well, which lets the user leave a field blank.
                if (IndexOfText(choice, text) < 0)
                    ::SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            }
        }
    }
    m_filling = false;
    const bool canMerge = group >= 0 && !m_phonebook.GetDB().IsReadOnly();
    EnableItem(IDC_DUP_MERGE, canMerge);
    for (int field = 0; field < 6; ++field)
        EnableItem(kFieldLists[field], canMerge);
    KeepEntry(group >= 0 ? 0 : -1);
}

// Makes the entry in this row the one to keep and sets all six fields to its values, replacing
// what the user had picked in them before. ShowGroup has put the values of every entry into the
// lists, so each one is found there.
void CFindDuplicatesDlg::KeepEntry(int row)
{
    HWND list = GetItem(IDC_DUP_ENTRIES);
    m_filling = true;
    SelectOnly(list, row);
    m_filling = false;
    if (m_group < 0 || row < 0)
        return;
    const PhonebookEntry& entry = *m_groups[static_cast<size_t>(m_group)][static_cast<size_t>(row)];
    for (int field = 0; field < 6; ++field) {
        HWND choice = GetItem(kFieldLists[field]);
        ::SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(IndexOfText(choice, FieldText(entry, field))), 0);
    }
}

void CFindDuplicatesDlg::OnMerge()
{
    if (m_group < 0 || m_phonebook.GetDB().IsReadOnly())
        return;
    // Refers into m_groups, which FindGroups fills anew; it must not be used after that call
    // below.
    const RecordList& entries = m_groups[static_cast<size_t>(m_group)];
    // The selection can be gone, for example after a click on the empty part of the list; the
    // first entry is kept then.
    int kept = SelectedRow(GetItem(IDC_DUP_ENTRIES));
    if (kept < 0)
        kept = 0;
    CPString question;
    // The text takes two numbers, the entries in the group and those that will go: 3 and 2 for a
    // group of three.
    question.Format(TextResourceLoader::LoadStringW(TextId::DuplicatesMergeConfirm).GetString(),
                    static_cast<int>(entries.size()), static_cast<int>(entries.size()) - 1);
    if (UserMessageBox(m_window, TextResourceLoader::LoadStringW(TextId::DuplicatesTitle).GetString(),
                       question.GetString(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    CPhonebook::MergePlan plan;
    plan.keptId = static_cast<WORD>(entries[static_cast<size_t>(kept)]->id);
    for (int field = 0; field < 6; ++field) {
        HWND choice = GetItem(kFieldLists[field]);
        // Without a selection, at is -1 and the field's text becomes empty. The values come from
        // the drop-down lists and not from the kept entry, so they may be a mixture from several
        // entries.
        const int at = static_cast<int>(::SendMessageW(choice, CB_GETCURSEL, 0, 0));
        const int length = at < 0 ? 0 : static_cast<int>(::SendMessageW(choice, CB_GETLBTEXTLEN, at, 0));
        std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        if (length > 0)
            ::SendMessageW(choice, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
        plan.texts[field] = text.c_str();
    }
    // For ids 10, 11 and 12 with the second row selected, keptId is 11 and removedIds holds 10 and
    // 12.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (static_cast<int>(i) != kept)
            plan.removedIds.push_back(static_cast<WORD>(entries[i]->id));
    }
    if (m_phonebook.MergeEntries(plan))
        ++m_merged;
    // Whatever happened, the list shows the book as it is now; the focus goes on from a control that is
    // still there to use (Merge is off once no group is left).
    FindGroups(m_group);
    // WM_NEXTDLGCTL moves the default button along with the focus, which a plain SetFocus would
    // not do.
    HWND next = GetItem(m_groups.empty() ? IDCANCEL : IDC_DUP_GROUPS);
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

void CFindDuplicatesDlg::OnRegionChosen()
{
    HWND list = GetItem(IDC_DUP_REGION);
    const LRESULT at = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return;
    const auto index = static_cast<size_t>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    const std::vector<NumberingPlan>& plans = NumberingPlan::All();
    if (index >= plans.size())
        return;
    // The new plan has to be in place before the search runs again. The groups may be quite
    // different under it, so the old position means nothing and the first group is shown.
    m_phonebook.SetNumberingPlan(plans[index]);
    UserRegion::Choose(plans[index].region);
    FindGroups(0);
}

bool CFindDuplicatesDlg::OnCommand(WORD id)
{
    switch (id) {
    case IDC_DUP_MERGE:
        OnMerge();
        return true;
    case IDC_DUP_HELP:
        ShowHelpTopic(L"db_find_duplicates");
        return true;
    case IDCANCEL:
        End(IDCANCEL);
        return true;
    default:
        return false;
    }
}

bool CFindDuplicatesDlg::OnControlNotification(WORD id, WORD code, HWND control)
{
    // A combo box sends CBN_SELCHANGE for the user's choice, not for CB_SETCURSEL, so the
    // preselection in FillRegions does not start a search.
    if (id == IDC_DUP_REGION && code == CBN_SELCHANGE) {
        OnRegionChosen();
        return true;
    }
    return false;
}

INT_PTR CFindDuplicatesDlg::OnNotify(const NMHDR& header)
{
    // The code is checked before the cast below, since only some notifications carry an NMLISTVIEW
    // behind the header.
    if (header.code != LVN_ITEMCHANGED || m_filling)
        return FALSE;
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Moving from row 0 to row 1 reports a change for each row. Only the row that goes from
    // unselected to selected counts, so the move is acted on once.
    if (!(change.uNewState & LVIS_SELECTED) || (change.uOldState & LVIS_SELECTED))
        return FALSE;
    // Choosing the group already shown does nothing, which keeps the values picked for it.
    if (header.idFrom == IDC_DUP_GROUPS && change.iItem != m_group)
        ShowGroup(change.iItem);
    else if (header.idFrom == IDC_DUP_ENTRIES)
        KeepEntry(change.iItem);
    return FALSE;
}
