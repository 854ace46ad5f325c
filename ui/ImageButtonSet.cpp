/*
 * Sets up a dialog's image buttons from a table of items: first every button with its bitmaps,
 * sizes and window, then the tooltips. The tooltip data is handed on as a list of its own, so a
 * caller can show the dialog first and pass the list to AddImageButtonTips later.
 */
#include "ImageButtonSet.h"
#include "AddButtonTip.h"
#include "TextResourceLoader.h"

namespace {

// Attach comes last because it sizes the window and places the image from the fields set before
// it. A bitmap that fails to load does not stop the setup: the button is still attached and sized.
void SetUpImage(HWND dialog, const ImageButtonSize& size, const ImageButtonItem& item)
{
    CImageButton& button = item.button;
    button.SetBitmaps(item.normalBitmap, item.disabledBitmap);
    button.buttonWidth = size.width;
    button.buttonHeight = size.height;
    button.imageWidthDlu = size.imageWidthDlu;
    button.imageHeightDlu = size.imageHeightDlu;
    button.Attach(dialog, ::GetDlgItem(dialog, item.controlId));
}

// tip: the tooltip window the buttons set up so far share (null before the first tip).
void AddTip(HWND dialog, const ImageButtonTip& item, HWND& tip)
{
    if (item.textId == 0)
        return;
    HWND added = AddButtonTip(::GetDlgItem(dialog, item.controlId), item.toolId,
                              TextResourceLoader::LoadStringW(item.textId).GetString(), tip);
    // The first window made is kept for the tips that follow; if none was made, the next tip tries
    // again.
    if (tip == nullptr)
        tip = added;
}

}  // namespace

void SetUpImageButton(HWND dialog, const ImageButtonSize& size, const ImageButtonItem& item)
{
    SetUpImageButtons(dialog, size, {item});
}

void SetUpImageButtons(HWND dialog, const ImageButtonSize& size, std::initializer_list<ImageButtonItem> items)
{
    AddImageButtonTips(dialog, SetUpImageButtonsWithoutTips(dialog, size, items));
}

std::vector<ImageButtonTip> SetUpImageButtonsWithoutTips(HWND dialog, const ImageButtonSize& size,
                                                         std::initializer_list<ImageButtonItem> items)
{
    // Holds only ids, no reference to the items, whose list need not outlive the call.
    std::vector<ImageButtonTip> tips;
    for (const ImageButtonItem& item : items) {
        SetUpImage(dialog, size, item);
        if (item.tipTextId != 0)
            tips.push_back({item.controlId, item.tipTextId, item.tipToolId});
    }
    return tips;
}

void AddImageButtonTips(HWND dialog, const std::vector<ImageButtonTip>& tips)
{
    // The buttons of one call share one tooltip window.
    HWND tip = nullptr;
    for (const ImageButtonTip& item : tips)
        AddTip(dialog, item, tip);
}
