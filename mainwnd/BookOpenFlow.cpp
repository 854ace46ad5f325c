#include "BookOpenFlow.h"

#include <algorithm>

#include "CPhonebook.h"
#include "ConvertPhonebookDlg.h"
#include "MessageDialog.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"

BookOpenFlow::BookOpenFlow(CPhonebook& phonebook, HWND window, bool rightToLeft)
    : m_phonebook(phonebook), m_window(window), m_rightToLeft(rightToLeft)
{}

bool BookOpenFlow::Open(const CPString& path, const CPString& previousPath, bool readOnly, CPString& openedPath)
{
    PhonebookDB& db = m_phonebook.GetDB();
    m_phonebook.CloseBook();

    bool ok = false;
    const DWORD attributes = ::GetFileAttributesW(path.GetString());
    const DWORD missing = attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_SUCCESS;
    if (missing == ERROR_FILE_NOT_FOUND || missing == ERROR_PATH_NOT_FOUND) {
        // A book that is not there is said to be missing, not possibly damaged.
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::BookMissingMessage).GetString(), path.GetString());
        ShowMessageDialog(m_window, TextResourceLoader::LoadStringW(TextId::OpenFailedTitle), text,
                          TextResourceLoader::LoadStringW(TextId::MessageButton), m_rightToLeft);
    } else {
        // A damaged book is not only reported: its recovery is offered.
        db.SetRecoveryOffered(true);
        ok = db.Reopen(path, readOnly);
        db.SetRecoveryOffered(false);
    }
    openedPath = path;
    if (!ok && db.LastOpenFoundDamage())
        ok = OfferRecovery(path, openedPath);

    // The conversion needs the old book writable; one that could only be opened read-only (a read-only
    // medium, a file in use) is shown as it is rather than offered for a conversion that cannot succeed.
    if (ok && openedPath == path && !db.IsCurrentFormat() && !readOnly && !db.IsReadOnly())
        OfferConversion(path, openedPath, ok);

    if (!ok && !previousPath.IsEmpty()) {
        // The binding has already said why the book could not be opened; the previous book comes back,
        // read-only again when that was asked for at start.
        db.Reopen(previousPath, readOnly);
    }
    return ok;
}

void BookOpenFlow::OfferConversion(const CPString& path, CPString& openedPath, bool& ok)
{
    const CPString sibling = PhonebookDB::ConversionTarget(path);
    if (::GetFileAttributesW(sibling.GetString()) != INVALID_FILE_ATTRIBUTES) {
        // Converted before: the current-format book beside it is offered, rather than editing the old one
        // without a word while the converted one goes on elsewhere.
        CPString text;
        text.Format(TextResourceLoader::LoadStringW(TextId::ConvertedBookExists).GetString(), path.GetString(),
                    sibling.GetString());
        if (UserMessageBox(m_window, TextResourceLoader::LoadStringW(TextId::ConvertTitle).GetString(),
                           text.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (m_phonebook.GetDB().Reopen(sibling, false)) {
            openedPath = sibling;
            return;
        }
        // The converted book has said why it cannot be opened: the old one, which opened, is shown again.
        ok = m_phonebook.GetDB().Reopen(path, false);
        return;
    }

    CConvertPhonebookDlg prompt;
    if (prompt.Run(m_window, m_rightToLeft) != IDYES)
        return;

    ok = m_phonebook.ConvertAndOpen(path);
    if (ok) {
        openedPath = sibling;
        return;
    }
    // The conversion has reported its failure. The old-format book it started from was open and sound:
    // show that one again rather than leave the window without the book the user asked for.
    ok = m_phonebook.GetDB().Reopen(path, false);
}

CPString BookOpenFlow::RecoveryTarget(const CPString& path)
{
    int dot = path.ReverseFind(L'.');
    if (dot <= std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')))
        dot = path.GetLength();
    const CPString stem = path.Left(dot);
    const CPString extension = path.Mid(dot);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    for (int n = 1;; ++n) {
        CPString name;
        if (n == 1)
            name.Format(L"%s (recovered %04u-%02u-%02u)%s", stem.GetString(), now.wYear, now.wMonth, now.wDay,
                        extension.GetString());
        else
            name.Format(L"%s (recovered %04u-%02u-%02u %d)%s", stem.GetString(), now.wYear, now.wMonth, now.wDay, n,
                        extension.GetString());
        if (::GetFileAttributesW(name.GetString()) == INVALID_FILE_ATTRIBUTES || n == 1000)
            return name;
    }
}

bool BookOpenFlow::OfferRecovery(const CPString& path, CPString& openedPath)
{
    PhonebookDB& db = m_phonebook.GetDB();
    const CPString title = TextResourceLoader::LoadStringW(TextId::RecoverBookTitle);
    const CPString target = RecoveryTarget(path);
    CPString text;
    text.Format(TextResourceLoader::LoadStringW(TextId::RecoverBookQuestion).GetString(), path.GetString(),
                target.GetString());
    if (UserMessageBox(m_window, title.GetString(), text.GetString(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;

    int records = 0;
    const int code = db.RecoverBook(path, target, records);
    if (code != 0) {
        const DWORD error = ::GetLastError();
        if (code == PB_E_NOT_A_BOOK) {
            text.Format(TextResourceLoader::LoadStringW(TextId::RecoverBookFailed).GetString(), path.GetString());
        } else {
            text.Format(TextResourceLoader::LoadStringW(TextId::RecoverBookNotWritten).GetString(), target.GetString());
            wchar_t* reason = nullptr;
            if (::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr) &&
                reason) {
                CPString system(reason);
                system.Trim();
                text += L"\n\n";
                text += system;
            }
            if (reason)
                ::LocalFree(reason);
        }
        UserMessageBox(m_window, title.GetString(), text.GetString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The new book opens as any book does; should it not, the binding says why.
    if (!db.Reopen(target, false))
        return false;
    openedPath = target;
    text.Format(TextResourceLoader::LoadStringW(TextId::RecoverBookDone).GetString(), target.GetString(), records,
                path.GetString());
    UserMessageBox(m_window, title.GetString(), text.GetString(), MB_OK | MB_ICONINFORMATION);
    return true;
}
