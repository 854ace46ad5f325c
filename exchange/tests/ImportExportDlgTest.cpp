// The import/export dialog in-process, from its real templates, driven as a user drives it, over a real
// book; every message it shows is answered by the modal responder.
#include <windows.h>
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>
#include "CheckListUIControl.h"
#include "ExchangeTestSupport.h"
#include "ImportExportDlg.h"
#include "ModelTestSupport.h"
#include "StoreMessages.h"
#include "NumberingPlan.h"
#include "TextIds.h"
#include "resource.h"

using namespace modeltest;
using namespace exchangetest;
using pbtest::ModalWindow;

namespace {

std::vector<std::wstring> ListRows(HWND list)
{
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[100] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        rows.push_back(text);
    }
    return rows;
}

// The check-box states of the field list, as its control (kept in the list's user data) holds them.
std::vector<int> CheckStates(HWND list)
{
    const auto* control = reinterpret_cast<const CheckListUIControl*>(GetWindowLongPtrW(list, GWLP_USERDATA));
    std::vector<int> states;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && control; ++i)
        states.push_back(control->GetItemCheck(i));
    return states;
}

void Notify(HWND dialog, int id, WORD code)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SelectField(HWND dialog, int row)
{
    SendMessageW(GetDlgItem(dialog, IDC_IMPEXP_FIELDS), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Notify(dialog, IDC_IMPEXP_FIELDS, LBN_SELCHANGE);
}

void ToggleSelectedField(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_IMPEXP_FIELDS);
    SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
    SendMessageW(list, WM_KEYUP, VK_SPACE, 0xC0390001);
}

void ChooseDelimiter(HWND dialog, int listId, int position)
{
    SendMessageW(GetDlgItem(dialog, listId), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    Notify(dialog, listId, CBN_SELENDOK);
}

void TypeText(HWND edit, const std::wstring& text)
{
    for (wchar_t c : text)
        SendMessageW(edit, WM_CHAR, c, 1);
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

bool Visible(HWND dialog, int id)
{
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The system's text for error, as the dialogs show it.
std::wstring SystemText(DWORD error)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && iswspace(text.back()))
        text.pop_back();
    return text;
}

class ImportExportDlgTest : public ModelTest
{
protected:
    // Every test starts from the dialog's defaults: no export choices remembered from an earlier one.
    ImportExportDlgTest()
    {
        const std::wstring key = L"Software\\Pellam\\" + Text(TextId::MainWindowClassName) + L"\\Export";
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
    INT_PTR Run(CImportExportDlg::Mode mode, bool rightToLeft = false)
    {
        return CImportExportDlg::RunCommand(mainDialog, *model, mode, rightToLeft);
    }
    // Expects the program's message dialog with that title and text; closes it.
    void ExpectMessage(const std::wstring& title, const std::wstring& text)
    {
        modal.Expect([title, text](const ModalWindow& w) {
            EXPECT_EQ(w.templateId, IDD_MESSAGE) << w.Describe();
            EXPECT_EQ(w.title, title);
            EXPECT_EQ(w.text, text);
            pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
        });
    }
    void ExpectBox(const std::wstring& title, const std::wstring& text, int button)
    {
        modal.Expect([title, text, button](const ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_EQ(w.title, title);
            EXPECT_EQ(w.text, text);
            pbtest::ClickButton(w.window, button);
        });
    }
    void SetPath(HWND dialog, const std::wstring& path) { SetDlgItemTextW(dialog, IDC_IMPEXP_FILE, path.c_str()); }
};

const std::vector<Entry> kTwo = {
    {L"Anna Berg", L"030 1", L"Acme, Inc.", L"030 9", L"anna@example.com", L"7"},
    {L"Bob", L"040 2", L"", L"", L"", L""},
};

TEST_F(ImportExportDlgTest, ImportModeShowsItsControls)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT);
        EXPECT_EQ(w.title, Text(TextId::ImportTitle));
        HWND list = GetDlgItem(w.window, IDC_IMPEXP_FIELDS);
        EXPECT_EQ(ListRows(list),
                  (std::vector<std::wstring>{Text(TextId::FieldName), Text(TextId::FieldFirstName),
                                             Text(TextId::FieldLastName), Text(TextId::FieldFaxNumber),
                                             Text(TextId::FieldOrganisation), Text(TextId::FieldPhoneNumber),
                                             Text(TextId::FieldEmailAddress), Text(TextId::FieldMailbox)}));
        EXPECT_EQ(CheckStates(list), (std::vector<int>{1, 0, 0, 1, 1, 1, 1, 1}));
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_RECORD_DELIM, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_FIELD_DELIM, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_RECORD_DELIM, CB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_FIELD_DELIM, CB_GETCOUNT, 0, 0), 3);
        EXPECT_FALSE(Visible(w.window, IDC_IMPEXP_RECORD_DELIM_CUSTOM));
        EXPECT_FALSE(Visible(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM));
        EXPECT_TRUE(Visible(w.window, IDC_IMPEXP_UTF8));
        EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_UTF8), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_FILE_LABEL)), Text(TextId::LabelFileName));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDOK)), Text(TextId::Ok));
        // No row selected: neither move button works.
        EXPECT_FALSE(Enabled(w.window, IDC_IMPEXP_MOVE_UP));
        EXPECT_FALSE(Enabled(w.window, IDC_IMPEXP_MOVE_DOWN));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDCANCEL);
}

TEST_F(ImportExportDlgTest, ExportModeOfOldFormatBookHasNoUtf8Box)
{
    MakeOldBook(Path(L"old.pb"), {{L"Anna", L"1", L"", L"", L"", L""}});
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::ExportTitle));
        EXPECT_TRUE(w.rightToLeft);
        EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT_RTL);
        HWND list = GetDlgItem(w.window, IDC_IMPEXP_FIELDS);
        EXPECT_EQ(ListRows(list).size(), 6u);
        EXPECT_EQ(CheckStates(list), (std::vector<int>(6, 1)));
        EXPECT_FALSE(Visible(w.window, IDC_IMPEXP_UTF8));
        EXPECT_FALSE(Enabled(w.window, IDC_IMPEXP_UTF8));
        // The file name reads left to right in the mirrored dialog, aligned to its leading (right) edge.
        HWND file = GetDlgItem(w.window, IDC_IMPEXP_FILE);
        EXPECT_EQ(GetWindowLongPtrW(file, GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0);
        EXPECT_NE(GetWindowLongPtrW(file, GWL_STYLE) & ES_RIGHT, 0);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode, true), IDCANCEL);
}

// The user's choices reach the file: a custom field delimiter, a field moved down and one unchecked.
TEST_F(ImportExportDlgTest, ExportWritesWhatTheUserChose)
{
    MakeBook(Path(L"book.xpb"), kTwo, {{L"Team", {L"Bob"}}});
    const std::wstring file = Path(L"out");
    modal.Expect([&](const ModalWindow& w) {
        HWND dialog = w.window;
        // Custom field delimiter: the edit appears with the delimiter in force, selected, focused.
        ChooseDelimiter(dialog, IDC_IMPEXP_FIELD_DELIM, 2);
        HWND edit = GetDlgItem(dialog, IDC_IMPEXP_FIELD_DELIM_CUSTOM);
        EXPECT_TRUE(Visible(dialog, IDC_IMPEXP_FIELD_DELIM_CUSTOM));
        EXPECT_EQ(pbtest::WindowText(edit), L",");
        EXPECT_TRUE(pbtest::FocusSettlesOn(dialog, edit));
        TypeText(edit, L";;");
        SetFocus(GetDlgItem(dialog, IDC_IMPEXP_FIELDS));
        // Name moves below the fax number; the organisation onwards are unchecked.
        SelectField(dialog, 0);
        EXPECT_FALSE(Enabled(dialog, IDC_IMPEXP_MOVE_UP));
        EXPECT_TRUE(Enabled(dialog, IDC_IMPEXP_MOVE_DOWN));
        pbtest::ClickButton(dialog, IDC_IMPEXP_MOVE_DOWN);
        HWND list = GetDlgItem(dialog, IDC_IMPEXP_FIELDS);
        EXPECT_EQ(ListRows(list)[1], Text(TextId::FieldName));
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(Enabled(dialog, IDC_IMPEXP_MOVE_UP));
        for (int row = 2; row < 6; ++row) {
            SelectField(dialog, row);
            ToggleSelectedField(dialog);
        }
        EXPECT_FALSE(Enabled(dialog, IDC_IMPEXP_MOVE_DOWN)) << "last row selected";
        EXPECT_EQ(CheckStates(list), (std::vector<int>{1, 1, 0, 0, 0, 0}));
        SetPath(dialog, file);
        pbtest::ClickButton(dialog, IDOK);
    });
    const std::vector<std::wstring> rowsBefore = ColumnTexts(PrimaryWindow(), 0);
    SelectRows(PrimaryWindow(), {2});
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
    EXPECT_EQ(ReadBytes(file + L".csv"), "030 1;;Anna Berg\r\n040 2;;Bob\r\n");
    // Nothing in the book changed: the list keeps its rows and the user's selection.
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), rowsBefore);
    EXPECT_EQ(SelectedRows(PrimaryWindow()), std::vector<int>{2});
}

// The spreadsheet option writes a byte order mark and a row of column titles (which the import maps
// back); the next export starts from the choices of this one.
TEST_F(ImportExportDlgTest, ExportForSpreadsheetsIsRemembered)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_OPTION)), Text(TextId::ExportForSpreadsheets));
        EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_OPTION), static_cast<UINT>(BST_UNCHECKED));
        SendDlgItemMessageW(w.window, IDC_IMPEXP_OPTION, BM_CLICK, 0, 0);
        ChooseDelimiter(w.window, IDC_IMPEXP_FIELD_DELIM, 1);
        for (int row = 2; row < 6; ++row) {
            SelectField(w.window, row);
            ToggleSelectedField(w.window);
        }
        SetPath(w.window, Path(L"sheet.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
    const auto utf8 = [](const std::wstring& text) {
        std::string bytes(text.size() * 3, '\0');
        bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, nullptr));
        return bytes;
    };
    EXPECT_EQ(ReadBytes(Path(L"sheet.csv")), "\xEF\xBB\xBF" + utf8(Text(TextId::FieldName)) + "\t" +
                                                 utf8(Text(TextId::FieldFaxNumber)) +
                                                 "\r\nAnna Berg\t030 1\r\nBob\t040 2\r\n");
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_OPTION), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_FIELD_DELIM, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(CheckStates(GetDlgItem(w.window, IDC_IMPEXP_FIELDS)), (std::vector<int>{1, 1, 0, 0, 0, 0}));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDCANCEL);

    // The file goes back in with its title row recognised and left out.
    model->CloseBook();
    MakeBook(Path(L"to.xpb"), {});
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"sheet.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"Anna Berg|030 1||||", L"Bob|040 2||||"}));
}

// Unchecking the first-row option reads the first row as an entry.
TEST_F(ImportExportDlgTest, FirstRowOptionCanBeTurnedOff)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"two.csv"), "Name,Fax\r\nAnna,1\r\n");
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_OPTION)), Text(TextId::ImportFirstRowNames));
        SetPath(w.window, Path(L"two.csv"));
        Notify(w.window, IDC_IMPEXP_FILE, EN_KILLFOCUS);
        EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_OPTION), static_cast<UINT>(BST_CHECKED));
        SendDlgItemMessageW(w.window, IDC_IMPEXP_OPTION, BM_CLICK, 0, 0);
        pbtest::ClickButton(w.window, IDOK);
    });
    ExpectMessage(Text(TextId::ImportTitle),
                  Format(TextId::ImportSummaryTotals, 1, 1) + L"\n\n" + Format(TextId::ImportSummaryRejectedCount, 1) +
                      L"\n" + Format(TextId::ImportReasonFaxNumber, 1, L"1") + L"\n\n" +
                      Format(TextId::ImportRejectedSaved, Path(L"two.not-imported.csv").c_str()));
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"Anna|1||||"}));
}

// Custom delimiters take "\t", "\n" and "\r" as the characters they stand for, and show them so again.
TEST_F(ImportExportDlgTest, CustomDelimitersTakeEscapes)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    modal.Expect([&](const ModalWindow& w) {
        ChooseDelimiter(w.window, IDC_IMPEXP_RECORD_DELIM, 3);
        TypeText(GetDlgItem(w.window, IDC_IMPEXP_RECORD_DELIM_CUSTOM), L"\\n");
        ChooseDelimiter(w.window, IDC_IMPEXP_FIELD_DELIM, 2);
        TypeText(GetDlgItem(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM), L"\\t|");
        SetFocus(GetDlgItem(w.window, IDC_IMPEXP_FIELDS));
        for (int row = 2; row < 6; ++row) {
            SelectField(w.window, row);
            ToggleSelectedField(w.window);
        }
        SetPath(w.window, Path(L"lf.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
    EXPECT_EQ(ReadBytes(Path(L"lf.csv")), "Anna Berg\t|030 1\nBob\t|040 2\n");
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_RECORD_DELIM_CUSTOM)), L"\\n");
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM)), L"\\t|");
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDCANCEL);
}

// The export serves a row's hidden fields from the records the list was filled from; a row whose record
// is not among them (after a deletion the view model holds the deleted records) is looked up in the book.
TEST_F(ImportExportDlgTest, ExportLooksUpRowsWhoseRecordsItDoesNotHold)
{
    MakeBook(Path(L"book.xpb"), kTwo, {});
    const auto exportTo = [&](const std::wstring& file) {
        modal.Expect([this, file](const ModalWindow& w) {
            SetPath(w.window, file);
            pbtest::ClickButton(w.window, IDOK);
        });
        EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
        return ReadBytes(file);
    };
    const std::string both = exportTo(Path(L"both.csv"));
    ASSERT_EQ(both.rfind("Anna Berg,030 1,\"Acme, Inc.\",030 9,anna@example.com,", 0), 0u) << both;
    SelectRows(PrimaryWindow(), {1});  // Bob
    modal.Expect(IDOK);                // the deletion's question
    model->DeleteSelected();
    ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0), std::vector<std::wstring>{L"Anna Berg"});
    EXPECT_EQ(exportTo(Path(L"one.csv")), both.substr(0, both.find("\r\n") + 2));
}

TEST_F(ImportExportDlgTest, ClearedCustomRecordDelimiterFallsBackToCarriageReturn)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    modal.Expect([&](const ModalWindow& w) {
        HWND dialog = w.window;
        ChooseDelimiter(dialog, IDC_IMPEXP_RECORD_DELIM, 3);
        HWND edit = GetDlgItem(dialog, IDC_IMPEXP_RECORD_DELIM_CUSTOM);
        SetWindowTextW(edit, L"");
        SetFocus(GetDlgItem(dialog, IDC_IMPEXP_FILE));
        EXPECT_FALSE(Visible(dialog, IDC_IMPEXP_RECORD_DELIM_CUSTOM));
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_IMPEXP_RECORD_DELIM, CB_GETCURSEL, 0, 0), 0);
        // Name and fax number, with a custom field delimiter still in its edit when OK is pressed.
        for (int row = 2; row < 6; ++row) {
            SelectField(dialog, row);
            ToggleSelectedField(dialog);
        }
        ChooseDelimiter(dialog, IDC_IMPEXP_FIELD_DELIM, 2);
        TypeText(GetDlgItem(dialog, IDC_IMPEXP_FIELD_DELIM_CUSTOM), L"|");
        SetPath(dialog, Path(L"names.txt"));
        pbtest::ClickButton(dialog, IDOK);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
    EXPECT_EQ(ReadBytes(Path(L"names.txt")), "Anna Berg|030 1\rBob|040 2\r");
}

TEST_F(ImportExportDlgTest, OkChecksPathAndFields)
{
    MakeBook(Path(L"book.xpb"), {});
    modal.Expect([&](const ModalWindow& w) { pbtest::ClickButton(w.window, IDOK); });
    ExpectMessage(Text(TextId::ImportTitle), Text(TextId::FilePathEmpty));
    modal.Expect([&](const ModalWindow& w) {
        HWND dialog = w.window;
        EXPECT_TRUE(pbtest::FocusSettlesOn(dialog, GetDlgItem(dialog, IDC_IMPEXP_FILE)));
        SetPath(dialog, Path(L"in.csv"));
        SelectField(dialog, 0);
        ToggleSelectedField(dialog);  // the name off: no name field left
        pbtest::ClickButton(dialog, IDOK);
    });
    ExpectMessage(Text(TextId::ImportTitle), Text(TextId::NoNameFieldChosen));
    modal.Expect([&](const ModalWindow& w) {
        HWND dialog = w.window;
        HWND list = GetDlgItem(dialog, IDC_IMPEXP_FIELDS);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "the first-name row is selected";
        EXPECT_TRUE(pbtest::FocusSettlesOn(dialog, list));
        ToggleSelectedField(dialog);  // first name on
        SelectField(dialog, 3);
        ToggleSelectedField(dialog);  // fax number off
        SelectField(dialog, 0);
        pbtest::ClickButton(dialog, IDOK);
    });
    ExpectMessage(Text(TextId::ImportTitle), Text(TextId::NoFaxFieldChosen));
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_FIELDS, LB_GETCURSEL, 0, 0), 3);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDCANCEL);
}

TEST_F(ImportExportDlgTest, ImportAddsEntriesAndShowsTheSummary)
{
    MakeBook(Path(L"book.xpb"), {{L"Anna", L"1", L"", L"", L"", L""}});
    WriteBytes(Path(L"in.csv"), "Anna,1\r\n\r\nCarl,3,Firm\r\nDora,12ab\r\nEmil,5\r\n");
    // A file that cannot be opened keeps the dialog open.
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"missing.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    ExpectBox(Text(TextId::ImportTitle), Text(TextId::FileCannotBeOpened) + L"\n\n" + SystemText(ERROR_FILE_NOT_FOUND),
              IDOK);
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"in.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    // Each reason with the lines it concerns; the rejected records are saved beside the file.
    ExpectMessage(Text(TextId::ImportTitle),
                  Format(TextId::ImportSummaryTotals, 2, 3) + L"\n\n" + Format(TextId::ImportSummaryRejectedCount, 2) +
                      L"\n" + Format(TextId::ImportReasonBlank, 1, L"2") + L"\n" +
                      Format(TextId::ImportReasonFaxNumber, 1, L"4") + L"\n\n" +
                      Format(TextId::ImportSummaryDuplicateCount, 1) + L"\n\n" +
                      Format(TextId::ImportRejectedSaved, Path(L"in.not-imported.csv").c_str()));
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"Anna|1||||", L"Carl|3|Firm|||", L"Emil|5||||"}));
    EXPECT_EQ(model->GetRowCount(), 3);
    EXPECT_EQ(ReadBytes(Path(L"in.not-imported.csv")), "\xEF\xBB\xBF"
                                                       "Dora,12ab\r\n");
}

// A book another program keeps busy: the import waits once, says once that the book is in use, and adds
// nothing (no record by record retry with a wait for each); the dialog stays open.
TEST_F(ImportExportDlgTest, ImportIntoABookInUseSaysSoOnceAndAddsNothing)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, {{L"Anna", L"1", L"", L"", L"", L""}});
    WriteBytes(Path(L"in.csv"), "Carl,3\r\nDora,4\r\nEmil,5\r\n");
    const auto other = ChangeAndHoldElsewhere(path);
    const unsigned waitsBefore = StoreMessages::Instance().BusyIndicatorsShown();
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"in.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonInUse), IDOK);
    modal.Expect([&](const ModalWindow& w) { pbtest::ClickButton(w.window, IDCANCEL); });
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDCANCEL);
    EXPECT_EQ(StoreMessages::Instance().BusyIndicatorsShown() - waitsBefore, 1u);
    other->Release();
    EXPECT_EQ(BookNames(path), (std::vector<std::wstring>{L"Anna", L"Zoe"}));
}

// An import that adds every record still says how many of them are the same fax line under the same name
// as an entry the book held before (national and international forms, names in another order).
TEST_F(ImportExportDlgTest, ImportSaysHowManyAddedEntriesDuplicateTheBook)
{
    MakeBook(Path(L"book.xpb"), {{L"Smith, John", L"030 5550951", L"", L"", L"", L""}});
    model->SetNumberingPlan(*NumberingPlan::Find(L"DE"));
    WriteBytes(Path(L"in.csv"), "John Smith,+49 30 5550951\r\nLee,040 888\r\nLEE,+49 40 888\r\n");
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"in.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    // The two Lees duplicate each other, not the book: they are not counted.
    ExpectMessage(Text(TextId::ImportTitle),
                  Format(TextId::ImportSummaryAllAdded, 3) + L"\n\n" + Format(TextId::ImportDuplicatesLine, 1));
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(model->GetRowCount(), 4);
}

// A spreadsheet's file as it is saved in a German locale: once the path is given, the dialog proposes its
// semicolon and orders and checks the field rows from its header row; OK imports it as it stands.
TEST_F(ImportExportDlgTest, HeaderRowAndDelimiterAreTakenFromTheFile)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"de.csv"), "Vorname;Nachname;Stra\xDF"
                                "e;Fax gesch\xE4"
                                "ftlich;Firma\r\n"
                                "J\xFCrgen;M\xFCller;\"Hauptstr. 1\r\n10115 Berlin\";030/555-1234;B\xE4"
                                "ckerei\r\n");
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"de.csv"));
        Notify(w.window, IDC_IMPEXP_FILE, EN_KILLFOCUS);
        HWND list = GetDlgItem(w.window, IDC_IMPEXP_FIELDS);
        EXPECT_EQ(ListRows(list),
                  (std::vector<std::wstring>{Text(TextId::FieldFirstName), Text(TextId::FieldLastName),
                                             Text(TextId::FieldFaxNumber), Text(TextId::FieldOrganisation),
                                             Text(TextId::FieldName), Text(TextId::FieldPhoneNumber),
                                             Text(TextId::FieldEmailAddress), Text(TextId::FieldMailbox)}));
        EXPECT_EQ(CheckStates(list), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_FIELD_DELIM, CB_GETCURSEL, 0, 0), 2);
        EXPECT_TRUE(Visible(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM)), L";");
        pbtest::ClickButton(w.window, IDOK);
    });
    // The file is not UTF-8: the summary says it was read in the Windows code page.
    ExpectMessage(Text(TextId::ImportTitle),
                  Format(TextId::ImportSummaryAllAdded, 1) + L"\n\n" + Text(TextId::ImportReadAsAnsi));
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"J\u00FCrgen M\u00FCller|0305551234|B\u00E4ckerei|||"}));
}

// A path ending in ".vcf" exports the shown entries as contact cards and imports cards, whatever the
// delimiters and field rows say; the summary is the same as for delimited text.
TEST_F(ImportExportDlgTest, ContactCardsGoThroughTheSameDialog)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"cards.vcf"));
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
    const std::string cards = ReadBytes(Path(L"cards.vcf"));
    EXPECT_EQ(cards.substr(0, 26), "BEGIN:VCARD\r\nVERSION:3.0\r\n");
    EXPECT_NE(cards.find("TEL;TYPE=WORK,FAX:040 2\r\n"), std::string::npos);

    WriteBytes(Path(L"more.vcf"), cards + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carl\r\nEND:VCARD\r\n");
    model->CloseBook();
    MakeBook(Path(L"to.xpb"), {});
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"more.vcf"));
        // Cards name their fields: no name row needs to be checked.
        SelectField(w.window, 0);
        ToggleSelectedField(w.window);
        pbtest::ClickButton(w.window, IDOK);
    });
    const size_t cardLines = static_cast<size_t>(std::count(cards.begin(), cards.end(), '\n'));
    ExpectMessage(Text(TextId::ImportTitle),
                  Format(TextId::ImportSummaryTotals, 2, 1) + L"\n\n" + Format(TextId::ImportSummaryRejectedCount, 1) +
                      L"\n" + Format(TextId::ImportReasonFaxNumber, 1, std::to_wstring(cardLines + 1).c_str()) +
                      L"\n\n" + Format(TextId::ImportRejectedSaved, Path(L"more.not-imported.vcf").c_str()));
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(BookEntries(*model),
              (std::vector<std::wstring>{L"Anna Berg|030 1|Acme, Inc.|030 9|anna@example.com|7", L"Bob|040 2||||"}));
    EXPECT_EQ(ReadBytes(Path(L"more.not-imported.vcf")), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carl\r\nEND:VCARD\r\n");
}

// A file whose first record holds more commas than tabs: the proposal (comma) is wrong, the user chooses
// tab, and the columns are found again with it.
TEST_F(ImportExportDlgTest, ChangedDelimiterFindsTheColumnsAgain)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"tabs.csv"), "Name\tFax\tNotes, more, and, more\r\nAnna\t030 1\tx, y, z\r\n");
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"tabs.csv"));
        Notify(w.window, IDC_IMPEXP_FILE, EN_KILLFOCUS);
        EXPECT_EQ(SendDlgItemMessageW(w.window, IDC_IMPEXP_FIELD_DELIM, CB_GETCURSEL, 0, 0), 0) << "comma proposed";
        EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_OPTION), static_cast<UINT>(BST_UNCHECKED));
        ChooseDelimiter(w.window, IDC_IMPEXP_FIELD_DELIM, 1);
        EXPECT_EQ(IsDlgButtonChecked(w.window, IDC_IMPEXP_OPTION), static_cast<UINT>(BST_CHECKED));
        HWND list = GetDlgItem(w.window, IDC_IMPEXP_FIELDS);
        EXPECT_EQ(ListRows(list)[1], Text(TextId::FieldFaxNumber));
        EXPECT_EQ(CheckStates(list), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), IDOK);
    EXPECT_EQ(BookEntries(*model), (std::vector<std::wstring>{L"Anna|030 1||||"}));
}

TEST_F(ImportExportDlgTest, ImportIntoFullListIsRefusedBeforeTheDialog)
{
    std::vector<Entry> people;
    for (int i = 0; i < 1000; ++i)
        people.push_back({L"P" + std::to_wstring(i), std::to_wstring(1000 + i), L"", L"", L"", L""});
    MakeBook(Path(L"book.xpb"), people);
    ASSERT_EQ(model->GetRowCount(), 1000);
    ExpectBox(Text(TextId::BookFullTitle), Format(TextId::BookFullMessage, 1000), IDOK);
    EXPECT_EQ(Run(CImportExportDlg::ImportMode), 0);
    // Export is not refused.
    modal.Expect(IDCANCEL);
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDCANCEL);
}

TEST_F(ImportExportDlgTest, ExportAsksBeforeReplacingAndRefusesReadOnlyFiles)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    const std::wstring file = Path(L"old.csv");
    WriteBytes(file, "keep me");
    const std::wstring question = Text(TextId::LabelFileName) + L" " + file + L"\n" + Text(TextId::OverwriteConfirm);
    const auto exportTo = [&](const std::wstring& path) {
        modal.Expect([path](const ModalWindow& w) {
            SetDlgItemTextW(w.window, IDC_IMPEXP_FILE, path.c_str());
            pbtest::ClickButton(w.window, IDOK);
        });
    };
    exportTo(file);
    ExpectBox(Text(TextId::ExportTitle), question, IDNO);
    modal.Expect(IDCANCEL);
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDCANCEL);
    EXPECT_EQ(ReadBytes(file), "keep me");

    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    exportTo(file);
    ExpectBox(Text(TextId::ExportTitle),
              Text(TextId::LabelFileName) + L" " + file + L"\n" + Text(TextId::TargetReadOnly), IDOK);
    modal.Expect(IDCANCEL);
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDCANCEL);
    EXPECT_EQ(ReadBytes(file), "keep me");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

    exportTo(file);
    ExpectBox(Text(TextId::ExportTitle), question, IDYES);
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDOK);
    EXPECT_EQ(ReadBytes(file), "Anna Berg,030 1,\"Acme, Inc.\",030 9,anna@example.com,7\r\nBob,040 2,,,,\r\n");
}

// A file that cannot be replaced (another program holds it) or a folder that does not exist: the user is
// told, the old file is as it was and nothing is left beside it.
TEST_F(ImportExportDlgTest, FailedExportSaysSoAndLeavesTheOldFile)
{
    MakeBook(Path(L"book.xpb"), kTwo);
    const std::wstring file = Path(L"held.csv");
    WriteBytes(file, "old contents");
    HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, file);
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect(IDYES);
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_TRUE(w.messageBox);
        EXPECT_EQ(w.title, Text(TextId::ExportTitle));
        EXPECT_EQ(w.text.rfind(Text(TextId::FileCannotBeOpened), 0), 0u) << w.Describe();
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect([&](const ModalWindow& w) {
        SetPath(w.window, Path(L"no such folder\\out.csv"));
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect([&](const ModalWindow& w) {
        EXPECT_EQ(w.text.rfind(Text(TextId::FileCannotBeOpened), 0), 0u) << w.Describe();
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect(IDCANCEL);
    EXPECT_EQ(Run(CImportExportDlg::ExportMode), IDCANCEL);
    CloseHandle(holder);
    EXPECT_EQ(ReadBytes(file), "old contents");
    // Only the book, its file and nothing else in the folder.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((Folder() + L"*").c_str(), &found);
    std::vector<std::wstring> names;
    do {
        if (found.cFileName[0] != L'.')
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"book.xpb", L"held.csv"}));
}

}  // namespace

// The preview beside the choices shows the first records as the import would make them and follows every
// choice before OK: the file's own delimiter and header row, then a delimiter changed by the user, a field
// unchecked. In a right-to-left dialog it stands to the left of the choices.
TEST_F(ImportExportDlgTest, PreviewFollowsTheChoices)
{
    MakeBook(Path(L"book.xpb"), {});
    WriteBytes(Path(L"in.csv"), "Vorname;Nachname;Fax;Firma\r\n"
                                "Anna;Berg;030/555-1;Acme\r\n"
                                ";;;\r\n"
                                "Carl;Dorn;040 2;\r\n");
    const auto rows = [](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_IMPEXP_PREVIEW);
        std::vector<std::wstring> shown;
        for (int row = 0; row < pbtest::RowCount(preview); ++row) {
            std::wstring line;
            for (int column = 0; column < 7; ++column)
                line += (column ? L"|" : L"") + pbtest::CellText(preview, row, column);
            shown.push_back(line);
        }
        return shown;
    };
    for (const bool rightToLeft : {false, true}) {
        modal.Expect([&](const ModalWindow& w) {
            HWND preview = GetDlgItem(w.window, IDC_IMPEXP_PREVIEW);
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_IMPEXP_PREVIEW_LABEL)),
                      Text(TextId::ImportPreviewLabel));
            EXPECT_EQ(pbtest::RowCount(preview), 0);
            // Beside the choices, not over them: to their right, or to their left right to left.
            RECT list{}, fields{};
            GetWindowRect(preview, &list);
            GetWindowRect(GetDlgItem(w.window, IDC_IMPEXP_FIELDS), &fields);
            EXPECT_TRUE(rightToLeft ? list.right <= fields.left : list.left >= fields.right);

            SetPath(w.window, Path(L"in.csv"));
            Notify(w.window, IDC_IMPEXP_FILE, EN_KILLFOCUS);
            // The header row names the columns; the fax number is taken as the import stores it.
            EXPECT_EQ(rows(w.window),
                      (std::vector<std::wstring>{L"Anna Berg|0305551|Acme||||", L"||||||" + Text(TextId::PreviewNoName),
                                                 L"Carl Dorn|040 2|||||"}));
            // A comma does not split these records: the header row is a record too, and none has a fax number.
            ChooseDelimiter(w.window, IDC_IMPEXP_FIELD_DELIM, 0);
            const std::vector<std::wstring> comma = rows(w.window);
            ASSERT_EQ(comma.size(), 4u);
            for (const std::wstring& row : comma)
                EXPECT_EQ(row.substr(row.rfind(L'|') + 1), Text(TextId::PreviewFaxNumber)) << row;
            // Back to the semicolon, and the organisation unchecked: the preview leaves it out.
            ChooseDelimiter(w.window, IDC_IMPEXP_FIELD_DELIM, 2);
            SetDlgItemTextW(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM, L";");
            Notify(w.window, IDC_IMPEXP_FIELD_DELIM_CUSTOM, EN_KILLFOCUS);
            EXPECT_EQ(rows(w.window)[0], L"Anna Berg|0305551|Acme||||");
            const auto names = ListRows(GetDlgItem(w.window, IDC_IMPEXP_FIELDS));
            const auto at = std::find(names.begin(), names.end(), Text(TextId::FieldOrganisation)) - names.begin();
            SelectField(w.window, static_cast<int>(at));
            ToggleSelectedField(w.window);
            EXPECT_EQ(rows(w.window)[0], L"Anna Berg|0305551|||||");
            pbtest::ClickButton(w.window, IDCANCEL);
        });
        EXPECT_EQ(Run(CImportExportDlg::ImportMode, rightToLeft), IDCANCEL);
    }
    EXPECT_TRUE(BookEntries(*model).empty());
}
