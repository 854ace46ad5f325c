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

struct FieldRow
{
    ExchangeField field;
    bool checked;
};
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
constexpr int kRecordDefault = 1;
constexpr int kFieldDefault = 0;
constexpr int kDelimiterLimit = 4;

// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN
constexpr DWORD kExportBrowseFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
constexpr DWORD kImportBrowseFlags = OFN_HIDEREADONLY;

CPString ListText(HWND list, int row)
{
    const int length = ListBox_GetTextLen(list, row);
    if (length == LB_ERR)
        return CPString();
    CPString text;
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

// Wait cursor and, with a list, a list that does not repaint, for as long as the object lives.
class BusyList
{
public:
    explicit BusyList(ListViewUIControl* list) : m_list(list)
    {
        m_cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        if (m_list)
            m_list->SetRedraw(false);
    }
    ~BusyList()
    {
        if (m_list) {
            m_list->SetRedraw(true);
            if (HWND window = m_list->GetListWindow())
                ::UpdateWindow(window);
        }
        ::SetCursor(m_cursor);
    }
    BusyList(const BusyList&) = delete;
    BusyList& operator=(const BusyList&) = delete;

private:
    ListViewUIControl* m_list;
    HCURSOR m_cursor;
};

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

INT_PTR CImportExportDlg::RunCommand(HWND owner, CPhonebook& model, Mode mode, bool rightToLeft, const CPString& path)
{
    if (mode == ImportMode && model.GetRowCount() >= kBookCapacity) {
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::BookFullMessage).GetString(), kBookCapacity);
        UserMessageBox(owner, TextResourceLoader::LoadStringW(TextId::BookFullTitle).GetString(), text.GetString(),
                       MB_OK | MB_ICONWARNING);
        return 0;
    }
    INT_PTR result = -1;
    bool imported = false;
    {
        auto dialog = std::make_unique<CImportExportDlg>();
        dialog->SetPhonebook(&model);
        dialog->SetUtf8Offered(model.GetDB().IsCurrentFormat());
        dialog->SetMode(mode);
        dialog->SetInitialPath(path);
        result = dialog->Run(owner, rightToLeft);
        imported = dialog->m_imported;
    }
    // An import that added entries, whatever the dialog's result, has the list read again. An export, or an
    // import that added nothing (refused, cancelled), leaves the list as it is, with its rows, selection and
    // scroll position.
    timing::Mark("import/export dialog closed");
    if (imported)
        model.Refresh(true);
    timing::Mark("import: list refilled");
    return result;
}

bool CImportExportDlg::ExportSelectedAsCards(HWND owner, CPhonebook& model, bool rightToLeft)
{
    const std::array<UINT, 2> labels = {TextId::FilterVCardFiles, TextId::FilterAllFiles};
    const std::array<const wchar_t*, 2> patterns = {L"*.vcf", L"*.*"};
    UIFileSelectionDialog dialog(true, L".vcf", L"", kExportBrowseFlags,
                                 UIFileSelectionDialog::BuildFilterList(labels, patterns), owner);
    dialog.title = TextResourceLoader::LoadStringW(TextId::ExportVCardDialogTitle);
    DWORD error = 0;
    if (!dialog.Show(error))
        return false;
    const CPString path = dialog.GetSelectedPath();
    const UINT style = MB_OK | MB_ICONWARNING | (rightToLeft ? MB_RTLREADING | MB_RIGHT : 0);
    const CPString title = TextResourceLoader::LoadStringW(TextId::ExportTitle);
    if (DelimitedTextWriter::ProbeTarget(path) == DelimitedTextWriter::Target::ReadOnly) {
        CPString message = TextResourceLoader::LoadStringW(TextId::LabelFileName) + L" " + path + L"\n" +
                           TextResourceLoader::LoadStringW(TextId::TargetReadOnly);
        ::MessageBoxW(owner, message.GetString(), title.GetString(), style);
        return false;
    }
    DelimitedTextOptions options;
    DelimitedTextWriter writer(options);
    DelimitedTextExport exporter;
    bool written = false;
    {
        BusyList busy(nullptr);
        written = exporter.RunCards(model, path, writer, true);
    }
    if (written)
        return true;
    CPString message;
    if (exporter.GetFailure() == DelimitedTextExport::Failure::Store) {
        message.Format(TextResourceLoader::LoadStringW(TextId::ExportBookNotRead).GetString(),
                       storetext::StoreReason(exporter.GetStoreCode()).GetString());
    } else {
        message = TextResourceLoader::LoadStringW(TextId::FileCannotBeOpened);
        const CPString reason = SystemErrorText(writer.GetError());
        if (!reason.IsEmpty())
            message += L"\n\n" + reason;
    }
    ::MessageBeep(MB_ICONWARNING);
    ::MessageBoxW(owner, message.GetString(), title.GetString(), style);
    return false;
}

DelimitedTextOptions CImportExportDlg::GetOptions() const
{
    DelimitedTextOptions options;
    options.recordDelimiter = m_recordDelimiter;
    options.fieldDelimiter = m_fieldDelimiter;
    options.utf8 = m_utf8Offered && m_utf8On;
    HWND list = m_fieldList.GetListWindow();
    const int rows = list ? ListBox_GetCount(list) : 0;
    for (int row = 0; row < rows; ++row) {
        ExchangeField field{};
        if (m_fieldList.GetItemCheck(row) == 1 && RowField(row, field))
            options.fields.push_back(field);
    }
    if (m_mode == ExportMode) {
        options.headerRow = m_optionOn;
        options.byteOrderMark = m_optionOn && options.utf8;
        return options;
    }
    // The dialog decides whether the first record names the columns (the option box, set from the file).
    options.findHeaderRow = false;
    options.headerRow = m_optionOn;
    if (m_optionOn && !m_headerColumns.empty()) {
        // Each checked field is read from the column the first record names for it.
        for (ExchangeField field : options.fields) {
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
    UpdateMoveButtons();

    HWND utf8 = GetItem(IDC_IMPEXP_UTF8);
    Button_SetCheck(utf8, m_utf8Offered ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(utf8, m_utf8Offered);
    ::ShowWindow(utf8, m_utf8Offered ? SW_SHOW : SW_HIDE);
    m_utf8On = m_utf8Offered;

    SetControlTexts(m_window, {{IDC_IMPEXP_OPTION,
                                m_mode == ImportMode ? TextId::ImportFirstRowNames : TextId::ExportForSpreadsheets}});
    if (m_mode == ExportMode)
        RestoreExportChoices();
    Button_SetCheck(GetItem(IDC_IMPEXP_OPTION), m_optionOn ? BST_CHECKED : BST_UNCHECKED);
    if (m_mode == ImportMode)
        CreatePreview();
    if (!m_initialPath.IsEmpty()) {
        m_initialPath.SetWindowTextW(GetItem(IDC_IMPEXP_FILE));
        OnFileChosen();
        UpdatePreview();
    }
    return TRUE;
}

void CImportExportDlg::FillLists()
{
    HWND records = GetItem(IDC_IMPEXP_RECORD_DELIM);
    for (const DelimiterChoice& choice : kRecordDelimiters) {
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
    if (code == CBN_SELENDOK && (id == IDC_IMPEXP_RECORD_DELIM || id == IDC_IMPEXP_FIELD_DELIM)) {
        OnDelimiterChoice(id == IDC_IMPEXP_RECORD_DELIM);
        UpdatePreview();
        return true;
    }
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
    if (position < 0 || position >= count)
        return;
    CPString& delimiter = record ? m_recordDelimiter : m_fieldDelimiter;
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
    if (!record)
        RemapHeader();
}

void CImportExportDlg::OnCustomDelimiter(bool record)
{
    HWND list = GetItem(record ? IDC_IMPEXP_RECORD_DELIM : IDC_IMPEXP_FIELD_DELIM);
    HWND edit = GetItem(record ? IDC_IMPEXP_RECORD_DELIM_CUSTOM : IDC_IMPEXP_FIELD_DELIM_CUSTOM);
    if (!::IsWindowVisible(edit))
        return;
    CPString text;
    text.GetWindowTextW(edit);
    CPString& delimiter = record ? m_recordDelimiter : m_fieldDelimiter;
    if (!text.IsEmpty()) {
        delimiter = TypedDelimiter(text).Left(kDelimiterLimit);
    } else {
        ComboBox_SetCurSel(list, 0);
        ::ShowWindow(edit, SW_HIDE);
        delimiter = record ? kRecordDelimiters[0].characters : kFieldDelimiters[0].characters;
    }
    if (!record)
        RemapHeader();
}

void CImportExportDlg::MoveSelectedRow(int step)
{
    HWND list = m_fieldList.GetListWindow();
    const int count = ListBox_GetCount(list);
    const int row = ListBox_GetCurSel(list);
    const int target = row + step;
    if (row < 0 || target < 0 || target >= count)
        return;
    const CPString text = ListText(list, row);
    const int state = m_fieldList.GetItemCheck(row);
    ListBox_DeleteString(list, row);
    ListBox_InsertString(list, target, text.GetString());
    m_fieldList.SetItemCheck(target, state);
    ListBox_SetCurSel(list, target);
    UpdateMoveButtons();
}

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
    const bool downOn = row >= 0 && row < count - 1;
    ::EnableWindow(up, upOn);
    ::EnableWindow(down, downOn);
    if ((focus == up && !upOn) || (focus == down && !downOn))
        ::SetFocus(list);
}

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

bool CImportExportDlg::RowField(int row, ExchangeField& field) const
{
    const CPString text = ListText(m_fieldList.GetListWindow(), row);
    for (int i = 0; i < kFieldCount; ++i) {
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

bool CImportExportDlg::IsFieldChecked(ExchangeField field) const
{
    const int row = FindFieldRow(field);
    return row >= 0 && m_fieldList.GetItemCheck(row) == 1;
}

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
    const std::array<const wchar_t*, 4> patterns = {L"*.csv", L"*.txt", L"*.vcf", L"*.*"};
    const bool import = m_mode == ImportMode;
    UIFileSelectionDialog dialog(false, L".csv", L"", import ? kImportBrowseFlags : kExportBrowseFlags,
                                 UIFileSelectionDialog::BuildFilterList(labels, patterns), m_window);
    dialog.title =
        TextResourceLoader::LoadStringW(import ? TextId::ImportFileDialogTitle : TextId::ExportFileDialogTitle);
    DWORD error = 0;
    if (dialog.Show(error)) {
        dialog.GetSelectedPath().SetWindowTextW(GetItem(IDC_IMPEXP_FILE));
        OnFileChosen();
        UpdatePreview();
    }
}

void CImportExportDlg::OnFileChosen()
{
    if (m_mode != ImportMode)
        return;
    CPString path;
    path.GetWindowTextW(GetItem(IDC_IMPEXP_FILE));
    path.Trim();
    // A contact card file names its fields itself.
    if (path.IsEmpty() || path == m_examinedPath || vcard::IsCardFile(path))
        return;
    m_examinedPath = path;
    DelimitedTextImport::FileLook look;
    if (!DelimitedTextImport::Examine(path, GetOptions(), 0, look))
        return;  // OK says why the file cannot be read
    if (!look.fieldDelimiter.IsEmpty())
        ChooseFieldDelimiter(look.fieldDelimiter);
    m_headerColumns = look.header;
    m_optionOn = !m_headerColumns.empty();
    Button_SetCheck(GetItem(IDC_IMPEXP_OPTION), m_optionOn ? BST_CHECKED : BST_UNCHECKED);
    if (!m_headerColumns.empty())
        ShowHeaderRows();
}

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
    if (!DelimitedTextImport::Examine(path, GetOptions(), 0, look, false) || look.header == m_headerColumns)
        return;
    m_headerColumns = look.header;
    m_optionOn = !m_headerColumns.empty();
    Button_SetCheck(GetItem(IDC_IMPEXP_OPTION), m_optionOn ? BST_CHECKED : BST_UNCHECKED);
    if (!m_headerColumns.empty())
        ShowHeaderRows();
}

void CImportExportDlg::ChooseFieldDelimiter(const CPString& delimiter)
{
    HWND list = GetItem(IDC_IMPEXP_FIELD_DELIM);
    HWND edit = GetItem(IDC_IMPEXP_FIELD_DELIM_CUSTOM);
    m_fieldDelimiter = delimiter;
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
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<ExchangeField>(i);
        if (std::find(order.begin(), order.end(), field) == order.end())
            order.push_back(field);
    }
    std::vector<std::pair<ExchangeField, bool>> rows;
    for (size_t row = 0; row < order.size(); ++row)
        rows.emplace_back(order[row], row < m_headerColumns.size());
    ShowFieldRows(rows);
}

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
    UpdateMoveButtons();
}

// ---- The import's preview -----------------------------------------------------------------------------------

namespace {

// The preview's room beside the template's controls, in dialog units: the template is 167 wide.
constexpr int kPreviewLeft = 167;
constexpr int kPreviewWidth = 260;
constexpr size_t kPreviewRows = 8;

// The note of a record the import would not take, in RejectReason order.
constexpr std::array<UINT, kRejectReasonCount> kPreviewNoteIds = {
    TextId::PreviewBlank,          TextId::PreviewTooLong,        TextId::PreviewNoName,
    TextId::PreviewFaxNumber,      TextId::PreviewMailboxInvalid, TextId::PreviewMailboxTooLong,
    TextId::PreviewLooksLikeGroup,
};

}  // namespace

void CImportExportDlg::CreatePreview()
{
    RECT room{0, 0, kPreviewWidth, 0};
    ::MapDialogRect(m_window, &room);
    RECT frame{};
    ::GetWindowRect(m_window, &frame);
    // Wider by the preview's room, centred where the dialog manager centred it, within the monitor's work area.
    const int width = frame.right - frame.left + room.right;
    const int height = frame.bottom - frame.top;
    int left = frame.left - room.right / 2;
    MONITORINFO monitor{sizeof(MONITORINFO)};
    if (::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        left = std::min(left, static_cast<int>(monitor.rcWork.right) - width);
        left = std::max(left, static_cast<int>(monitor.rcWork.left));
    }
    ::SetWindowPos(m_window, nullptr, left, frame.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    const auto font = static_cast<WPARAM>(::SendMessageW(m_window, WM_GETFONT, 0, 0));
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // In dialog units as the template's controls: the label at the file name label's height, the list from the
    // file name edit down to the bottom buttons' top.
    RECT label{kPreviewLeft, 7, kPreviewLeft + kPreviewWidth - 7, 15};
    ::MapDialogRect(m_window, &label);
    HWND labelWindow =
        ::CreateWindowExW(0, L"STATIC", TextResourceLoader::LoadStringW(TextId::ImportPreviewLabel).GetString(),
                          WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, label.left, label.top,
                          label.right - label.left, label.bottom - label.top, m_window,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_IMPEXP_PREVIEW_LABEL)), instance, nullptr);
    RECT list{kPreviewLeft, 17, kPreviewLeft + kPreviewWidth - 7, 223};
    ::MapDialogRect(m_window, &list);
    m_preview = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER |
                                      LVS_SHOWSELALWAYS,
                                  list.left, list.top, list.right - list.left, list.bottom - list.top, m_window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_IMPEXP_PREVIEW)), instance, nullptr);
    if (!m_preview)
        return;
    ::SendMessageW(labelWindow, WM_SETFONT, font, FALSE);
    ::SendMessageW(m_preview, WM_SETFONT, font, FALSE);
    ListView_SetExtendedListViewStyle(m_preview, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    // In the tab order after the field list's options, before OK.
    ::SetWindowPos(labelWindow, GetItem(IDC_IMPEXP_OPTION), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowPos(m_preview, labelWindow, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The six texts of an entry, then why a record would not be imported.
    const std::array<ExchangeField, 6> fields = {ExchangeField::Name,         ExchangeField::FaxNumber,
                                                 ExchangeField::Organization, ExchangeField::PhoneNumber,
                                                 ExchangeField::EmailAddress, ExchangeField::Mailbox};
    // Sixteenths of the list's inner width: name 3, fax number 3, organisation, phone and e-mail 2 each,
    // mailbox 1, the note 3, so that all seven show without scrolling.
    const int sixteenth = (list.right - list.left - ::GetSystemMetrics(SM_CXVSCROLL) - 4) / 16;
    const std::array<int, 7> shares = {3, 3, 2, 2, 2, 1, 3};
    int column = 0;
    const auto addColumn = [&](const CPString& title) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.pszText = const_cast<wchar_t*>(title.GetString());
        c.cx = shares[static_cast<size_t>(column)] * sixteenth;
        c.iSubItem = column;
        ListView_InsertColumn(m_preview, column, &c);
        ++column;
    };
    for (ExchangeField field : fields)
        addColumn(m_labels[static_cast<int>(field)]);
    addColumn(TextResourceLoader::LoadStringW(TextId::PreviewColumnNote));
}

void CImportExportDlg::UpdatePreview()
{
    if (!m_preview || !m_phonebook)
        return;
    ListView_DeleteAllItems(m_preview);
    CPString path;
    path.GetWindowTextW(GetItem(IDC_IMPEXP_FILE));
    path.Trim();
    if (path.IsEmpty())
        return;
    const DelimitedTextImport import(GetOptions(), m_phonebook->GetFaxCharacters(),
                                     m_phonebook->GetMailboxCharacters());
    std::vector<DelimitedTextImport::PreviewRow> rows;
    if (!import.Preview(path, kPreviewRows, rows))
        return;
    int item = 0;
    for (const DelimitedTextImport::PreviewRow& row : rows) {
        const ImportedEntry& e = row.entry;
        const CPString note = row.accepted
                                  ? CPString()
                                  : TextResourceLoader::LoadStringW(kPreviewNoteIds[static_cast<size_t>(row.reason)]);
        const std::array<const CPString*, 7> cells = {
            &e.name, &e.faxNumber, &e.organization, &e.phoneNumber, &e.emailAddress, &e.mailbox, &note};
        LVITEMW first{};
        first.mask = LVIF_TEXT;
        first.iItem = item;
        first.pszText = const_cast<wchar_t*>(cells[0]->GetString());
        if (ListView_InsertItem(m_preview, &first) < 0)
            break;
        for (int sub = 1; sub < static_cast<int>(cells.size()); ++sub)
            ListView_SetItemText(m_preview, item, sub,
                                 const_cast<wchar_t*>(cells[static_cast<size_t>(sub)]->GetString()));
        ++item;
    }
}

// ---- Remembered export choices -------------------------------------------------------------------------------
// Under the program's key of the current user, in "Export": the two delimiters, the field rows (each field's
// number followed by "+" when checked or "-"), and the spreadsheet option.

namespace {

CPString ExportChoicesKeyPath()
{
    return CPString(L"Software\\Pellam\\") + TextResourceLoader::LoadStringW(TextId::MainWindowClassName) + L"\\Export";
}

bool SetStringValue(const RegistryKey& key, const wchar_t* name, const CPString& value)
{
    return ::RegSetValueExW(key.GetHandle(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                            static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

void CImportExportDlg::RestoreExportChoices()
{
    RegistryKey user(HKEY_CURRENT_USER, false);
    RegistryKey key;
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
    if (rows.size() == kExportRows.size() && saved.GetLength() == static_cast<int>(2 * rows.size()))
        ShowFieldRows(rows);
}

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
        if (!RowField(row, field))
            return;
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
            SaveExportChoices(options);
            End(IDOK);
        }
        return;
    }
    // Enter ends the dialog without the path losing the focus: the file is looked at all the same.
    OnFileChosen();
    if (vcard::IsCardFile(path)) {
        if (ImportDelimitedText(path, GetOptions()))
            End(IDOK);
        return;
    }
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
    if (ImportDelimitedText(path, GetOptions()))
        End(IDOK);
}

// ---- The writer and the reader -------------------------------------------------------------------------------

bool CImportExportDlg::ExportDelimitedText(const CPString& requestedPath, const DelimitedTextOptions& options)
{
    if (!m_phonebook)
        return false;
    const CPString path = DelimitedTextWriter::WithExtension(requestedPath);
    const DelimitedTextWriter::Target target = DelimitedTextWriter::ProbeTarget(path);
    if (target != DelimitedTextWriter::Target::Missing) {
        CPString message = TextResourceLoader::LoadStringW(TextId::LabelFileName);
        message += L" ";
        message += path;
        message += L"\n";
        if (target == DelimitedTextWriter::Target::ReadOnly) {
            message += TextResourceLoader::LoadStringW(TextId::TargetReadOnly);
            ShowBox(message, TextId::ExportTitle, MB_OK | MB_ICONERROR);
            return false;
        }
        message += TextResourceLoader::LoadStringW(TextId::OverwriteConfirm);
        if (ShowBox(message, TextId::ExportTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }

    DelimitedTextWriter writer(options);
    DelimitedTextExport exporter;
    bool written = false;
    {
        // The list is only read: it keeps painting, and nothing of it is painted again afterwards.
        BusyList busy(nullptr);
        const MessageOwnerScope messageOwner(m_phonebook->GetDB(), m_window);
        written = vcard::IsCardFile(path) ? exporter.RunCards(*m_phonebook, path, writer)
                                          : exporter.Run(*m_phonebook, path, options, writer);
    }
    if (written)
        return true;

    // Nothing was replaced: say why, in the store's or the system's words.
    CPString message;
    if (exporter.GetFailure() == DelimitedTextExport::Failure::Store) {
        message.Format(TextResourceLoader::LoadStringW(TextId::ExportBookNotRead).GetString(),
                       storetext::StoreReason(exporter.GetStoreCode()).GetString());
    } else {
        message = TextResourceLoader::LoadStringW(TextId::FileCannotBeOpened);
        const CPString reason = SystemErrorText(writer.GetError());
        if (!reason.IsEmpty()) {
            message += L"\n\n";
            message += reason;
        }
    }
    ShowBox(message, TextId::ExportTitle, MB_OK | MB_ICONWARNING);
    return false;
}

bool CImportExportDlg::ImportDelimitedText(const CPString& path, const DelimitedTextOptions& options)
{
    m_counters = ImportCounters{};
    if (!m_phonebook)
        return false;
    DelimitedTextImport import(options, m_phonebook->GetFaxCharacters(), m_phonebook->GetMailboxCharacters());
    bool opened = false;
    DWORD openError = 0;
    // The records go in as one batch of the store: one commit for the whole file, written all at once or
    // not at all. A book another program keeps busy is said once and nothing is read; only a store without
    // batches takes one commit per record.
    PhonebookDB& db = m_phonebook->GetDB();
    timing::Mark("import: start");
    // The store's messages are modal over this dialog, which stays open after them.
    const MessageOwnerScope messageOwner(db, m_window);
    // The whole file is one step to undo.
    UndoHistory::Scope undoStep(m_phonebook->GetUndo(), UndoHistory::Kind::Import);
    if (!db.BeginUserChanges())
        return false;
    const bool batch = db.InUserChanges();
    // Entries added that are the same fax line under the same name as one the book held before.
    const std::unordered_set<std::wstring> heldBefore = m_phonebook->ReadDuplicateKeys();
    int duplicatesOfBook = 0;
    {
        // The records go into the book only (no rows of their own): the list is left alone while they are
        // added and refilled once, from the book, when the dialog has gone (painting it here as well would
        // paint the old rows once more while the dialog is still open).
        BusyList busy(nullptr);
        const auto add = [this, &heldBefore, &duplicatesOfBook](const ImportedEntry& entry) {
            const int code =
                m_phonebook->AddNewEntry(entry.name, entry.faxNumber, entry.organization, entry.phoneNumber,
                                         entry.emailAddress, entry.mailbox, false, false);
            if (code == CPhonebook::kCodeAdded && !heldBefore.empty() &&
                heldBefore.count(m_phonebook->DuplicateKey(entry.name.GetString(), entry.faxNumber.GetString())))
                ++duplicatesOfBook;
            return code;
        };
        opened = vcard::IsCardFile(path) ? import.RunVCard(path, add) : import.Run(path, add);
        openError = opened ? 0 : ::GetLastError();
    }
    timing::Mark("import: records added");
    if (batch) {
        if (!opened) {
            db.EndUserChanges(false);
        } else if (!db.EndUserChanges(true)) {
            // Nothing of the file went into the book: no summary that counts entries as added.
            m_counters = ImportCounters{};
            return false;
        }
    }
    if (!opened) {
        CPString message = TextResourceLoader::LoadStringW(TextId::FileCannotBeOpened);
        const CPString reason = SystemErrorText(openError);
        if (!reason.IsEmpty()) {
            message += L"\n\n";
            message += reason;
        }
        ShowBox(message, TextId::ImportTitle, MB_OK | MB_ICONWARNING);
        return false;
    }
    timing::Mark("import: committed");
    m_counters = import.GetCounters();
    m_imported = m_imported || m_counters.added > 0;
    // The records not taken go into a file beside the one imported, to be mended and imported again.
    CPString savedTo;
    if (!import.GetRejected().empty()) {
        const CPString rejectedPath = DelimitedTextImport::RejectedFileName(path);
        if (import.SaveRejected(rejectedPath))
            savedTo = rejectedPath;
    }
    if (DelimitedTextImport::NeedsSummary(m_counters) || duplicatesOfBook > 0) {
        m_messageTitle = TextResourceLoader::LoadStringW(TextId::ImportTitle);
        m_messageText = DelimitedTextImport::BuildSummary(m_counters, import.GetRejected(), savedTo);
        if (duplicatesOfBook > 0) {
            CPString line;
            line.Format(TextResourceLoader::LoadStringW(TextId::ImportDuplicatesLine).GetString(), duplicatesOfBook);
            m_messageText += L"\n\n";
            m_messageText += line;
        }
        m_messageButton = TextResourceLoader::LoadStringW(TextId::MessageButton);
        ShowMessageDialog(m_window, m_messageTitle, m_messageText, m_messageButton, m_rightToLeft);
    }
    return true;
}
