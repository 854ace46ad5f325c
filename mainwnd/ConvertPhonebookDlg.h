#pragma once
#include <windows.h>
#include "DialogBase.h"
#include "ImageButton.h"
#include "TransparentBitmap.h"

// The question whether an old-format book just opened should be converted to a current-format book
// beside it. A modal dialog (template 245, 32798 right to left) with the old-format picture, two notes,
// Yes and No, and a help button. Only Yes and No end it: Escape and the close box are ignored. It only
// answers; the caller converts.
class CConvertPhonebookDlg : public CDialogBase
{
public:
    CConvertPhonebookDlg();
    ~CConvertPhonebookDlg() override;
    CConvertPhonebookDlg(const CConvertPhonebookDlg&) = delete;
    CConvertPhonebookDlg& operator=(const CConvertPhonebookDlg&) = delete;

    // Runs the dialog modally over parent. IDYES (6) or IDNO (7); -1 when it cannot be created.
    INT_PTR Run(HWND parent, bool rightToLeft);

    virtual void OnYes();
    virtual void OnNo();

private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    void AlignNote();

    TransparentBitmap m_picture;
    CImageButton m_helpButton;
};
