#pragma once
// Shared pieces of the view model's tests: the text library, a scratch folder on drive C: inside the Wine
// prefix, books made through the real store library, list views from the program's own dialog templates,
// and what a user sees of a list.
#include <windows.h>
#include "TestFiles.h"
#include "TestLists.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "CPhonebook.h"
#include "HeldBookLock.h"
#include "ListViewUIControl.h"
#include "ModalResponder.h"

namespace modeltest {

// The six texts of an entry, in the order the view model takes them.
struct Entry
{
    std::wstring name, fax, organization, phone, email, mailbox;
};

// The text of a text id, and a format text filled with arguments, as the program shows them.
using pbtest::Format;
using pbtest::Text;

// What a user sees of a list: the texts of one column, the selected rows, the params.
using pbtest::ColumnTexts;
using pbtest::ColumnWidth;
using pbtest::HeaderText;
using pbtest::Params;
using pbtest::SelectedRows;
using pbtest::SelectRows;

// A book's entry and group names as the store holds them (groups bracketed), read through a binding of
// its own; sorted, so that tests compare sets.
std::vector<std::wstring> BookNames(const std::wstring& path);

using pbtest::CreateOldBook;

// A view model with the main window's list (template 103, list 1045) as primary list and the group
// editor's member list (template 190, list 1262) ready to be attached as secondary list. Each test has its
// own scratch folder on drive C:, removed afterwards, and a clean modal responder.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::wstring Path(const std::wstring& name) const { return m_folder + name; }
    const std::wstring& Folder() const { return m_folder; }

    // Creates a current-format book at path holding the entries (and the groups, each with the listed
    // members by entry name), leaves it open in the view model and refreshes the primary list with
    // groups.
    void MakeBook(const std::wstring& path, const std::vector<Entry>& entries,
                  const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& groups = {});
    // The same as an old-format book.
    void MakeOldBook(const std::wstring& path, const std::vector<Entry>& entries);
    // Adds the entry through the view model (no messages, no row); returns the code.
    int Add(const Entry& entry);
    // Another program changes the book at path (adds an entry "Zoe" of its own) and then keeps it busy until
    // the returned lock is released: the store has to wait for the lock to read what changed, and answers
    // "in use" after its wait.
    static std::unique_ptr<pbtest::HeldBookLock> ChangeAndHoldElsewhere(const std::wstring& path);

    HWND PrimaryWindow() const { return primary->GetListWindow(); }
    HWND SecondaryWindow() const { return secondary->GetListWindow(); }

    // Expects the next modal window to be the store's message dialog with that title and text; closes it.
    void ExpectStoreMessage(const std::wstring& title, const std::wstring& text);
    // Expects the next modal window to be a message box with that title and text; answers button.
    void ExpectMessageBox(const std::wstring& title, const std::wstring& text, int button);

    pbtest::ModalResponder& modal = pbtest::Modal();
    HWND mainDialog = nullptr;
    HWND groupDialog = nullptr;
    std::unique_ptr<ListViewUIControl> primary;
    std::unique_ptr<ListViewUIControl> secondary;
    std::unique_ptr<CPhonebook> model;

private:
    std::wstring m_folder;
};

}  // namespace modeltest
