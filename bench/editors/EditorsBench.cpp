// editors_bench.exe [runs]: the editors of the running PhoneBookEditor.exe, measured from this process.
//   open group   Edit on a group of 999 members until the group editor shows all 999 rows, painted
//   keystroke    one key in the add-members search field (the field emptied: 999 entries listed again;
//                a letter typed: the entries it matches), until the list is painted
//   floors       a minimal program (this executable with --floor, another process), driven the same way:
//                open: the group editor's template made into a window, the 999 rows from memory into its
//                list (repainting off, rows in, repainting on), shown and painted;
//                keystroke: the same key into the search field of a window of the add-members template,
//                whose change takes the rows shown before out, puts the rows the key finds in from memory,
//                sorts them once and repaints
// The book (999 entries and the group "Everyone" of all of them, 1000 records) is made in the temp folder.
// Prints medians, least times and the ratios to the floor (the target is at most 1.2).
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BookFixture.h"
#include "CPhonebook.h"
#include "ListViewUIControl.h"
#include "TextResourceLoader.h"
#include "resource.h"

namespace {

constexpr int kMembers = 999;
// The main window names the book it shows.
const wchar_t* const kMainTitle = L"group999.xpb - Fax Phone Book";
const wchar_t* const kGroupTitle = L"Edit Group";
const wchar_t* const kAddMembersTitle = L"Add Members to Group";
// The minimal program's windows and what it answers.
const wchar_t* const kFloorHostTitle = L"editors bench floor";
const wchar_t* const kFloorGroupTitle = L"editors bench floor: group";
const wchar_t* const kFloorAddTitle = L"editors bench floor: add members";
constexpr UINT kFloorOpen = WM_APP + 1;   // the group editor's template as a window, every row in, shown
constexpr UINT kFloorClose = WM_APP + 2;  // that window destroyed

struct Row
{
    std::wstring name, fax;
};

INT_PTR CALLBACK HostProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The order the editor shows: the user's locale, ignoring case (an ordinal comparison would put "Émile"
// after "Zander", which is not the same list).
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM context)
{
    const auto& rows = *reinterpret_cast<const std::vector<Row>*>(context);
    const std::wstring& a = rows[static_cast<size_t>(first)].name;
    const std::wstring& b = rows[static_cast<size_t>(second)].name;
    return CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE, a.c_str(),
                           static_cast<int>(std::min<size_t>(a.size(), 49)), b.c_str(),
                           static_cast<int>(std::min<size_t>(b.size(), 49)), nullptr, nullptr, 0) -
           CSTR_EQUAL;
}

// The rows into list (empty or not) with repainting off: old rows out, rows in, sorted when asked, one
// repaint.
void FillFromMemory(HWND list, const std::vector<Row>& rows, bool sort)
{
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0)
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        bench::AppendRow(list, static_cast<int>(i), rows[i].name.c_str(), rows[i].fax.c_str(), static_cast<LPARAM>(i));
    if (sort)
        SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&rows), reinterpret_cast<LPARAM>(&CompareRows));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The two columns of the editors' lists, half the list's width each, and their look (full-row selection,
// grid lines).
void SetUpColumns(HWND list)
{
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    RECT client{};
    GetClientRect(list, &client);
    const wchar_t* titles[] = {L"Name", L"Fax Number"};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.cx = (client.right - client.left) / 2;
        column.pszText = const_cast<wchar_t*>(titles[i]);
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

// A window of the minimal program made from template, titled title, its list (control listId) filled with
// rows (sorted when asked) and shown.
HWND ShowFloorWindow(UINT templateId, DLGPROC procedure, const wchar_t* title, int listId, const std::vector<Row>& rows,
                     bool sort)
{
    HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), nullptr, procedure, 0);
    SetWindowTextW(window, title);
    HWND list = GetDlgItem(window, listId);
    SetUpColumns(list);
    FillFromMemory(list, rows, sort);
    ShowWindow(window, SW_SHOW);
    return window;
}

struct FloorState
{
    std::vector<Row> all, startingWithA;
    HWND group = nullptr;
    HWND add = nullptr;
};
FloorState* g_floor = nullptr;

LRESULT CALLBACK FloorHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FloorState& floor = *g_floor;
    switch (message) {
    case kFloorOpen: {
        // What any program must do to show the group editor with its members: the dialog made from its
        // template, the rows from memory into its list (in member order: the editor does not sort them), shown.
        floor.group =
            ShowFloorWindow(IDD_GROUP_EDITOR, HostProc, kFloorGroupTitle, IDC_GROUP_MEMBERS, floor.all, false);
        return 0;
    }
    case kFloorClose:
        DestroyWindow(floor.group);
        floor.group = nullptr;
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The minimal program's add-members window: a key in its search field (emptied: every row; "a": the rows
// it finds) refills its list.
INT_PTR CALLBACK FloorAddProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_ADDMEMBERS_SEARCH_TEXT && HIWORD(wParam) == EN_CHANGE &&
        g_floor) {
        wchar_t text[8] = {};
        GetDlgItemTextW(dialog, IDC_ADDMEMBERS_SEARCH_TEXT, text, 8);
        FillFromMemory(GetDlgItem(dialog, IDC_ADDMEMBERS_ENTRIES), text[0] ? g_floor->startingWithA : g_floor->all,
                       true);
        return TRUE;
    }
    return FALSE;
}

// The minimal program (editors_bench.exe --floor): a hidden host window that answers the floor messages,
// and a shown window of the add-members template listing every row.
int RunFloor(const std::vector<Row>& all, const std::vector<Row>& startingWithA)
{
    FloorState floor{all, startingWithA};
    g_floor = &floor;
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FloorHostProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = L"EditorsBenchFloor";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, windowClass.lpszClassName, kFloorHostTitle, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                    module, nullptr);
    floor.add = ShowFloorWindow(IDD_ADD_MEMBERS, FloorAddProc, kFloorAddTitle, IDC_ADDMEMBERS_ENTRIES, floor.all, true);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int Rows(HWND list)
{
    DWORD_PTR count = 0;
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 10000, &count);
    return static_cast<int>(count);
}

// Waits (polling) for a window of the editor with that title whose list control holds rows rows.
HWND WaitFor(DWORD process, const wchar_t* title, int listId, int rows, double timeoutMs)
{
    const double end = bench::NowMs() + timeoutMs;
    while (bench::NowMs() < end) {
        if (HWND window = bench::FindProcessWindow(process, title)) {
            if (listId == 0 || Rows(GetDlgItem(window, listId)) == rows)
                return window;
        }
        Sleep(0);
    }
    return nullptr;
}

bool WaitGone(DWORD process, const wchar_t* title)
{
    const double end = bench::NowMs() + 10000;
    while (bench::NowMs() < end) {
        if (!bench::FindProcessWindow(process, title))
            return true;
        Sleep(1);
    }
    return false;
}

// Everything the editor still has to do for window, its paint included.
void Settle(HWND window, HWND list)
{
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    UpdateWindow(list);
}

void Report(const char* what, const std::vector<double>& measured, const std::vector<double>& floor)
{
    const double m = bench::Median(measured), f = bench::Median(floor);
    std::printf("%-34s median %7.1f ms (least %7.1f)   floor median %6.1f ms (least %6.1f)   ratio %.2f\n", what, m,
                bench::Least(measured), f, bench::Least(floor), f > 0 ? m / f : 0.0);
}

// The book: 999 entries and the group "Everyone" of all of them.
fixture::Book BenchBook()
{
    fixture::Book book;
    book.entries = fixture::SampleBook(kMembers, 0).entries;
    fixture::Group everyone{L"Everyone", {}};
    for (int i = 0; i < kMembers; ++i)
        everyone.members.push_back(i);
    book.groups.push_back(everyone);
    return book;
}

// The rows of every entry, and of those the letter "a" finds: a word of the name or organisation
// beginning with it.
void RowsOf(const fixture::Book& book, std::vector<Row>& all, std::vector<Row>& startingWithA)
{
    for (const fixture::Entry& e : book.entries) {
        all.push_back({e.name, e.fax});
        const std::wstring words = L" " + e.name + L" " + e.organisation;
        if (words.find(L" A") != std::wstring::npos || words.find(L" a") != std::wstring::npos)
            startingWithA.push_back({e.name, e.fax});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const fixture::Book book = BenchBook();
    std::vector<Row> all;
    std::vector<Row> startingWithA;
    RowsOf(book, all, startingWithA);
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return RunFloor(all, startingWithA);

    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    TextResourceLoader::Initialize(bench::EnglishTextLibrary().c_str(), false);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pbeditors-bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring bookPath = folder + L"group999.xpb";
    const std::wstring error = fixture::WriteBook(bookPath, true, book);
    if (!error.empty()) {
        std::printf("cannot make the book: %ls\n", error.c_str());
        return 1;
    }
    HINSTANCE module = GetModuleHandleW(nullptr);

    // The parts, in this process before the editor opens the book: the members read from the store, the
    // member list filled from them, and the add-members dialog's refresh of all entries.
    {
        ListViewUIControl primary(IDC_ADDMEMBERS_ENTRIES), members(IDC_GROUP_MEMBERS);
        HWND primaryHost = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_ADD_MEMBERS), nullptr, HostProc, 0);
        HWND membersHost = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_GROUP_EDITOR), nullptr, HostProc, 0);
        primary.Attach(primaryHost);
        members.Attach(membersHost);
        CPhonebook model(primaryHost);
        model.GetDB().SetCurrentFormat(true);
        if (model.GetDB().Open(bookPath.c_str(), 0, true)) {
            model.AttachPrimaryList(&primary);
            model.GetDB().SetSearchText(CPString());
            std::vector<double> read, fill, refresh;
            WORD groupId = 0;
            model.Refresh(true);
            for (const SharedPtr<PhonebookEntry>& record : model.GetResultList())
                if (record && record->name[0] == L'[')
                    groupId = static_cast<WORD>(record->id & 0xFFFF);
            for (int run = 0; run < runs; ++run) {
                double t0 = bench::NowMs();
                model.GetDB().LoadGroup(groupId);
                model.GetDB().GetGroupMembers(model.GetResultList());
                read.push_back(bench::NowMs() - t0);
                model.AttachSecondaryList(&members);
                model.SetupColumns(members);
                t0 = bench::NowMs();
                model.Fill(false);
                UpdateWindow(members.GetListWindow());
                fill.push_back(bench::NowMs() - t0);
                model.AttachSecondaryList(nullptr);
                t0 = bench::NowMs();
                model.Refresh(false);
                UpdateWindow(primary.GetListWindow());
                refresh.push_back(bench::NowMs() - t0);
            }
            std::printf("parts in this process: members read %.1f ms (%zu), member list filled %.1f ms, "
                        "entries refreshed %.1f ms (medians)\n",
                        bench::Median(read), model.GetResultList().size(), bench::Median(fill), bench::Median(refresh));
            model.CloseBook();
        }
        DestroyWindow(primaryHost);
        DestroyWindow(membersHost);
    }

    // The minimal program, its add-members window listing every row.
    const std::wstring self = bench::ExeFolder() + L"editors_bench.exe";
    std::wstring floorLine = L"\"" + self + L"\" --floor";
    STARTUPINFOW floorStartup{sizeof(floorStartup)};
    PROCESS_INFORMATION floorProcess{};
    if (!CreateProcessW(self.c_str(), floorLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &floorStartup,
                        &floorProcess)) {
        std::printf("cannot start the minimal program\n");
        return 1;
    }
    const DWORD floorPid = floorProcess.dwProcessId;
    HWND floorAdd = WaitFor(floorPid, kFloorAddTitle, IDC_ADDMEMBERS_ENTRIES, kMembers, 60000);
    HWND floorHost = FindWindowW(L"EditorsBenchFloor", kFloorHostTitle);
    if (!floorAdd || !floorHost) {
        std::printf("the minimal program did not show its list\n");
        TerminateProcess(floorProcess.hProcess, 1);
        return 1;
    }
    HWND floorEntries = GetDlgItem(floorAdd, IDC_ADDMEMBERS_ENTRIES);
    HWND floorSearch = GetDlgItem(floorAdd, IDC_ADDMEMBERS_SEARCH_TEXT);

    // The running editor on the book, its list narrowed to the group's row (which the refresh selects).
    const std::wstring exe = bench::ExeFolder() + L"PhoneBookEditor.exe";
    std::wstring line = L"\"" + exe + L"\" -f \"" + bookPath + L"\"";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION editor{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &editor)) {
        std::printf("cannot start %ls\n", exe.c_str());
        return 1;
    }
    const DWORD pid = editor.dwProcessId;
    int status = 1;
    do {
        HWND main = WaitFor(pid, kMainTitle, IDC_MAIN_LIST, kMembers + 1, 60000);
        if (!main) {
            std::printf("the editor's main window did not show the book\n");
            break;
        }
        SendMessageW(GetDlgItem(main, IDC_MAIN_SEARCH_TEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Everyone"));
        if (!WaitFor(pid, kMainTitle, IDC_MAIN_LIST, 1, 10000)) {
            std::printf("the search did not narrow the list to the group\n");
            break;
        }

        std::vector<double> open, openFloor;
        HWND group = nullptr;
        for (int run = 0; run < runs; ++run) {
            double t0 = bench::NowMs();
            PostMessageW(floorHost, kFloorOpen, 0, 0);
            HWND floorGroup = WaitFor(floorPid, kFloorGroupTitle, IDC_GROUP_MEMBERS, kMembers, 30000);
            if (!floorGroup)
                break;
            Settle(floorGroup, GetDlgItem(floorGroup, IDC_GROUP_MEMBERS));
            openFloor.push_back(bench::NowMs() - t0);
            SendMessageW(floorHost, kFloorClose, 0, 0);

            t0 = bench::NowMs();
            PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_EDIT_SELECTED, 1), 0);
            group = WaitFor(pid, kGroupTitle, IDC_GROUP_MEMBERS, kMembers, 30000);
            if (!group)
                break;
            Settle(group, GetDlgItem(group, IDC_GROUP_MEMBERS));
            open.push_back(bench::NowMs() - t0);
            if (run + 1 < runs) {
                PostMessageW(group, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(group, IDCANCEL)));
                WaitGone(pid, kGroupTitle);
                // The main window reads the book again after the editor: that is not part of the next open.
                Settle(main, GetDlgItem(main, IDC_MAIN_LIST));
            }
        }
        if (!group || open.size() != static_cast<size_t>(runs)) {
            std::printf("the group editor (or the floor's window) did not show the %d members\n", kMembers);
            break;
        }

        PostMessageW(group, WM_COMMAND, MAKEWPARAM(IDC_GROUP_ADD, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(group, IDC_GROUP_ADD)));
        HWND add = WaitFor(pid, kAddMembersTitle, 0, 0, 30000);
        if (!add) {
            std::printf("the add-members dialog did not open\n");
            break;
        }
        HWND search = GetDlgItem(add, IDC_ADDMEMBERS_SEARCH_TEXT);
        HWND entries = GetDlgItem(add, IDC_ADDMEMBERS_ENTRIES);
        SendMessageW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        Settle(add, entries);
        if (Rows(entries) != kMembers) {
            std::printf("the add-members dialog lists %d entries, not %d\n", Rows(entries), kMembers);
            break;
        }
        std::vector<double> typed, emptied, typedFloor, emptiedFloor, handledKey;
        int typedRows = 0;
        for (int run = 0; run < runs; ++run) {
            double t0 = bench::NowMs();
            SendMessageW(floorSearch, WM_CHAR, L'a', 1);
            Settle(floorAdd, floorEntries);
            typedFloor.push_back(bench::NowMs() - t0);

            t0 = bench::NowMs();
            SendMessageW(search, WM_CHAR, L'a', 1);
            Settle(add, entries);
            typed.push_back(bench::NowMs() - t0);
            typedRows = Rows(entries);

            t0 = bench::NowMs();
            SendMessageW(floorSearch, WM_CHAR, VK_BACK, 1);
            Settle(floorAdd, floorEntries);
            emptiedFloor.push_back(bench::NowMs() - t0);

            t0 = bench::NowMs();
            SendMessageW(search, WM_CHAR, VK_BACK, 1);
            const double handled = bench::NowMs() - t0;
            Settle(add, entries);
            emptied.push_back(bench::NowMs() - t0);
            handledKey.push_back(handled);
        }
        std::printf("book: %d entries and a group of all of them; %d runs\n", kMembers, runs);
        Report("open the group editor (999 rows)", open, openFloor);
        char label[64];
        std::snprintf(label, sizeof label, "search key \"a\" (%d rows)", typedRows);
        Report(label, typed, typedFloor);
        Report("search key Backspace (999 rows)", emptied, emptiedFloor);
        std::printf("  of which the key's own handling (until its message returned): median %.1f ms\n",
                    bench::Median(handledKey));
        if (typedRows != static_cast<int>(startingWithA.size()))
            std::printf("note: the floor for \"a\" filled %zu rows\n", startingWithA.size());
        PostMessageW(add, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(add, IDCANCEL)));
        WaitGone(pid, kAddMembersTitle);
        PostMessageW(group, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(group, IDCANCEL)));
        WaitGone(pid, kGroupTitle);
        PostMessageW(main, WM_CLOSE, 0, 0);
        status = 0;
    } while (false);
    if (WaitForSingleObject(editor.hProcess, 15000) != WAIT_OBJECT_0)
        TerminateProcess(editor.hProcess, 1);
    CloseHandle(editor.hThread);
    CloseHandle(editor.hProcess);
    PostMessageW(floorHost, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(floorProcess.hProcess, 15000) != WAIT_OBJECT_0)
        TerminateProcess(floorProcess.hProcess, 1);
    CloseHandle(floorProcess.hThread);
    CloseHandle(floorProcess.hProcess);
    return status;
}
