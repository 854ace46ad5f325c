#include "StoreNotifier.h"

INT_PTR SystemStoreNotifier::ShowStoreMessage(HWND owner, const CPString& title, const CPString& text)
{
    return ::MessageBoxW(owner, text, title, MB_OK | MB_ICONWARNING) == 0 ? -1 : IDOK;
}

int SystemStoreNotifier::ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style)
{
    return ::MessageBoxW(owner, text, title, style);
}

SystemStoreNotifier& SystemStoreNotifier::Instance()
{
    static SystemStoreNotifier instance;
    return instance;
}
