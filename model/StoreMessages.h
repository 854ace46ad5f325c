#pragma once
#include "StoreNotifier.h"

// What the store binding tells the user, shown the program's way: the store message dialog (template 187,
// its right-to-left twin in a right-to-left language, button text 2995) and the system's message boxes.
class StoreMessages : public StoreNotifier
{
public:
    INT_PTR ShowStoreMessage(HWND owner, const CPString& title, const CPString& text) override;
    int ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style) override;

    // The one instance the program hands to its bindings.
    static StoreMessages& Instance();
};
