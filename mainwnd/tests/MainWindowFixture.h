// The main window's test fixture, shared by its test files: the main window over a hidden owner,
// books written through the store library on drive C:, and the checks several files make.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commdlg.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "AboutDlg.h"
#include "BookFixture.h"
#include "CPhonebook.h"
#include "ConvertPhonebookDlg.h"
#include "ListViewUIControl.h"
#include "ModalResponder.h"
#include "TestFiles.h"
#include "TestLists.h"
#include "PhoneBookDlg.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace mainwndtest {

using pbtest::ExeFolder;
using pbtest::Text;

// The main window's title with a book open: text id's pattern with the book's file name.
inline std::wstring BookTitle(UINT id, const std::wstring& path)
{
    CPString title;
    title.Format(TextResourceLoader::LoadStringW(id).GetString(), path.substr(path.find_last_of(L"\\/") + 1).c_str());
    return title.GetString();
}

// The search field's cue banner (the grey prompt shown while it is empty).
inline std::wstring CueBanner(HWND edit)
{
    wchar_t text[256] = {};
    SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(text), 256);
    return text;
}

// A folder of its own for one test, on drive C: inside the Wine prefix.
inline std::wstring TestFolder()
{
    return pbtest::TestFolder(L"mainwnd");
}

// The hidden top window of the process entry: counts the WM_CLOSE the main window posts to it.
struct OwnerWindow
{
    static inline int closes = 0;
    HWND window = nullptr;

    OwnerWindow()
    {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_CLOSE) {
                ++closes;
                return 0;
            }
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MainWindowTestOwner";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        closes = 0;
    }
    ~OwnerWindow() { DestroyWindow(window); }
};

// One main window over a hidden owner, destroyed (without closing) at the end of the test.
struct MainWindow
{
    OwnerWindow owner;
    CPhoneBookDlg dialog;
    HWND window = nullptr;
    // The -p option (never written unless a test copies to it; empty: started without one).
    std::wstring personalBook = L"C:\\pb-tests-personal.xpb";

    HWND Open(const std::wstring& bookPath = L"", bool readOnlyRequest = false)
    {
        dialog.SetPersonalBookPath(personalBook.c_str());
        dialog.SetBookPath(bookPath.c_str());
        dialog.SetReadOnlyRequest(readOnlyRequest);
        window = dialog.Create(owner.window);
        if (window)
            ShowWindow(window, SW_SHOW);
        pbtest::PumpMessages();
        return window;
    }
    ~MainWindow()
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }

    HWND Item(int id) const { return GetDlgItem(window, id); }
    HWND List() const { return Item(IDC_MAIN_LIST); }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    std::wstring Title() const { return pbtest::WindowText(window); }
    int Rows() const { return pbtest::RowCount(List()); }
    int Selected() const { return static_cast<int>(pbtest::SelectedRows(List()).size()); }
    std::wstring Cell(int row, int column) const { return pbtest::CellText(List(), row, column); }
    std::vector<std::wstring> Names() const { return pbtest::ColumnTexts(List(), 0); }
    // What the list does when the user clicks rows: the selection changes and the list notifies the window.
    void Select(std::initializer_list<int> rows) const { pbtest::SelectRows(List(), rows); }
    // Typing into the search field: select what is there, then one WM_CHAR per character; the list shows
    // the result once the window has handled its messages.
    void Type(const std::wstring& text) const
    {
        HWND search = Item(IDC_MAIN_SEARCH_TEXT);
        SendMessageW(search, EM_SETSEL, 0, -1);
        for (wchar_t c : text)
            SendMessageW(search, WM_CHAR, c, 1);
        pbtest::PumpMessages(window);
    }
    void ClickHeader(int column) const
    {
        NMLISTVIEW note{};
        note.hdr.hwndFrom = List();
        note.hdr.idFrom = IDC_MAIN_LIST;
        note.hdr.code = LVN_COLUMNCLICK;
        note.iItem = -1;
        note.iSubItem = column;
        SendMessageW(window, WM_NOTIFY, IDC_MAIN_LIST, reinterpret_cast<LPARAM>(&note));
    }
    // What the shell sends when files are dropped on the window.
    void Drop(const std::vector<std::wstring>& files) const
    {
        size_t chars = 1;
        for (const auto& f : files)
            chars += f.size() + 1;
        HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
        for (const auto& f : files) {
            wcscpy(out, f.c_str());
            out += f.size() + 1;
        }
        *out = 0;
        GlobalUnlock(memory);
        SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
        // Whatever the window made of the drop, it has finished it: the shell's memory is freed.
        EXPECT_EQ(GlobalFlags(memory), static_cast<UINT>(GMEM_INVALID_HANDLE)) << "drop not finished";
        pbtest::PumpMessages();
    }
};

inline std::wstring MakeBook(const std::wstring& path, bool current, int entries, int groups)
{
    const std::wstring error = fixture::WriteBook(path, current, fixture::SampleBook(entries, groups));
    EXPECT_EQ(error, L"");
    return path;
}

inline bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The store binding's message about a book that cannot be opened, answered with its button.
inline void ExpectOpenFailure(const std::wstring& path)
{
    pbtest::Modal().Expect([path](const pbtest::ModalWindow& w) {
        EXPECT_EQ(w.title, Text(TextId::OpenFailedTitle));
        EXPECT_NE(w.text.find(path), std::wstring::npos) << w.Describe();
        pbtest::ClickButton(w.window, w.buttonIds.empty() ? IDOK : w.buttonIds.front());
    });
}

// Where a control sits, in client coordinates of its parent.
inline RECT PlaceOf(HWND control)
{
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

}  // namespace mainwndtest
