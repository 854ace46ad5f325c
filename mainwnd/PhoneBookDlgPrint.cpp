#include "PhoneBookDlg.h"

#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>
#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "PrintDialog.h"
#include "SystemErrorText.h"
#include "TablePrinter.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"
#include "WaitCursor.h"
#include "resource.h"

// Printing the list: the print dialog, the table of the entries to print (name, fax number, organisation,
// phone), and the messages when nothing could be printed.

namespace {

// Page numbers the dialog lets the user type; the real count is known only once a printer is chosen.
constexpr int kMostPages = 9999;

// Today in the user's long date form, read in the user's order.
CPString Today(bool rightToLeft)
{
    wchar_t text[128] = {};
    if (!::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE | (rightToLeft ? DATE_RTLREADING : 0), nullptr,
                           nullptr, text, 128, nullptr))
        return CPString();
    return CPString(text);
}

}  // namespace

// The entries of the given list rows, in that order, as printed rows: name, fax number, organisation, phone.
std::vector<std::vector<CPString>> CPhoneBookDlg::PrintRows(const std::vector<int>& rows)
{
    // Organisation and phone come from the records the list was filled from (by identifier), so that a
    // thousand rows cost no thousand look-ups; a row missing there is looked up in the store.
    std::unordered_map<int, const PhonebookEntry*> records;
    for (const SharedPtr<PhonebookEntry>& record : m_phonebook->GetResultList()) {
        if (record.Get())
            records.emplace(record->id & 0xFFFF, record.Get());
    }
    std::vector<std::vector<CPString>> printed;
    for (const int row : rows) {
        // Groups have no number of their own: the printed list is of entries.
        if (!m_phonebook->IsEntryRow(row))
            continue;
        const CPString name = m_phonebook->GetName(row);
        const CPString fax = m_phonebook->GetFaxNumber(row);
        const auto found = records.find(static_cast<int>(m_list->GetItemParam(row) & 0xFFFF));
        const PhonebookEntry* record = found != records.end() ? found->second : nullptr;
        if (record && wcscmp(name.GetString(), record->name) == 0 && wcscmp(fax.GetString(), record->faxNumber) == 0)
            printed.push_back({name, fax, CPString(record->organization), CPString(record->phoneNumber)});
        else
            printed.push_back({name, fax, m_phonebook->GetOrganization(row), m_phonebook->GetPhoneNumber(row)});
    }
    return printed;
}

bool CPhoneBookDlg::CanPrint() const
{
    return m_phonebook && m_list && m_phonebook->IsBookOpen() && m_list->GetItemCount() > 0;
}

void CPhoneBookDlg::OnPrint()
{
    if (!CanPrint())
        return;
    const CPString title = TextResourceLoader::LoadStringW(TextId::PrintTitle);
    auto wait = std::make_unique<WaitCursor>();
    PrintTable table;
    table.title = FileNameOf(m_bookPath);
    table.rightToLeft = m_rightToLeft;
    table.date = Today(m_rightToLeft);
    table.pageFormat = TextResourceLoader::LoadStringW(TextId::PrintPageNumber);
    table.headers = {TextResourceLoader::LoadStringW(TextId::ColumnName),
                     TextResourceLoader::LoadStringW(TextId::ColumnFaxNumber),
                     TextResourceLoader::LoadStringW(TextId::PrintColumnOrganization),
                     TextResourceLoader::LoadStringW(TextId::PrintColumnPhone)};
    table.leftToRightColumns = {1, 3};
    std::vector<int> every;
    for (int row = 0, count = m_list->GetItemCount(); row < count; ++row)
        every.push_back(row);
    table.rows = PrintRows(every);

    // The dialog offers the pages the whole list fills on the printer it starts with.
    int pages = kMostPages;
    if (ScopedMemoryDC information = PrintDialog::CurrentPrinterInformation()) {
        TablePrinter preview(information.Get(), table);
        if (preview.IsLaidOut())
            pages = preview.GetPageCount();
    }
    wait.reset();
    PrintDialog dialog;
    const bool selectionAvailable = m_phonebook->GetSelectedCount() > 1;
    switch (dialog.Show(m_window, selectionAvailable, pages)) {
    case PrintDialog::Result::Print:
        break;
    case PrintDialog::Result::Cancelled:
    case PrintDialog::Result::NoPrinter:  // the system's dialog has told the user
        return;
    case PrintDialog::Result::Failed: {
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::PrintFailed).GetString(),
                    SystemErrorText(dialog.GetError()).GetString());
        UserMessageBox(m_window, title, text, MB_OK | MB_ICONWARNING);
        return;
    }
    }
    wait = std::make_unique<WaitCursor>();
    if (selectionAvailable && dialog.SelectionChosen()) {
        std::vector<int> selected;
        for (int row = m_list->GetNextSelectedItem(0); row >= 0; row = m_list->GetNextSelectedItem(row + 1))
            selected.push_back(row);
        table.rows = PrintRows(selected);
    }

    TablePrinter printer(dialog.GetDC(), table);
    if (!printer.IsLaidOut()) {
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::PrintFailed).GetString(),
                    SystemErrorText(ERROR_INVALID_PARAMETER).GetString());
        UserMessageBox(m_window, title, text, MB_OK | MB_ICONWARNING);
        return;
    }
    if (dialog.GetFromPage() > printer.GetPageCount()) {
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::PrintPagesBeyond).GetString(), printer.GetPageCount());
        UserMessageBox(m_window, title, text, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!printer.Print(table.title, dialog.GetFromPage() - 1, dialog.GetToPage() - 1)) {
        const DWORD error = ::GetLastError();
        // A prompt for a file name that the user cancelled is no failure.
        if (error == ERROR_CANCELLED || error == ERROR_PRINT_CANCELLED)
            return;
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::PrintFailed).GetString(),
                    SystemErrorText(error).GetString());
        UserMessageBox(m_window, title, text, MB_OK | MB_ICONWARNING);
    }
}
