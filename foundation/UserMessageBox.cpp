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
    const bool rightToLeft = TextResourceLoader::IsRightToLeftLanguage();
    const UINT reading = rightToLeft ? MB_RTLREADING | MB_RIGHT : 0;
    // A right-to-left text reads right to left (its question mark and full stops on the left) also where the
    // box lays its lines out left to right.
    const std::wstring shown =
        rightToLeft ? AsRightToLeftText(text ? text : L"") : IsolatesAsEmbeddings(text ? text : L"");
    ActivationContext::Scope scope;
    return g_messageBox(owner, shown.c_str(), title, style | reading);
}
