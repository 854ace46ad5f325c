#include "StoreMessages.h"

#include "MessageDialog.h"
#include "TextIds.h"
#include "TextResourceLoader.h"
#include "UserMessageBox.h"

INT_PTR StoreMessages::ShowStoreMessage(HWND owner, const CPString& title, const CPString& text)
{
    // The dialog reads its texts until it returns: copies that live as long.
    const CPString shownTitle(title);
    const CPString shownText(text);
    const CPString button = TextResourceLoader::LoadStringW(TextId::MessageButton);
    return ShowMessageDialog(owner, shownTitle, shownText, button, TextResourceLoader::IsRightToLeftLanguage());
}

INT_PTR StoreMessages::ShowStoreInformation(HWND owner, const CPString& title, const CPString& text)
{
    const CPString shownTitle(title);
    const CPString shownText(text);
    const CPString button = TextResourceLoader::LoadStringW(TextId::MessageButton);
    return ShowMessageDialog(owner, shownTitle, shownText, button, TextResourceLoader::IsRightToLeftLanguage(),
                             IDI_INFORMATION);
}

int StoreMessages::ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style)
{
    // The box sounds its icon's warning: the binding asks for the box and leaves the sound to it.
    return UserMessageBox(owner, title, text, style);
}

void StoreMessages::StoreCallStarted(HWND owner)
{
    if (!m_slowCall.HasTitle())
        m_slowCall.SetTitle(TextResourceLoader::LoadStringW(TextId::BusyTitle));
    m_slowCall.Begin(owner);
}

void StoreMessages::StoreCallEnded()
{
    m_slowCall.End();
}

StoreMessages& StoreMessages::Instance()
{
    static StoreMessages instance;
    return instance;
}
