#pragma once
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "ImageButton.h"

// The set-up of a dialog's image buttons at WM_INITDIALOG, in one place and in CImageButton's order: the
// images, the size, Attach, then the tooltip.

// The size the buttons of one call share: the button in pixels, its image in dialog units plus 4 (as
// CImageButton takes them).
struct ImageButtonSize
{
    int width = 21;
    int height = 22;
    int imageWidthDlu = 14;
    int imageHeightDlu = 13;
};

// One button of the dialog: its object, its control, its normal and disabled images (disabledBitmap 0:
// none), and its tooltip's text id (0: no tooltip) and tool id.
struct ImageButtonItem
{
    CImageButton& button;
    int controlId;
    UINT normalBitmap;
    UINT disabledBitmap;
    UINT tipTextId = 0;
    UINT tipToolId = 1;
};

// Sets up one button of dialog.
void SetUpImageButton(HWND dialog, const ImageButtonSize& size, const ImageButtonItem& item);
// Sets up each button of dialog, in the list's order; their tooltips share one tooltip window.
void SetUpImageButtons(HWND dialog, const ImageButtonSize& size, std::initializer_list<ImageButtonItem> items);

// The tooltip a button asks for, to be added later with AddImageButtonTips.
struct ImageButtonTip
{
    int controlId;
    UINT textId;
    UINT toolId;
};
// Sets up each button of dialog as SetUpImageButtons does, without their tooltips: those are returned, for
// AddImageButtonTips once the dialog shows.
std::vector<ImageButtonTip> SetUpImageButtonsWithoutTips(HWND dialog, const ImageButtonSize& size,
                                                         std::initializer_list<ImageButtonItem> items);
// Adds the tooltips to dialog's buttons; they share one tooltip window.
void AddImageButtonTips(HWND dialog, const std::vector<ImageButtonTip>& tips);
