/*
 * Gives the store binding's tests their file helpers, fixture and record builders, and calls into
 * the control exports of a test store library. The fixture and its two Expect functions share one
 * modal responder: a test queues the windows it expects, then runs the code that opens them, and
 * TearDown reports those that never came. The FakeStore functions look only among modules already
 * loaded in the process, so a binding has to load the library before they are called.
 */
#include "StoreTestSupport.h"
#include "PbtoolBook.h"
#include "StoreMessages.h"

#include <cstdarg>
#include <fstream>
#include <iterator>
#include <sstream>

#include "PbStoreLayout.h"
#include "TestFiles.h"
#include "TextResourceLoader.h"

namespace storetest {

std::string ReadFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file and an empty one both give an empty string; FileExists tells them apart.
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // The leading :: picks the Win32 function over the one being defined here. A read of 0 bytes
    // marks the end: a 5000-byte file takes reads of 4096, 904 and 0.
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeBook(const std::wstring& path, const std::string& description)
{
    return pbtest::MakeBookWithPbtool(ExeFolder(), path, description);
}

std::wstring FakeStorePath()
{
    return ExeFolder() + L"fakestore-complete\\p2fpd02.dll";
}

namespace {
FARPROC FakeExport(const char* name)
{
    // Neither loads the library nor takes a reference to it.
    HMODULE module = GetModuleHandleW(FakeStorePath().c_str());
    EXPECT_NE(module, nullptr) << "the test store library is not loaded";
    return module ? GetProcAddress(module, name) : nullptr;
}
template <typename F>
F As(FARPROC proc)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}
}  // namespace

void FakeStoreSetMode(int mode)
{
    if (auto f = As<void (*)(int)>(FakeExport("FakeStoreSetMode")))
        f(mode);
}

int FakeStoreOpenCalls()
{
    auto f = As<int (*)()>(FakeExport("FakeStoreOpenCalls"));
    // -1 means the export could not be reached, which keeps that apart from a true count of 0.
    return f ? f() : -1;
}

int FakeStoreAddCalls()
{
    auto f = As<int (*)()>(FakeExport("FakeStoreAddCalls"));
    return f ? f() : -1;
}

std::wstring FakeStoreLastName()
{
    auto f = As<const wchar_t* (*)()>(FakeExport("FakeStoreLastName"));
    return f ? f() : L"";
}

void StoreTest::SetUp()
{
    pbtest::LoadEnglishTextsOnce();
    ASSERT_FALSE(Text(2155).empty()) << "the English text library is not loaded";
    // Bindings tell the user things as the program's do: the store message dialog and message boxes.
    PhonebookDB::SetDefaultNotifier(&StoreMessages::Instance());
    modal.Reset();
    m_folder = pbtest::TestFolder(L"pbbinding");
}

void StoreTest::TearDown()
{
    // Verify has to come before Reset, which drops queued answers without reporting them.
    modal.Verify();
    modal.Reset();
    pbtest::RemoveTree(m_folder);
}

void StoreTest::Prepare(PhonebookDB& db)
{
    db.SetOwnerWindow(nullptr);
    db.FindStoreLibrary();
}

void StoreTest::ExpectStoreMessage(const std::wstring& title, const std::wstring& text)
{
    // The texts are captured by value because the lambda runs when the window opens, after this
    // function has returned.
    modal.Expect([title, text](const pbtest::ModalWindow& w) {
        EXPECT_FALSE(w.messageBox) << w.Describe();
        EXPECT_EQ(w.templateId, 187) << w.Describe();
        EXPECT_EQ(w.title, title);
        EXPECT_NE(w.text.find(text), std::wstring::npos)
            << w.Describe() << " lacks " << std::string(text.begin(), text.end());
        // A wrong count leaves the lambda before the click, which also keeps index 0 valid below;
        // the responder then gives the still open window another turn.
        ASSERT_EQ(w.buttonTexts.size(), 1u);
        EXPECT_EQ(w.buttonTexts[0], Text(2995));
        pbtest::ClickButton(w.window, 1257);
    });
}

void StoreTest::ExpectMessageBox(const std::wstring& title, const std::wstring& text, int button)
{
    modal.Expect([title, text, button](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox) << w.Describe();
        EXPECT_EQ(w.title, title);
        EXPECT_NE(w.text.find(text), std::wstring::npos) << w.Describe();
        EXPECT_TRUE(w.HasButton(button)) << w.Describe();
        pbtest::ClickButton(w.window, button);
    });
}

SharedPtr<PhonebookEntry> MakeRecord(const wchar_t* name, const wchar_t* fax, const wchar_t* organization,
                                     const wchar_t* phone, const wchar_t* email, int mailbox)
{
    SharedPtr<PhonebookEntry> record = SharedPtr<PhonebookEntry>::MakeNew();
    record->SetName(name);
    record->SetFaxNumber(fax);
    record->SetOrganization(organization);
    record->SetPhoneNumber(phone);
    record->SetEmailAddress(email);
    record->mailbox = mailbox;
    record->typeCode = PhonebookEntry::kEntryType;
    return record;
}

int AddTestEntry(PhonebookDB& db, const wchar_t* name, const wchar_t* fax, const wchar_t* organization,
                 const wchar_t* phone, const wchar_t* email, int mailbox)
{
    std::unique_ptr<PbeBuffer> pbe = db.CreatePbe();
    // The temporary record lives until the end of this statement, long enough for EntryToPbe to
    // read it.
    db.EntryToPbe(*pbe, *MakeRecord(name, fax, organization, phone, email, mailbox));
    return db.AddEntry(*pbe, false);
}

std::vector<std::wstring> Names(const RecordList& list)
{
    std::vector<std::wstring> names;
    // A null record keeps its place in the result as "<null>", so positions still match the list.
    for (const SharedPtr<PhonebookEntry>& record : list)
        names.push_back(record ? record->name : L"<null>");
    return names;
}

}  // namespace storetest
