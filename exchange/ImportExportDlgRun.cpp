// The import and export dialog, what its OK runs: the command that shows the dialog and reads the list
// again after an import, the export written and the records imported.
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

// Why an export wrote nothing, in the store's words (the book could not be read) or the system's (the file).
CPString ExportFailureText(const DelimitedTextExport& exporter, const DelimitedTextWriter& writer)
{
    CPString message;
    if (exporter.GetFailure() == DelimitedTextExport::Failure::Store) {
        message.Format(TextResourceLoader::LoadStringW(TextId::ExportBookNotRead).GetString(),
                       storetext::StoreReason(exporter.GetStoreCode()).GetString());
        return message;
    }
    message = TextResourceLoader::LoadStringW(TextId::FileCannotBeOpened);
    const CPString reason = SystemErrorText(writer.GetError());
    if (!reason.IsEmpty())
        message += L"\n\n" + reason;
    return message;
}

}  // namespace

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
    ShowBox(ExportFailureText(exporter, writer), TextId::ExportTitle, MB_OK | MB_ICONWARNING);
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

bool CImportExportDlg::ExportSelectedAsCards(HWND owner, CPhonebook& model, bool /*rightToLeft*/)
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
    const CPString title = TextResourceLoader::LoadStringW(TextId::ExportTitle);
    if (DelimitedTextWriter::ProbeTarget(path) == DelimitedTextWriter::Target::ReadOnly) {
        CPString message = TextResourceLoader::LoadStringW(TextId::LabelFileName) + L" " + path + L"\n" +
                           TextResourceLoader::LoadStringW(TextId::TargetReadOnly);
        UserMessageBox(owner, title.GetString(), message.GetString(), MB_OK | MB_ICONWARNING);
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
    UserMessageBox(owner, title.GetString(), ExportFailureText(exporter, writer).GetString(), MB_OK | MB_ICONWARNING);
    return false;
}
