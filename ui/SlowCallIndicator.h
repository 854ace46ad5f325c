#pragma once
#include <windows.h>
#include <atomic>
#include <cstdint>
#include "CPString.h"
#include "ScopedGdi.h"

// Shows the busy indicator (CActivityDlg, without a message line) while a call on the UI thread has not
// returned after a delay, and takes it down before that call's End returns. A call that returns sooner shows
// nothing and costs two atomic writes: a watch thread of its own, started at the first call, looks at the
// running call every 50 ms and sleeps while no calls come. No indicator is shown while another busy indicator
// of the process runs (a conversion shows its own).
//
// Begin and End are called on one thread (the UI thread), in pairs; pairs may nest (only the outermost
// counts). The indicator's thread never calls back into the caller.
class CSlowCallIndicator
{
public:
    static constexpr DWORD kDefaultDelay = 300;  // milliseconds

    explicit CSlowCallIndicator(DWORD delayMilliseconds = kDefaultDelay);
    // Ends the watch thread (a running indicator is taken down first).
    ~CSlowCallIndicator();
    CSlowCallIndicator(const CSlowCallIndicator&) = delete;
    CSlowCallIndicator& operator=(const CSlowCallIndicator&) = delete;

    // The indicator's caption. Set before the first Begin.
    void SetTitle(const CPString& title) { m_title = title; }
    bool HasTitle() const { return !m_title.IsEmpty(); }

    // A call starts; owner is the window the indicator is centred over (null: the desktop) unless a window
    // of the process is in the foreground when it comes up; that window is active again when it goes.
    void Begin(HWND owner);
    // The call has returned. An indicator that shows is gone when this returns.
    void End();

    // How many times an indicator was shown so far.
    unsigned ShownCount() const { return m_shown.load(); }

private:
    static unsigned __stdcall ThreadMain(void* context);
    void Watch();
    void ShowUntilEnded();

    const DWORD m_delay;
    CPString m_title;
    int m_depth = 0;
    // The running call: its state in the upper half (idle, running, indicator showing), the tick count
    // of its start in the lower half, so that both change together.
    std::atomic<std::uint64_t> m_call{0};
    std::atomic<HWND> m_owner{nullptr};
    std::atomic<bool> m_asleep{false};
    std::atomic<unsigned> m_shown{0};
    ScopedHandle m_wake;   // a call began while the watch thread slept
    ScopedHandle m_ended;  // the call whose indicator shows has returned
    ScopedHandle m_down;   // that indicator is gone
    ScopedHandle m_quit;
    ScopedHandle m_thread;
};
