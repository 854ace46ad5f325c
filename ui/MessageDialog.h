#pragma once
#include <windows.h>

#include "CPString.h"
#include "DialogBase.h"

// A message in the program's own small dialog (template 187, or its right-to-left twin 32803): a system
// icon (the warning icon unless the caller gives another, such as IDI_INFORMATION for a success), a text of
// several lines wrapped by its control and one button whose text the caller gives. The dialog is as tall as
// its text needs (no taller than the screen's work area; a text longer still is cut by its control). Used
// where the button text must come from the text library.
//
// Returns IDOK once the user has closed the dialog (its button, Enter, or the close box; Escape does not
// close it), and -1 when the dialog cannot be created. The dialog is modal to owner (null for none) and is
// made from the program's own module. The texts must stay valid until it returns.
INT_PTR ShowMessageDialog(HWND owner, const CPString& title, const CPString& text, const CPString& buttonText,
                          bool rightToLeft, const wchar_t* icon = IDI_WARNING);

// The dialog's object: the three texts, kept in the window's user data from WM_INITDIALOG on.
class MessageDialog : public CDialogBase
{
public:
    MessageDialog(const CPString& title, const CPString& text, const CPString& buttonText,
                  const wchar_t* icon = IDI_WARNING);
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    INT_PTR Run(HWND owner, bool rightToLeft);

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    INT_PTR OnHandlerFailure(UINT message) override;
    // Makes the text control as tall as its text needs and moves the button and the dialog's bottom edge
    // with it.
    void FitToText();

    const CPString& m_title;
    const CPString& m_text;
    const CPString& m_buttonText;
    const wchar_t* m_icon;
};
