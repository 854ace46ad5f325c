// The duplicates dialog on its real template: what it lists, choosing the entry and the values kept, the
// merge and what the book then holds.
#include <windows.h>
#include <commctrl.h>
#include "FindDuplicatesDlg.h"
#include "ModelTestSupport.h"
#include "NumberingPlan.h"
#include "TextIds.h"
#include "resource.h"

using namespace modeltest;
using Strings = std::vector<std::wstring>;

namespace {

// The first two entries share one fax number, written once in national and once in international
// form, so they form the only group of duplicates; Lee matches nobody. The second has no
// organisation and the first no phone number, so a merge can mix values from both.
const std::vector<Entry> kBook = {
    {L"Smith, John", L"030 5550951", L"Acme", L"", L"", L""},
    {L"John Smith", L"+49 30 5550951", L"", L"030 111", L"", L""},
    {L"Lee", L"040 888", L"", L"", L"", L""},
};

std::wstring ItemText(HWND dialog, int id)
{
    return pbtest::WindowText(GetDlgItem(dialog, id));
}

// The items of a drop-down list and the one selected.
Strings Choices(HWND dialog, int id, std::wstring* selected = nullptr)
{
    HWND list = GetDlgItem(dialog, id);
    Strings items;
    const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so the items of the test books must stay below 128
        // characters.
        wchar_t text[128] = {};
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    if (selected) {
        const int at = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        *selected = at >= 0 && at < count ? items[static_cast<size_t>(at)] : L"<none>";
    }
    return items;
}

// CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
// sent by hand.
void Choose(HWND dialog, int id, int item)
{
    SendMessageW(GetDlgItem(dialog, id), CB_SETCURSEL, item, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class FindDuplicatesDlgTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The plan is needed to see 030 5550951 and +49 30 5550951 as the same number.
        model->SetNumberingPlan(*NumberingPlan::Find(L"DE"));
    }
};

}  // namespace

TEST_F(FindDuplicatesDlgTest, TheUserPicksTheEntryAndAValuePerFieldAndMerges)
{
    // The group names the entry that survives the merge, and must itself still be in the book
    // afterwards.
    MakeBook(Path(L"book.xpb"), kBook, {{L"Team", {L"John Smith"}}});
    int merged = -1;
    // Handlers are queued before Run, which blocks while the dialog is open, and are used in the
    // order the windows appear: first the dialog, then the question its Merge button raises.
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_DUPLICATES);
        EXPECT_EQ(w.title, Text(TextId::DuplicatesTitle));
        EXPECT_EQ(ItemText(w.window, IDC_DUP_SUMMARY), Text(TextId::DuplicatesFoundOne));
        HWND groups = GetDlgItem(w.window, IDC_DUP_GROUPS);
        HWND entries = GetDlgItem(w.window, IDC_DUP_ENTRIES);
        EXPECT_EQ(ColumnTexts(groups, 0), (Strings{L"Smith, John"}));
        EXPECT_EQ(ColumnTexts(groups, 2), (Strings{L"2"}));
        EXPECT_EQ(ColumnTexts(entries, 0), (Strings{L"Smith, John", L"John Smith"}));
        // The first entry is kept unless the user picks another; each field offers every value once.
        std::wstring selected;
        EXPECT_EQ(Choices(w.window, IDC_DUP_FAX, &selected), (Strings{L"030 5550951", L"+49 30 5550951"}));
        EXPECT_EQ(selected, L"030 5550951");
        // The empty value of the second entry is a choice of its own, so a field can also be
        // cleared by the merge.
        EXPECT_EQ(Choices(w.window, IDC_DUP_ORGANIZATION, &selected), (Strings{L"Acme", L""}));
        EXPECT_EQ(selected, L"Acme");
        // Picking the second entry takes all of its values; then the organisation of the first.
        SelectRows(entries, {1});
        Choices(w.window, IDC_DUP_NAME, &selected);
        EXPECT_EQ(selected, L"John Smith");
        Choices(w.window, IDC_DUP_PHONE, &selected);
        EXPECT_EQ(selected, L"030 111");
        // Item 0 is "Acme". The second entry has just set this field to empty, so this overrides
        // one field and leaves the others as picked.
        Choose(w.window, IDC_DUP_ORGANIZATION, 0);
        // The click returns only after the confirmation below has been answered, so the next
        // checks see the dialog after the merge.
        pbtest::ClickButton(w.window, IDC_DUP_MERGE);
        EXPECT_EQ(ItemText(w.window, IDC_DUP_SUMMARY), Text(TextId::DuplicatesNone));
        EXPECT_EQ(pbtest::RowCount(groups), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w.window, IDC_DUP_MERGE)));
        // Escape still closes: the focus is not left on the Merge button, now off.
        EXPECT_EQ(GetFocus(), GetDlgItem(w.window, IDCANCEL));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox);
        EXPECT_EQ(w.text, Format(TextId::DuplicatesMergeConfirm, 2, 1));
        pbtest::ClickButton(w.window, IDOK);
    });
    merged = CFindDuplicatesDlg::Run(mainDialog, *model, false);
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"John Smith", L"Lee", L"[Team]"}));
    std::unique_ptr<PbeBuffer> kept = model->GetDB().CreatePbe();
    // Finding the entry under the second spelling of the number shows that the fax value came from
    // the picked entry; the organisation below comes from the other one.
    ASSERT_EQ(model->GetDB().GetEntry(*kept, L"John Smith", L"+49 30 5550951", 0xFFFF), 0);
    EXPECT_EQ(std::wstring(kept->GetExtra(PbeBuffer::Organization)), L"Acme");
    EXPECT_EQ(std::wstring(kept->GetExtra(PbeBuffer::PhoneNumber)), L"030 111");
}

TEST_F(FindDuplicatesDlgTest, CancellingTheQuestionOrAReadOnlyBookMergesNothing)
{
    MakeBook(Path(L"book.xpb"), kBook);
    modal.Expect([&](const pbtest::ModalWindow& w) {
        pbtest::ClickButton(w.window, IDC_DUP_MERGE);
        EXPECT_EQ(pbtest::RowCount(GetDlgItem(w.window, IDC_DUP_GROUPS)), 1);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    // Answers the question raised by the Merge click above; the group must still be listed after
    // it.
    modal.Expect(IDCANCEL);
    EXPECT_EQ(CFindDuplicatesDlg::Run(mainDialog, *model, true), 0);
    EXPECT_EQ(BookNames(Path(L"book.xpb")), (Strings{L"John Smith", L"Lee", L"Smith, John"}));

    // The same book is opened again read-only, still holding both duplicates because the first run
    // changed nothing.
    model->CloseBook();
    ASSERT_TRUE(model->GetDB().Reopen(Path(L"book.xpb").c_str(), true));
    modal.Expect([&](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.rightToLeft);
        // The notice is only part of the summary here, hence a search and not a comparison.
        EXPECT_NE(ItemText(w.window, IDC_DUP_SUMMARY).find(Text(TextId::DuplicatesReadOnly)), std::wstring::npos);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w.window, IDC_DUP_MERGE)));
        // A read-only book still lists its duplicates; only merging is off.
        EXPECT_EQ(pbtest::RowCount(GetDlgItem(w.window, IDC_DUP_GROUPS)), 1);
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    EXPECT_EQ(CFindDuplicatesDlg::Run(mainDialog, *model, true), 0);
}
