#pragma once
#include <windows.h>
#include "CPString.h"
#include "DialogBase.h"

// The entry editor's warning: a modal dialog (template 243, 32801 right to left) with an icon, a read-only
// multi-line message and one button (control 2). Each of title, message and button text is a text id; an
// id of 0 and a null icon leave the template's placeholder. The one button is the default button, so Enter
// ends the dialog as well as the button, Escape and the close box.
class CEntryWarningDlg : public CDialogBase
{
public:
    // Messages are shown with at most this many characters (line feeds already turned into CR LF).
    static constexpr int kMessageBufferSize = 504;

    CEntryWarningDlg(UINT titleId, UINT messageId, UINT buttonId, HICON icon);

    // Runs the dialog over owner. IDCANCEL once closed; -1 when it cannot be created.
    INT_PTR Run(HWND owner, bool rightToLeft);

    // The message as the dialog shows it: every line feed becomes CR LF (a CR LF stays as it is), cut so
    // that it fits kMessageBufferSize characters with the terminator.
    static CPString ToDialogText(const CPString& message);

private:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;

    UINT m_titleId;
    UINT m_messageId;
    UINT m_buttonId;
    HICON m_icon;
};
