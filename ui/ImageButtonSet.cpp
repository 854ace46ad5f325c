#include "ImageButtonSet.h"
#include "AddButtonTip.h"
#include "TextResourceLoader.h"

namespace {

// tip: the tooltip window the buttons set up so far share (null before the first tip).
void SetUpOne(HWND dialog, const ImageButtonSize& size, const ImageButtonItem& item, HWND& tip)
{
    CImageButton& button = item.button;
    button.SetBitmaps(item.normalBitmap, item.disabledBitmap);
    button.buttonWidth = size.width;
    button.buttonHeight = size.height;
    button.imageWidthDlu = size.imageWidthDlu;
    button.imageHeightDlu = size.imageHeightDlu;
    HWND control = ::GetDlgItem(dialog, item.controlId);
    button.Attach(dialog, control);
    if (item.tipTextId != 0) {
        HWND added =
            AddButtonTip(control, item.tipToolId, TextResourceLoader::LoadStringW(item.tipTextId).GetString(), tip);
        if (tip == nullptr)
            tip = added;
    }
}

}  // namespace

void SetUpImageButton(HWND dialog, const ImageButtonSize& size, const ImageButtonItem& item)
{
    HWND tip = nullptr;
    SetUpOne(dialog, size, item, tip);
}

void SetUpImageButtons(HWND dialog, const ImageButtonSize& size, std::initializer_list<ImageButtonItem> items)
{
    // The buttons of one call share one tooltip window.
    HWND tip = nullptr;
    for (const ImageButtonItem& item : items)
        SetUpOne(dialog, size, item, tip);
}
