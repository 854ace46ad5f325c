#pragma once
#include "SlowCallIndicator.h"
#include "StoreNotifier.h"

// What the store binding tells the user, shown the program's way: the store message dialog (template 187,
// its right-to-left twin in a right-to-left language, button text 2995), the system's message boxes, and the
// busy indicator (caption text 1692) while a store call has not returned after 0.3 s (a book another program
// keeps locked makes the store wait up to about 2 s).
class StoreMessages : public StoreNotifier
{
public:
    INT_PTR ShowStoreMessage(HWND owner, const CPString& title, const CPString& text) override;
    INT_PTR ShowStoreInformation(HWND owner, const CPString& title, const CPString& text) override;
    int ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style) override;
    void StoreCallStarted(HWND owner) override;
    void StoreCallEnded() override;

    // How many times the busy indicator came up for a store call so far.
    unsigned BusyIndicatorsShown() const { return m_slowCall.ShownCount(); }

    // The one instance the program hands to its bindings.
    static StoreMessages& Instance();

private:
    CSlowCallIndicator m_slowCall;
};
