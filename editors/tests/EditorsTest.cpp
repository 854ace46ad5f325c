// The entry editor, its warning dialog, the group editor and the add-members dialog, run modally from their
// real templates and driven step by step through the modal responder, on books written through the real
// store library. What is checked is what a user sees (fields, lists, messages, focus) and what the book holds.
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include "AddGroupMemberDlg.h"
#include "EntryWarningDlg.h"
#include "HeldBookLock.h"
#include "ModelTestSupport.h"
#include "PhonebookEntryDlg.h"
#include "PhonebookGroupDlg.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace modeltest {
// EXPECT_EQ needs this to compare two entries. The comparison is exact, so a difference in case
// counts: "miller" and "Miller" are different entries here, which the renaming test depends on.
bool operator==(const Entry& a, const Entry& b)
{
    return a.name == b.name && a.fax == b.fax && a.organization == b.organization && a.phone == b.phone &&
           a.email == b.email && a.mailbox == b.mailbox;
}

void PrintTo(const Entry& e, std::ostream* out)
{
    const std::wstring all =
        e.name + L"|" + e.fax + L"|" + e.organization + L"|" + e.phone + L"|" + e.email + L"|" + e.mailbox;
    *out << std::string(all.begin(), all.end());
}
}  // namespace modeltest

using namespace modeltest;
using Strings = std::vector<std::wstring>;

namespace {

// The order is part of the data: it is also the sorted order of the list, so without groups
// kPeople[i] is row i, and tests use the index for both. The three differ in what they leave
// empty: miller has all six fields, Carter only an organisation besides the required two, Adams
// neither organisation nor phone number.
const std::vector<Entry> kPeople = {
    {L"Adams", L"050 333", L"", L"", L"a@example.org", L"12"},
    {L"Carter", L"060 444", L"Cars", L"", L"", L""},
    {L"miller", L"030 111", L"Acme", L"030 9", L"m@acme.example", L"7"},
};

// Same order as the fields of Entry. Fill pairs this array with its own list of texts by index, so
// a new or moved field has to change in both places.
const int kEntryEdits[] = {IDC_ENTRY_NAME,  IDC_ENTRY_FAX,   IDC_ENTRY_ORGANIZATION,
                           IDC_ENTRY_PHONE, IDC_ENTRY_EMAIL, IDC_ENTRY_MAILBOX};

std::wstring ItemText(HWND dialog, int id)
{
    return pbtest::WindowText(GetDlgItem(dialog, id));
}

// Sets the text as a program does, without WM_CHAR, so neither the character filter nor the length
// limit of the edit control takes part. Tests of what the user can type use TypeChar instead.
void SetItemText(HWND dialog, int id, const std::wstring& text)
{
    SetWindowTextW(GetDlgItem(dialog, id), text.c_str());
}

// Replaces all six fields, so an empty member of the entry clears its control; nothing of an
// earlier attempt stays behind.
void Fill(HWND dialog, const Entry& e)
{
    const std::wstring* texts[] = {&e.name, &e.fax, &e.organization, &e.phone, &e.email, &e.mailbox};
    for (int i = 0; i < 6; ++i)
        SetItemText(dialog, kEntryEdits[i], *texts[i]);
}

// Reads the controls in the order of Entry's members, so that one EXPECT_EQ against a kPeople row
// checks the whole dialog.
Entry Shown(HWND dialog)
{
    return {ItemText(dialog, IDC_ENTRY_NAME),         ItemText(dialog, IDC_ENTRY_FAX),
            ItemText(dialog, IDC_ENTRY_ORGANIZATION), ItemText(dialog, IDC_ENTRY_PHONE),
            ItemText(dialog, IDC_ENTRY_EMAIL),        ItemText(dialog, IDC_ENTRY_MAILBOX)};
}

// Types ch into the focused edit control of dialog as the keyboard does (WM_CHAR through its procedure).
void TypeChar(HWND edit, wchar_t ch)
{
    // SendMessageW returns only after the control has handled the character, so the text can be
    // read straight afterwards. The last argument is the key data of WM_CHAR with a repeat count
    // of 1.
    SendMessageW(edit, WM_CHAR, ch, 1);
}

bool HasFocus(HWND dialog, int id)
{
    return pbtest::FocusSettlesOn(dialog, GetDlgItem(dialog, id));
}

// Adds look-ups in the store and ways to run the entry editor to the model fixture. A modal dialog
// does not return before it ends, so each test queues its modal.Expect handlers first and runs the
// editor last. The handlers are used in the order queued, one for each time a modal window waits
// for the user; an editor that is still open after a message therefore needs a further handler of
// its own.
class EditorTest : public ModelTest
{
protected:
    // The stored entry of that name and fax number ("" fields when it is not in the book).
    Entry Stored(const std::wstring& name, const std::wstring& fax)
    {
        // A buffer of its own, read from the store and not from the list, so the result shows what
        // was written and not what the window displays.
        std::unique_ptr<PbeBuffer> pbe = model->GetDB().CreatePbe();
        if (model->GetDB().GetEntry(*pbe, name.c_str(), fax.c_str(), 0xFFFF) != 0)
            return {};
        // Copies each text into the Entry, which therefore stays valid after the buffer is
        // destroyed on return.
        return {pbe->GetName().GetString(),
                pbe->GetFaxNumber().GetString(),
                pbe->GetExtra(PbeBuffer::Organization).GetString(),
                pbe->GetExtra(PbeBuffer::PhoneNumber).GetString(),
                pbe->GetExtra(PbeBuffer::EmailAddress).GetString(),
                pbe->GetExtra(PbeBuffer::Mailbox).GetString()};
    }

    // The names of the members the store holds for the group (sorted); empty when there is no such group.
    Strings Members(const std::wstring& group)
    {
        // Clears the search of the store binding, so that the enumeration is not narrowed and
        // finds the group. The view model's own search text is a separate one: the add-members
        // test calls this function and afterwards still expects "buy" there.
        model->GetDB().SetSearchText(CPString());
        RecordList records;
        model->GetDB().Enumerate(records, true);
        for (const SharedPtr<PhonebookEntry>& record : records) {
            // Group records carry their name in brackets, so the group "Buyers" is looked for as
            // "[Buyers]". Callers pass the bare name here, but the bracketed one to RowOf and
            // Select.
            if (record && std::wstring(record->name) == L"[" + group + L"]") {
                // GetGroupMembers takes no group argument: it works on the group loaded last, so
                // this call has to come first. The identifier is the low word of the record's id.
                EXPECT_TRUE(model->GetDB().LoadGroup(static_cast<WORD>(record->id & 0xFFFF)));
                RecordList members;
                model->GetDB().GetGroupMembers(members);
                Strings names;
                for (const SharedPtr<PhonebookEntry>& m : members)
                    names.push_back(m->name);
                // Sorted by character code, in which capitals come before small letters: "Adams",
                // "Carter", "miller". Expected lists have to be written in that order.
                std::sort(names.begin(), names.end());
                // The loaded group is given back before returning, so that a group editor run
                // later in the same test starts without it.
                model->GetDB().ReleaseWorkEntry();
                return names;
            }
        }
        // No such group. A group without members gives the same empty list, so an empty result
        // alone does not tell the two apart.
        return {};
    }

    // Finds the row by the text in the first column of the main list, exactly as shown: groups
    // with their brackets, case included. Gives -1 when no row has that text.
    int RowOf(const std::wstring& name)
    {
        const Strings names = ColumnTexts(PrimaryWindow(), 0);
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }

    // Selects by name and not by row number, so a test does not depend on where sorting puts a
    // row. All rows are looked up first and then selected in one call.
    void Select(const std::vector<std::wstring>& names)
    {
        std::vector<int> rows;
        for (const auto& name : names)
            rows.push_back(RowOf(name));
        SelectRows(PrimaryWindow(), rows);
    }

    // Runs the editor as the main window does on a book that is not shared, so the personal-book
    // check box stays hidden; tests of that box build their own editor. The modes are set before
    // Run, which returns only when the dialog has ended. The editor only borrows the view model.
    INT_PTR RunEntryEditor(bool newEntry, bool readOnly = false)
    {
        CPhonebookEntryDlg editor(true, false);
        editor.SetPhonebook(model.get());
        editor.SetNewEntry(newEntry);
        editor.SetReadOnly(readOnly);
        return editor.Run(mainDialog);
    }

    void ExpectWarning(UINT messageId)
    {
        // The message id is captured by value: the handler runs later, inside the editor's modal
        // loop, when this function has long returned and its parameter is gone.
        modal.Expect([messageId](const pbtest::ModalWindow& w) {
            EXPECT_EQ(w.templateId, IDD_ENTRY_WARNING) << w.Describe();
            EXPECT_EQ(w.title, Text(TextId::RequiredFieldTitle));
            EXPECT_EQ(ItemText(w.window, IDC_WARN_TEXT), Text(messageId));
            EXPECT_EQ(ItemText(w.window, IDCANCEL), Text(TextId::MessageButton));
            // Enter ends it: its only button is the default button.
            pbtest::PressKey(w.window, VK_RETURN);
        });
    }
};

// ---- Entry editor ---------------------------------------------------------------------------------------

TEST_F(EditorTest, ANewEntryOfSixFieldsIsStoredAndShownInItsSortedPlace)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    // Chosen to sort between Adams and Carter, so that an entry merely appended to the list would
    // be noticed. The fax number mixes digits with a plus sign, brackets, a hyphen and blanks, and
    // has to come back from the store unchanged.
    const Entry baker{L"Baker", L"+49 (40) 222-1", L"Bakery", L"040 7", L"b@bakery.example", L"3"};
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ENTRY_EDITOR);
        EXPECT_EQ(w.title, Text(TextId::NewEntry));
        EXPECT_EQ(ItemText(w.window, IDC_ENTRY_NAME_LABEL), Text(TextId::LabelName));
        EXPECT_EQ(ItemText(w.window, IDC_ENTRY_MAILBOX_LABEL), Text(TextId::LabelMailbox));
        EXPECT_EQ(ItemText(w.window, IDOK), Text(TextId::Ok));
        // A new entry starts with six empty fields even though the book has rows.
        EXPECT_EQ(Shown(w.window), Entry{});
        // An entry that is not in the list yet has no neighbours, so there is nothing to step to.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w.window, IDC_ENTRY_PREVIOUS)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w.window, IDC_ENTRY_NEXT)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w.window, IDC_ENTRY_COPY_TO_PERSONAL)));
        Fill(w.window, baker);
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(RunEntryEditor(true), IDOK);
    EXPECT_EQ(Stored(L"Baker", L"+49 (40) 222-1"), baker);
    // The list is read without a refresh by the test: the save itself has to bring the new row in,
    // at its sorted place.
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"Baker", L"Carter", L"miller"}));

    // The four optional fields may stay empty.
    modal.Expect([&](const pbtest::ModalWindow& w) {
        Fill(w.window, {L"Zed", L"1", L"", L"", L"", L""});
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(RunEntryEditor(true), IDOK);
    EXPECT_EQ(Stored(L"Zed", L"1"), (Entry{L"Zed", L"1", L"", L"", L"", L""}));
}

// Three attempts, each stopped by a required field, then Escape. The handlers alternate between
// editor and warning, because the editor becomes the waiting window again each time a warning
// closes.
TEST_F(EditorTest, AMissingNameOrFaxNumberIsWarnedAboutWithTheFocusOnThatFieldAndNothingStored)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    HWND editor = nullptr;
    modal.Expect([&](const pbtest::ModalWindow& w) {
        // Remembered so that a later handler can prove it is looking at the same window and not at
        // an editor that was closed and opened again.
        editor = w.window;
        Fill(w.window, {L"", L"123", L"Org", L"", L"", L""});
        pbtest::ClickButton(w.window, IDOK);
    });
    ExpectWarning(TextId::NameMissing);
    // A name of blanks only is no name either, also when Enter ends the editor.
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(HasFocus(w.window, IDC_ENTRY_NAME));
        Fill(w.window, {L"   ", L"123", L"Org", L"", L"", L""});
        pbtest::PressKey(w.window, VK_RETURN);
    });
    ExpectWarning(TextId::NameMissing);
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.window, editor) << "the editor stays open";
        EXPECT_TRUE(HasFocus(w.window, IDC_ENTRY_NAME));
        // With a name present the check gets as far as the fax number, so this attempt has to
        // bring the other message and put the focus on the other field.
        Fill(w.window, {L"Nobody", L"", L"Org", L"", L"", L""});
        pbtest::PressKey(w.window, VK_RETURN);
    });
    ExpectWarning(TextId::FaxNumberMissing);
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(HasFocus(w.window, IDC_ENTRY_FAX));
        pbtest::PressKey(w.window, VK_ESCAPE);
    });
    EXPECT_EQ(RunEntryEditor(true), IDCANCEL);
    // Read from the book by its path: none of the three refused attempts left an entry behind.
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Carter", L"miller"}));
}

TEST_F(EditorTest, EditingLoadsTheSelectedRowAndStoresTheChangeKeepingTheFieldTheEditorDoesNotShow)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    // Extra field 1 is not shown by the editor: an edit must not wipe it.
    {
        // The block limits the life of this buffer, so it is gone before the editor reads the
        // entry for itself.
        std::unique_ptr<PbeBuffer> pbe = model->GetDB().CreatePbe();
        ASSERT_EQ(model->GetDB().GetEntry(*pbe, L"miller", L"030 111", 0xFFFF), 0);
        pbe->SetExtra(1, L"kept by the store");
        // Starts at -1, because ModifyEntry reports through this variable and 0 means success: a
        // call that left it alone would fail the check below.
        int code = -1;
        model->GetDB().ModifyEntry(pbe->GetId(), *pbe, code);
        ASSERT_EQ(code, 0);
    }
    Select({L"miller"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::EntryEditorTitle));
        EXPECT_EQ(Shown(w.window), kPeople[2]);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(w.window, IDC_ENTRY_NEXT)));
        SetItemText(w.window, IDC_ENTRY_ORGANIZATION, L"Acme Ltd");
        // Differs from the stored name only in case. The save must not take the entry for a
        // duplicate of itself, and no message is expected here.
        SetItemText(w.window, IDC_ENTRY_NAME, L"Miller");
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(RunEntryEditor(false), IDOK);
    EXPECT_EQ(Stored(L"Miller", L"030 111"),
              (Entry{L"Miller", L"030 111", L"Acme Ltd", L"030 9", L"m@acme.example", L"7"}));
    // Read again from the store, because Entry has no member for this extra field and Stored
    // therefore cannot show it.
    std::unique_ptr<PbeBuffer> pbe = model->GetDB().CreatePbe();
    ASSERT_EQ(model->GetDB().GetEntry(*pbe, L"Miller", L"030 111", 0xFFFF), 0);
    EXPECT_EQ(std::wstring(pbe->GetExtra(1).GetString()), L"kept by the store");
    // Row 2 as before: the new spelling is shown, and a capital M does not move the entry.
    EXPECT_EQ(ColumnTexts(PrimaryWindow(), 0)[2], L"Miller");
}

// Carter is given both the name and the fax number of Adams. Entries are looked up by the two
// together, so the test changes both to be sure of a duplicate.
TEST_F(EditorTest, ADuplicateKeepsTheEditorOpenOnTheRowWithTheFocusInTheNameAndTheOldValuesStored)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Carter"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        SetItemText(w.window, IDC_ENTRY_NAME, L"Adams");
        SetItemText(w.window, IDC_ENTRY_FAX, L"050 333");
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::DuplicateEntryTitle)) << w.Describe();
        pbtest::PressKey(w.window, VK_RETURN);
    });
    // The editor again, after the message. It still shows what the user typed, so the input can be
    // corrected instead of entered anew.
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(HasFocus(w.window, IDC_ENTRY_NAME));
        EXPECT_EQ(ItemText(w.window, IDC_ENTRY_NAME), L"Adams");
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(RunEntryEditor(false), IDCANCEL);
    // Both sides of the clash are checked: the entry being edited kept its old values, and the one
    // it collided with was not overwritten.
    EXPECT_EQ(Stored(L"Carter", L"060 444"), kPeople[1]);
    EXPECT_EQ(Stored(L"Adams", L"050 333"), kPeople[0]);
}

// The path through the rows is 3, 0, 2, 0, 3. Next from miller (3) wraps to Adams (0); next from
// there passes the group (1) and reaches Carter (2); previous passes the group again back to
// Adams, and previous once more wraps to miller.
TEST_F(EditorTest, NextAndPreviousWrapSkipGroupRowsAndSaveAChangeOnTheWay)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Adams"}}});
    // Fixes the row numbers used below. The group is sorted by its name without the bracket,
    // between Adams and Carter, so it lies in the way of both directions.
    ASSERT_EQ(ColumnTexts(PrimaryWindow(), 0), (Strings{L"Adams", L"[Buyers]", L"Carter", L"miller"}));
    Select({L"miller"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        SetItemText(w.window, IDC_ENTRY_PHONE, L"030 99");
        pbtest::ClickButton(w.window, IDC_ENTRY_NEXT);  // saves, wraps to the first row
        EXPECT_EQ(Shown(w.window), kPeople[0]);
        pbtest::ClickButton(w.window, IDC_ENTRY_NEXT);  // skips the group
        EXPECT_EQ(Shown(w.window), kPeople[1]);
        pbtest::ClickButton(w.window, IDC_ENTRY_PREVIOUS);  // skips the group backwards
        pbtest::ClickButton(w.window, IDC_ENTRY_PREVIOUS);  // wraps to the last row
        // Reading the changed number back after the round trip shows that the entry was loaded
        // again with the saved value.
        EXPECT_EQ(Shown(w.window).phone, L"030 99");
        // The editor moves the selection of the main list along with it, so closing the editor
        // leaves the user on the entry seen last.
        EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{3}));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunEntryEditor(false);
    // The editor was left with Cancel, yet the change is in the book: a step has already saved it,
    // and Cancel drops only what was typed since.
    EXPECT_EQ(Stored(L"miller", L"030 111").phone, L"030 99");
}

TEST_F(EditorTest, NextAfterAChangeThatTheStoreRefusesStaysOnTheRow)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Carter"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        SetItemText(w.window, IDC_ENTRY_NAME, L"Adams");
        SetItemText(w.window, IDC_ENTRY_FAX, L"050 333");
        pbtest::ClickButton(w.window, IDC_ENTRY_NEXT);
    });
    // The short form of Expect names just the button that ends the next modal window.
    modal.Expect(IDOK);  // the duplicate message
    modal.Expect([&](const pbtest::ModalWindow& w) {
        // Carter is row 1 in this book without groups. Had the step gone on in spite of the
        // refusal, row 2 would be selected and the typed text lost.
        EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{1}));
        EXPECT_EQ(ItemText(w.window, IDC_ENTRY_NAME), L"Adams");
        EXPECT_TRUE(HasFocus(w.window, IDC_ENTRY_NAME));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunEntryEditor(false);
    EXPECT_EQ(Stored(L"Carter", L"060 444"), kPeople[1]);
}

// The editor works on one selected row. With two selected there is no entry to load and no row to
// step from, so the fields stay empty and the selection must come out unchanged.
TEST_F(EditorTest, WithoutExactlyOneSelectedRowTheFieldsAreEmptyAndStepsDoNothing)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Adams", L"Carter"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(Shown(w.window), Entry{});
        pbtest::ClickButton(w.window, IDC_ENTRY_NEXT);
        EXPECT_EQ(Shown(w.window), Entry{});
        EXPECT_EQ(SelectedRows(PrimaryWindow()), (std::vector<int>{0, 1}));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunEntryEditor(false);
}

TEST_F(EditorTest, ReadOnlyShowsTheEntryInReadOnlyFieldsAndOkWritesNothing)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Adams"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        for (int id : kEntryEdits)
            EXPECT_TRUE(GetWindowLongW(GetDlgItem(w.window, id), GWL_STYLE) & ES_READONLY) << id;
        EXPECT_EQ(Shown(w.window), kPeople[0]);
        // ES_READONLY keeps the user from editing but does not stop SetWindowTextW, so the control
        // really holds "Changed" when OK is clicked. The test thereby shows that a read-only OK
        // does not save the fields, and not merely that they were left alone.
        SetItemText(w.window, IDC_ENTRY_NAME, L"Changed");  // as a program could; the user cannot
        pbtest::ClickButton(w.window, IDOK);
    });
    // OK still ends the editor with IDOK, so this result does not tell the caller that something
    // was written.
    EXPECT_EQ(RunEntryEditor(false, true), IDOK);
    EXPECT_EQ(Stored(L"Adams", L"050 333"), kPeople[0]);
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Carter", L"miller"}));
}

TEST_F(EditorTest, TheFieldsRefuseWhatTheyMayNotHoldAndKeepTheirLimits)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    modal.Expect([&](const pbtest::ModalWindow& w) {
        struct Case
        {
            // One row for each field: the characters typed one by one, the text that must remain,
            // and the limit the control must report.
            int id;
            const wchar_t* typed;
            const wchar_t* kept;
            int limit;
        };
        // The name loses brackets and bar, so "A[b]|c" leaves "Abc". The organisation may hold
        // brackets and loses only the bar: "[x]|y" leaves "[x]y". The fax number drops letters but
        // keeps "+", "(" and ")", and the mailbox keeps digits only. The limits are written out as
        // numbers and not taken from the dialog's constants, so that changing a constant by
        // accident fails here.
        const Case cases[] = {
            {IDC_ENTRY_NAME, L"A[b]|c", L"Abc", 31},         {IDC_ENTRY_FAX, L"0a1+(2)x", L"01+(2)", 46},
            {IDC_ENTRY_ORGANIZATION, L"[x]|y", L"[x]y", 59}, {IDC_ENTRY_PHONE, L"1|2b", L"12", 46},
            {IDC_ENTRY_EMAIL, L"a|b@c", L"ab@c", 59},        {IDC_ENTRY_MAILBOX, L"1a2", L"12", 3},
        };
        for (const Case& c : cases) {
            HWND edit = GetDlgItem(w.window, c.id);
            // Asks the control itself for its limit, which shows that the dialog really set it and
            // not only that a constant exists.
            EXPECT_EQ(static_cast<int>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)), c.limit) << c.id;
            for (const wchar_t* p = c.typed; *p; ++p)
                TypeChar(edit, *p);
            EXPECT_EQ(pbtest::WindowText(edit), std::wstring(c.kept)) << c.id;
        }
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunEntryEditor(true);
}

TEST_F(EditorTest, ThePersonalBookBoxShowsOnlyForTheMainWindowsSharedBook)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    const std::wstring path = CPhonebookEntryDlg::PersonalBookPath().GetString();
    const std::wstring tail = L"\\My Documents\\default.pb";
    // PersonalBookPath gives an empty text when the profile folder cannot be found. The size
    // subtraction below would then wrap around to a huge position, so the test stops here first.
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    // The box needs both conditions, so each of them is also tried alone; only the first pair may
    // show it.
    for (const auto& [fromMain, shared] :
         std::initializer_list<std::pair<bool, bool>>{{true, true}, {true, false}, {false, true}}) {
        // The two values are captured under names of their own, because a lambda in C++17 cannot
        // capture structured bindings directly.
        modal.Expect([&, fromMain = fromMain, shared = shared](const pbtest::ModalWindow& w) {
            HWND box = GetDlgItem(w.window, IDC_ENTRY_COPY_TO_PERSONAL);
            // IsWindowVisible returns a BOOL; comparing it with FALSE makes a bool of it, to be
            // set against the expected condition.
            EXPECT_EQ(IsWindowVisible(box) != FALSE, fromMain && shared);
            EXPECT_EQ(pbtest::WindowText(box), Text(TextId::CopyToPersonalBook));
            pbtest::ClickButton(w.window, IDCANCEL);
        });
        // Built here and not through RunEntryEditor, which always passes a book that is not
        // shared.
        CPhonebookEntryDlg editor(fromMain, shared);
        editor.SetPhonebook(model.get());
        editor.SetNewEntry(true);
        editor.Run(mainDialog);
    }
}

TEST_F(EditorTest, CopyingAnEntryThePersonalBookHoldsSaysSoInACopysWords)
{
    // The personal book (My Documents\default.pb of the user's profile) holds Adams already.
    const std::wstring personal = CPhonebookEntryDlg::PersonalBookPath().GetString();
    // Makes the folder that will hold the book: the path up to its last backslash. The result is
    // not checked, because the folder may exist already.
    CreateDirectoryW(personal.substr(0, personal.rfind(L'\\')).c_str(), nullptr);
    MakeBook(personal, {kPeople[0]});
    // Closed before the main book is made, so that the editor's copy meets a personal book that
    // this view model no longer has open.
    model->CloseBook();
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Adams"});
    modal.Expect([](const pbtest::ModalWindow& w) {
        // BM_SETCHECK sets the mark without sending a click to the dialog, so the box has to be
        // read when OK is pressed.
        SendDlgItemMessageW(w.window, IDC_ENTRY_COPY_TO_PERSONAL, BM_SETCHECK, BST_CHECKED, 0);
        pbtest::ClickButton(w.window, IDOK);
    });
    // The title is that of the copy and not the one for a duplicate in the open book, so the user
    // can tell which book the message is about.
    ExpectStoreMessage(Text(TextId::CopyToPersonalBook), L"The personal phone book already holds \u201c"
                                                         L"Adams\u201d.");
    CPhonebookEntryDlg editor(true, true);
    editor.SetPhonebook(model.get());
    editor.SetNewEntry(false);
    // Read-only concerns the open book alone: OK changes nothing there but still carries out the
    // copy when the box is checked.
    editor.SetReadOnly(true);
    editor.Run(mainDialog);
    // Nothing left in the queue means that the message really appeared.
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(BookNames(personal), (Strings{L"Adams"}));
    // The book lies in the user's profile, and the next test makes one at the same path with
    // another entry, so this one is removed at the end.
    DeleteFileW(personal.c_str());
}

// A personal book that refuses the copy for another reason (here: it is read-only) says so too.
TEST_F(EditorTest, CopyingIntoAPersonalBookThatRefusesSaysWhy)
{
    const std::wstring personal = CPhonebookEntryDlg::PersonalBookPath().GetString();
    CreateDirectoryW(personal.substr(0, personal.rfind(L'\\')).c_str(), nullptr);
    // Holds Carter and not Adams, so that copying Adams is no duplicate and the read-only file is
    // the only reason left to refuse.
    MakeBook(personal, {kPeople[1]});
    model->CloseBook();
    // Set only after the book was written and closed; set earlier, it would stand in the way of
    // making the book.
    SetFileAttributesW(personal.c_str(), FILE_ATTRIBUTE_READONLY);
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Adams"});
    modal.Expect([](const pbtest::ModalWindow& w) {
        SendDlgItemMessageW(w.window, IDC_ENTRY_COPY_TO_PERSONAL, BM_SETCHECK, BST_CHECKED, 0);
        pbtest::ClickButton(w.window, IDOK);
    });
    ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonReadOnly), IDOK);
    CPhonebookEntryDlg editor(true, true);
    editor.SetPhonebook(model.get());
    editor.SetNewEntry(false);
    editor.SetReadOnly(true);
    editor.Run(mainDialog);
    EXPECT_EQ(modal.Pending(), 0u);
    // Windows does not delete a file marked read-only, so the mark has to go before DeleteFileW
    // below.
    SetFileAttributesW(personal.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(BookNames(personal), (Strings{L"Carter"}));
    DeleteFileW(personal.c_str());
}

TEST_F(EditorTest, NumbersAndAddressesReadLeftToRightInTheMirroredEditor)
{
    // In the mirrored twin the fax and phone numbers, the e-mail address and the mailbox are fields of
    // their own reading order (not mirrored, so "+49 30 5550001" keeps its "+" in front), aligned to the
    // right, the leading edge; the name and the organisation stay mirrored and right to left.
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Adams"});
    // Switches the program's texts to a right-to-left language before the editor is made, so that
    // it opens from its mirrored template.
    ASSERT_TRUE(TextResourceLoader::Initialize(pbtest::TextLibraryPath(L"he-IL").c_str(), false));
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ENTRY_EDITOR_RTL);
        for (int id : {IDC_ENTRY_FAX, IDC_ENTRY_PHONE, IDC_ENTRY_EMAIL, IDC_ENTRY_MAILBOX}) {
            HWND field = GetDlgItem(w.window, id);
            // Both bits must be clear: WS_EX_LAYOUTRTL would mirror the control and
            // WS_EX_RTLREADING would reverse its reading order, and either could move the "+" of a
            // number.
            const LONG_PTR extended = GetWindowLongPtrW(field, GWL_EXSTYLE);
            EXPECT_EQ(extended & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0) << "field " << id;
            EXPECT_NE(GetWindowLongPtrW(field, GWL_STYLE) & ES_RIGHT, 0) << "field " << id;
        }
        for (int id : {IDC_ENTRY_NAME, IDC_ENTRY_ORGANIZATION})
            EXPECT_NE(GetWindowLongPtrW(GetDlgItem(w.window, id), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "field " << id;
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunEntryEditor(false);
    // The language belongs to the whole program and not to the dialog, so it is set back here,
    // both for the second half of this test and for the tests that follow.
    ASSERT_TRUE(TextResourceLoader::Initialize(pbtest::TextLibraryPath(L"en-US").c_str(), false));

    // Left to right, nothing changes: the same fields are ordinary left-aligned fields.
    modal.Expect([](const pbtest::ModalWindow& w) {
        for (int id : {IDC_ENTRY_FAX, IDC_ENTRY_NAME})
            EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(w.window, id), GWL_STYLE) & ES_RIGHT, 0) << "field " << id;
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunEntryEditor(false);
}

// A book another program keeps busy: the entry is read once, and when the store cannot give it the user is
// told why and no editor opens, so that OK can never store the fields it could not read as empty.
TEST_F(EditorTest, AnEntryThatCannotBeReadIsNotOpenedAndKeepsItsFields)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople);
    Select({L"miller"});
    {
        // Holds the book for as long as this object lives. The end of the block releases it, and
        // the second half of the test relies on that.
        const auto other = ChangeAndHoldElsewhere(path);
        modal.Expect([](const pbtest::ModalWindow& w) {
            EXPECT_EQ(w.templateId, IDD_MESSAGE) << "no editor on fields it could not read: " << w.Describe();
            EXPECT_EQ(w.title, Text(TextId::OpenFailedTitle));
            // Looks for the reason within the text and does not compare the whole, because the
            // message says more than the reason.
            EXPECT_NE(w.text.find(Text(TextId::StoreReasonInUse)), std::wstring::npos) << w.Describe();
            pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
        });
        // The editor never showed, and the caller gets the same result as from a cancelled one, so
        // it has nothing to update.
        EXPECT_EQ(RunEntryEditor(false), IDCANCEL);
        EXPECT_EQ(modal.Pending(), 0u);
    }
    // Once the book is free again, the editor shows the whole entry, and OK keeps every field.
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(Shown(w.window), kPeople[2]);
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_EQ(RunEntryEditor(false), IDOK);
    // All six fields are compared, because a field that was read as empty and then saved would
    // show up here.
    EXPECT_EQ(Stored(L"miller", L"030 111"), kPeople[2]);
}

// A change the store refuses for any reason is said; the editor stays open and the book keeps the entry.
TEST_F(EditorTest, OkOnABookInUseSaysSoAndKeepsTheEditorOpen)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople);
    Select({L"Carter"});
    // Declared outside the handlers, because the lock is taken in the first one and released in
    // the second.
    std::unique_ptr<pbtest::HeldBookLock> other;
    modal.Expect([&](const pbtest::ModalWindow& w) {
        SetItemText(w.window, IDC_ENTRY_ORGANIZATION, L"Trucks");
        // Taken only now, when the editor has already read the entry and the change is typed, so
        // that the write is what fails and not the opening.
        other = std::make_unique<pbtest::HeldBookLock>(path);
        ASSERT_TRUE(other->Holding());
        pbtest::ClickButton(w.window, IDOK);
    });
    ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonInUse), IDOK);
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ENTRY_EDITOR) << "the editor stays open";
        EXPECT_EQ(ItemText(w.window, IDC_ENTRY_ORGANIZATION), L"Trucks");
        // Released before the editor ends, so that the look-up after it can read the book.
        other.reset();
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(RunEntryEditor(false), IDCANCEL);
    EXPECT_EQ(Stored(L"Carter", L"060 444"), kPeople[1]);
}

// An entry that another program changes or deletes while the editor is open on it: OK asks, with buttons
// that say what they do, and writes this window's version only when the user says so.
TEST_F(EditorTest, AnEntryChangedOrDeletedElsewhereIsOverwrittenOnlyWhenTheUserSaysSo)
{
    // What the other program does to Carter's entry while the editor is open on it.
    enum class Elsewhere
    {
        Changed,
        Renamed,
        Deleted
    };
    // The entry as the user wants it: Carter of kPeople plus the phone number typed in the editor.
    // The two below are what the other program writes; the first keeps name and fax number, the
    // second changes the name by which the entry would be looked up.
    const Entry mine{L"Carter", L"060 444", L"Cars", L"060 1", L"", L""};
    const Entry theirs{L"Carter", L"060 444", L"Other Org", L"", L"", L""};
    const Entry renamed{L"Carter-Smith", L"060 444", L"Cars", L"", L"", L""};
    const struct
    {
        Elsewhere elsewhere;
        int answer;
        // Yes after a renaming must leave Carter alone, without a Carter-Smith beside it: the
        // changed entry is overwritten, not joined by a second one. Yes after a deletion puts the
        // entry back. Cancel writes nothing, so its result is the same as for No.
        Strings kept;  // "name|organisation|phone" of Carter's entry afterwards, nothing when gone
    } cases[] = {
        {Elsewhere::Changed, IDYES, {L"Carter|Cars|060 1"}},
        {Elsewhere::Changed, IDNO, {L"Carter|Other Org|"}},
        {Elsewhere::Changed, IDCANCEL, {L"Carter|Other Org|"}},
        {Elsewhere::Renamed, IDYES, {L"Carter|Cars|060 1"}},
        {Elsewhere::Renamed, IDNO, {L"Carter-Smith|Cars|"}},
        {Elsewhere::Deleted, IDYES, {L"Carter|Cars|060 1"}},
        {Elsewhere::Deleted, IDNO, {}},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(run);
        // A book of its own for each case, conflict0.xpb to conflict6.xpb, so that no case starts
        // from what the one before it left. The counter moves on here, after the trace above has
        // taken its value.
        const std::wstring path = Path(L"conflict" + std::to_wstring(run++) + L".xpb");
        MakeBook(path, kPeople);
        // A second view model without a list, opened on the same file, plays the other program.
        CPhonebook other(nullptr);
        ASSERT_TRUE(other.GetDB().Reopen(path.c_str(), false));
        Select({L"Carter"});
        modal.Expect([&](const pbtest::ModalWindow& w) {
            SetItemText(w.window, IDC_ENTRY_PHONE, mine.phone);
            // Meanwhile the other program changes or deletes the entry.
            std::unique_ptr<PbeBuffer> pbe = other.GetDB().CreatePbe();
            // Looked up under the old name and number, since the entry is still unchanged at this
            // point; its identifier then serves for deleting or changing it.
            ASSERT_EQ(other.GetDB().GetEntry(*pbe, L"Carter", L"060 444", 0xFFFF), 0);
            if (c.elsewhere == Elsewhere::Deleted) {
                ASSERT_EQ(other.GetDB().RemoveEntry(pbe->GetId()), 0);
            } else {
                const Entry& e = c.elsewhere == Elsewhere::Changed ? theirs : renamed;
                other.FillRecord(*pbe, e.name.c_str(), e.fax.c_str(), e.organization.c_str(), e.phone.c_str(),
                                 e.email.c_str(), e.mailbox.c_str());
                int code = -1;
                other.GetDB().ModifyEntry(pbe->GetId(), *pbe, code);
                ASSERT_EQ(code, 0);
            }
            pbtest::ClickButton(w.window, IDOK);
        });
        // The question is a message box whose Yes and No carry words of their own. The answers are
        // still the usual identifiers, so the test clicks by identifier and checks the wording
        // separately.
        modal.Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox);
            EXPECT_EQ(w.title, Text(TextId::EditConflictTitle));
            EXPECT_EQ(w.text, Format(c.elsewhere == Elsewhere::Deleted ? TextId::EditConflictDeleted
                                                                       : TextId::EditConflictChanged,
                                     L"Carter"));
            EXPECT_EQ(ItemText(w.window, IDYES), Text(TextId::EditConflictSaveMine));
            EXPECT_EQ(ItemText(w.window, IDNO),
                      Text(c.elsewhere == Elsewhere::Deleted ? TextId::EditConflictKeepDeleted
                                                             : TextId::EditConflictKeepTheirs));
            EXPECT_TRUE(w.HasButton(IDCANCEL));
            // Each button is wide enough for its text.
            for (int id : {IDYES, IDNO}) {
                HWND button = GetDlgItem(w.window, id);
                RECT place{};
                GetClientRect(button, &place);
                HDC dc = GetDC(button);
                // A fresh device context has the system's default font. The button's own font has
                // to be selected first, or the measured width would not be that of the text on the
                // button.
                SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
                RECT text{};
                const std::wstring label = ItemText(w.window, id);
                // DT_CALCRECT only measures and draws nothing; it needs an empty rectangle to
                // start from. DT_HIDEPREFIX keeps the ampersand that marks the access key out of
                // the width.
                DrawTextW(dc, label.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_HIDEPREFIX);
                ReleaseDC(button, dc);
                EXPECT_LT(text.right - text.left, place.right - place.left) << id;
            }
            pbtest::ClickButton(w.window, c.answer);
        });
        // Only Cancel leads back to the editor, which then needs one more handler. Yes and No both
        // end it.
        if (c.answer == IDCANCEL) {
            modal.Expect([&](const pbtest::ModalWindow& w) {
                EXPECT_EQ(w.templateId, IDD_ENTRY_EDITOR) << "back in the editor, nothing written";
                EXPECT_EQ(ItemText(w.window, IDC_ENTRY_PHONE), mine.phone);
                pbtest::ClickButton(w.window, IDCANCEL);
            });
        }
        RunEntryEditor(false);
        // Checked at the end of each case, so that a window that failed to appear is reported with
        // its own case and cannot shift the handlers of the next.
        modal.Verify();
        Strings kept;
        // Both names are looked up, because after a renaming the entry can be under either, and an
        // entry under both would mean that it was added instead of overwritten.
        for (const std::wstring& name : {std::wstring(L"Carter"), std::wstring(L"Carter-Smith")}) {
            const Entry e = Stored(name, L"060 444");
            if (!e.name.empty())
                kept.push_back(e.name + L"|" + e.organization + L"|" + e.phone);
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(Stored(L"Adams", L"050 333"), kPeople[0]) << "nothing else changes";
    }
}

// Nothing of the editor's would be lost: an entry changed elsewhere that the user did not touch (or changed
// to exactly what the other program wrote) is kept without a question.
TEST_F(EditorTest, AnUntouchedEntryChangedElsewhereKeepsTheOtherVersionWithoutAQuestion)
{
    const std::wstring path = Path(L"untouched.xpb");
    MakeBook(path, kPeople);
    CPhonebook other(nullptr);
    ASSERT_TRUE(other.GetDB().Reopen(path.c_str(), false));
    Select({L"Carter"});
    // The handler changes the entry through the other view model and touches no field of the
    // editor. No handler is queued for a question, as none should come.
    modal.Expect([&](const pbtest::ModalWindow& w) {
        std::unique_ptr<PbeBuffer> pbe = other.GetDB().CreatePbe();
        ASSERT_EQ(other.GetDB().GetEntry(*pbe, L"Carter", L"060 444", 0xFFFF), 0);
        pbe->SetExtra(PbeBuffer::Organization, L"Other Org");
        int code = -1;
        other.GetDB().ModifyEntry(pbe->GetId(), *pbe, code);
        ASSERT_EQ(code, 0);
        pbtest::ClickButton(w.window, IDOK);
    });
    // IDOK and not IDCANCEL: for the user the editor ended normally, although the other program's
    // version stayed.
    EXPECT_EQ(RunEntryEditor(false), IDOK);
    EXPECT_EQ(Stored(L"Carter", L"060 444").organization, L"Other Org");
}

TEST(EntryWarningText, LineFeedsBecomeLineBreaksOfTheEditAndLongTextsAreCut)
{
    // The lone line feed after "a" gains a carriage return, while the pair after "b" stays one
    // pair and does not get a second carriage return.
    EXPECT_EQ(std::wstring(CEntryWarningDlg::ToDialogText(L"a\nb\r\nc").GetString()), L"a\r\nb\r\nc");
    // Longer than the buffer, so the text is cut to one character less than its size; the last
    // place belongs to the terminating null.
    const std::wstring longText(600, L'x');
    EXPECT_EQ(CEntryWarningDlg::ToDialogText(longText.c_str()).GetLength(), CEntryWarningDlg::kMessageBufferSize - 1);
    // A line break that does not fit whole is left out.
    const std::wstring edge = std::wstring(502, L'x') + L"\n";
    // Converted in full, 502 characters and a line break would make 504. The expected text ends
    // after the 502, with no single carriage return left at its end.
    EXPECT_EQ(std::wstring(CEntryWarningDlg::ToDialogText(edge.c_str()).GetString()), std::wstring(502, L'x'));
}

// ---- Group editor ---------------------------------------------------------------------------------------

class GroupTest : public EditorTest
{
protected:
    // Runs the group editor as the main window does; false when Begin refused.
    bool RunGroupEditor(bool newGroup, bool readOnly = false)
    {
        // A group is identified by the low word of its row's item value. A new group has no row
        // yet and starts with 0, as does a run without a selected row.
        WORD id = 0;
        if (!newGroup) {
            const int row = model->GetSelectedRow();
            id = row >= 0 ? static_cast<WORD>(primary->GetItemParam(row) & 0xFFFF) : 0;
        }
        bool begun = false;
        {
            // The inner block ends the editor's life before the checks below, because its
            // destructor is what detaches the member list and makes the main list current again.
            CPhonebookGroupDlg editor(id);
            // Has to come before Begin, which combines this wish with the read-only state of the
            // book itself.
            editor.SetReadOnly(readOnly);
            begun = editor.Begin(model.get(), newGroup);
            // Begin can refuse, and then no dialog may be shown. The editor is destroyed all the
            // same, so the checks below cover a refused start too.
            if (begun)
                editor.Run(mainDialog);
        }
        // The editor gave the view model its primary list back.
        EXPECT_EQ(model->GetSecondaryList(), nullptr);
        EXPECT_TRUE(model->IsUsingPrimary());
        model->UsePrimaryList(primary.get());
        return begun;
    }
    // The names in the first column, in the order shown. Tests that are not about that order sort
    // the result before comparing.
    static Strings MemberRows(HWND dialog) { return ColumnTexts(GetDlgItem(dialog, IDC_GROUP_MEMBERS), 0); }
};

TEST_F(GroupTest, ANewGroupStartsWithTheSelectedEntriesAndIsStoredWithThemOnOk)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Old", {}}});
    // The group is selected along with the entries on purpose: its row has no fax number, and that
    // is how the editor tells it apart and leaves it out.
    Select({L"Adams", L"Carter", L"[Old]", L"miller"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_GROUP_EDITOR);
        EXPECT_EQ(w.title, Text(TextId::NewGroup));
        EXPECT_EQ(ItemText(w.window, IDC_GROUP_NAME_LABEL), Text(TextId::LabelGroupName));
        // Selected without a list wrapper to see the order (all at once): the list's order; the group row
        // is left out.
        EXPECT_EQ(MemberRows(w.window), (Strings{L"Adams", L"Carter", L"miller"}));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w.window, IDC_GROUP_ADD)));
        // Remove needs a selected member, and the copied rows arrive unselected.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w.window, IDC_GROUP_REMOVE)));
        HWND name = GetDlgItem(w.window, IDC_GROUP_NAME);
        // The group editor's own limit, which is lower than the 31 characters of an entry's name.
        EXPECT_EQ(static_cast<int>(SendMessageW(name, EM_GETLIMITTEXT, 0, 0)), 29);
        for (wchar_t ch : std::wstring(L"Te[am]|s"))
            TypeChar(name, ch);
        EXPECT_EQ(pbtest::WindowText(name), L"Teams");
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_TRUE(RunGroupEditor(true));
    EXPECT_EQ(Members(L"Teams"), (Strings{L"Adams", L"Carter", L"miller"}));
}

TEST_F(GroupTest, AnEmptyNameIsRefusedWithAMessageAndTheEditorStaysOpen)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    // Used twice. Each call queues one more handler, so the order of the calls among the other
    // expectations is the order in which the windows appear.
    const auto expectRefusal = [this] {
        modal.Expect([](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox);
            EXPECT_EQ(w.title, Text(TextId::RequiredFieldTitle));
            EXPECT_NE(w.text.find(Text(TextId::GroupNameEmpty)), std::wstring::npos) << w.Describe();
            pbtest::PressKey(w.window, VK_RETURN);
        });
    };
    modal.Expect(IDOK);  // OK with no name
    expectRefusal();
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(HasFocus(w.window, IDC_GROUP_NAME));
        // A name of blanks only is no name either.
        SetDlgItemTextW(w.window, IDC_GROUP_NAME, L"  ");
        pbtest::ClickButton(w.window, IDOK);
    });
    expectRefusal();
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(HasFocus(w.window, IDC_GROUP_NAME));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunGroupEditor(true);
    // A group would appear here in brackets, so the three plain names show that neither refused
    // attempt added one.
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"Adams", L"Carter", L"miller"}));
}

TEST_F(GroupTest, AnExistingGroupShowsItsMembersAndOkWritesRemovalsAndTheNewName)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Adams", L"miller"}}});
    Select({L"[Buyers]"});
    // Cancel after removing a member changes nothing.
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::GroupEditorTitle));
        EXPECT_EQ(ItemText(w.window, IDC_GROUP_NAME), L"Buyers");
        Strings rows = MemberRows(w.window);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (Strings{L"Adams", L"miller"}));
        SelectRows(GetDlgItem(w.window, IDC_GROUP_MEMBERS), {0});
        pbtest::ClickButton(w.window, IDC_GROUP_REMOVE);
        // Only the number is checked, because the row removed was the first one, whichever member
        // that is.
        EXPECT_EQ(MemberRows(w.window).size(), 1u);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    // True means only that the editor could open; it says nothing about whether the user left it
    // with OK or Cancel.
    EXPECT_TRUE(RunGroupEditor(false));
    EXPECT_EQ(Members(L"Buyers"), (Strings{L"Adams", L"miller"}));

    model->Refresh(true);
    Select({L"[Buyers]"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        HWND list = GetDlgItem(w.window, IDC_GROUP_MEMBERS);
        const Strings rows = MemberRows(w.window);
        // Takes the row from the names as shown, since the order of the members is not part of
        // what is tested.
        SelectRows(list, {static_cast<int>(std::find(rows.begin(), rows.end(), L"miller") - rows.begin())});
        pbtest::ClickButton(w.window, IDC_GROUP_REMOVE);
        SetItemText(w.window, IDC_GROUP_NAME, L"Clients");
        // One OK carries both changes: the group is renamed first, then miller, who was listed at
        // the start and is missing now, is taken out, all within one batch.
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_TRUE(RunGroupEditor(false));
    EXPECT_EQ(Members(L"Buyers"), Strings{});
    EXPECT_EQ(Members(L"Clients"), (Strings{L"Adams"}));
}

// A member whose number holds a character the list does not show elsewhere ("/") is still listed, and only
// the members the user removed leave the group: OK with nothing changed keeps every member.
TEST_F(GroupTest, EveryMemberIsListedAndOnlyTheRemovedOnesLeaveTheGroup)
{
    // Only Baker's number holds the unusual character, so a list that left such numbers out would
    // show two members instead of three.
    const std::vector<Entry> people = {{L"Adams", L"050 333", L"", L"", L"", L""},
                                       {L"Baker", L"030/111", L"", L"", L"", L""},
                                       {L"Carter", L"060 444", L"", L"", L"", L""}};
    MakeBook(Path(L"book.xpb"), people, {{L"Team", {L"Adams", L"Baker", L"Carter"}}});
    Select({L"[Team]"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        HWND list = GetDlgItem(w.window, IDC_GROUP_MEMBERS);
        Strings rows = MemberRows(w.window);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (Strings{L"Adams", L"Baker", L"Carter"}));
        const Strings names = ColumnTexts(list, 0);
        const Strings numbers = ColumnTexts(list, 1);
        const auto baker = std::find(names.begin(), names.end(), L"Baker") - names.begin();
        // A failed search gives the position past the end, which equals the number of names. The
        // test stops here then, before that position is used as an index.
        ASSERT_LT(static_cast<size_t>(baker), numbers.size());
        EXPECT_EQ(numbers[baker], L"030/111") << "the number as stored";
        // With nothing removed, no member is taken out. OK still offers all three to the store,
        // which answers 22 for each, already a member, and the editor does not count that as a
        // refusal.
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_TRUE(RunGroupEditor(false));
    EXPECT_EQ(Members(L"Team"), (Strings{L"Adams", L"Baker", L"Carter"}));

    model->Refresh(true);
    Select({L"[Team]"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        const Strings rows = MemberRows(w.window);
        SelectRows(GetDlgItem(w.window, IDC_GROUP_MEMBERS),
                   {static_cast<int>(std::find(rows.begin(), rows.end(), L"Adams") - rows.begin())});
        // The editor remembers the three members it showed at the start. Adams is the only one of
        // them no longer in the list, so only Adams is taken out of the group.
        pbtest::ClickButton(w.window, IDC_GROUP_REMOVE);
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_TRUE(RunGroupEditor(false));
    EXPECT_EQ(Members(L"Team"), (Strings{L"Baker", L"Carter"}));
}

// On a book another program keeps busy, OK is one change: it says once that the book is in use, adds
// nothing (neither the group nor its members) and leaves the editor open; OK once the book is free writes it.
TEST_F(GroupTest, OkOnABookInUseSaysSoOnceChangesNothingAndWritesOnceTheBookIsFree)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople);
    Select({L"Adams", L"miller"});
    std::unique_ptr<pbtest::HeldBookLock> other;
    modal.Expect([&](const pbtest::ModalWindow& w) {
        SetItemText(w.window, IDC_GROUP_NAME, L"Clients");
        // Taken after the editor has filled its list and the name is set, so that OK is the first
        // step to meet the busy book.
        other = std::make_unique<pbtest::HeldBookLock>(path);
        ASSERT_TRUE(other->Holding());
        pbtest::ClickButton(w.window, IDOK);
    });
    // One message only: OK stops when the batch cannot begin, before the group or any of its
    // members is tried.
    ExpectMessageBox(Text(TextId::ChangeFailedTitle), Text(TextId::StoreReasonInUse), IDOK);
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_GROUP_EDITOR) << "the editor stays open";
        other.reset();
        EXPECT_EQ(BookNames(path), (Strings{L"Adams", L"Carter", L"miller"})) << "nothing added";
        // The same dialog again. The failed attempt did not mark the group as existing, so this OK
        // adds it as new, together with both members.
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_TRUE(RunGroupEditor(true));
    EXPECT_EQ(Members(L"Clients"), (Strings{L"Adams", L"miller"}));
    EXPECT_EQ(BookNames(path), (Strings{L"Adams", L"Carter", L"[Clients]", L"miller"}));
}

// A group that cannot be read is not opened: the user is told why.
TEST_F(GroupTest, AGroupThatCannotBeReadIsNotOpened)
{
    const std::wstring path = Path(L"book.xpb");
    MakeBook(path, kPeople, {{L"Buyers", {L"Adams"}}});
    Select({L"[Buyers]"});
    // Lives until the end of the test, so the book is still busy when the editor tries to read the
    // group.
    const auto other = ChangeAndHoldElsewhere(path);
    ExpectStoreMessage(Text(TextId::OpenFailedTitle), Text(TextId::StoreReasonInUse));
    // Begin gave false, so Run was never called; the only window is the message queued above.
    EXPECT_FALSE(RunGroupEditor(false));
}

TEST_F(GroupTest, AMembershipTheStoreRefusesIsShownAndTheEditorStaysOpen)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Adams"}}, {L"Other", {}}});
    Select({L"[Buyers]"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        // A group row among the members: the store refuses to make a group a member.
        auto* members =
            reinterpret_cast<CPhonebookGroupDlg*>(GetWindowLongPtrW(w.window, GWLP_USERDATA))->GetMemberList();
        ASSERT_NE(members, nullptr);
        // Put straight into the member list, because the dialogs offer no way to do it: the group
        // editor skips rows without a fax number, and the add-members dialog lists no groups.
        primary->CopyItemTo(RowOf(L"[Other]"), *members);
        // The rename goes through and Adams is answered with "already a member"; the group row is
        // refused for another reason. The batch is therefore given up and the message shown.
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_MESSAGE) << w.Describe();
        EXPECT_EQ(w.title, Text(TextId::GroupEditorTitle));
        EXPECT_NE(w.text.find(L"Buyers"), std::wstring::npos) << w.Describe();
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });
    modal.Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_GROUP_EDITOR) << "the editor stays open";
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    RunGroupEditor(false);
    // Nothing of the refused change was kept: the group is there under its name with the member it
    // had.
    EXPECT_EQ(Members(L"Buyers"), (Strings{L"Adams"}));
}

TEST_F(GroupTest, ReadOnlyDisablesTheNameHidesAddAndRemoveAndWritesNothing)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Adams"}}});
    Select({L"[Buyers]"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w.window, IDC_GROUP_NAME)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w.window, IDC_GROUP_ADD)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(w.window, IDC_GROUP_REMOVE)));
        // A disabled control still takes text from a program, so the new name does stand in the
        // field. OK in a read-only editor ends before it reads the name.
        SetItemText(w.window, IDC_GROUP_NAME, L"Renamed");
        pbtest::ClickButton(w.window, IDOK);
    });
    EXPECT_TRUE(RunGroupEditor(false, true));
    EXPECT_EQ(Members(L"Buyers"), (Strings{L"Adams"}));
    // No group was written under the new name either.
    EXPECT_EQ(Members(L"Renamed"), Strings{});
}

TEST_F(GroupTest, BeginRefusesAnEntryRow)
{
    MakeBook(Path(L"book.xpb"), kPeople);
    Select({L"Adams"});
    // Only a group row can be opened here. Begin finds that the selected row is an entry and
    // refuses without showing a dialog.
    EXPECT_FALSE(RunGroupEditor(false));
}

TEST_F(GroupTest, ADoubleClickedMemberOpensReadOnlyInTheEntryEditor)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Carter"}}});
    Select({L"[Buyers]"});
    modal.Expect([&](const pbtest::ModalWindow& w) {
        HWND list = GetDlgItem(w.window, IDC_GROUP_MEMBERS);
        // Selected first, because the editor opens the entry only when the member list has a
        // selected row, and the entry editor loads that row.
        SelectRows(list, {0});
        // Builds the notification that a list view sends on a double-click, so the test needs no
        // mouse.
        NMITEMACTIVATE activate{};
        activate.hdr = {list, static_cast<UINT_PTR>(IDC_GROUP_MEMBERS), static_cast<UINT>(NM_DBLCLK)};
        activate.iItem = 0;
        // The entry editor runs inside this call, which returns only when it has ended. The second
        // handler below therefore runs in the middle of this one, and the Cancel that follows
        // closes the group editor last.
        SendMessageW(w.window, WM_NOTIFY, IDC_GROUP_MEMBERS, reinterpret_cast<LPARAM>(&activate));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ENTRY_EDITOR);
        // The member list is the view model's current list at this point, so the entry shown is
        // Carter, row 0 there, and not the group still selected in the main window.
        EXPECT_EQ(Shown(w.window), kPeople[1]);
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(w.window, IDC_ENTRY_NAME), GWL_STYLE) & ES_READONLY);
        pbtest::ClickButton(w.window, IDOK);
    });
    RunGroupEditor(false);
}

// ---- Add-members dialog ---------------------------------------------------------------------------------

TEST_F(GroupTest, AddMembersSearchesAddsSkipsWhatIsThereRemovesAndReplacesTheMemberListOnOk)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Adams"}}});
    Select({L"[Buyers]"});
    // The main window's search, which the dialog must neither apply nor leave changed.
    model->SetSearchText(L"buy");
    // The click does not return until the add-members dialog has closed, so the next handler
    // belongs to that dialog and the one after it to the group editor again.
    modal.Expect([&](const pbtest::ModalWindow& w) { pbtest::ClickButton(w.window, IDC_GROUP_ADD); });
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ADD_MEMBERS);
        EXPECT_EQ(w.title, Text(TextId::AddMembersTitle));
        // The prompt is a grey cue, not text that typing would append to.
        EXPECT_EQ(ItemText(w.window, IDC_ADDMEMBERS_SEARCH_TEXT), L"");
        // The cue is not part of the window text and has to be asked for with a message of its
        // own, which fills this buffer.
        wchar_t cue[256] = {};
        SendMessageW(GetDlgItem(w.window, IDC_ADDMEMBERS_SEARCH_TEXT), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue),
                     256);
        EXPECT_EQ(std::wstring(cue), Text(TextId::AddMembersSearchInitialText));
        HWND upper = GetDlgItem(w.window, IDC_ADDMEMBERS_ENTRIES);
        HWND lower = GetDlgItem(w.window, IDC_ADDMEMBERS_MEMBERS);
        // No groups above; the group editor's members below.
        EXPECT_EQ(ColumnTexts(upper, 0), (Strings{L"Adams", L"Carter", L"miller"}));
        EXPECT_EQ(ColumnTexts(lower, 0), (Strings{L"Adams"}));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w.window, IDC_ADDMEMBERS_REMOVE)));
        // Adams is there already: adding all three adds two, the lowest first on top.
        SelectRows(upper, {0, 1, 2});
        pbtest::ClickButton(w.window, IDC_ADDMEMBERS_ADD);
        EXPECT_EQ(ColumnTexts(lower, 0), (Strings{L"miller", L"Carter", L"Adams"}));
        // Adding clears the selection above, which in turn disables Add until the user selects
        // something again.
        EXPECT_EQ(SelectedRows(upper), std::vector<int>{});
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w.window, IDC_ADDMEMBERS_ADD)));
        // The search narrows the upper list only.
        SetItemText(w.window, IDC_ADDMEMBERS_SEARCH_TEXT, L"car");
        // Setting the text of a single-line edit control reports a change just as typing does, and
        // the calls are direct, so the list is already narrowed here.
        EXPECT_EQ(ColumnTexts(upper, 0), (Strings{L"Carter"}));
        EXPECT_EQ(ColumnTexts(lower, 0).size(), 3u);
        // Row 0 is miller, added last and therefore on top.
        SelectRows(lower, {0});
        pbtest::ClickButton(w.window, IDC_ADDMEMBERS_REMOVE);
        EXPECT_EQ(ColumnTexts(lower, 0), (Strings{L"Carter", L"Adams"}));
        pbtest::ClickButton(w.window, IDOK);
    });
    modal.Expect([&](const pbtest::ModalWindow& w) {
        // OK in the inner dialog replaced the editor's list, order included. Nothing has reached
        // the store yet; that takes the OK below.
        EXPECT_EQ(MemberRows(w.window), (Strings{L"Carter", L"Adams"}));
        pbtest::ClickButton(w.window, IDOK);
    });
    RunGroupEditor(false);
    // The store's members come back sorted, hence the other order than in the list above. Adams
    // was in the group already, so only Carter joined.
    EXPECT_EQ(Members(L"Buyers"), (Strings{L"Adams", L"Carter"}));
    // The search typed there was the dialog's own: the main window's comes back.
    EXPECT_EQ(std::wstring(model->GetSearchText().GetString()), L"buy");
}

TEST_F(GroupTest, CancelInAddMembersLeavesTheGroupEditorsListAsItWas)
{
    MakeBook(Path(L"book.xpb"), kPeople, {{L"Buyers", {L"Adams"}}});
    Select({L"[Buyers]"});
    modal.Expect([&](const pbtest::ModalWindow& w) { pbtest::ClickButton(w.window, IDC_GROUP_ADD); });
    modal.Expect([&](const pbtest::ModalWindow& w) {
        // Carter and miller, the two who are not members yet, so that Cancel has a real change to
        // drop.
        SelectRows(GetDlgItem(w.window, IDC_ADDMEMBERS_ENTRIES), {1, 2});
        pbtest::ClickButton(w.window, IDC_ADDMEMBERS_ADD);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(MemberRows(w.window), (Strings{L"Adams"}));
        // OK and not Cancel: the group editor writes whatever its list holds, so rows that had
        // slipped through from the cancelled dialog would end up in the group.
        pbtest::ClickButton(w.window, IDOK);
    });
    RunGroupEditor(false);
    EXPECT_EQ(Members(L"Buyers"), (Strings{L"Adams"}));
}

}  // namespace
