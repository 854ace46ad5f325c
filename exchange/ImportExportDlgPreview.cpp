// The import and export dialog, its preview of the first records as the import would make them.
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
