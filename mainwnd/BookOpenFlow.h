#pragma once
#include <windows.h>
#include "CPString.h"

class CPhonebook;

// How the main window opens a book: open it, offer the conversion of a writable old-format book that has
// no current-format book beside it (the conversion prompt, then the conversion under the busy indicator),
// and bring the previous book back when the new one cannot be opened. The window keeps its own state (path,
// location, buttons, title); this unit only opens books through the view model's binding.
class BookOpenFlow
{
public:
    // The flow works on phonebook's binding; its questions are owned by window.
    BookOpenFlow(CPhonebook& phonebook, HWND window, bool rightToLeft);

    // Closes the book open, opens path (read-only when readOnly is asked) and offers the conversion. On
    // success returns true and openedPath is the book now open (the new book after a conversion). On
    // failure the binding has said why; previousPath, when not empty, is open again as before.
    bool Open(const CPString& path, const CPString& previousPath, bool readOnly, CPString& openedPath);

private:
    // An old-format book is open at path. Unless a current-format book already lies beside it, asks whether
    // to convert it; on Yes converts it and opens the new book. ok becomes the result of that; openedPath the
    // new book's path on success.
    void OfferConversion(const CPString& path, CPString& openedPath, bool& ok);
    // The file at path is no sound book. Asks whether to recover its last sound state into a new book beside
    // it (RecoveryTarget); on Yes writes that book, leaving the damaged file as it is, opens it and says so.
    // True with openedPath the new book once it is open; false when declined or when it failed (said).
    bool OfferRecovery(const CPString& path, CPString& openedPath);

public:
    // A free name beside path for its recovered book: "<name> (recovered <yyyy-mm-dd>)" with path's
    // extension, or with " 2", " 3" ... after the date.
    static CPString RecoveryTarget(const CPString& path);

private:
    CPhonebook& m_phonebook;
    HWND m_window;
    bool m_rightToLeft;
};
