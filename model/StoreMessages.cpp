#include "StoreMessages.h"

#include "BidiText.h"
#include "MessageDialog.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

INT_PTR StoreMessages::ShowStoreMessage(HWND owner, const CPString& title, const CPString& text)
{
    // The dialog reads its texts until it returns: copies that live as long.
    const CPString shownTitle(title);
    const CPString shownText(text);
    const CPString button = TextResourceLoader::LoadStringW(TextId::MessageButton);
    return ShowMessageDialog(owner, shownTitle, shownText, button, TextResourceLoader::IsRightToLeftLanguage());
}

int StoreMessages::ShowMessageBox(HWND owner, const CPString& title, const CPString& text, UINT style)
{
    // A right-to-left language's message reads right to left, aligned to the right.
    const UINT reading = TextResourceLoader::IsRightToLeftLanguage() ? MB_RTLREADING | MB_RIGHT : 0;
    // Names and numbers inside the sentence keep their reading order in every renderer.
    return ::MessageBoxW(owner, IsolatesAsEmbeddings(text.GetString()).c_str(), title, style | reading);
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
