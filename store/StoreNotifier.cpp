/*
 * Shows store messages as plain message boxes, through one shared instance that is built on the
 * first call to Instance.
 */
#include "StoreNotifier.h"
#include "UserMessageBox.h"

INT_PTR SystemStoreNotifier::ShowStoreMessage(HWND owner, const CPString& title, const CPString& text)
{
    // A result of 0 means the box could not be shown; any other answer counts as closed.
    return UserMessageBox(owner, title, text, MB_OK | MB_ICONWARNING) == 0 ? -1 : IDOK;
}

int SystemStoreNotifier::ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style)
{
    return UserMessageBox(owner, title, text, style);
}

SystemStoreNotifier& SystemStoreNotifier::Instance()
{
    static SystemStoreNotifier instance;
    return instance;
}
