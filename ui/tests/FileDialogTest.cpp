/*
 * Tests the file selection dialog in two ways. The filter tests split the built buffer back into
 * its strings and compare them with the loaded texts. The dialog tests open the real system
 * dialog, which blocks the thread, so a responder that presses a button is registered before Show
 * is called. Both outcomes are covered, cancelled and chosen, together with the flags and the
 * copying of a result.
 */
#include <windows.h>
#include <commdlg.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "ModalResponder.h"
#include "TestFiles.h"
#include "TextResourceLoader.h"
#include "UIFileSelectionDialog.h"

namespace {

// The buffer split at its zeros: label, pattern, label, pattern, ..., then the empty end mark.
std::vector<std::wstring> Split(const ByteBuffer& buffer)
{
    const auto* text = reinterpret_cast<const wchar_t*>(buffer.getLpbyte());
    // The buffer reports its size in bytes, so it is divided down to characters. Going by the size
    // and not by the first double zero also catches surplus characters after the end mark.
    const size_t count = buffer.getDword() / sizeof(wchar_t);
    std::vector<std::wstring> parts;
    std::wstring current;
    for (size_t i = 0; i < count; ++i) {
        // Every zero closes a string, even an empty one: \"a\", zero, \"b\", zero, zero gives the
        // three parts \"a\", \"b\" and \"\".
        if (text[i] == 0) {
            parts.push_back(current);
            current.clear();
        } else
            current.push_back(text[i]);
    }
    EXPECT_TRUE(current.empty()) << "the buffer ends with a zero";
    return parts;
}

std::wstring EnglishTexts()
{
    return pbtest::TextLibraryPath(L"en-US");
}

TEST(FileFilter, EachEntryIsLabelAndPatternWithOneMoreZeroAtTheEnd)
{
    // The labels come from the text library: with one loaded they are real, distinct texts.
    ASSERT_TRUE(TextResourceLoader::Initialize(EnglishTexts().c_str(), false));
    // Unloads the library on every way out of the test, since a failed ASSERT returns at once.
    struct Unload
    {
        ~Unload() { TextResourceLoader::Uninitialize(); }
    } unload;
    ASSERT_FALSE(TextResourceLoader::LoadStringW(2570).IsEmpty());
    // Were the two labels equal, the checks below could not notice entries in the wrong order.
    ASSERT_NE(TextResourceLoader::LoadStringW(2570).CompareNoCase(TextResourceLoader::LoadStringW(2818).GetString()),
              0);
    ASSERT_FALSE(TextResourceLoader::LoadStringW(1585).IsEmpty());

    const UINT labels[] = {2570, 2818, 3682};
    const wchar_t* const patterns[] = {L"*.csv", L"*.txt", L"*.*"};
    const ByteBuffer filter = UIFileSelectionDialog::BuildFilterList(labels, patterns);
    const auto parts = Split(filter);
    // Three entries of two strings each, plus the empty end mark.
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0], TextResourceLoader::LoadStringW(2570).GetString());
    EXPECT_EQ(parts[1], L"*.csv");
    EXPECT_EQ(parts[2], TextResourceLoader::LoadStringW(2818).GetString());
    EXPECT_EQ(parts[3], L"*.txt");
    EXPECT_EQ(parts[4], TextResourceLoader::LoadStringW(3682).GetString());
    EXPECT_EQ(parts[5], L"*.*");
    EXPECT_EQ(parts[6], L"");

    // A label that does not name its patterns gets them: the user sees which files the entry shows.
    const auto single = Split(UIFileSelectionDialog::BuildFilter(L"*.pb"));
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single[0], L"Phone Books (*.pb)");
    EXPECT_EQ(single[1], L"*.pb");
    const UINT bookLabels[] = {1585, 3682};
    // Several patterns joined by a semicolon stay one string, so two entries give 2 * 2 + 1 = 5
    // parts.
    const wchar_t* const bookPatterns[] = {L"*.xpb; *.pb", L"*.*"};
    const auto books = Split(UIFileSelectionDialog::BuildFilterList(bookLabels, bookPatterns));
    ASSERT_EQ(books.size(), 5u);
    EXPECT_EQ(books[0], L"Phone Books (*.xpb; *.pb)");
    EXPECT_EQ(books[2], L"All Files (*.*)");
}

TEST(FileDialog, FlagsAlwaysGainExplorer)
{
    UIFileSelectionDialog dialog(false, L".xpb", L"", OFN_HIDEREADONLY, ByteBuffer(), nullptr);
    EXPECT_EQ(dialog.GetFlags(), static_cast<DWORD>(OFN_HIDEREADONLY | OFN_EXPLORER));
    // Flags set later go through the same rule as those given to the constructor.
    dialog.SetFlags(0x8806);
    EXPECT_EQ(dialog.GetFlags(), 0x8806u | OFN_EXPLORER);
}

TEST(FileDialog, CancelledDialogGivesNoPath)
{
    pbtest::ModalScope scope;
    std::wstring seenTitle;
    // Registered first because Show does not return until the dialog is closed.
    scope.responder().Expect([&](const pbtest::ModalWindow& w) {
        seenTitle = w.title;
        pbtest::ClickButton(w.window, IDCANCEL);
    });
    const UINT labels[] = {1585, 3682};
    const wchar_t* const patterns[] = {L"*.xpb; *.pb", L"*.*"};
    UIFileSelectionDialog dialog(false, L".xpb", L"", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                                 UIFileSelectionDialog::BuildFilterList(labels, patterns), nullptr);
    dialog.title = L"Open a phone book";
    // A value that is not 0, so the check after Show proves that cancelling writes 0 to it and
    // reports no error.
    DWORD error = 12345;
    EXPECT_FALSE(dialog.Show(error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(dialog.GetSelectedPath().IsEmpty());
    EXPECT_EQ(seenTitle, L"Open a phone book");
}

TEST(FileDialog, ChosenFileComesBackAsTheFullPath)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"chosen-book.xpb";
    // The dialog is opened with OFN_FILEMUSTEXIST and would refuse a name that is not on disk.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);

    pbtest::ModalScope scope;
    scope.responder().Expect([&](const pbtest::ModalWindow& w) {
        // The file name box of the explorer-style dialog (cmb13, or edt1 in older layouts).
        ::SendMessageW(w.window, CDM_SETCONTROLTEXT, 0x47c, reinterpret_cast<LPARAM>(path.c_str()));
        ::SendMessageW(w.window, CDM_SETCONTROLTEXT, 0x480, reinterpret_cast<LPARAM>(path.c_str()));
        pbtest::ClickButton(w.window, IDOK);
    });
    const wchar_t* const patterns[] = {L"*.xpb"};
    const UINT labels[] = {1585};
    UIFileSelectionDialog dialog(false, L".xpb", L"", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                                 UIFileSelectionDialog::BuildFilterList(labels, patterns), nullptr);
    DWORD error = 0;
    ASSERT_TRUE(dialog.Show(error)) << "extended error " << error;
    // Compared without regard to case, as file names are on Windows.
    EXPECT_EQ(0, dialog.GetSelectedPath().CompareNoCase(path.c_str())) << dialog.GetSelectedPath().GetString();

    // A copy keeps the result.
    UIFileSelectionDialog copy(dialog);
    // Checked while the original still exists; no dialog is shown for the copy.
    EXPECT_EQ(0, copy.GetSelectedPath().CompareNoCase(path.c_str()));
    ::DeleteFileW(path.c_str());
}

}  // namespace
