/*
 * Builds and tears down the fixture that the view model's tests run in, and supplies the steps
 * they share. SetUp makes two hidden host dialogs, wraps their list views and hands the first to a
 * fresh model; the book helpers then fill a store through that model and refresh the list.
 * BookNames and ChangeAndHoldElsewhere work through objects of their own, so they meet the book as
 * a separate user would. The two Expect helpers must run before the action that opens the window
 * they answer.
 */
#include "ModelTestSupport.h"

#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <cstdarg>

#include "PbStoreLayout.h"
#include "TestFiles.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace modeltest {

namespace {

// The English texts and the list-view class, once per process.
void LoadTextsOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    pbtest::LoadEnglishTextsOnce();
}

// The dialogs are only hosts for their list views: nothing of the dialogs' own behaviour runs.
INT_PTR CALLBACK HostProc(HWND, UINT, WPARAM, LPARAM)
{
    // FALSE leaves every message to the dialog manager's default handling.
    return FALSE;
}

}  // namespace

std::vector<std::wstring> BookNames(const std::wstring& path)
{
    PhonebookDB db;
    db.FindStoreLibrary();
    db.SetCurrentFormat(true);
    std::vector<std::wstring> names;
    if (!db.Open(path.c_str(), 0, true)) {
        // ASSERT_* needs a void function, so the failure is recorded here and an empty list
        // returned.
        ADD_FAILURE() << "cannot open the book to read it back";
        return names;
    }
    db.SetSearchText(CPString());
    RecordList records;
    db.Enumerate(records, true);
    for (const SharedPtr<PhonebookEntry>& record : records)
        names.push_back(record ? record->name : L"<null>");
    // Order is by character code: "[Day]" comes after "Dunn" because '[' (0x5B) follows the
    // capitals.
    std::sort(names.begin(), names.end());
    return names;
}

void ModelTest::SetUp()
{
    LoadTextsOnce();
    m_folder = pbtest::TestFolder(L"pbmodel");
    ASSERT_EQ(m_folder[0], L'C') << "scratch books belong on drive C: inside the Wine prefix";

    // The templates are looked up in the running executable, so the test program must have the
    // dialog resources linked in.
    HINSTANCE module = GetModuleHandleW(nullptr);
    mainDialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_MAIN_WINDOW), nullptr, HostProc, 0);
    groupDialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_GROUP_EDITOR), nullptr, HostProc, 0);
    ASSERT_NE(mainDialog, nullptr);
    ASSERT_NE(groupDialog, nullptr);
    primary = std::make_unique<ListViewUIControl>(IDC_MAIN_LIST);
    secondary = std::make_unique<ListViewUIControl>(IDC_GROUP_MEMBERS);
    ASSERT_TRUE(primary->Attach(mainDialog));
    ASSERT_TRUE(secondary->Attach(groupDialog));
    model = std::make_unique<CPhonebook>(mainDialog);
    // The model gets a plain pointer; the fixture keeps ownership and must outlive the model's use
    // of it.
    model->AttachPrimaryList(primary.get());
}

void ModelTest::TearDown()
{
    // Reverse order of SetUp: the model goes before the lists it points to, and the lists before
    // their windows.
    model.reset();
    primary.reset();
    secondary.reset();
    // Null if an assertion stopped SetUp early, since TearDown runs even then.
    if (mainDialog)
        DestroyWindow(mainDialog);
    if (groupDialog)
        DestroyWindow(groupDialog);
    pbtest::PumpMessages();
    pbtest::RemoveTree(m_folder);
}

int ModelTest::Add(const Entry& e)
{
    return model->AddNewEntry(e.name.c_str(), e.fax.c_str(), e.organization.c_str(), e.phone.c_str(), e.email.c_str(),
                              e.mailbox.c_str(), false, false);
}

void ModelTest::MakeBook(const std::wstring& path, const std::vector<Entry>& entries,
                         const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& groups)
{
    ASSERT_TRUE(model->GetDB().Create(path.c_str()));
    // Entries go in before groups, because members are added by the name and fax number of an
    // entry.
    for (const Entry& e : entries)
        ASSERT_EQ(Add(e), 0) << std::string(e.name.begin(), e.name.end());
    for (const auto& [group, members] : groups) {
        WORD id = 0;
        ASSERT_TRUE(model->GetDB().AddGroup(group.c_str(), &id, false));
        for (const std::wstring& member : members) {
            // Supplies the fax number for the member: "Dunn" listed with fax "070 555" is added
            // under that pair. With duplicate names the first entry wins.
            auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == member; });
            ASSERT_NE(it, entries.end());
            ASSERT_TRUE(model->GetDB().AddMemberByName(id, member.c_str(), it->fax.c_str()));
        }
    }
    model->Refresh(true);
}

void ModelTest::MakeOldBook(const std::wstring& path, const std::vector<Entry>& entries)
{
    ASSERT_TRUE(CreateOldBook(path));
    model->GetDB().SetCurrentFormat(true);
    ASSERT_TRUE(model->GetDB().Open(path.c_str(), 0, false));
    // The book's own format prevails over the current format requested before opening.
    ASSERT_FALSE(model->GetDB().IsCurrentFormat());
    for (const Entry& e : entries)
        ASSERT_EQ(Add(e), 0);
    model->Refresh(true);
}

std::unique_ptr<pbtest::HeldBookLock> ModelTest::ChangeAndHoldElsewhere(const std::wstring& path)
{
    {
        // The inner scope closes and destroys this second model before the lock is taken.
        CPhonebook other(nullptr);
        EXPECT_TRUE(other.GetDB().Reopen(path.c_str(), false));
        EXPECT_EQ(other.AddNewEntry(L"Zoe", L"090 1", L"", L"", L"", L"", false, false), 0);
        other.CloseBook();
    }
    auto lock = std::make_unique<pbtest::HeldBookLock>(path);
    EXPECT_TRUE(lock->Holding());
    return lock;
}

void ModelTest::ExpectStoreMessage(const std::wstring& title, const std::wstring& text)
{
    // Title and text are captured by value, as the callback runs after this function has returned.
    modal.Expect([title, text](const pbtest::ModalWindow& w) {
        EXPECT_FALSE(w.messageBox) << w.Describe();
        EXPECT_EQ(w.templateId, IDD_MESSAGE) << w.Describe();
        EXPECT_EQ(w.title, title);
        EXPECT_NE(w.text.find(text), std::wstring::npos) << w.Describe();
        // The checks above are EXPECTs, so the click is reached even when one fails and the modal
        // window does not block the test.
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });
}

void ModelTest::ExpectMessageBox(const std::wstring& title, const std::wstring& text, int button)
{
    modal.Expect([title, text, button](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox) << w.Describe();
        EXPECT_EQ(w.title, title);
        EXPECT_NE(w.text.find(text), std::wstring::npos) << w.Describe();
        EXPECT_TRUE(w.HasButton(button)) << w.Describe();
        pbtest::ClickButton(w.window, button);
    });
}

}  // namespace modeltest
