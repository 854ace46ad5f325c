/*
 * Drives the modal-window responder against real message boxes, dialogs, modeless dialogs and
 * popup menus, and checks both the answers it gives and the failures it raises. A test queues its
 * answers first, because the call that shows the window blocks until the responder has acted from
 * inside that window's modal loop. It then checks the returned id against the record of windows
 * seen. Tests of the responder's own failures run the modal call in a free function and hand its
 * result back through a global. The exact counts they check need a record that is empty when each
 * test starts.
 */
#include <windows.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModalResponder.h"

namespace {

// These three are dialog template ids and must match the dialog resources linked into the test
// executable; the next two are control ids inside those templates.
constexpr int kSample = 9001;
constexpr int kSampleRtl = 9002;
constexpr int kAsking = 9003;
constexpr int kSampleText = 1001;
constexpr int kAsk = 1002;

HINSTANCE Self()
{
    return GetModuleHandleW(nullptr);
}

// Replaces the placeholder texts at WM_INITDIALOG, as the program's dialogs do; ends on OK and Cancel.
INT_PTR CALLBACK SampleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // A record that still held the template's own texts would show that the window was read
        // before this handler ran.
        SetWindowTextW(dialog, L"Replaced title");
        SetDlgItemTextW(dialog, kSampleText, L"Replaced text");
        return TRUE;
    case WM_COMMAND:
        // Keys end here too: IsDialogMessageW turns Escape into WM_COMMAND with IDCANCEL, and
        // Enter into the id of the default button.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Ask opens a nested yes/no message box; Yes ends the dialog with IDOK, No leaves it open.
INT_PTR CALLBACK AskingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == kAsk) {
        // The box runs its own modal loop inside this handler, so the dialog gets no further turn
        // until the box has been answered.
        if (MessageBoxW(dialog, L"Really?", L"Question", MB_YESNO | MB_ICONQUESTION) == IDYES)
            EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// An in-memory template: caption "Memory", one static text, OK and Cancel.
std::vector<WORD> MemoryTemplate()
{
    // A dialog template is a packed run of 16-bit words with variable-length strings, so it is
    // built word by word rather than as a struct.
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        // Low word first, which is how a DWORD lies in memory on Windows.
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&t](const wchar_t* s) {
        for (; *s; ++s)
            t.push_back(*s);
        t.push_back(0);
    };
    auto align = [&t] {
        // Each item must start on a DWORD boundary. The header takes 32 words and the static item
        // 24, so OK starts at word 56 unpadded; OK takes 15, so Cancel would start at 71 and is
        // padded to 72.
        if (t.size() % 2)
            t.push_back(0);
    };
    // DS_SETFONT promises a point size and a typeface name after the caption; without the flag
    // those words would be read as the first item.
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    dword(0);
    // Must equal the number of entries in items, since the dialog manager reads exactly this many.
    t.push_back(3);  // controls
    t.push_back(0);
    t.push_back(0);
    t.push_back(150);
    t.push_back(60);
    t.push_back(0);
    t.push_back(0);  // no menu, default class
    text(L"Memory");
    t.push_back(8);
    text(L"MS Shell Dlg");
    // A convenient source form only, not the binary layout: the loop below writes the fields in
    // the order the template needs.
    struct Item
    {
        DWORD style;
        short x, y, cx, cy;
        WORD id;
        WORD cls;
        const wchar_t* text;
    };
    // The order here is the control order, which also fixes the tab order.
    const Item items[] = {
        {WS_CHILD | WS_VISIBLE | SS_LEFT, 5, 5, 140, 20, kSampleText, 0x0082, L"From memory"},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 20, 40, 50, 14, IDOK, 0x0080, L"OK"},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 80, 40, 50, 14, IDCANCEL, 0x0080, L"Cancel"},
    };
    for (const Item& item : items) {
        align();
        dword(item.style);
        dword(0);
        t.push_back(item.x);
        t.push_back(item.y);
        t.push_back(item.cx);
        t.push_back(item.cy);
        t.push_back(item.id);
        // 0xFFFF says that the next word is a predefined class atom and not the start of a class
        // name string.
        t.push_back(0xFFFF);
        t.push_back(item.cls);
        text(item.text);
        // Zero bytes of creation data follow this item.
        t.push_back(0);
    }
    return t;
}

TEST(ModalResponder, AnswersAMessageBoxWithTheQueuedButtonAndRecordsIt)
{
    pbtest::Modal().Expect(IDNO);

    int result = MessageBoxW(nullptr, L"Delete the entry?", L"Phone book", MB_YESNO | MB_ICONWARNING);

    EXPECT_EQ(result, IDNO);
    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    // Refers into the responder's own list, so use it before another modal window or a Reset
    // changes that list.
    const pbtest::ModalWindow& box = pbtest::Modal().Seen()[0];
    EXPECT_TRUE(box.messageBox);
    EXPECT_EQ(box.title, L"Phone book");
    EXPECT_EQ(box.text, L"Delete the entry?");
    EXPECT_TRUE(box.HasButton(IDYES));
    EXPECT_TRUE(box.HasButton(IDNO));
    EXPECT_FALSE(box.HasButton(IDOK));
    EXPECT_EQ(pbtest::Modal().Pending(), 0u);
}

TEST(ModalResponder, TellsTheTemplateAndItsMirroredTwinAndShowsTextsSetAtInit)
{
    for (int id : {kSample, kSampleRtl}) {
        // Never shown; it exists so that the owner field and the disabling of the owner can be
        // observed.
        HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                     Self(), nullptr);
        pbtest::ModalWindow got;
        bool ownerDisabled = false, visible = false;
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            // Copied so that the texts and ids outlive the dialog; the copied window handle is
            // stale once the dialog closes.
            got = w;
            // Sampled inside the action, because the owner is enabled again when the dialog ends.
            ownerDisabled = !IsWindowEnabled(owner);
            visible = IsWindowVisible(w.window) != FALSE;
            pbtest::ClickButton(w.window, IDOK);
        });

        INT_PTR result = DialogBoxParamW(Self(), MAKEINTRESOURCEW(id), owner, SampleProc, 0);

        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(got.templateId, id);
        EXPECT_EQ(got.rightToLeft, id == kSampleRtl);
        EXPECT_FALSE(got.messageBox);
        EXPECT_EQ(got.owner, owner);
        EXPECT_TRUE(ownerDisabled) << "answered before the modal loop ran";
        EXPECT_TRUE(visible) << "answered before the user could see it";
        EXPECT_EQ(got.title, L"Replaced title");
        EXPECT_EQ(got.text, L"Replaced text");
        EXPECT_EQ(got.buttonIds, (std::vector<int>{IDOK, IDCANCEL}));
        EXPECT_EQ(got.buttonTexts, (std::vector<std::wstring>{L"OK", L"Cancel"}));
        DestroyWindow(owner);
    }
}

TEST(ModalResponder, AnswersADialogFromAnInMemoryTemplate)
{
    std::vector<WORD> t = MemoryTemplate();
    pbtest::Modal().Expect(IDCANCEL);

    INT_PTR result =
        DialogBoxIndirectParamW(Self(), reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, SampleProc, 0);

    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    // A template passed by pointer has no resource id to report.
    EXPECT_EQ(pbtest::Modal().Seen()[0].templateId, 0);
    EXPECT_EQ(pbtest::Modal().Seen()[0].text, L"Replaced text");
}

TEST(ModalResponder, AnswersNestedWindowsInTurnWhileTheOuterDialogStaysOpen)
{
    pbtest::Modal().Expect(kAsk);   // the dialog: Ask
    pbtest::Modal().Expect(IDNO);   //   the question: No, the dialog stays
    pbtest::Modal().Expect(kAsk);   // the dialog: Ask again
    pbtest::Modal().Expect(IDYES);  //   the question: Yes, the dialog ends

    INT_PTR result = DialogBoxParamW(Self(), MAKEINTRESOURCEW(kAsking), nullptr, AskingProc, 0);

    EXPECT_EQ(result, IDOK);
    const auto& seen = pbtest::Modal().Seen();
    // Four answers but three windows: the dialog takes the first and third answers and is recorded
    // once, while each question is a new window.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].templateId, kAsking);
    EXPECT_EQ(seen[1].title, L"Question");
    EXPECT_EQ(seen[1].text, L"Really?");
    EXPECT_EQ(seen[2].title, L"Question");
}

TEST(ModalResponder, KeysReachTheModalLoopAsAUsersWould)
{
    // PressKey only posts, so the dialog is still open when the action returns. The key is handled
    // before the loop next runs out of work, so one queued answer is enough.
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) { pbtest::PressKey(w.window, VK_ESCAPE); });
    EXPECT_EQ(DialogBoxParamW(Self(), MAKEINTRESOURCEW(kSample), nullptr, SampleProc, 0), IDCANCEL);

    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) { pbtest::PressKey(w.window, VK_RETURN); });
    EXPECT_EQ(DialogBoxParamW(Self(), MAKEINTRESOURCEW(kSample), nullptr, SampleProc, 0), IDOK);
}

TEST(ModalResponder, ExpectAnythingAnswersEveryWindowWithoutFailing)
{
    pbtest::Modal().ExpectAnything(IDOK);

    EXPECT_EQ(MessageBoxW(nullptr, L"one", L"First", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, L"two", L"Second", MB_OK), IDOK);
    EXPECT_EQ(pbtest::Modal().Seen().size(), 2u);
}

TEST(ModalResponder, LeavesModelessDialogsAlone)
{
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, Self(), nullptr);
    HWND unowned = CreateDialogParamW(Self(), MAKEINTRESOURCEW(kSample), nullptr, SampleProc, 0);
    HWND owned = CreateDialogParamW(Self(), MAKEINTRESOURCEW(kSample), owner, SampleProc, 0);
    ASSERT_TRUE(unowned && owned);

    // Drains the whole thread queue, so messages for the owned dialog are dispatched here as well.
    pbtest::PumpMessages(unowned);
    EXPECT_TRUE(IsWindow(unowned));
    // The owned one through a hand-written dialog loop, as the program's own message loop runs it.
    MSG msg;
    // PeekMessageW returns FALSE on an empty queue and ends the loop, where GetMessageW would
    // wait.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageW(owned, &msg)) {
            // Only for messages the dialog did not take; IsDialogMessageW has already dispatched
            // the others.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }

    EXPECT_TRUE(IsWindow(unowned));
    EXPECT_TRUE(IsWindow(owned));
    EXPECT_TRUE(pbtest::Modal().Seen().empty());
    // Goes before its owner, since destroying an owner destroys its owned windows too and would
    // leave this handle stale.
    DestroyWindow(owned);
    DestroyWindow(unowned);
    DestroyWindow(owner);
}

TEST(ModalResponder, AModalDialogOverAModelessOneIsStillAnswered)
{
    HWND modeless = CreateDialogParamW(Self(), MAKEINTRESOURCEW(kSample), nullptr, SampleProc, 0);
    pbtest::Modal().Expect(IDOK);

    EXPECT_EQ(MessageBoxW(modeless, L"over it", L"Nested", MB_OK), IDOK);

    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    EXPECT_EQ(pbtest::Modal().Seen()[0].title, L"Nested");
    EXPECT_TRUE(IsWindow(modeless));
    DestroyWindow(modeless);
}

// The failures below are the responder's own, caught with EXPECT_NONFATAL_FAILURE (whose statement may
// not use locals).

int g_result;

void ShowUnexpectedBox()
{
    g_result = MessageBoxW(nullptr, L"Nobody expects this", L"Surprise", MB_OK);
}

void AnswerWithAMissingButton()
{
    pbtest::Modal().Expect(IDYES);
    g_result = MessageBoxW(nullptr, L"Only OK here", L"Plain", MB_OK);
}

void LeaveAnAnswerUnused()
{
    // The scope verifies as this function returns, so the failure is raised inside the statement
    // that expects it and not at the end of the test.
    pbtest::ModalScope scope;
    scope.responder().Expect(IDOK);
}

void LeaveTheDialogOpenAfterItsAnswer()
{
    // Ask opens the question, No closes it, and the dialog then comes to its next turn with the
    // queue empty.
    pbtest::Modal().Expect(kAsk);
    pbtest::Modal().Expect(IDNO);
    g_result = static_cast<int>(DialogBoxParamW(Self(), MAKEINTRESOURCEW(kAsking), nullptr, AskingProc, 0));
}

TEST(ModalResponder, AnUnexpectedWindowFailsTheTestNamesItAndIsClosed)
{
    // MessageBoxW returns 0 only on failure, so a nonzero value afterwards shows that the box
    // opened and was ended.
    g_result = 0;
    EXPECT_NONFATAL_FAILURE(ShowUnexpectedBox(),
                            "Unexpected modal window: message box \"Surprise\" saying \"Nobody expects this\"");
    EXPECT_NE(g_result, 0) << "the message box was not closed";
}

TEST(ModalResponder, AnAnswerNamingAMissingButtonFails)
{
    g_result = 0;
    // The failure gives the id as a number: IDYES is 6.
    EXPECT_NONFATAL_FAILURE(AnswerWithAMissingButton(), "has no button 6");
    EXPECT_NE(g_result, 0);
}

TEST(ModalResponder, AnAnswerNoWindowTookFails)
{
    EXPECT_NONFATAL_FAILURE(LeaveAnAnswerUnused(),
                            "Expected a modal window answered with IDOK, but no such modal window appeared");
}

TEST(ModalResponder, ADialogLeftOpenAfterTheLastAnswerFailsAndIsClosed)
{
    g_result = 0;
    EXPECT_NONFATAL_FAILURE(LeaveTheDialogOpenAfterItsAnswer(), "still open after its answer");
    EXPECT_EQ(g_result, IDCANCEL);
}

// A popup menu over a window of the test: Open (101), a separator, Save (102), Print (103, greyed).
class PopupMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                  nullptr, Self(), nullptr);
        m_menu = CreatePopupMenu();
        AppendMenuW(m_menu, MF_STRING, 101, L"Open");
        AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(m_menu, MF_STRING, 102, L"Save");
        AppendMenuW(m_menu, MF_STRING | MF_GRAYED, 103, L"Print");
    }
    void TearDown() override
    {
        // The menu is not attached to the window, so DestroyWindow would not free it.
        DestroyMenu(m_menu);
        DestroyWindow(m_owner);
    }

public:
    // TPM_RETURNCMD makes the call return the chosen item's id, or 0 when the menu closes without
    // a choice. Public so that the free functions below can call it through g_menuTest.
    int Track() const { return TrackPopupMenu(m_menu, TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, 0, m_owner, nullptr); }

    HWND m_owner = nullptr;
    HMENU m_menu = nullptr;
};

TEST_F(PopupMenuTest, ChoosesTheQueuedItemAndRecordsTheItems)
{
    pbtest::Modal().Expect(102);

    EXPECT_EQ(Track(), 102);

    ASSERT_EQ(pbtest::Modal().Seen().size(), 1u);
    const pbtest::ModalWindow& menu = pbtest::Modal().Seen()[0];
    EXPECT_TRUE(menu.popupMenu);
    // The separator is left out, while the greyed item is listed although it cannot be chosen.
    EXPECT_EQ(menu.buttonIds, (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(menu.text, L"Open\nSave\nPrint");
}

// Stands in for the fixture's this pointer in the free functions; set it before they run and use
// it only while that test is running.
PopupMenuTest* g_menuTest;

void ShowUnexpectedMenu()
{
    g_result = g_menuTest->Track();
}

void ChooseAGreyedItem()
{
    pbtest::Modal().Expect(103);
    g_result = g_menuTest->Track();
}

TEST_F(PopupMenuTest, AnUnexpectedMenuOrAGreyedChoiceFailsAndClosesTheMenu)
{
    g_menuTest = this;
    // Starts at -1 because 0 is the expected result here, so a call that never ran would be
    // noticed.
    g_result = -1;
    EXPECT_NONFATAL_FAILURE(ShowUnexpectedMenu(), "Unexpected modal window: popup menu");
    EXPECT_EQ(g_result, 0);

    g_result = -1;
    EXPECT_NONFATAL_FAILURE(ChooseAGreyedItem(), "Popup menu has no item 103 that can be chosen");
    EXPECT_EQ(g_result, 0);
}

}  // namespace
