#include "ActivityDlg.h"
#include <commctrl.h>
#include <process.h>
#include "TextResourceLoader.h"
#include "resource.h"

namespace {
constexpr UINT kTimerPeriod = 100;  // milliseconds
constexpr int kRangeMaximum = 200;
constexpr DWORD kReadyWait = 500;   // milliseconds before the first close request
constexpr DWORD kCloseRetry = 250;  // milliseconds between close requests while the dialog lives
constexpr DWORD kWrapPause = 100;   // milliseconds the full bar stays before it starts over
std::atomic<DWORD> g_creationDelay{0};
}  // namespace

std::atomic<int> CActivityDlg::s_running{0};

void CActivityDlg::SetCreationDelayForTesting(DWORD milliseconds)
{
    g_creationDelay = milliseconds;
}

CActivityDlg::CActivityDlg(HWND owner)
    : CDialogBase(IDD_BUSY, IDD_BUSY_RTL), m_cursor(::LoadCursorW(nullptr, IDC_WAIT)),
      m_readyEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_owner(owner)
{}

CActivityDlg::~CActivityDlg()
{
    Stop();
    // The wait cursor is the system's shared cursor: it is not destroyed.
}

bool CActivityDlg::Start(const wchar_t* title, const wchar_t* message)
{
    Stop();
    if (!m_readyEvent)
        return false;
    m_title = title;
    m_message = message;
    m_timerPeriod = kTimerPeriod;
    m_rangeMaximum = kRangeMaximum;
    m_step = 0;
    m_lastPosition = 0;
    m_initialised = false;
    m_dialog = nullptr;
    ::ResetEvent(m_readyEvent.Get());
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &CActivityDlg::ThreadMain, this, 0, nullptr);
    m_thread.Reset(reinterpret_cast<HANDLE>(thread));
    if (m_thread)
        ++s_running;
    return static_cast<bool>(m_thread);
}

void CActivityDlg::Stop()
{
    if (!m_readyEvent || !m_thread)
        return;

    // Wait for the dialog to come up, or for its thread to end without one. The first 500 ms are the
    // usual case; a dialog that is later still gets closed, since the thread is not joined before.
    HANDLE waits[2] = {m_readyEvent.Get(), m_thread.Get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, kReadyWait) == WAIT_TIMEOUT) {
        while (::MsgWaitForMultipleObjects(2, waits, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 2) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }

    // The dialog thread may send to this thread's windows while it ends (activation moving on): such
    // sent messages are let through while waiting, posted input is not.
    if (HWND dialog = m_dialog.load())
        ::SendMessageTimeoutW(dialog, WM_CLOSE, 0, 0, SMTO_NORMAL, kCloseRetry * 4, nullptr);
    if (m_owner)
        ::SetForegroundWindow(m_owner);

    // The dialog ends on the close request; should it still be there, ask again until its thread ends.
    for (;;) {
        HANDLE thread = m_thread.Get();
        const DWORD result = ::MsgWaitForMultipleObjects(1, &thread, FALSE, kCloseRetry, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0)
            break;
        if (result == WAIT_OBJECT_0 + 1) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (HWND dialog = m_dialog.load())
            ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
    m_thread.Reset();
    m_dialog = nullptr;
    --s_running;
}

unsigned __stdcall CActivityDlg::ThreadMain(void* context)
{
    auto* self = static_cast<CActivityDlg*>(context);
    if (const DWORD delay = g_creationDelay.load())
        ::Sleep(delay);
    const bool withText = !self->m_message.IsEmpty();
    const bool rtl = TextResourceLoader::IsRightToLeftLanguage();
    if (withText)
        self->SetTemplates(IDD_BUSY_WITH_TEXT, IDD_BUSY_WITH_TEXT_RTL);
    else
        self->SetTemplates(IDD_BUSY, IDD_BUSY_RTL);
    self->RunModal(nullptr, rtl);
    self->m_dialog = nullptr;
    return 0;
}

INT_PTR CActivityDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = m_window;
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimerId)
            OnTimer();
        return TRUE;
    case WM_SETCURSOR:
        ::SetCursor(m_cursor);
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_WINDOWPOSCHANGING:
        if (m_initialised && lParam)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOMOVE;
        return FALSE;
    case WM_CLOSE:
        ::KillTimer(dialog, kTimerId);
        ::EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CActivityDlg::OnInitDialog()
{
    HWND dialog = m_window;
    m_dialog = dialog;

    RECT ownerRect{}, dialogRect{};
    ::GetWindowRect(m_owner ? m_owner : ::GetDesktopWindow(), &ownerRect);
    ::GetWindowRect(dialog, &dialogRect);
    const LONG ownerWidth = ownerRect.right - ownerRect.left;
    const LONG ownerHeight = ownerRect.bottom - ownerRect.top;
    const LONG width = dialogRect.right - dialogRect.left;
    const LONG height = dialogRect.bottom - dialogRect.top;
    const LONG x = width < ownerWidth ? ownerRect.left + (ownerWidth - width) / 2 : ownerRect.left;
    const LONG y = height < ownerHeight ? ownerRect.top + (ownerHeight - height) / 2 : ownerRect.top;
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    HWND bar = ::GetDlgItem(dialog, IDC_BUSY_PROGRESS);
    ::SendMessageW(bar, PBM_SETRANGE32, 0, m_rangeMaximum);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    ::SetTimer(dialog, kTimerId, m_timerPeriod, nullptr);

    ::SetWindowTextW(dialog, m_title.GetString());
    if (!m_message.IsEmpty())
        ::SetDlgItemTextW(dialog, IDC_BUSY_TEXT, m_message.GetString());

    ::SetEvent(m_readyEvent.Get());
    m_initialised = true;
    return TRUE;
}

void CActivityDlg::OnTimer()
{
    HWND dialog = m_window;
    HWND bar = ::GetDlgItem(dialog, IDC_BUSY_PROGRESS);
    ++m_step;
    m_lastPosition = static_cast<UINT>(::SendMessageW(bar, PBM_DELTAPOS, static_cast<WPARAM>(m_step), 0));
    if (m_lastPosition >= static_cast<UINT>(m_rangeMaximum)) {
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(m_rangeMaximum - 1), 0);
        ::Sleep(kWrapPause);
        ::SendMessageW(bar, PBM_SETPOS, 0, 0);
        m_step = 0;
    }
}
