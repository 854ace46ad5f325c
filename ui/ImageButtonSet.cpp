#include "ImageButtonSet.h"
#include "AddButtonTip.h"
#include "TextResourceLoader.h"

namespace {

// tip: the tooltip window the buttons set up so far share (null before the first tip).
void SetUpOne(HWND dialog, const ImageButtonSize& size, const ImageButtonSpec& spec, HWND& tip)
{
    CImageButton& button = spec.button;
    button.SetBitmaps(spec.normalBitmap, spec.disabledBitmap);
    button.buttonWidth = size.width;
    button.buttonHeight = size.height;
    button.imageWidthDlu = size.imageWidthDlu;
    button.imageHeightDlu = size.imageHeightDlu;
    HWND control = ::GetDlgItem(dialog, spec.controlId);
    button.Attach(dialog, control);
    if (spec.tipTextId != 0) {
        HWND added =
            AddButtonTip(control, spec.tipToolId, TextResourceLoader::LoadStringW(spec.tipTextId).GetString(), tip);
        if (tip == nullptr)
            tip = added;
    }
}

}  // namespace

void SetUpImageButton(HWND dialog, const ImageButtonSize& size, const ImageButtonSpec& spec)
{
    HWND tip = nullptr;
    SetUpOne(dialog, size, spec, tip);
}

void SetUpImageButtons(HWND dialog, const ImageButtonSize& size, std::initializer_list<ImageButtonSpec> specs)
{
    // The buttons of one call share one tooltip window.
    HWND tip = nullptr;
    for (const ImageButtonSpec& spec : specs)
        SetUpOne(dialog, size, spec, tip);
}
