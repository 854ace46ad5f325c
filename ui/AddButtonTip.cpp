/*
 * Registers a rectangle of a button as a tool of a tooltip window, making that window first if the
 * caller has none. Passing the returned window to the next call lets several buttons share it.
 */
#include "AddButtonTip.h"
#include <commctrl.h>
#include <cwchar>
#include "ActivationContext.h"
#include "TextResourceLoader.h"

HWND AddButtonTip(HWND button, UINT toolId, const wchar_t* text, HWND tip)
{
    if (!button)
        return nullptr;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!tip) {
        tip = ActivationContext::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                                 CW_USEDEFAULT, CW_USEDEFAULT, button, nullptr, instance, nullptr);
        if (!tip)
            return nullptr;
        ::SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    wchar_t buffer[260] = {};
    if (text) {
        std::wcsncpy(buffer, text, 259);
        buffer[259] = L'\0';
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // TTF_SUBCLASS lets the tooltip watch the button's mouse messages itself, so the dialog need
    // not relay them.
    tool.uFlags = TTF_SUBCLASS;
    // A right-to-left language's tip reads right to left.
    if (TextResourceLoader::IsRightToLeftLanguage())
        tool.uFlags |= TTF_RTLREADING;
    tool.hwnd = button;
    // Without TTF_IDISHWND this is a plain number and rect sets the active area; hwnd and uId
    // together identify the tool.
    tool.uId = toolId;
    tool.rect = RECT{1, 1, 25, 25};
    tool.hinst = instance;
    tool.lpszText = buffer;
    if (!::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
        return nullptr;
    return tip;
}
