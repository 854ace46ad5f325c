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
