#include "BookOpenFlow.h"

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
        ok = db.Reopen(path, readOnly);
    }
    openedPath = path;

    // The conversion needs the old book writable; one that could only be opened read-only (a read-only
    // medium, a file in use) is shown as it is rather than offered for a conversion that cannot succeed.
    if (ok && !db.IsCurrentFormat() && !readOnly && !db.IsReadOnly())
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
