#include "UserMessageBox.h"

#include <string>

#include "ActivationContext.h"
#include "BidiText.h"
#include "TextResourceLoader.h"

namespace {
MessageBoxFunction g_messageBox = ::MessageBoxW;
}  // namespace

MessageBoxFunction SetMessageBoxFunctionForTesting(MessageBoxFunction function)
{
    const MessageBoxFunction previous = g_messageBox;
    g_messageBox = function ? function : ::MessageBoxW;
    return previous;
}

int UserMessageBox(HWND owner, const wchar_t* title, const wchar_t* text, UINT style, bool beep)
{
    const UINT icon = style & MB_ICONMASK;
    if (beep && icon != 0)
        ::MessageBeep(icon);
    const UINT reading = TextResourceLoader::IsRightToLeftLanguage() ? MB_RTLREADING | MB_RIGHT : 0;
    const std::wstring shown = IsolatesAsEmbeddings(text ? text : L"");
    ActivationContext::Scope scope;
    return g_messageBox(owner, shown.c_str(), title, style | reading);
}
