#include "ImageButtonSet.h"
#include "AddButtonTip.h"
#include "TextResourceLoader.h"

void SetUpImageButton(HWND dialog, const ImageButtonSize& size, const ImageButtonSpec& spec)
{
    CImageButton& button = spec.button;
    button.SetBitmaps(spec.normalBitmap, spec.disabledBitmap);
    button.buttonWidth = size.width;
    button.buttonHeight = size.height;
    button.imageWidthDlu = size.imageWidthDlu;
    button.imageHeightDlu = size.imageHeightDlu;
    HWND control = ::GetDlgItem(dialog, spec.controlId);
    button.Attach(dialog, control);
    if (spec.tipTextId != 0)
        AddButtonTip(control, spec.tipToolId, TextResourceLoader::LoadStringW(spec.tipTextId).GetString());
}

void SetUpImageButtons(HWND dialog, const ImageButtonSize& size, std::initializer_list<ImageButtonSpec> specs)
{
    for (const ImageButtonSpec& spec : specs)
        SetUpImageButton(dialog, size, spec);
}
