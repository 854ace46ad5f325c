#pragma once
#include <windows.h>

#include "CPString.h"
#include "DialogBase.h"

// A warning in the program's own small dialog (template 187, or its right-to-left twin 32803): the system's
// warning icon, a text of several lines wrapped by its control and one button whose text the caller gives.
// Used where the button text must come from the text library.
//
// Returns IDOK once the user has closed the dialog (its button, Enter, or the close box; Escape does not
// close it), and -1 when the dialog cannot be created. The dialog is modal to owner (null for none) and is
// made from the program's own module. The texts must stay valid until it returns.
INT_PTR ShowMessageDialog(HWND owner, const CPString& title, const CPString& text, const CPString& buttonText,
                          bool rightToLeft);

// The dialog's object: the three texts, kept in the window's user data from WM_INITDIALOG on.
class MessageDialog : public CDialogBase
{
public:
    MessageDialog(const CPString& title, const CPString& text, const CPString& buttonText);
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    INT_PTR Run(HWND owner, bool rightToLeft);

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    INT_PTR OnHandlerFailure(UINT message) override;

    const CPString& m_title;
    const CPString& m_text;
    const CPString& m_buttonText;
};
