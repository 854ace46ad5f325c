/*
 * Runs the dialog that imports a phone book from a delimited text or contact card file, or exports
 * one to a file. Its controls change a small shared state: the two delimiters, the UTF-8 and
 * option flags, the columns named by the file, and the check list, whose row order and checks are
 * themselves the field selection. GetOptions turns that state into the DelimitedTextOptions that
 * the look at the file, the import and the export work from. SetMode must come before
 * OnInitDialog, which fills the lists and, for an export, lays the remembered choices over the
 * defaults. OK first takes in edits that still hold the focus, then validates, and closes the
 * dialog only when the transfer succeeds.
 */
#include "ImportExportDlg.h"
#include <windowsx.h>
#include <commctrl.h>
#include <algorithm>
#include <array>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>
#include "ByteBuffer.h"
#include "CPhonebook.h"
#include "DelimitedTextExport.h"
#include "DelimitedTextImport.h"
#include "DelimitedTextWriter.h"
#include "Help.h"
#include "ImageButtonSet.h"
#include "LeftToRightField.h"
#include "MessageOwnerScope.h"
#include "ListViewUIControl.h"
#include "StoreText.h"
#include "MessageDialog.h"
#include "PbeBuffer.h"
#include "RegistryKey.h"
#include "SystemErrorText.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UIFileSelectionDialog.h"
#include "VCard.h"
#include "TimingTrace.h"
#include "UserMessageBox.h"
#include "resource.h"

namespace {

// The label text of each field, in ExchangeField order.
constexpr std::array<UINT, 8> kLabelIds = {
    TextId::FieldName,         TextId::FieldFirstName,   TextId::FieldLastName,     TextId::FieldFaxNumber,
    TextId::FieldOrganisation, TextId::FieldPhoneNumber, TextId::FieldEmailAddress, TextId::FieldMailbox,
};

// A row the check list starts with. Its position in the table is its position on screen, and so
// the place of the field in a record until the user moves rows.
struct FieldRow
{
    ExchangeField field;
    bool checked;
};
// The rows of an import until a file names its columns; ShowHeaderRows then replaces them with
// rows in the file's order.
constexpr std::array<FieldRow, 8> kImportRows = {{
    {ExchangeField::Name, true},
    {ExchangeField::FirstName, false},
    {ExchangeField::LastName, false},
    {ExchangeField::FaxNumber, true},
    {ExchangeField::Organization, true},
    {ExchangeField::PhoneNumber, true},
    {ExchangeField::EmailAddress, true},
    {ExchangeField::Mailbox, true},
}};
// Also the set that RestoreExportChoices checks a saved text against: it must name exactly these
// six fields. Adding or removing a row here makes row texts saved earlier be passed over, and the
// defaults below are shown instead.
constexpr std::array<FieldRow, 6> kExportRows = {{
    {ExchangeField::Name, true},
    {ExchangeField::FaxNumber, true},
    {ExchangeField::Organization, true},
    {ExchangeField::PhoneNumber, true},
    {ExchangeField::EmailAddress, true},
    {ExchangeField::Mailbox, true},
}};

// The delimiter lists: label and characters per position; an empty text is the custom position.
struct DelimiterChoice
{
    UINT textId;
    const wchar_t* characters;
};
// A combo box position is used directly as an index into this table and the next, and the code
// takes the last entry for the custom one. New delimiters therefore go before it.
constexpr std::array<DelimiterChoice, 4> kRecordDelimiters = {{
    {TextId::RecordDelimiterCr, L"\r"},
    {TextId::RecordDelimiterCrLf, L"\r\n"},
    {TextId::RecordDelimiterFormFeed, L"\f"},
    {TextId::RecordDelimiterCustom, L""},
}};
constexpr std::array<DelimiterChoice, 3> kFieldDelimiters = {{
    {TextId::FieldDelimiterComma, L","},
    {TextId::FieldDelimiterTab, L"\t"},
    {TextId::FieldDelimiterCustom, L""},
}};
// Both defaults are positions in the tables above, so they must move with their entries: 1 is
// carriage return with line feed, 0 is the comma.
constexpr int kRecordDefault = 1;
constexpr int kFieldDefault = 0;
// The longest delimiter, counted in real characters after backslash pairs are decoded: a tab typed
// as \t takes one of the four. A remembered delimiter that is longer is ignored.
constexpr int kDelimiterLimit = 4;

// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN
constexpr DWORD kImportBrowseFlags = OFN_HIDEREADONLY;

// Copies a list row's text. A row that does not exist, such as -1 for no selection, gives an empty
// text.
CPString ListText(HWND list, int row)
{
    const int length = ListBox_GetTextLen(list, row);
    if (length == LB_ERR)
        return CPString();
    CPString text;
    // The length reported by the list leaves out the terminating null, which the list writes too.
    wchar_t* buffer = text.GetBuffer(length + 1);
    if (!buffer)
        return CPString();
    ListBox_GetText(list, row, buffer);
    text.ReleaseBuffer();
    return text;
}

// A custom delimiter as the user types it: "\t", "\n" and "\r" stand for a tab, a line feed and a carriage
// return, "\\" for a backslash; every other character for itself.
CPString TypedDelimiter(const CPString& typed)
{
    CPString delimiter;
    for (int i = 0; i < typed.GetLength(); ++i) {
        wchar_t c = typed.GetAt(i);
        if (c == L'\\' && i + 1 < typed.GetLength()) {
            const wchar_t next = typed.GetAt(i + 1);
            const wchar_t meant = next == L't'    ? L'\t'
                                  : next == L'n'  ? L'\n'
                                  : next == L'r'  ? L'\r'
                                  : next == L'\\' ? L'\\'
                                                  : 0;
            // An unknown pair such as \x is not an error: the backslash is kept and the x is taken
            // on the next pass. A lone backslash at the end is kept in the same way.
            if (meant != 0) {
                c = meant;
                ++i;
            }
        }
        delimiter += c;
    }
    return delimiter;
}

// A delimiter as the custom edit shows it: the other way round.
CPString WrittenDelimiter(const CPString& delimiter)
{
    // Backslashes are doubled as well, so that TypedDelimiter gives back the same delimiter when
    // the text is read again, even if the user has not touched it.
    CPString written;
    for (int i = 0; i < delimiter.GetLength(); ++i) {
        const wchar_t c = delimiter.GetAt(i);
        written += c == L'\t'   ? L"\\t"
                   : c == L'\n' ? L"\\n"
                   : c == L'\r' ? L"\\r"
                   : c == L'\\' ? L"\\\\"
                                : CPString(c, 1);
    }
    return written;
}

}  // namespace

CImportExportDlg::CImportExportDlg() : CDialogBase(IDD_IMPORT_EXPORT, IDD_IMPORT_EXPORT_RTL)
{
    m_header.LoadBitmapResource(IDB_IMPEXP_HEADER);
    m_rightToLeft = TextResourceLoader::IsRightToLeftLanguage();
    for (int i = 0; i < kFieldCount; ++i)
        m_labels[i] = TextResourceLoader::LoadStringW(kLabelIds[static_cast<size_t>(i)]);
}

CImportExportDlg::~CImportExportDlg()
{
    m_fieldList.Detach();
}

void CImportExportDlg::SetMode(Mode mode)
{
    m_mode = mode;
    m_header.LoadBitmapResource(mode == ImportMode ? IDB_IMPORT_HEADER : IDB_EXPORT_HEADER);
}

// Builds the options from the state as it is now. Delimiters come from the members, not from the
// edits, so text still being typed counts only after OnCustomDelimiter has run.
DelimitedTextOptions CImportExportDlg::GetOptions() const
{
    DelimitedTextOptions options;
    options.recordDelimiter = m_recordDelimiter;
    options.fieldDelimiter = m_fieldDelimiter;
    // The flag alone is not enough: when UTF-8 is not offered, the check box is hidden and must
    // have no effect.
    options.utf8 = m_utf8Offered && m_utf8On;
    HWND list = m_fieldList.GetListWindow();
    const int rows = list ? ListBox_GetCount(list) : 0;
    // Walking the rows from top to bottom makes the order on screen the order of the fields.
    for (int row = 0; row < rows; ++row) {
        ExchangeField field{};
        if (m_fieldList.GetItemCheck(row) == 1 && RowField(row, field))
            options.fields.push_back(field);
    }
    if (m_mode == ExportMode) {
        options.headerRow = m_optionOn;
        // The one option box drives both settings of an export, but the mark exists only for
        // UTF-8, so an ANSI export gets the header row without it.
        options.byteOrderMark = m_optionOn && options.utf8;
        return options;
    }
    // The dialog decides whether the first record names the columns (the option box, set from the file).
    options.findHeaderRow = false;
    options.headerRow = m_optionOn;
    if (m_optionOn && !m_headerColumns.empty()) {
        // Each checked field is read from the column the first record names for it.
        for (ExchangeField field : options.fields) {
            // The columns run parallel to the fields, with -1 for a checked field the file does
            // not name. With Fax number in column 0 and Name in column 2, the checked rows Name,
            // Fax number, Mailbox give 2, 0, -1.
            const auto named = std::find_if(m_headerColumns.begin(), m_headerColumns.end(),
                                            [field](const auto& h) { return h.first == field; });
            options.columns.push_back(named == m_headerColumns.end() ? -1 : named->second);
        }
    }
    return options;
}

// ---- Messages ------------------------------------------------------------------------------------------------

INT_PTR CImportExportDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Windows sends owner-draw messages to the parent of a control, so those of the field list
    // have to be passed on for it to draw its rows.
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item)
            return FALSE;
        // The image buttons are drawn by the dialog base; the field list draws its own rows.
        if (item->CtlID == IDC_IMPEXP_FIELDS) {
            ::SendMessageW(m_fieldList.GetListWindow(), message, wParam, lParam);
            return TRUE;
        }
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
    // Sent to the dialog as well when rows leave the list, as in MoveSelectedRow and
    // ShowFieldRows; it is passed on in the same way while the list is attached.
    case WM_DELETEITEM:
        if (wParam == IDC_IMPEXP_FIELDS && m_fieldList.GetListWindow()) {
            ::SendMessageW(m_fieldList.GetListWindow(), message, wParam, lParam);
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        // The header has no placeholder in the template: nothing is drawn, the dialog manager paints.
        m_header.DrawAt(m_window, IDC_IMPEXP_HEADER);
        return FALSE;
    case WM_CLOSE:
        End(IDCANCEL);
        return TRUE;
    default:
        return CDialogBase::OnMessage(message, wParam, lParam);
    }
}

BOOL CImportExportDlg::OnInitDialog()
{
    // Without a mode there is no title, row set or action to choose, so the controls are left as
    // the template made them.
    if (m_mode == NoMode)
        return TRUE;
    m_fieldList.Attach(GetItem(IDC_IMPEXP_FIELDS));
    // A path reads left to right in a right-to-left dialog too.
    ui::KeepLeftToRight(GetItem(IDC_IMPEXP_FILE));

    SetControlTexts(m_window, {
                                  {0, m_mode == ImportMode ? TextId::ImportTitle : TextId::ExportTitle},
                                  {IDC_IMPEXP_FILE_LABEL, TextId::LabelFileName},
                                  {IDC_IMPEXP_RECORD_DELIM_LABEL, TextId::LabelRecordDelimiter},
                                  {IDC_IMPEXP_FIELD_DELIM_LABEL, TextId::LabelFieldDelimiter},
                                  {IDC_IMPEXP_FIELDS_LABEL, TextId::LabelFieldList},
                                  {IDC_IMPEXP_BROWSE, TextId::Browse},
                                  {IDC_IMPEXP_MOVE_UP, TextId::MoveUp},
                                  {IDC_IMPEXP_MOVE_DOWN, TextId::MoveDown},
                                  {IDC_IMPEXP_HELP, TextId::Help},
                                  {IDC_IMPEXP_UTF8, TextId::Utf8},
                                  {IDOK, TextId::Ok},
                                  {IDCANCEL, TextId::Cancel},
                              });

    // Sets the default delimiters and rows. It needs the list attached above, and must run before
    // the remembered choices and the initial file, which both overwrite what it sets.
    FillLists();
    // Room for each of the characters written with a backslash (a tab as \t).
    Edit_LimitText(GetItem(IDC_IMPEXP_RECORD_DELIM_CUSTOM), 2 * kDelimiterLimit);
    Edit_LimitText(GetItem(IDC_IMPEXP_FIELD_DELIM_CUSTOM), 2 * kDelimiterLimit);

    AttachImageButtons(
        {24, 25, 14, 13},
        {
            {m_browseButton, IDC_IMPEXP_BROWSE, IDB_BROWSE, IDB_BROWSE_DISABLED, TextId::Browse},
            {m_moveUpButton, IDC_IMPEXP_MOVE_UP, IDB_MOVE_UP, IDB_MOVE_UP_DISABLED, TextId::MoveUp},
            {m_moveDownButton, IDC_IMPEXP_MOVE_DOWN, IDB_MOVE_DOWN, IDB_MOVE_DOWN_DISABLED, TextId::MoveDown},
            {m_helpButton, IDC_IMPEXP_HELP, IDB_HELP, IDB_HELP},
        });
    // Nothing is selected yet, so both move buttons start disabled.
    UpdateMoveButtons();

    HWND utf8 = GetItem(IDC_IMPEXP_UTF8);
    Button_SetCheck(utf8, m_utf8Offered ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(utf8, m_utf8Offered);
    ::ShowWindow(utf8, m_utf8Offered ? SW_SHOW : SW_HIDE);
    // Set before the initial file is looked at below, because GetOptions passes the encoding on to
    // that look.
    m_utf8On = m_utf8Offered;

    SetControlTexts(m_window, {{IDC_IMPEXP_OPTION,
                                m_mode == ImportMode ? TextId::ImportFirstRowNames : TextId::ExportForSpreadsheets}});
    // Must come before the option box is checked, since it may change m_optionOn.
    if (m_mode == ExportMode)
        RestoreExportChoices();
    Button_SetCheck(GetItem(IDC_IMPEXP_OPTION), m_optionOn ? BST_CHECKED : BST_UNCHECKED);
    if (m_mode == ImportMode)
        CreatePreview();
    // Setting the text from code moves no focus, so the steps that follow a change of path are
    // called here directly.
    if (!m_initialPath.IsEmpty()) {
        m_initialPath.SetWindowTextW(GetItem(IDC_IMPEXP_FILE));
        OnFileChosen();
        UpdatePreview();
    }
    return TRUE;
}

// Puts the delimiter names into the combo boxes and the mode's starting rows into the check list,
// and sets the delimiter members to match the selections.
void CImportExportDlg::FillLists()
{
    HWND records = GetItem(IDC_IMPEXP_RECORD_DELIM);
    for (const DelimiterChoice& choice : kRecordDelimiters) {
        // Added in table order, because OnDelimiterChoice reads the position back as a table
        // index; a sorted combo box would pair names with the wrong characters.
        ComboBox_AddString(records, TextResourceLoader::LoadStringW(choice.textId).GetString());
    }
    ComboBox_SetCurSel(records, kRecordDefault);
    HWND fields = GetItem(IDC_IMPEXP_FIELD_DELIM);
    for (const DelimiterChoice& choice : kFieldDelimiters) {
        ComboBox_AddString(fields, TextResourceLoader::LoadStringW(choice.textId).GetString());
    }
    ComboBox_SetCurSel(fields, kFieldDefault);
    m_recordDelimiter = kRecordDelimiters[kRecordDefault].characters;
    m_fieldDelimiter = kFieldDelimiters[kFieldDefault].characters;

    HWND list = m_fieldList.GetListWindow();
    const auto fill = [&](const auto& rows) {
        int row = 0;
        for (const FieldRow& entry : rows) {
            const CPString& label = m_labels[static_cast<int>(entry.field)];
            // The row must exist before its check can be set. Inserting at a given position keeps
            // the table's order even in a list box with a sort style.
            ListBox_InsertString(list, row, label.GetString());
            m_fieldList.SetItemCheck(row, entry.checked ? 1 : 0);
            ++row;
        }
    };
    if (m_mode == ImportMode)
        fill(kImportRows);
    else
        fill(kExportRows);
}

// Handles the buttons and check boxes. Those that change how the file is read or written refresh
// the preview after the state is updated, so that it shows the new state.
bool CImportExportDlg::OnCommand(WORD id)
{
    switch (id) {
    case IDOK:
        OnConfirm();
        return true;
    case IDCANCEL:
        End(IDCANCEL);
        return true;
    case IDC_IMPEXP_MOVE_UP:
        MoveSelectedRow(-1);
        UpdatePreview();
        return true;
    case IDC_IMPEXP_MOVE_DOWN:
        MoveSelectedRow(1);
        UpdatePreview();
        return true;
    case IDC_IMPEXP_BROWSE:
        OnBrowse();
        return true;
    case IDC_IMPEXP_HELP:
        ShowHelpTopic(m_mode == ImportMode ? L"db_import_book" : L"db_export_book");
        return true;
    case IDC_IMPEXP_UTF8:
        m_utf8On = Button_GetCheck(GetItem(IDC_IMPEXP_UTF8)) == BST_CHECKED;
        UpdatePreview();
        return true;
    case IDC_IMPEXP_OPTION:
        m_optionOn = Button_GetCheck(GetItem(IDC_IMPEXP_OPTION)) == BST_CHECKED;
        UpdatePreview();
        return true;
    default:
        return false;
    }
}

bool CImportExportDlg::OnControlNotification(WORD id, WORD code, HWND /*control*/)
{
    // Selecting an entry from code does not send this notification, so ComboBox_SetCurSel
    // elsewhere in the dialog does not lead back here.
    if (code == CBN_SELENDOK && (id == IDC_IMPEXP_RECORD_DELIM || id == IDC_IMPEXP_FIELD_DELIM)) {
        OnDelimiterChoice(id == IDC_IMPEXP_RECORD_DELIM);
        UpdatePreview();
        return true;
    }
    // A custom delimiter takes effect when its edit loses the focus, not at each key, so that half
    // a pair such as a lone backslash is not used while the user is still typing.
    if (code == EN_KILLFOCUS && (id == IDC_IMPEXP_RECORD_DELIM_CUSTOM || id == IDC_IMPEXP_FIELD_DELIM_CUSTOM)) {
        OnCustomDelimiter(id == IDC_IMPEXP_RECORD_DELIM_CUSTOM);
        UpdatePreview();
        return true;
    }
    if (code == EN_KILLFOCUS && id == IDC_IMPEXP_FILE) {
        OnFileChosen();
        UpdatePreview();
        return true;
    }
    if (code == CheckListUIControl::kCheckChanged && id == IDC_IMPEXP_FIELDS) {
        UpdatePreview();
        return true;
    }
    // Sent for the user's own selections only. Code that selects a row with ListBox_SetCurSel has
    // to call UpdateMoveButtons itself.
    if (code == LBN_SELCHANGE && id == IDC_IMPEXP_FIELDS) {
        UpdateMoveButtons();
        return true;
    }
    return false;
}

// ---- Delimiters and fields -----------------------------------------------------------------------------------

void CImportExportDlg::OnDelimiterChoice(bool record)
{
    HWND list = GetItem(record ? IDC_IMPEXP_RECORD_DELIM : IDC_IMPEXP_FIELD_DELIM);
    HWND edit = GetItem(record ? IDC_IMPEXP_RECORD_DELIM_CUSTOM : IDC_IMPEXP_FIELD_DELIM_CUSTOM);
    const int position = ComboBox_GetCurSel(list);
    const DelimiterChoice* choices = record ? kRecordDelimiters.data() : kFieldDelimiters.data();
    const int count = record ? static_cast<int>(kRecordDelimiters.size()) : static_cast<int>(kFieldDelimiters.size());
    // No selection is reported as a negative position, which must not index the table.
    if (position < 0 || position >= count)
        return;
    CPString& delimiter = record ? m_recordDelimiter : m_fieldDelimiter;
    // The delimiter itself stays unchanged here; OnCustomDelimiter replaces it when the edit loses
    // the focus or OK is pressed.
    if (position == count - 1) {
        // Custom: the edit shows the delimiter in force and waits for the user's text.
        WrittenDelimiter(delimiter).SetWindowTextW(edit);
        ::ShowWindow(edit, SW_SHOW);
        Edit_SetSel(edit, 0, -1);
        ::SetFocus(edit);
        return;
    }
    ::ShowWindow(edit, SW_HIDE);
    delimiter = choices[position].characters;
    // Another field delimiter splits the first record differently, so the columns it names have to
    // be found again. The record delimiter does not lead to a new look.
    if (!record)
        RemapHeader();
}

// Takes the text of a custom edit as the delimiter. It may be called at any time, as OnConfirm
// does for both edits.
void CImportExportDlg::OnCustomDelimiter(bool record)
{
    HWND list = GetItem(record ? IDC_IMPEXP_RECORD_DELIM : IDC_IMPEXP_FIELD_DELIM);
    HWND edit = GetItem(record ? IDC_IMPEXP_RECORD_DELIM_CUSTOM : IDC_IMPEXP_FIELD_DELIM_CUSTOM);
    // A hidden edit means that a listed delimiter is in force; its leftover text must not replace
    // that.
    if (!::IsWindowVisible(edit))
        return;
    CPString text;
    text.GetWindowTextW(edit);
    CPString& delimiter = record ? m_recordDelimiter : m_fieldDelimiter;
    if (!text.IsEmpty()) {
        // Cut after decoding, so the limit applies to real characters: eight typed characters
        // \t\t\t\t are four tabs and fit, while of abcdef only abcd is kept.
        delimiter = TypedDelimiter(text).Left(kDelimiterLimit);
    } else {
        ComboBox_SetCurSel(list, 0);
        ::ShowWindow(edit, SW_HIDE);
        delimiter = record ? kRecordDelimiters[0].characters : kFieldDelimiters[0].characters;
    }
    if (!record)
        RemapHeader();
}

// Moves the selected row by one place, -1 for up and 1 for down, by deleting it and inserting it
// again with its check and selection.
void CImportExportDlg::MoveSelectedRow(int step)
{
    HWND list = m_fieldList.GetListWindow();
    const int count = ListBox_GetCount(list);
    const int row = ListBox_GetCurSel(list);
    const int target = row + step;
    // The row needs its own test: with no selection it is -1, and a step down would give target 0,
    // which looks valid.
    if (row < 0 || target < 0 || target >= count)
        return;
    // Text and check are read first because deleting the row discards them.
    const CPString text = ListText(list, row);
    const int state = m_fieldList.GetItemCheck(row);
    ListBox_DeleteString(list, row);
    // The target needs no correction for the deleted row. Moving B down in A, B, C has target 2:
    // deletion leaves A, C and insertion at 2 gives A, C, B.
    ListBox_InsertString(list, target, text.GetString());
    m_fieldList.SetItemCheck(target, state);
    ListBox_SetCurSel(list, target);
    UpdateMoveButtons();
}

// Enables each move button only when the selected row has somewhere to go, and must be called
// after each change of the selection or of the rows.
void CImportExportDlg::UpdateMoveButtons()
{
    HWND list = m_fieldList.GetListWindow();
    const int count = ListBox_GetCount(list);
    const int row = ListBox_GetCurSel(list);
    HWND up = GetItem(IDC_IMPEXP_MOVE_UP);
    HWND down = GetItem(IDC_IMPEXP_MOVE_DOWN);
    // A button about to be disabled that holds the focus would leave the dialog without one.
    HWND focus = ::GetFocus();
    const bool upOn = row > 0;
    // With no selection the row is -1, which turns both buttons off. Of eight rows, row 7 can only
    // move up.
    const bool downOn = row >= 0 && row < count - 1;
    ::EnableWindow(up, upOn);
    ::EnableWindow(down, downOn);
    if ((focus == up && !upOn) || (focus == down && !downOn))
        ::SetFocus(list);
}

// Gives the row that shows the field now, or -1. Rows move, so a position must not be kept across
// changes to the list.
int CImportExportDlg::FindFieldRow(ExchangeField field) const
{
    HWND list = m_fieldList.GetListWindow();
    const int count = ListBox_GetCount(list);
    for (int row = 0; row < count; ++row) {
        ExchangeField shown{};
        if (RowField(row, shown) && shown == field)
            return row;
    }
    return -1;
}

// Rows carry no field number, so a row is recognised by comparing its text with the labels. The
// labels of a mode must therefore differ; with two alike, the first field would be found for both
// rows. On false, field is left as it was.
bool CImportExportDlg::RowField(int row, ExchangeField& field) const
{
    const CPString text = ListText(m_fieldList.GetListWindow(), row);
    for (int i = 0; i < kFieldCount; ++i) {
        // Export lists have no rows for these two, so a language whose label for one of them
        // equals another field's label cannot lead to the wrong field.
        if (m_mode == ExportMode &&
            (i == static_cast<int>(ExchangeField::FirstName) || i == static_cast<int>(ExchangeField::LastName)))
            continue;
        if (text == m_labels[i]) {
            field = static_cast<ExchangeField>(i);
            return true;
        }
    }
    return false;
}

// A field with no row in the list counts as not checked.
bool CImportExportDlg::IsFieldChecked(ExchangeField field) const
{
    const int row = FindFieldRow(field);
    return row >= 0 && m_fieldList.GetItemCheck(row) == 1;
}

// Used after a message about a missing field, so that the user lands on the row to check.
void CImportExportDlg::SelectRowAndFocus(int row)
{
    HWND list = m_fieldList.GetListWindow();
    ListBox_SetCurSel(list, row);
    UpdateMoveButtons();
    ::SetFocus(list);
}

// ---- Browse and confirm --------------------------------------------------------------------------------------

void CImportExportDlg::OnBrowse()
{
    const std::array<UINT, 4> labels = {TextId::FilterCsvFiles, TextId::FilterTextFiles, TextId::FilterVCardFiles,
                                        TextId::FilterAllFiles};
    // Paired by position with the labels above: the two arrays must keep the same order and
    // length.
    const std::array<const wchar_t*, 4> patterns = {L"*.csv", L"*.txt", L"*.vcf", L"*.*"};
    const bool import = m_mode == ImportMode;
    UIFileSelectionDialog dialog(false, L".csv", L"", import ? kImportBrowseFlags : kExportBrowseFlags,
                                 UIFileSelectionDialog::BuildFilterList(labels, patterns), m_window);
    dialog.title =
        TextResourceLoader::LoadStringW(import ? TextId::ImportFileDialogTitle : TextId::ExportFileDialogTitle);
    DWORD error = 0;
    if (dialog.Show(error)) {
        dialog.GetSelectedPath().SetWindowTextW(GetItem(IDC_IMPEXP_FILE));
        // The path edit did not have to lose the focus for this change, so its follow-up is run
        // here. In an export it does nothing.
        OnFileChosen();
        UpdatePreview();
    }
}

// Looks into a newly given import file and sets the field delimiter, the option box and the rows
// from what it finds. It runs from several events and does its work once per path.
void CImportExportDlg::OnFileChosen()
{
    if (m_mode != ImportMode)
        return;
    CPString path;
    path.GetWindowTextW(GetItem(IDC_IMPEXP_FILE));
    // A path already looked at is passed over, so that leaving the edit again, or pressing OK,
    // does not undo the delimiter and rows the user has chosen since.
    path.Trim();
    // A contact card file names its fields itself.
    if (path.IsEmpty() || path == m_examinedPath || vcard::IsCardFile(path))
        return;
    // Noted before the look, so that a file that cannot be read is not tried again each time the
    // edit loses the focus.
    m_examinedPath = path;
    DelimitedTextImport::FileLook look;
    if (!DelimitedTextImport::Examine(path, GetOptions(), 0, look))
        return;  // OK says why the file cannot be read
    // The delimiter found comes first, as the header columns below were read together with it.
    // When none is found, the user's choice stays.
    if (!look.fieldDelimiter.IsEmpty())
        ChooseFieldDelimiter(look.fieldDelimiter);
    m_headerColumns = look.header;
    // The option follows the file: on when its first record names fields, otherwise off. The user
    // can still change it afterwards.
    m_optionOn = !m_headerColumns.empty();
    Button_SetCheck(GetItem(IDC_IMPEXP_OPTION), m_optionOn ? BST_CHECKED : BST_UNCHECKED);
    if (!m_headerColumns.empty())
        ShowHeaderRows();
}

// Reads the first record again with the field delimiter now in force. Unlike OnFileChosen it does
// not take over a delimiter from the look, which would undo the choice that led here.
void CImportExportDlg::RemapHeader()
{
    if (m_mode != ImportMode || m_examinedPath.IsEmpty())
        return;
    CPString path;
    path.GetWindowTextW(GetItem(IDC_IMPEXP_FILE));
    path.Trim();
    if (path != m_examinedPath)
        return;  // the new file is looked at when its path is given
    DelimitedTextImport::FileLook look;
    // With the same columns as before nothing is touched, so the user's row order, checks and
    // option survive, for instance when OnConfirm takes in an unchanged custom delimiter.
    if (!DelimitedTextImport::Examine(path, GetOptions(), 0, look, false) || look.header == m_headerColumns)
        return;
    m_headerColumns = look.header;
    m_optionOn = !m_headerColumns.empty();
    Button_SetCheck(GetItem(IDC_IMPEXP_OPTION), m_optionOn ? BST_CHECKED : BST_UNCHECKED);
    if (!m_headerColumns.empty())
        ShowHeaderRows();
}

// Sets the field delimiter from code and makes the controls agree with it. It does not call
// RemapHeader: OnFileChosen already has the matching columns, and an export has none.
void CImportExportDlg::ChooseFieldDelimiter(const CPString& delimiter)
{
    HWND list = GetItem(IDC_IMPEXP_FIELD_DELIM);
    HWND edit = GetItem(IDC_IMPEXP_FIELD_DELIM_CUSTOM);
    m_fieldDelimiter = delimiter;
    // Stops before the last entry, which stands for custom. A tab is found at position 1; a
    // semicolon matches nothing and goes to the custom edit.
    for (size_t i = 0; i + 1 < kFieldDelimiters.size(); ++i) {
        if (delimiter == kFieldDelimiters[i].characters) {
            ComboBox_SetCurSel(list, static_cast<int>(i));
            ::ShowWindow(edit, SW_HIDE);
            return;
        }
    }
    // Any other delimiter (a semicolon) stands in the custom edit, where the user sees and can change it.
    ComboBox_SetCurSel(list, static_cast<int>(kFieldDelimiters.size()) - 1);
    WrittenDelimiter(delimiter).SetWindowTextW(edit);
    ::ShowWindow(edit, SW_SHOW);
}

void CImportExportDlg::ShowHeaderRows()
{
    // The fields the file names come first, checked, in the file's order; the others follow, unchecked.
    std::vector<ExchangeField> order;
    for (const auto& [field, column] : m_headerColumns)
        order.push_back(field);
    // Adds the fields the file does not name, so that the user can still check them.
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<ExchangeField>(i);
        if (std::find(order.begin(), order.end(), field) == order.end())
            order.push_back(field);
    }
    std::vector<std::pair<ExchangeField, bool>> rows;
    // The named fields were put in first, so a row index below their number means checked: with
    // Last name and Fax number named, rows 0 and 1 are checked and the other six are not.
    for (size_t row = 0; row < order.size(); ++row)
        rows.emplace_back(order[row], row < m_headerColumns.size());
    ShowFieldRows(rows);
}

// Replaces the whole list with the given rows, in their order.
void CImportExportDlg::ShowFieldRows(const std::vector<std::pair<ExchangeField, bool>>& rows)
{
    HWND list = m_fieldList.GetListWindow();
    ListBox_ResetContent(list);
    int row = 0;
    for (const auto& [field, checked] : rows) {
        ListBox_InsertString(list, row, m_labels[static_cast<int>(field)].GetString());
        m_fieldList.SetItemCheck(row, checked ? 1 : 0);
        ++row;
    }
    // Emptying the list dropped the selection, so both move buttons go off until a row is selected
    // again.
    UpdateMoveButtons();
}

// ---- Remembered export choices -------------------------------------------------------------------------------
// Under the program's key of the current user, in "Export": the two delimiters, the field rows (each field's
// number followed by "+" when checked or "-"), and the spreadsheet option.

namespace {

// Reading and saving both build the path here, so they cannot come to use different keys.
CPString ExportChoicesKeyPath()
{
    return CPString(L"Software\\Pellam\\") + TextResourceLoader::LoadStringW(TextId::MainWindowClassName) + L"\\Export";
}

// The size of a REG_SZ value is given in bytes and includes the terminating null: a single comma
// is stored as (1 + 1) * 2 = 4 bytes.
bool SetStringValue(const RegistryKey& key, const wchar_t* name, const CPString& value)
{
    return ::RegSetValueExW(key.GetHandle(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                            static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

// Lays the choices of the last successful export over the defaults from FillLists. Each value is
// checked on its own, so one that is missing or unusable leaves its default in place.
void CImportExportDlg::RestoreExportChoices()
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    // Opened, not created: before the first successful export there may be no key, and the
    // defaults stand.
    if (!RegistryKey::OpenRegistryKey(key, user, ExportChoicesKeyPath().GetString(), KEY_QUERY_VALUE))
        return;
    DWORD option = 0;
    if (key.GetDwordValue(L"ForSpreadsheets", option))
        m_optionOn = option != 0;
    const CPString record = key.GetStringValue(L"RecordDelimiter", L"");
    const CPString field = key.GetStringValue(L"FieldDelimiter", L"");
    if (!field.IsEmpty() && field.GetLength() <= kDelimiterLimit)
        ChooseFieldDelimiter(field);
    if (!record.IsEmpty() && record.GetLength() <= kDelimiterLimit) {
        HWND list = GetItem(IDC_IMPEXP_RECORD_DELIM);
        HWND edit = GetItem(IDC_IMPEXP_RECORD_DELIM_CUSTOM);
        m_recordDelimiter = record;
        // Starts at the custom position and is changed only if a listed delimiter matches, so
        // other characters end up in the custom edit.
        int position = static_cast<int>(kRecordDelimiters.size()) - 1;
        for (size_t i = 0; i + 1 < kRecordDelimiters.size(); ++i) {
            if (record == kRecordDelimiters[i].characters)
                position = static_cast<int>(i);
        }
        ComboBox_SetCurSel(list, position);
        if (position == static_cast<int>(kRecordDelimiters.size()) - 1) {
            WrittenDelimiter(record).SetWindowTextW(edit);
            ::ShowWindow(edit, SW_SHOW);
        }
    }
    // The rows as saved; a text that does not name every export field once is left alone.
    const CPString saved = key.GetStringValue(L"Fields", L"");
    std::vector<std::pair<ExchangeField, bool>> rows;
    // Takes the text in pairs of a field number and a state. In 3+0-, Fax number is checked and
    // comes first, and Name follows unchecked. A bad pair or a repeated field ends the method,
    // leaving the default rows but keeping the delimiters and option already restored.
    for (int i = 0; i + 1 < saved.GetLength(); i += 2) {
        const int number = saved.GetAt(i) - L'0';
        const wchar_t state = saved.GetAt(i + 1);
        const bool known = std::any_of(kExportRows.begin(), kExportRows.end(),
                                       [number](const FieldRow& r) { return static_cast<int>(r.field) == number; });
        if (!known || (state != L'+' && state != L'-'))
            return;
        const auto field = static_cast<ExchangeField>(number);
        if (std::any_of(rows.begin(), rows.end(), [field](const auto& r) { return r.first == field; }))
            return;
        rows.emplace_back(field, state == L'+');
    }
    // Six different known fields are the full set. The length is tested too because the loop skips
    // a single character at the end: a text of 13 characters gives six rows but is refused.
    if (rows.size() == kExportRows.size() && saved.GetLength() == static_cast<int>(2 * rows.size()))
        ShowFieldRows(rows);
}

// Stores the choices for the next export, taking the delimiters from the options the finished
// export used and the rows from the list, including unchecked ones.
void CImportExportDlg::SaveExportChoices(const DelimitedTextOptions& options) const
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
    if (!RegistryKey::CreateRegistryKey(key, user, ExportChoicesKeyPath().GetString(), KEY_SET_VALUE))
        return;
    CPString fields;
    HWND list = m_fieldList.GetListWindow();
    const int rows = list ? ListBox_GetCount(list) : 0;
    for (int row = 0; row < rows; ++row) {
        ExchangeField field{};
        // Nothing has been written at this point, so the values saved earlier stay together as a
        // set.
        if (!RowField(row, field))
            return;
        // One character per field is what lets RestoreExportChoices step through the text two
        // characters at a time.
        fields += static_cast<wchar_t>(L'0' + static_cast<int>(field));
        fields += m_fieldList.GetItemCheck(row) == 1 ? L'+' : L'-';
    }
    SetStringValue(key, L"RecordDelimiter", options.recordDelimiter);
    SetStringValue(key, L"FieldDelimiter", options.fieldDelimiter);
    SetStringValue(key, L"Fields", fields);
    key.SetDwordValue(L"ForSpreadsheets", m_optionOn ? 1 : 0);
}

void CImportExportDlg::ShowMessage(UINT titleId, UINT textId)
{
    m_messageTitle = TextResourceLoader::LoadStringW(titleId);
    m_messageText = TextResourceLoader::LoadStringW(textId);
    m_messageButton = TextResourceLoader::LoadStringW(TextId::MessageButton);
    ShowMessageDialog(m_window, m_messageTitle, m_messageText, m_messageButton, m_rightToLeft);
}

int CImportExportDlg::ShowBox(const CPString& text, UINT titleId, UINT style)
{
    return UserMessageBox(m_window, TextResourceLoader::LoadStringW(titleId).GetString(), text.GetString(), style);
}

// Brings pending edits into the state, checks it, and runs the export or import. On a missing
// entry or a failed transfer the dialog stays open with its settings, so the user can correct them
// and try again.
void CImportExportDlg::OnConfirm()
{
    // Enter ends the dialog without a custom edit losing the focus: its text counts all the same.
    OnCustomDelimiter(true);
    OnCustomDelimiter(false);

    CPString path;
    path.GetWindowTextW(GetItem(IDC_IMPEXP_FILE));
    path.Trim();
    const UINT caption = m_mode == ImportMode ? TextId::ImportTitle : TextId::ExportTitle;
    if (path.IsEmpty()) {
        ShowMessage(caption, TextId::FilePathEmpty);
        ::SetFocus(GetItem(IDC_IMPEXP_FILE));
        return;
    }
    if (m_mode == ExportMode) {
        const DelimitedTextOptions options = GetOptions();
        if (ExportDelimitedText(path, options)) {
            // Saved only after a successful export, so choices that did not lead to a file are not
            // remembered.
            SaveExportChoices(options);
            End(IDOK);
        }
        return;
    }
    // Enter ends the dialog without the path losing the focus: the file is looked at all the same.
    OnFileChosen();
    // A card file needs neither delimiters nor columns, so the checks on chosen fields below do
    // not apply to it.
    if (vcard::IsCardFile(path)) {
        if (ImportDelimitedText(path, GetOptions()))
            End(IDOK);
        return;
    }
    // One of the three name fields is enough. This is tested after OnFileChosen, which may have
    // just changed the rows and checks to suit the file.
    if (!IsFieldChecked(ExchangeField::Name) && !IsFieldChecked(ExchangeField::FirstName) &&
        !IsFieldChecked(ExchangeField::LastName)) {
        ShowMessage(TextId::ImportTitle, TextId::NoNameFieldChosen);
        SelectRowAndFocus(FindFieldRow(ExchangeField::FirstName));
        return;
    }
    if (!IsFieldChecked(ExchangeField::FaxNumber)) {
        ShowMessage(TextId::ImportTitle, TextId::NoFaxFieldChosen);
        SelectRowAndFocus(FindFieldRow(ExchangeField::FaxNumber));
        return;
    }
    // The options are built at this point, not earlier, so that they hold the delimiter and
    // columns that OnFileChosen may have set.
    if (ImportDelimitedText(path, GetOptions()))
        End(IDOK);
}
