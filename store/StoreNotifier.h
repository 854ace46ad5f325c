#pragma once
#include <windows.h>
#include "CPString.h"

// How the store binding tells the user things. The binding knows nothing of dialogs: the program
// implements this above it (the store message dialog and the system's message boxes) and hands it to each
// binding with PhonebookDB::SetNotifier. Every call comes from the user-interface thread.
class StoreNotifier
{
public:
    virtual ~StoreNotifier() = default;

    // The store message dialog (one button, text 2995) owned by owner (null for none). Returns IDOK once
    // closed, -1 when it could not be shown.
    virtual INT_PTR ShowStoreMessage(HWND owner, const CPString& title, const CPString& text) = 0;
    // A system message box with those buttons and icon flags (MB_...). Returns the button chosen.
    virtual int ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style) = 0;
    // The store message dialog for news that is all good (something done as asked): the same dialog with
    // the information icon. The default shows the store message.
    virtual INT_PTR ShowStoreInformation(HWND owner, const CPString& title, const CPString& text)
    {
        return ShowStoreMessage(owner, title, text);
    }

    // A store call is about to start (owner: the binding's owner window, or null), and it has returned. The
    // binding announces every call it makes to the store, one at a time. A call can take a while: the store
    // waits up to about 2 s for a book that another program keeps locked. The program shows its busy
    // indicator while a call has not returned after about 0.3 s. The defaults show nothing.
    virtual void StoreCallStarted(HWND owner) { (void)owner; }
    virtual void StoreCallEnded() {}
};

// The notifier of a binding that was given none: the system's message boxes only (the store message is
// shown as a warning box with an OK button). Programs install their own.
class SystemStoreNotifier : public StoreNotifier
{
public:
    INT_PTR ShowStoreMessage(HWND owner, const CPString& title, const CPString& text) override;
    int ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style) override;

    // The one instance that bindings use by default.
    static SystemStoreNotifier& Instance();
};
