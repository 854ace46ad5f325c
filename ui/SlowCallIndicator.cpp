#include "SlowCallIndicator.h"

#include <process.h>
#include "ActivityDlg.h"

namespace {

constexpr std::uint64_t kIdle = 0;
constexpr std::uint64_t kRunning = 1;
constexpr std::uint64_t kShowing = 2;
constexpr DWORD kPollPeriod = 50;          // milliseconds between looks at the running call
constexpr int kIdlePollsBeforeSleep = 40;  // about 2 s without a call, then the watch thread sleeps
constexpr DWORD kQuitWait = 5000;          // milliseconds the destructor waits for the watch thread

std::uint64_t State(std::uint64_t call)
{
    return call >> 32;
}

DWORD StartTick(std::uint64_t call)
{
    return static_cast<DWORD>(call & 0xFFFFFFFFu);
}

std::uint64_t Call(std::uint64_t state, DWORD tick)
{
    return (state << 32) | tick;
}

// Waits for handle while letting through the messages other threads send to this one's windows (the
// indicator's thread may send to them while it comes and goes); posted input waits.
void WaitLettingSentMessagesThrough(HANDLE handle)
{
    while (::MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

CSlowCallIndicator::CSlowCallIndicator(DWORD delayMilliseconds)
    : m_delay(delayMilliseconds), m_wake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_ended(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_down(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_quit(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{}

CSlowCallIndicator::~CSlowCallIndicator()
{
    if (!m_thread)
        return;
    ::SetEvent(m_quit.Get());
    ::WaitForSingleObject(m_thread.Get(), kQuitWait);
}

void CSlowCallIndicator::Begin(HWND owner)
{
    if (m_depth++ > 0)
        return;
    if (!m_thread && m_wake && m_ended && m_down && m_quit) {
        const uintptr_t thread = ::_beginthreadex(nullptr, 0, &CSlowCallIndicator::ThreadMain, this, 0, nullptr);
        m_thread.Reset(reinterpret_cast<HANDLE>(thread));
    }
    m_owner = owner;
    m_call = Call(kRunning, ::GetTickCount());
    // The watch thread checks the call after it says it sleeps, so one of the two sees the other.
    if (m_asleep.load())
        ::SetEvent(m_wake.Get());
}

void CSlowCallIndicator::End()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    std::uint64_t call = m_call.load();
    if (State(call) == kRunning && m_call.compare_exchange_strong(call, Call(kIdle, 0)))
        return;
    if (State(call) != kShowing)
        return;
    // The indicator shows (or is coming up): take it down before the caller goes on.
    ::SetEvent(m_ended.Get());
    WaitLettingSentMessagesThrough(m_down.Get());
    m_call = Call(kIdle, 0);
}

unsigned __stdcall CSlowCallIndicator::ThreadMain(void* context)
{
    static_cast<CSlowCallIndicator*>(context)->Watch();
    return 0;
}

void CSlowCallIndicator::Watch()
{
    int idlePolls = 0;
    for (;;) {
        std::uint64_t call = m_call.load();
        if (State(call) == kRunning) {
            idlePolls = 0;
            if (::GetTickCount() - StartTick(call) >= m_delay &&
                m_call.compare_exchange_strong(call, Call(kShowing, StartTick(call)))) {
                ShowUntilEnded();
                continue;
            }
        } else if (State(call) == kIdle && ++idlePolls >= kIdlePollsBeforeSleep) {
            m_asleep = true;
            if (State(m_call.load()) != kRunning) {
                HANDLE waits[2] = {m_quit.Get(), m_wake.Get()};
                const DWORD woken = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
                m_asleep = false;
                if (woken != WAIT_OBJECT_0 + 1)
                    return;
            }
            m_asleep = false;
            idlePolls = 0;
            continue;
        }
        if (::WaitForSingleObject(m_quit.Get(), kPollPeriod) != WAIT_TIMEOUT)
            return;
    }
}

void CSlowCallIndicator::ShowUntilEnded()
{
    {
        // Over the window the user is in (a dialog of the program, else the caller's window), which gets
        // the activation back when the indicator goes.
        HWND owner = m_owner.load();
        if (HWND foreground = ::GetForegroundWindow()) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(foreground, &process);
            if (process == ::GetCurrentProcessId())
                owner = foreground;
        }
        CActivityDlg busy(owner);
        if (!CActivityDlg::IsAnyRunning() && busy.Start(m_title.GetString(), L""))
            ++m_shown;
        HANDLE waits[2] = {m_ended.Get(), m_quit.Get()};
        ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        busy.Stop();
    }
    ::SetEvent(m_down.Get());
}
