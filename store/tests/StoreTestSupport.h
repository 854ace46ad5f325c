#pragma once
// Shared pieces of the store binding's tests: the text library, a scratch folder on drive C: inside the
// Wine prefix, the modal responder, and old-format books made through the real store library.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "CPString.h"
#include "ModalResponder.h"
#include "TestFiles.h"
#include "PhonebookDB.h"

namespace storetest {

using pbtest::ExeFolder;
// The text of a text id, and a format text filled with arguments, as the binding shows them.
using pbtest::Format;
using pbtest::Text;

// Reads a whole file; empty when missing.
std::string ReadFile(const std::wstring& path);
bool FileExists(const std::wstring& path);

using pbtest::CreateOldBook;

// Makes a book at path from a text description (UTF-8) with the store's pbtool beside the executable.
bool MakeBook(const std::wstring& path, const std::string& description);

// The test store library (tests/FakeStore.cpp) and its control exports, once a binding has loaded it.
std::wstring FakeStorePath();
void FakeStoreSetMode(int mode);  // see FakeStore.cpp: 0 format ping-pong, 1 duplicates, 2 partial conversion
int FakeStoreOpenCalls();
int FakeStoreAddCalls();
std::wstring FakeStoreLastName();

// Each test gets a clean responder (checked at the end) and its own scratch folder, removed afterwards.
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the scratch folder.
    std::wstring Path(const std::wstring& name) const { return m_folder + name; }
    const std::wstring& Folder() const { return m_folder; }

    // A binding that owns no window and uses the store library beside the executable.
    static void Prepare(PhonebookDB& db);

    // Expects the next modal window to be the store message dialog with that title and text; closes it.
    void ExpectStoreMessage(const std::wstring& title, const std::wstring& text);
    // Expects the next modal window to be a message box with that title and text; answers button.
    void ExpectMessageBox(const std::wstring& title, const std::wstring& text, int button);

    pbtest::ModalResponder& modal = pbtest::Modal();

private:
    std::wstring m_folder;
};

// A record with the given texts, as the view model and the import hand them to the binding.
SharedPtr<PhonebookEntry> MakeRecord(const wchar_t* name, const wchar_t* fax, const wchar_t* organization = L"",
                                     const wchar_t* phone = L"", const wchar_t* email = L"", int mailbox = 0);

// Adds an entry with those texts to the book open in db; returns the store code.
int AddTestEntry(PhonebookDB& db, const wchar_t* name, const wchar_t* fax, const wchar_t* organization = L"",
                 const wchar_t* phone = L"", const wchar_t* email = L"", int mailbox = 0);

// The names (column 0 texts) of a record list, in order.
std::vector<std::wstring> Names(const RecordList& list);

}  // namespace storetest
