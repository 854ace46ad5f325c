#pragma once
#include <windows.h>
#include <atomic>
#include "CPString.h"
#include "DialogBase.h"
#include "ScopedGdi.h"

// A small progress dialog that keeps moving while the UI thread is busy without pumping messages. It runs
// on a thread of its own (template 173 with a message line, 174 without, or their right-to-left twins),
// shows the wait cursor, cannot be moved or closed by the user, and ends with Stop.
//
// Start and Stop are called on one thread (the UI thread). Stop always ends the dialog before it joins the
// dialog thread, however late the dialog comes up, and returns only when that thread has ended.
class CActivityDlg : public CDialogBase
{
public:
    static constexpr UINT kTimerId = 7;

    // owner: the window the dialog is centred over and which gets the foreground back at the end; null
    // for the desktop. Creates the ready event and takes the shared wait cursor.
    explicit CActivityDlg(HWND owner);
    ~CActivityDlg() override;
    CActivityDlg(const CActivityDlg&) = delete;
    CActivityDlg& operator=(const CActivityDlg&) = delete;

    // Stops a running indicator, then shows a new one. An empty message gives the dialog without the text
    // line. False when the dialog thread cannot be started.
    bool Start(const wchar_t* title, const wchar_t* message);
    // Takes the dialog down and joins its thread. Harmless when nothing runs.
    void Stop();

    // The dialog window while it shows (null before it is initialised and after it has ended).
    HWND GetDialogWindow() const { return m_dialog.load(); }
    bool IsRunning() const { return static_cast<bool>(m_thread); }
    // Some busy indicator of the process runs (between its Start and Stop).
    static bool IsAnyRunning() { return s_running.load() > 0; }

    // Delays the creation of every later dialog on its thread by the given milliseconds, so that tests
    // can show a dialog that comes up after Stop has begun waiting. 0 (the default) for no delay.
    static void SetCreationDelayForTesting(DWORD milliseconds);

private:
    static unsigned __stdcall ThreadMain(void* context);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnTimer();

    CPString m_title;
    CPString m_message;
    int m_step = 0;
    UINT m_lastPosition = 0;
    ScopedHandle m_thread;
    HCURSOR m_cursor = nullptr;
    ScopedHandle m_readyEvent;
    std::atomic<HWND> m_dialog{nullptr};
    UINT m_timerPeriod = 0;
    int m_rangeMaximum = 0;
    HWND m_owner = nullptr;
    std::atomic<bool> m_initialised{false};
    static std::atomic<int> s_running;
};
