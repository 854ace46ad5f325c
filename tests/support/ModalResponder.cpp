#include "ModalResponder.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <sstream>

// How it works.
// The WH_CBT hook sees every top-level dialog-class window ("#32770": dialogs and message boxes) created on
// the test thread and posts a private thread message, the "turn check", naming it. A modal loop (DialogBox*,
// MessageBox*) hands every message it retrieves to IsDialogMessageW, which first offers it to the
// WH_MSGFILTER hook with MSGF_DIALOGBOX; a modeless dialog's creator has returned before any loop sees the
// check, and test pumps do not call IsDialogMessageW. So a turn check that reaches the message filter names
// a window whose modal loop is running. The turn is taken once the thread's queue holds nothing else (so
// that what the dialog posted to itself at WM_INITDIALOG has been handled); only the most recently created
// of the live candidates can own the running loop, and when a candidate goes away the turn check moves to
// the one before it. A dialog that its loop has not shown yet is waited for (a short thread timer lets the
// loop run dry once), so that every answer meets the window as the user sees it. Popup menus ("#32768")
// run a loop of their own that offers its messages to the filter with MSGF_MENU; they take their turn at
// once.

namespace pbtest {
namespace {

struct Candidate
{
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring createCaption;  // caption at creation: the template's, before WM_INITDIALOG replaced it
    bool menu = false;           // a popup menu ("#32768") rather than a dialog
    int checksQueued = 0;        // turn checks for it in the queue or waiting on a timer
    int turns = 0;               // turns taken so far
};

struct Answer
{
    int buttonId = 0;  // used when action is empty
    ModalAction action;
    std::wstring description;
};

struct State
{
    DWORD thread = 0;
    UINT checkMessage = 0;
    HHOOK cbtHook = nullptr;
    HHOOK filterHook = nullptr;
    HHOOK getMessageHook = nullptr;
    std::vector<Candidate> candidates;  // creation order
    std::deque<Answer> answers;
    bool answerAnything = false;
    int anythingButton = IDCANCEL;
    std::vector<ModalWindow> seen;
};

State& S()
{
    static State state;
    return state;
}

constexpr int kMaxDeferrals = 200;  // turn checks re-queued while the queue is busy, before acting anyway
// A modal loop shows its dialog the first time its queue runs dry (or a timer message arrives); a hidden
// dialog is given that many 10 ms timer ticks to come up before its turn is taken anyway.
constexpr int kMaxShowWaits = 50;
constexpr UINT kShowWaitMs = 10;
// What makes the queue busy: messages and key or button input waiting. Mouse moves and timers do not count
// (Wine keeps reporting a mouse move, and timers repeat).
constexpr UINT kBusyQueue = QS_POSTMESSAGE | QS_SENDMESSAGE | QS_KEY | QS_MOUSEBUTTON;

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

Candidate* FindCandidate(HWND window)
{
    for (auto& c : S().candidates)
        if (c.window == window)
            return &c;
    return nullptr;
}

// A turn check carries how often it was put back for a busy queue and how often it waited for the dialog
// to show.
struct CheckCount
{
    int deferrals = 0;
    int showWaits = 0;
};

LPARAM Pack(CheckCount count)
{
    return MAKELPARAM(count.deferrals, count.showWaits);
}

CheckCount Unpack(LPARAM lParam)
{
    return {LOWORD(lParam), HIWORD(lParam)};
}

void QueueCheck(Candidate& c, CheckCount count = {})
{
    if (PostThreadMessageW(S().thread, S().checkMessage, reinterpret_cast<WPARAM>(c.window), Pack(count)))
        ++c.checksQueued;
}

// Timers that hand a turn check back once a hidden dialog's loop has had a chance to show it.
std::map<UINT_PTR, std::pair<HWND, CheckCount>>& ShowWaits()
{
    static std::map<UINT_PTR, std::pair<HWND, CheckCount>> waits;
    return waits;
}

void CALLBACK OnShowWaitOver(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    auto it = ShowWaits().find(timer);
    if (it == ShowWaits().end())
        return;
    auto [window, count] = it->second;
    ShowWaits().erase(it);
    if (Candidate* c = FindCandidate(window)) {
        --c->checksQueued;
        QueueCheck(*c, count);
    }
}

void WaitForShow(Candidate& c, CheckCount count)
{
    UINT_PTR timer = SetTimer(nullptr, 0, kShowWaitMs, OnShowWaitOver);
    if (!timer) {
        QueueCheck(c, count);
        return;
    }
    ShowWaits()[timer] = {c.window, count};
    ++c.checksQueued;
}

// --- dialog templates --------------------------------------------------------------------------------

struct TemplateInfo
{
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short cx = 0;
    short cy = 0;
    std::wstring caption;
    std::vector<WORD> controlIds;
};

// Reads a DLGTEMPLATE or DLGTEMPLATEEX of size bytes. Returns false when it is malformed.
class TemplateReader
{
public:
    TemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool Read(TemplateInfo& info)
    {
        WORD version = 0, signature = 0;
        if (!Peek(version, 0) || !Peek(signature, 2))
            return false;
        bool extended = version == 1 && signature == 0xFFFF;
        WORD count = 0;
        if (extended) {
            DWORD help = 0;
            if (!Skip(4) || !Get(help) || !Get(info.exStyle) || !Get(info.style))
                return false;
        } else if (!Get(info.style) || !Get(info.exStyle)) {
            return false;
        }
        short x = 0, y = 0;
        if (!Get(count) || !Get(x) || !Get(y) || !Get(info.cx) || !Get(info.cy))
            return false;
        std::wstring ignored;
        if (!SzOrOrd(ignored) || !SzOrOrd(ignored) || !SzOrOrd(info.caption))
            return false;
        if (info.style & (DS_SETFONT | DS_SHELLFONT)) {
            WORD pointSize = 0;
            if (!Get(pointSize))
                return false;
            if (extended && !Skip(4))  // weight, italic, charset
                return false;
            if (!SzOrOrd(ignored))
                return false;
        }
        for (WORD i = 0; i < count; ++i) {
            Align(4);
            DWORD id = 0;
            short pos[4] = {};
            if (extended) {
                if (!Skip(12) || !Get(pos[0]) || !Get(pos[1]) || !Get(pos[2]) || !Get(pos[3]) || !Get(id))
                    return false;
            } else {
                WORD shortId = 0;
                if (!Skip(8) || !Get(pos[0]) || !Get(pos[1]) || !Get(pos[2]) || !Get(pos[3]) || !Get(shortId))
                    return false;
                id = shortId;
            }
            WORD extra = 0;
            if (!SzOrOrd(ignored) || !SzOrOrd(ignored) || !Get(extra) || !Skip(extra))
                return false;
            info.controlIds.push_back(static_cast<WORD>(id));
        }
        return true;
    }

private:
    template <class T>
    bool Peek(T& value, size_t at) const
    {
        if (at + sizeof(T) > m_size)
            return false;
        std::memcpy(&value, m_data + at, sizeof(T));
        return true;
    }
    template <class T>
    bool Get(T& value)
    {
        if (!Peek(value, m_pos))
            return false;
        m_pos += sizeof(T);
        return true;
    }
    bool Skip(size_t n)
    {
        if (m_pos + n > m_size)
            return false;
        m_pos += n;
        return true;
    }
    void Align(size_t n) { m_pos = (m_pos + n - 1) / n * n; }
    bool SzOrOrd(std::wstring& text)
    {
        text.clear();
        WORD first = 0;
        if (!Get(first))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF) {
            WORD ordinal = 0;
            return Get(ordinal);
        }
        for (WORD ch = first; ch != 0;) {
            text.push_back(static_cast<wchar_t>(ch));
            if (!Get(ch))
                return false;
        }
        return true;
    }

    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

BOOL CALLBACK CollectDialogId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(param)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> out;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        out.push_back(child);
    return out;
}

// The integer id of the template in the dialog's module that the window was made from: the same caption at
// creation, the same mirroring and all of the template's control ids present; among several, the one of the
// same client size and number of controls.
int FindTemplateId(HWND dialog, const std::wstring& createCaption)
{
    HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    if (!module)
        return 0;
    std::vector<int> ids;
    EnumResourceNamesW(module, RT_DIALOG, CollectDialogId, reinterpret_cast<LONG_PTR>(&ids));

    std::vector<WORD> childIds;
    for (HWND child : Children(dialog))
        childIds.push_back(static_cast<WORD>(GetDlgCtrlID(child)));
    std::sort(childIds.begin(), childIds.end());
    bool rtl = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    RECT client = {};
    GetClientRect(dialog, &client);

    int best = 0, bestScore = -1;
    for (int id : ids) {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
        if (!data)
            continue;
        TemplateInfo info;
        if (!TemplateReader(data, SizeofResource(module, found)).Read(info))
            continue;
        if (((info.exStyle & WS_EX_LAYOUTRTL) != 0) != rtl)
            continue;
        std::vector<WORD> wanted = info.controlIds;
        std::sort(wanted.begin(), wanted.end());
        if (!std::includes(childIds.begin(), childIds.end(), wanted.begin(), wanted.end()))
            continue;
        if (info.caption != createCaption)
            continue;
        int score = 0;
        RECT size = {0, 0, info.cx, info.cy};
        MapDialogRect(dialog, &size);
        if (size.right == client.right && size.bottom == client.bottom)
            score += 1;
        if (wanted.size() == childIds.size())
            score += 1;
        if (score > bestScore) {
            bestScore = score;
            best = id;
        }
    }
    return best;
}

// --- what a window shows --------------------------------------------------------------------------------

bool IsPushButton(HWND control)
{
    if (ClassOf(control) != L"Button")
        return false;
    LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW || type == BS_SPLITBUTTON ||
           type == BS_DEFSPLITBUTTON || type == BS_COMMANDLINK || type == BS_DEFCOMMANDLINK;
}

constexpr UINT kGetMenuOfWindow = 0x01E1;  // MN_GETHMENU: the menu a popup menu window shows

ModalWindow DescribeMenu(HWND window, const Candidate& c)
{
    ModalWindow w;
    w.window = window;
    w.owner = c.owner;
    w.className = ClassOf(window);
    w.popupMenu = true;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenuOfWindow, 0, 0));
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW item = {sizeof(item)};
        item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 256;
        if (!GetMenuItemInfoW(menu, i, TRUE, &item) || (item.fType & MFT_SEPARATOR))
            continue;
        w.buttonIds.push_back(static_cast<int>(item.wID));
        w.buttonTexts.push_back(text);
        if (!w.text.empty())
            w.text += L"\n";
        w.text += text;
    }
    return w;
}

ModalWindow Describe(HWND window, const Candidate& c)
{
    if (c.menu)
        return DescribeMenu(window, c);
    ModalWindow w;
    w.window = window;
    w.owner = c.owner;
    w.className = ClassOf(window);
    w.title = WindowText(window);
    w.text = StaticTexts(window);
    for (HWND child : Children(window)) {
        if (IsPushButton(child)) {
            w.buttonIds.push_back(GetDlgCtrlID(child));
            w.buttonTexts.push_back(WindowText(child));
        }
    }
    w.rightToLeft = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    // A message box is made by the system from a template of its own (no module of ours) and shows its
    // message in a static control with the id 0xFFFF.
    HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    bool systemModule =
        module == nullptr || module == GetModuleHandleW(L"user32.dll") || module == GetModuleHandleW(L"comctl32.dll");
    HWND messageText = GetDlgItem(window, 0xFFFF);
    w.messageBox = systemModule && messageText && ClassOf(messageText) == L"Static";
    if (!w.messageBox)
        w.templateId = FindTemplateId(window, c.createCaption);
    return w;
}

// Ends a modal window that the test did not answer, or answered wrongly, so that the test goes on.
void Dismiss(const Candidate& c)
{
    if (c.menu)
        EndMenu();
    else
        EndDialog(c.window, IDCANCEL);
}

// Chooses the item id of a popup menu with the keyboard, as a user would: down to it, then Enter.
// Returns false (and chooses nothing) when the menu has no such item or it is disabled.
bool ChooseMenuItem(HWND window, int id)
{
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenuOfWindow, 0, 0));
    int count = menu ? GetMenuItemCount(menu) : 0;
    int downs = 0;
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW item = {sizeof(item)};
        item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE;
        if (!GetMenuItemInfoW(menu, i, TRUE, &item) || (item.fType & MFT_SEPARATOR))
            continue;
        ++downs;
        if (static_cast<int>(item.wID) != id)
            continue;
        if (item.fState & MFS_DISABLED)
            return false;
        for (int k = 0; k < downs; ++k)
            PostMessageW(window, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
        return true;
    }
    return false;
}

// --- turns ------------------------------------------------------------------------------------------------

void TakeTurn(HWND window)
{
    State& s = S();
    Candidate* c = FindCandidate(window);
    if (!c)
        return;
    ModalWindow w = Describe(window, *c);
    int turn = c->turns++;
    if (turn == 0)
        s.seen.push_back(w);

    Answer answer;
    if (!s.answers.empty()) {
        answer = std::move(s.answers.front());
        s.answers.pop_front();
    } else if (s.answerAnything) {
        answer.buttonId = s.anythingButton;
        if (c->menu) {
            if (!ChooseMenuItem(window, answer.buttonId))
                EndMenu();
            return;
        }
        if (!GetDlgItem(window, answer.buttonId)) {
            EndDialog(window, answer.buttonId);
            return;
        }
    } else {
        if (turn == 0)
            ADD_FAILURE() << "Unexpected modal window: " << Narrow(w.Describe());
        else
            ADD_FAILURE() << "Modal window still open after its answer, and no further answer queued: "
                          << Narrow(w.Describe());
        Dismiss(*c);
        return;
    }
    const Candidate candidate = *c;  // the action may show and close other windows

    if (answer.action) {
        try {
            answer.action(w);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "The action for modal window " << Narrow(w.Describe()) << " threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "The action for modal window " << Narrow(w.Describe()) << " threw.";
        }
    } else if (candidate.menu) {
        if (!ChooseMenuItem(window, answer.buttonId)) {
            ADD_FAILURE() << "Popup menu has no item " << answer.buttonId
                          << " that can be chosen: " << Narrow(w.Describe());
            Dismiss(candidate);
        }
    } else {
        HWND button = GetDlgItem(window, answer.buttonId);
        if (!button) {
            ADD_FAILURE() << "Modal window has no button " << answer.buttonId << ": " << Narrow(w.Describe());
            Dismiss(candidate);
        } else if (!IsWindowEnabled(button) || !(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE)) {
            ADD_FAILURE() << "Button " << answer.buttonId << " of the modal window cannot be clicked (disabled or "
                          << "hidden): " << Narrow(w.Describe());
            Dismiss(candidate);
        } else {
            ClickButton(window, answer.buttonId);
        }
    }

    // Still open (the button did not end it, or the action did not): it takes another turn.
    if (Candidate* again = FindCandidate(window); again && IsWindow(window) && again->checksQueued == 0)
        QueueCheck(*again);
}

void OnTurnCheck(HWND window, CheckCount count)
{
    State& s = S();
    Candidate* c = FindCandidate(window);
    if (!c || !IsWindow(window))
        return;
    // Only the newest live candidate can own the running modal loop; the others get their check back when
    // the newer ones are gone.
    if (&s.candidates.back() != c)
        return;
    if (c->menu) {
        TakeTurn(window);
        return;
    }
    // A modal dialog disables its owner; an owner that is still enabled means a modeless dialog whose pump
    // calls IsDialogMessageW.
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner && IsWindowEnabled(owner))
        return;
    if (count.deferrals < kMaxDeferrals && HIWORD(GetQueueStatus(kBusyQueue)) != 0) {
        ++count.deferrals;
        QueueCheck(*c, count);
        return;
    }
    if (!IsWindowVisible(window) && count.showWaits < kMaxShowWaits) {
        ++count.showWaits;
        WaitForShow(*c, count);
        return;
    }
    TakeTurn(window);
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    State& s = S();
    if (code == HCBT_CREATEWND) {
        HWND window = reinterpret_cast<HWND>(wParam);
        const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        std::wstring className = ClassOf(window);
        if (!(cs->style & WS_CHILD) && (className == L"#32770" || className == L"#32768")) {
            Candidate c;
            c.window = window;
            c.menu = className == L"#32768";
            c.owner = cs->hwndParent;
            if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                c.createCaption = cs->lpszName;
            s.candidates.push_back(c);
            QueueCheck(s.candidates.back());
        }
    } else if (code == HCBT_DESTROYWND) {
        HWND window = reinterpret_cast<HWND>(wParam);
        auto it = std::find_if(s.candidates.begin(), s.candidates.end(),
                               [window](const Candidate& c) { return c.window == window; });
        if (it != s.candidates.end()) {
            s.candidates.erase(it);
            if (!s.candidates.empty() && s.candidates.back().checksQueued == 0)
                QueueCheck(s.candidates.back());
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool IsTurnCheck(const MSG& msg)
{
    return msg.hwnd == nullptr && msg.message == S().checkMessage;
}

LRESULT CALLBACK GetMessageProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (IsTurnCheck(*msg))
            if (Candidate* c = FindCandidate(reinterpret_cast<HWND>(msg->wParam)); c && c->checksQueued > 0)
                --c->checksQueued;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MessageFilterProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_DIALOGBOX || code == MSGF_MENU) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (IsTurnCheck(*msg)) {
            OnTurnCheck(reinterpret_cast<HWND>(msg->wParam), Unpack(msg->lParam));
            return TRUE;  // consumed: the dialog never sees it
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::wstring DescribeButton(int id)
{
    switch (id) {
    case IDOK:
        return L"IDOK";
    case IDCANCEL:
        return L"IDCANCEL";
    case IDABORT:
        return L"IDABORT";
    case IDRETRY:
        return L"IDRETRY";
    case IDIGNORE:
        return L"IDIGNORE";
    case IDYES:
        return L"IDYES";
    case IDNO:
        return L"IDNO";
    default:
        return L"button " + std::to_wstring(id);
    }
}

}  // namespace

bool ModalWindow::HasButton(int id) const
{
    return std::find(buttonIds.begin(), buttonIds.end(), id) != buttonIds.end();
}

std::wstring ModalWindow::Describe() const
{
    std::wostringstream out;
    out << (popupMenu ? L"popup menu" : messageBox ? L"message box" : L"dialog") << L" \"" << title << L"\"";
    if (templateId)
        out << L" (template " << templateId << L")";
    if (!text.empty())
        out << L" saying \"" << text << L"\"";
    return out.str();
}

void ModalResponder::Install()
{
    State& s = S();
    if (s.cbtHook)
        return;
    s.thread = GetCurrentThreadId();
    s.checkMessage = RegisterWindowMessageW(L"PhoneBookTests.ModalTurnCheck");
    s.cbtHook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, s.thread);
    s.filterHook = SetWindowsHookExW(WH_MSGFILTER, MessageFilterProc, nullptr, s.thread);
    s.getMessageHook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageProc, nullptr, s.thread);
}

void ModalResponder::Expect(int buttonId)
{
    Answer a;
    a.buttonId = buttonId;
    a.description = L"a modal window answered with " + DescribeButton(buttonId);
    S().answers.push_back(std::move(a));
}

void ModalResponder::Expect(ModalAction action)
{
    Answer a;
    a.action = std::move(action);
    a.description = L"a modal window handed to an action";
    S().answers.push_back(std::move(a));
}

void ModalResponder::ExpectAnything(int buttonId)
{
    S().answerAnything = true;
    S().anythingButton = buttonId;
}

const std::vector<ModalWindow>& ModalResponder::Seen() const
{
    return S().seen;
}

std::size_t ModalResponder::Pending() const
{
    return S().answers.size();
}

void ModalResponder::Verify()
{
    State& s = S();
    for (const Answer& a : s.answers)
        ADD_FAILURE() << "Expected " << Narrow(a.description) << ", but no such modal window appeared.";
    s.answers.clear();
}

void ModalResponder::Reset()
{
    State& s = S();
    s.answers.clear();
    s.answerAnything = false;
    s.anythingButton = IDCANCEL;
    s.seen.clear();
}

ModalResponder& Modal()
{
    static ModalResponder responder;
    return responder;
}

ModalScope::ModalScope()
{
    Modal().Reset();
}

ModalScope::~ModalScope()
{
    Modal().Verify();
    Modal().Reset();
}

bool ClickButton(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return false;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    return true;
}

void PressKey(HWND dialog, UINT virtualKey)
{
    HWND target = GetFocus();
    if (!target || (target != dialog && !IsChild(dialog, target)))
        target = dialog;
    UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
}

bool FocusSettlesOn(HWND dialog, HWND control)
{
    const DWORD end = GetTickCount() + 3000;
    for (int round = 0; GetFocus() != control && GetTickCount() < end; ++round) {
        if (round == 10 && GetActiveWindow() != dialog)
            SetActiveWindow(dialog);
        PumpMessages(dialog);
        Sleep(20);
    }
    return GetFocus() == control;
}

void PumpMessages(HWND dialog)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (IsTurnCheck(msg))
            continue;  // retrieved by a test's pump: no modal loop runs
        if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

std::wstring StaticTexts(HWND dialog)
{
    std::wstring out;
    for (HWND child : Children(dialog)) {
        if (ClassOf(child) != L"Static")
            continue;
        LONG type = GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK;
        if (type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE)
            continue;
        std::wstring text = WindowText(child);
        if (text.empty())
            continue;
        if (!out.empty())
            out += L"\n";
        out += text;
    }
    return out;
}

}  // namespace pbtest
