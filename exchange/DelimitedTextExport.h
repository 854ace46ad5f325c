#pragma once
#include <windows.h>
#include <functional>
#include "CPString.h"
#include "DelimitedTextOptions.h"

class CPhonebook;
class DelimitedTextWriter;

// The six texts of one entry row as an export writes them; each points into memory that stays valid only
// while the row is handed over.
struct ExportRow
{
    const wchar_t* name;
    const wchar_t* faxNumber;
    const wchar_t* organization;
    const wchar_t* phoneNumber;
    const wchar_t* emailAddress;
    const wchar_t* mailbox;
};

// Writes the entry rows of the list the main window shows now (narrowed by the search text, groups left
// out) through a delimited-text writer. Knows no window: the import/export dialog asks before replacing a
// file and tells the user what went wrong.
class DelimitedTextExport
{
public:
    // What stopped an export.
    enum class Failure
    {
        None,
        File,   // the file could not be written whole: the writer's stage and error tell why
        Store,  // a row's record could not be read from the book: GetStoreCode() tells why
    };

    // Hands each entry row of model's current list to write, in the list's order (only the selected rows
    // when selectedOnly), until write answers false. The four columns the list does not show come from the
    // records the list was filled from; a row whose record is not among them is looked up in the store, and
    // a look-up that fails stops the walk (false, with storeCode set). True when every row was handed over.
    static bool ForEachEntryRow(CPhonebook& model, bool selectedOnly,
                                const std::function<bool(const ExportRow&)>& write, int& storeCode);

    // Writes every entry row of model's current list, in the list's order, into a new file that replaces
    // path once complete: first the chosen fields' labels when options.headerRow. False when the file
    // could not be written whole or a record could not be read (GetFailure(); an existing file at path is
    // then unchanged).
    bool Run(CPhonebook& model, const CPString& path, const DelimitedTextOptions& options, DelimitedTextWriter& writer);

    // Writes every entry row of model's current list (only the selected ones when selectedOnly) as a contact
    // card (vCard 3.0, UTF-8) into a new file that replaces path once complete; failures as Run's.
    bool RunCards(CPhonebook& model, const CPString& path, DelimitedTextWriter& writer, bool selectedOnly = false);

    Failure GetFailure() const { return m_failure; }
    int GetStoreCode() const { return m_storeCode; }

private:
    // The end of a run: the file kept when every record was written and the book read to its end, else
    // abandoned (the target left as it was), with the failure noted. Returns whether the file was kept.
    bool Finish(bool written, bool walked, DelimitedTextWriter& writer);

    Failure m_failure = Failure::None;
    int m_storeCode = 0;
};
