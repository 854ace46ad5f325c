// The main window's commands: New book, Save a copy, Copy to the personal book, the book menu, Import and
// Export.
#include "HeldBookLock.h"
#include "MainWindowFixture.h"
#include "RecentBooks.h"

namespace {

using namespace mainwndtest;

// ---- New book and Save a copy ---------------------------------------------------------------------------

// Answers the next file dialog with path and OK.
void ExpectFileDialog(const std::wstring& title, const std::wstring& path)
{
    pbtest::Modal().Expect([title, path](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, title);
        SendMessageW(w.window, CDM_SETCONTROLTEXT, 0x47c, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessageW(w.window, CDM_SETCONTROLTEXT, 0x480, reinterpret_cast<LPARAM>(path.c_str()));
        pbtest::ClickButton(w.window, IDOK);
    });
}

TEST(MainWindow, SaveACopyWorksOnTheCopyFromThenOn)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 5, 1);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        const std::wstring copy = dir + (readOnlyRequest ? L"copy-ro.xpb" : L"copy.xpb");
        MainWindow main;
        ASSERT_TRUE(main.Open(original, readOnlyRequest));
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), copy);
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(copy.c_str()));
        EXPECT_EQ(main.Rows(), 6);
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        // The copy is shown as the original was: read-only when that was asked for at start.
        EXPECT_EQ(main.dialog.GetPhonebook()->GetDB().IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Title(),
                  BookTitle(readOnlyRequest ? TextId::MainWindowTitleWithBookReadOnly : TextId::MainWindowTitleWithBook,
                            copy));
        std::wstring error;
        EXPECT_EQ(fixture::ReadBook(copy, true, &error), fixture::ReadBook(original, true, &error));
        EXPECT_EQ(error, L"");
    }
}

TEST(MainWindow, SaveACopyThatFailsSaysWhyAndKeepsTheBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        MainWindow main;
        ASSERT_TRUE(main.Open(original, readOnlyRequest));
        // A target that another program holds open without sharing: the file dialog asks whether to replace
        // it, the copy fails, and the system's words are shown with the warning icon.
        const std::wstring target = dir + L"held.xpb";
        HANDLE holder = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), target);
        pbtest::Modal().Expect(IDYES);
        pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_FALSE(w.text.empty());
            pbtest::ClickButton(w.window, IDOK);
        });
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        CloseHandle(holder);
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        // The book comes back as it was opened, read-only when that was asked for, with its rows shown.
        EXPECT_EQ(main.dialog.GetPhonebook()->GetDB().IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Rows(), 3);
    }
}

// Save a copy reads the book while no other program can commit to it: one that keeps the book busy past the
// store's wait makes the copy fail with the system's words, and no half-written copy is left.
TEST(MainWindow, SaveACopyOfABookAnotherProgramKeepsBusyCopiesNothing)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        MainWindow main;
        ASSERT_TRUE(main.Open(original, readOnlyRequest));
        const std::wstring target = dir + L"copy.xpb";
        auto other = std::make_unique<pbtest::HeldBookLock>(original);
        ASSERT_TRUE(other->Holding());
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), target);
        pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_FALSE(w.text.empty());
            other.reset();  // the book is free again when the window opens it once more
            pbtest::ClickButton(w.window, IDOK);
        });
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        EXPECT_FALSE(Exists(target));
        EXPECT_FALSE(Exists(dir + L"~copy.xpb.tmp"));
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
    }
}

TEST(MainWindow, SaveACopyProposesACopysNameAndRefusesTheOpenBookItself)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"Sample.xpb", true, 3, 0);
    std::wstring error;
    const auto before = fixture::ReadBook(original, true, &error);
    MainWindow main;
    ASSERT_TRUE(main.Open(original, false));
    // Enter, Enter on what the dialog proposes makes a copy beside the book, never the book itself.
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        wchar_t name[MAX_PATH] = {};
        SendMessageW(w.window, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(name));
        EXPECT_EQ(std::wstring(name), L"Sample - Copy.xpb");
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
    pbtest::Modal().Verify();

    // The book's own path, also spelt in other letter case: refused with a message before anything is
    // closed; the book stays open with its rows.
    for (const std::wstring& target : {original, dir + L"SAMPLE.XPB"}) {
        ExpectFileDialog(Text(TextId::SaveCopyDialogTitle), target);
        pbtest::Modal().Expect(IDYES);  // replace the existing file?
        pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
            EXPECT_TRUE(w.messageBox) << w.Describe();
            EXPECT_EQ(w.title, Text(TextId::SaveCopyDialogTitle));
            EXPECT_EQ(w.text, Text(TextId::SaveCopyOverOpenBook));
            pbtest::ClickButton(w.window, IDOK);
        });
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_SAVE_COPY, 0);
        pbtest::Modal().Verify();
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_EQ(main.Rows(), 3);
        EXPECT_EQ(fixture::ReadBook(original, true, &error), before);
        EXPECT_EQ(error, L"");
    }
}

TEST(MainWindow, NewBookCreatesAnEmptyBookAndLockedWindowsOfferNoBookCommands)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 4, 0);
    const std::wstring created = dir + L"created.xpb";
    {
        MainWindow main;
        ASSERT_TRUE(main.Open(original));
        main.Type(L"Ada");
        ExpectFileDialog(Text(TextId::NewBookDialogTitle), created);
        SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
        pbtest::Modal().Verify();
        EXPECT_TRUE(Exists(created));
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(created.c_str()));
        EXPECT_EQ(main.Rows(), 0);
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_EQ(main.dialog.GetPhonebook()->GetSearchText(), CPString(L""));
        EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");
        EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
        EXPECT_EQ(main.Title(), BookTitle(TextId::MainWindowTitleWithBook, created));
    }
    {
        // Locked to its book: Ctrl+N, Ctrl+O and Ctrl+S open nothing (the responder fails on any dialog).
        MainWindow main;
        main.dialog.SetLocked(true);
        ASSERT_TRUE(main.Open(original));
        for (int command : {ID_BOOK_NEW, ID_BOOK_OPEN, ID_BOOK_SAVE_COPY})
            SendMessageW(main.window, WM_COMMAND, command, 0);
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        // Nor does a book dropped on the window take its place.
        main.Drop({created});
        EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
        EXPECT_EQ(main.Rows(), 4);
    }
}

TEST(MainWindow, NewBookCancelledWithoutABookLeavesNewBookAvailable)
{
    const std::wstring created = TestFolder() + L"first.xpb";
    MainWindow main;
    ASSERT_TRUE(main.Open());
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::NewBookDialogTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_FALSE(main.Enabled(IDC_MAIN_NEW_GROUP));

    // Asked again, the window still offers to create a book.
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), created);
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_TRUE(Exists(created));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(created.c_str()));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_ENTRY));
    EXPECT_TRUE(main.Enabled(IDC_MAIN_NEW_GROUP));
}

TEST(MainWindow, NewBookAsksBeforeReplacingABookAndNamesTheFileXpb)
{
    const std::wstring dir = TestFolder();
    const std::wstring original = MakeBook(dir + L"original.xpb", true, 4, 0);
    const std::wstring other = MakeBook(dir + L"other.xpb", true, 6, 1);
    MainWindow main;
    ASSERT_TRUE(main.Open(original));

    // An existing book: the dialog asks; No leaves it whole (and the dialog is then cancelled).
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), other);
    pbtest::Modal().Expect(IDNO);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::NewBookDialogTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    std::wstring error;
    EXPECT_EQ(fixture::ReadBook(other, true, &error).size(), 7u) << error;
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
    EXPECT_EQ(main.Rows(), 4);

    // The open book itself, replaced after Yes: closed first, then made anew and shown empty and writable.
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), original);
    pbtest::Modal().Expect(IDYES);
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(original.c_str()));
    EXPECT_EQ(main.Rows(), 0);
    EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
    EXPECT_FALSE(main.dialog.GetPhonebook()->GetDB().IsReadOnly());
    EXPECT_EQ(fixture::ReadBook(original, true, &error).size(), 0u) << error;
    EXPECT_EQ(error, L"");

    // A name typed without an extension gets ".xpb", so that the open dialog's filter shows it.
    ExpectFileDialog(Text(TextId::NewBookDialogTitle), dir + L"My New Book");
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_NEW, 0);
    pbtest::Modal().Verify();
    EXPECT_TRUE(Exists(dir + L"My New Book.xpb"));
    EXPECT_FALSE(Exists(dir + L"My New Book"));
    EXPECT_EQ(main.dialog.GetBookPath(), CPString((dir + L"My New Book.xpb").c_str()));
}

TEST(MainWindow, WithoutAPersonalBookTheCopyButtonIsHiddenAndDoesNothing)
{
    const std::wstring path = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        MainWindow main;
        main.personalBook.clear();
        ASSERT_TRUE(main.Open(path, readOnlyRequest));
        main.Select({0});
        EXPECT_FALSE(IsWindowVisible(main.Item(IDC_MAIN_COPY_TO_PERSONAL)));
        EXPECT_FALSE(main.Enabled(IDC_MAIN_COPY_TO_PERSONAL));
        // The command reached anyway (a key, a click) shows nothing (the responder fails on any window) and
        // leaves the book as it was open.
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        EXPECT_EQ(main.dialog.GetPhonebook()->GetDB().IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Title(),
                  BookTitle(readOnlyRequest ? TextId::MainWindowTitleWithBookReadOnly : TextId::MainWindowTitleWithBook,
                            path));
        EXPECT_EQ(main.Enabled(IDC_MAIN_NEW_ENTRY), !readOnlyRequest);
    }
}

// The message that ends a copy to the personal book, answered with its button.
void ExpectCopyMessage(const std::wstring& text)
{
    pbtest::Modal().Expect([text](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::CopyToPersonalBook));
        EXPECT_EQ(pbtest::WindowText(GetDlgItem(w.window, IDC_MSG_TEXT)), text);
        pbtest::ClickButton(w.window, IDC_MSG_BUTTON);
    });
}

TEST(MainWindow, CopyToThePersonalBookSaysHowManyWentWhatItHeldAndWhenItIsFull)
{
    const std::wstring dir = TestFolder();
    const std::wstring path = MakeBook(dir + L"book.xpb", true, 5, 0);
    {
        // The personal book holds the first two of the five already.
        const std::wstring personal = MakeBook(dir + L"personal.xpb", true, 2, 0);
        MainWindow main;
        main.personalBook = personal;
        ASSERT_TRUE(main.Open(path));
        main.Select({0, 1, 2, 3});
        ExpectCopyMessage(L"2 entries were copied to your personal phone book. "
                          L"The personal phone book already holds 2 of the selected entries.");
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        std::wstring error;
        EXPECT_EQ(fixture::ReadBook(personal, true, &error).size(), 4u) << error;
    }
    {
        const std::wstring full = MakeBook(dir + L"full.xpb", true, 1000, 0);
        const std::wstring other = dir + L"other.xpb";
        ASSERT_EQ(fixture::WriteBook(other, true, fixture::Book{{{L"Newcomer, Nina", L"+1 555 0100", L""}}, {}}), L"");
        MainWindow main;
        main.personalBook = full;
        ASSERT_TRUE(main.Open(other));
        main.Select({0});
        ExpectCopyMessage(L"The personal phone book is full: it can hold at most 1000 entries. "
                          L"The other selected entries were not copied.");
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        EXPECT_EQ(pbtest::Modal().Pending(), 0u);
    }
}

TEST(MainWindow, AfterACopyTheTitleAndButtonsFollowTheOpenBook)
{
    const std::wstring dir = TestFolder();
    const std::wstring path = MakeBook(dir + L"book.xpb", true, 3, 0);
    for (bool readOnlyRequest : {false, true}) {
        SCOPED_TRACE(readOnlyRequest ? "read-only request" : "writable");
        const std::wstring personal =
            MakeBook(dir + (readOnlyRequest ? L"personal-ro.xpb" : L"personal.xpb"), true, 0, 0);
        MainWindow main;
        main.personalBook = personal;
        ASSERT_TRUE(main.Open(path, readOnlyRequest));
        main.Select({1});
        EXPECT_TRUE(IsWindowVisible(main.Item(IDC_MAIN_COPY_TO_PERSONAL)));
        ExpectCopyMessage(L"One entry was copied to your personal phone book.");
        SendMessageW(main.window, WM_COMMAND, IDC_MAIN_COPY_TO_PERSONAL, 0);
        std::wstring error;
        EXPECT_EQ(fixture::ReadBook(personal, true, &error).size(), 1u) << error;
        // The open book is open as before: writable stays writable, and the window says so.
        EXPECT_TRUE(main.dialog.GetPhonebook()->IsBookOpen());
        EXPECT_EQ(main.dialog.GetPhonebook()->GetDB().IsReadOnly(), readOnlyRequest);
        EXPECT_EQ(main.Title(),
                  BookTitle(readOnlyRequest ? TextId::MainWindowTitleWithBookReadOnly : TextId::MainWindowTitleWithBook,
                            path));
        EXPECT_EQ(main.Enabled(IDC_MAIN_NEW_ENTRY), !readOnlyRequest);
        EXPECT_EQ(main.dialog.IsEditable(), !readOnlyRequest);
    }
}

TEST(MainWindow, BookMenuGreysWhatIsUnavailableAndRunsTheChosenCommand)
{
    const std::wstring book = MakeBook(TestFolder() + L"book.xpb", true, 3, 0);
    MainWindow main;
    main.dialog.SetLocked(true);
    ASSERT_TRUE(main.Open(book));
    struct Item
    {
        UINT command;
        UINT text;
        bool enabled;
        const wchar_t* shortcut;  // shown after a tab
    };
    // Locked to its book: no new book, no other book, no copy; import and export stay (writable, rows).
    // Nothing to undo or redo yet.
    const Item expected[] = {{ID_UNDO, TextId::UndoMenu, false, L"\tCtrl+Z"},
                             {ID_REDO, TextId::RedoMenu, false, L"\tCtrl+Y"},
                             {0, 0, false, L""},
                             {ID_BOOK_NEW, TextId::MenuNewBook, false, L"\tCtrl+N"},
                             {ID_BOOK_OPEN, TextId::MenuOpenBook, false, L"\tCtrl+O"},
                             {ID_BOOK_SAVE_COPY, TextId::MenuSaveCopy, false, L"\tCtrl+S"},
                             {ID_BOOK_IMPORT, TextId::MenuImport, true, L""},
                             {ID_BOOK_EXPORT, TextId::MenuExport, true, L""},
                             {ID_BOOK_EXPORT_SELECTED_VCARD, TextId::ExportSelectedAsVCard, false, L""},
                             {ID_BOOK_FIND_DUPLICATES, TextId::MenuFindDuplicates, true, L""},
                             {ID_BOOK_PRINT, TextId::MenuPrint, true, L"\tCtrl+P"},
                             {ID_ABOUT, TextId::MenuAbout, true, L""}};
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        ASSERT_TRUE(w.popupMenu) << w.Describe();
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w.window, MN_GETHMENU, 0, 0));
        ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(std::size(expected)));
        for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
            EXPECT_EQ(GetMenuItemID(menu, i), expected[i].command) << "item " << i;
            if (expected[i].command == 0)
                continue;  // the separator
            wchar_t text[100] = {};
            GetMenuStringW(menu, i, text, 100, MF_BYPOSITION);
            EXPECT_EQ(std::wstring(text), Text(expected[i].text) + expected[i].shortcut) << "item " << i;
            const bool grey = (GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED) != 0;
            EXPECT_EQ(!grey, expected[i].enabled) << "item " << i;
        }
        EndMenu();
    });
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();

    // The chosen item runs at once: About.
    pbtest::Modal().Expect(ID_ABOUT);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_ABOUT);
        pbtest::ClickButton(w.window, IDOK);
    });
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
}

// Print needs rows to print: with an empty list it is greyed in the book menu and the list's context menu,
// and Ctrl+P opens nothing.
TEST(MainWindow, PrintIsUnavailableWithoutRows)
{
    MainWindow main;
    ASSERT_TRUE(main.Open(MakeBook(TestFolder() + L"empty.xpb", true, 0, 0)));
    ASSERT_EQ(main.Rows(), 0);
    auto expectGreyPrint = [](const pbtest::ModalWindow& w) {
        ASSERT_TRUE(w.popupMenu) << w.Describe();
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w.window, MN_GETHMENU, 0, 0));
        wchar_t text[100] = {};
        ASSERT_GT(GetMenuStringW(menu, ID_BOOK_PRINT, text, 100, MF_BYCOMMAND), 0);
        EXPECT_EQ(std::wstring(text), Text(TextId::MenuPrint) + L"\tCtrl+P");
        EXPECT_NE(GetMenuState(menu, ID_BOOK_PRINT, MF_BYCOMMAND) & MF_GRAYED, 0u);
        EndMenu();
    };
    pbtest::Modal().Expect(expectGreyPrint);
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();
    pbtest::Modal().Expect(expectGreyPrint);
    SendMessageW(main.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main.List()), -1);
    pbtest::Modal().Verify();
    const size_t seen = pbtest::Modal().Seen().size();
    SendMessageW(main.window, WM_COMMAND, MAKEWPARAM(ID_BOOK_PRINT, 1), 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(pbtest::Modal().Seen().size(), seen);
}

// The selected entries, and only they, leave as contact cards through the book menu's command; without a
// selection the command does nothing.
TEST(MainWindow, ExportSelectedAsVCardWritesTheSelectedEntries)
{
    const std::wstring dir = TestFolder();
    const std::wstring book = MakeBook(dir + L"cards.xpb", true, 4, 0);
    const std::wstring cards = dir + L"selected.vcf";
    DeleteFileW(cards.c_str());
    MainWindow main;
    ASSERT_TRUE(main.Open(book));
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_EXPORT_SELECTED_VCARD, 0);  // nothing selected: no dialog
    main.Select({1, 3});
    ExpectFileDialog(Text(TextId::ExportVCardDialogTitle), cards);
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_EXPORT_SELECTED_VCARD, 0);
    pbtest::Modal().Verify();
    std::string bytes;
    {
        HANDLE file = CreateFileW(cards.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        char buffer[8192];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            bytes.append(buffer, read);
        CloseHandle(file);
    }
    // A name as a card writes it: UTF-8, commas and semicolons escaped.
    const auto utf8 = [](std::wstring text) {
        for (size_t at = text.find_first_of(L",;"); at != std::wstring::npos; at = text.find_first_of(L",;", at + 2))
            text.insert(at, 1, L'\\');
        std::string out(
            static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
        out.pop_back();
        return out;
    };
    size_t count = 0;
    for (size_t at = bytes.find("BEGIN:VCARD"); at != std::string::npos; at = bytes.find("BEGIN:VCARD", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << bytes;
    EXPECT_NE(bytes.find("VERSION:3.0"), std::string::npos);
    for (int row : {1, 3})
        EXPECT_NE(bytes.find("FN:" + utf8(main.Cell(row, 0))), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("FN:" + utf8(main.Cell(0, 0))), std::string::npos) << bytes;
}

// Import opens the dialog only while the list shows fewer than 1000 rows; the list is read again after the
// dialog whatever its result; a book that may not be changed offers no import.
TEST(MainWindow, ImportAndExportCommandsRunTheDialog)
{
    const std::wstring folder = TestFolder();
    const std::wstring full = MakeBook(folder + L"full.xpb", true, 1000, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(full));
    ASSERT_EQ(main.Rows(), 1000);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_TRUE(w.messageBox) << w.Describe();
        EXPECT_EQ(w.title, Text(TextId::BookFullTitle));
        pbtest::ClickButton(w.window, IDOK);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_IMPORT, 0);
    pbtest::Modal().Verify();
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT);
        EXPECT_EQ(w.title, Text(TextId::ExportTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_EXPORT, 0);
    pbtest::Modal().Verify();

    // A search narrows the list below 1000 rows: the import dialog opens; cancelled, it leaves the list as it
    // was (its rows, nothing read again).
    SetWindowTextW(main.Item(IDC_MAIN_SEARCH_TEXT), L"Hansen");
    pbtest::PumpMessages();
    const int narrowed = main.Rows();
    ASSERT_LT(narrowed, 1000);
    pbtest::Modal().Expect([](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.templateId, IDD_IMPORT_EXPORT);
        EXPECT_EQ(w.title, Text(TextId::ImportTitle));
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    SendMessageW(main.window, WM_COMMAND, ID_BOOK_IMPORT, 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(main.Rows(), narrowed);

    // Read-only: no import (nothing opens), export still.
    MainWindow readOnly;
    ASSERT_TRUE(readOnly.Open(MakeBook(folder + L"small.xpb", true, 3, 0), true));
    const size_t seen = pbtest::Modal().Seen().size();
    SendMessageW(readOnly.window, WM_COMMAND, ID_BOOK_IMPORT, 0);
    pbtest::Modal().Verify();
    EXPECT_EQ(pbtest::Modal().Seen().size(), seen);
}

// The recent books as the book menu lists them: the items between the two separators before About.
std::vector<std::wstring> RecentItems(HMENU menu)
{
    std::vector<std::wstring> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id < ID_BOOK_RECENT_FIRST || id >= ID_BOOK_RECENT_FIRST + RecentBooks::kMost)
            continue;
        EXPECT_EQ(GetMenuItemID(menu, i - static_cast<int>(items.size()) - 1), 0u) << "separator before the list";
        wchar_t text[MAX_PATH + 8] = {};
        GetMenuStringW(menu, i, text, MAX_PATH + 8, MF_BYPOSITION);
        items.push_back(text);
    }
    return items;
}

TEST(MainWindow, RecentBooksAreListedMostRecentFirstAndOpenFromTheBookMenu)
{
    const std::wstring dir = TestFolder();
    const std::wstring first = MakeBook(dir + L"first.xpb", true, 2, 0);
    const std::wstring second = MakeBook(dir + L"second.xpb", true, 3, 0);
    RecentBooks::Clear();
    MainWindow main;
    ASSERT_TRUE(main.Open(first));
    main.Drop({second});
    pbtest::PumpMessages(main.window);
    EXPECT_EQ(RecentBooks::Load(), (std::vector<CPString>{second.c_str(), first.c_str()}));
    EXPECT_EQ(RecentBooks::LastExisting(), CPString(second.c_str()));

    // Listed in the book menu before About, most recent first; choosing one opens it.
    pbtest::Modal().Expect([&](const pbtest::ModalWindow& w) {
        ASSERT_TRUE(w.popupMenu) << w.Describe();
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w.window, MN_GETHMENU, 0, 0));
        // Long paths are shortened in their middle; the file name stays whole.
        const std::vector<std::wstring> items = RecentItems(menu);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].substr(0, 3), L"&1 ");
        EXPECT_TRUE(items[0].ends_with(L"\\second.xpb")) << testing::PrintToString(items[0]);
        EXPECT_EQ(items[1].substr(0, 3), L"&2 ");
        EXPECT_TRUE(items[1].ends_with(L"\\first.xpb")) << testing::PrintToString(items[1]);
        EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), static_cast<UINT>(ID_ABOUT));
        EndMenu();
    });
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();
    pbtest::Modal().Expect(ID_BOOK_RECENT_FIRST + 1);
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();
    pbtest::PumpMessages(main.window);
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(first.c_str()));
    EXPECT_EQ(main.Rows(), 2);
    EXPECT_EQ(RecentBooks::Load(), (std::vector<CPString>{first.c_str(), second.c_str()}));

    // A listed book that is gone: said missing, the open book stays, and it leaves the list.
    ASSERT_TRUE(DeleteFileW(second.c_str()));
    EXPECT_EQ(RecentBooks::LastExisting(), CPString(first.c_str()));
    pbtest::Modal().Expect(ID_BOOK_RECENT_FIRST + 1);
    ExpectOpenFailure(second);
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();
    EXPECT_EQ(main.dialog.GetBookPath(), CPString(first.c_str()));
    EXPECT_EQ(RecentBooks::Load(), (std::vector<CPString>{first.c_str()}));
    RecentBooks::Clear();
}

}  // namespace

// Ctrl+Z and Ctrl+Y (the accelerators' commands) and the menu items that name the step.
TEST(MainWindow, UndoAndRedoADeletionFromTheKeysAndMenus)
{
    const std::wstring book = MakeBook(TestFolder() + L"undo.xpb", true, 3, 0);
    MainWindow main;
    ASSERT_TRUE(main.Open(book));
    const std::vector<std::wstring> before = main.Names();
    main.Select({1});
    pbtest::Modal().Expect(IDOK);
    SendMessageW(main.window, WM_COMMAND, ID_DELETE_SELECTED, 0);
    pbtest::Modal().Verify();
    ASSERT_EQ(main.Rows(), 2);
    CPString step;
    step.Format(Text(TextId::UndoStepDeleteOne).c_str(), before[1].c_str());
    CPString undoText;
    undoText.Format(Text(TextId::UndoMenuStep).c_str(), step.GetString());

    // The book menu's first item and the context menu's Undo name the step; Redo is grey.
    const auto expectUndoItems = [&](bool contextMenu) {
        pbtest::Modal().Expect([&, contextMenu](const pbtest::ModalWindow& w) {
            ASSERT_TRUE(w.popupMenu) << w.Describe();
            HMENU menu = reinterpret_cast<HMENU>(SendMessageW(w.window, MN_GETHMENU, 0, 0));
            int undo = 0;  // the book menu's first item; in the context menu, wherever Undo stands
            for (int i = 0; contextMenu && i < GetMenuItemCount(menu); ++i) {
                if (GetMenuItemID(menu, i) == ID_UNDO)
                    undo = i;
            }
            wchar_t text[200] = {};
            GetMenuStringW(menu, undo, text, 200, MF_BYPOSITION);
            EXPECT_EQ(std::wstring(text), std::wstring(undoText.GetString()) + L"\tCtrl+Z");
            EXPECT_EQ(GetMenuState(menu, undo, MF_BYPOSITION) & MF_GRAYED, 0u);
            EXPECT_EQ(GetMenuItemID(menu, undo + 1), static_cast<UINT>(ID_REDO));
            EXPECT_NE(GetMenuState(menu, undo + 1, MF_BYPOSITION) & MF_GRAYED, 0u);
            EndMenu();
        });
    };
    expectUndoItems(false);
    pbtest::ClickButton(main.window, IDC_MAIN_BOOK_MENU);
    pbtest::Modal().Verify();
    expectUndoItems(true);
    SendMessageW(main.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main.List()), -1);
    pbtest::Modal().Verify();

    // In the search field, Ctrl+Z undoes the typing, not the deletion.
    main.Type(L"x");
    SetFocus(main.Item(IDC_MAIN_SEARCH_TEXT));
    SendMessageW(main.window, WM_COMMAND, ID_UNDO, 0);
    pbtest::PumpMessages(main.window);
    EXPECT_EQ(pbtest::WindowText(main.Item(IDC_MAIN_SEARCH_TEXT)), L"");
    EXPECT_EQ(main.Rows(), 2);

    SetFocus(main.List());
    SendMessageW(main.window, WM_COMMAND, ID_UNDO, 0);
    EXPECT_EQ(main.Names(), before);
    EXPECT_EQ(pbtest::SelectedRows(main.List()), (std::vector<int>{1}));  // the row that came back
    EXPECT_TRUE(main.dialog.GetPhonebook()->GetUndo().CanRedo());
    SendMessageW(main.window, WM_COMMAND, ID_REDO, 0);
    EXPECT_EQ(main.Rows(), 2);
    std::wstring error;
    EXPECT_EQ(fixture::ReadBook(book, true, &error).size(), 2u) << error;
}
