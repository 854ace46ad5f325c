#pragma once
#include <windows.h>
#include <uxtheme.h>
#include <optional>
#include "ScopedGdi.h"
#include "TransparentBitmap.h"
#include "WindowProcedureSwap.h"

// An owner-drawn push button of a dialog template painted with a bitmap: centred in a themed push-button
// frame when visual styles are on, in a hand-drawn 3-D frame when they are off, with a hover state
// (themed only), a one-pixel pressed offset and a separate image for the disabled state. Pixels of the
// colour RGB(0,128,0) in the images are transparent.
//
// Owner sequence at WM_INITDIALOG: SetBitmaps, set the sizes (fields below), Attach, then AddButtonTip.
// The owner calls DrawItem on WM_DRAWITEM for the button. Embedded by value in its dialog object.
//
// Screens of more dots per inch: the button's size is given for 96 dpi and grows with the button's DPI;
// the images are the bitmaps drawn for the nearest DPI (TransparentBitmap::LoadBitmapResourceForDpi),
// painted at their own size, centred, never stretched. The button follows a change of its window's DPI
// (WM_DPICHANGED_AFTERPARENT; owners that handle WM_DPICHANGED themselves may call SetDpi).
class CImageButton
{
public:
    CImageButton();
    ~CImageButton();
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;

    // Loads the normal image and, when disabledId is nonzero, the disabled one. False when the normal
    // image, or the disabled image asked for, cannot be loaded. Repaints an attached button.
    bool SetBitmaps(UINT normalId, UINT disabledId);
    // Binds the button: subclasses it for hover tracking, computes the image place, and resizes the button
    // to buttonWidth x buttonHeight pixels (at 96 dpi, as many more as the button's DPI) without moving it.
    void Attach(HWND dialog, HWND button);
    // Sizes an attached button and picks its images for a screen of dpi dots per inch.
    void SetDpi(UINT dpi);
    UINT GetDpi() const { return m_dpi; }
    void DrawItem(const DRAWITEMSTRUCT& item);

    // Paints the classic 3-D frame from now on, whatever the visual styles say.
    void UseClassicFrame();
    bool IsThemed() const { return m_themed; }
    bool IsHot() const { return m_hot; }
    HWND GetButtonWindow() const { return m_button; }
    POINT GetImageOffset() const { return POINT{m_offsetX, m_offsetY}; }
    SIZE GetImageSize() const { return SIZE{m_imageWidthPx, m_imageHeightPx}; }

    // Set after SetBitmaps and before Attach.
    int buttonWidth = 21;     // pixels at 96 dpi
    int buttonHeight = 22;    // pixels at 96 dpi
    int imageWidthDlu = 14;   // image width in dialog units, plus 4
    int imageHeightDlu = 13;  // image height in dialog units, plus 4

private:
    // The button's messages, through WindowProcedureSwap::UserDataProcedure: true when answered (result).
    bool HandleButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void InvalidateFrame() const;
    void PlaceImage();
    void DrawThemedFrame(HDC dc, const RECT& rect, UINT state);
    void DrawClassicFrame(HDC dc, const RECT& rect, UINT state) const;
    void CloseTheme();
    // The normal (0) or disabled (1) image ready to draw: its mask and two memory contexts holding the
    // image and the mask, made at its first paint and kept until the images are loaded again (every paint
    // would make them again). Null when image is null or they cannot be made.
    // Members go in reverse order: the images leave their contexts before the contexts and the mask go (a
    // bitmap still selected cannot be deleted; the image itself belongs to its TransparentBitmap).
    struct Mask
    {
        Mask(HBITMAP image, HBITMAP mask, SIZE size);
        bool IsReady() const { return mask && imageDc && maskDc; }

        HBITMAP image;
        SIZE size;
        ScopedBitmap mask;
        ScopedMemoryDC imageDc;
        ScopedMemoryDC maskDc;
        ScopedSelect selectImage;
        ScopedSelect selectMask;
    };
    const Mask* MaskOf(int which, HBITMAP image);
    void DropMasks();

    // The button's theme data, opened at its first themed paint and kept until the theme changes or the
    // button goes.
    HTHEME m_theme = nullptr;
    std::optional<Mask> m_masks[2];  // the normal and the disabled image's

    TransparentBitmap m_normal;
    TransparentBitmap m_disabled;
    HWND m_button = nullptr;
    HWND m_dialog = nullptr;
    UINT m_normalId = 0;
    UINT m_disabledId = 0;
    UINT m_dpi = 96;
    int m_imageWidthPx = 0;
    int m_imageHeightPx = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_hot = false;
    bool m_themed = false;
    WindowProcedureSwap m_swap;
};

// Draws image into the target rectangle (left, top, width x height) of dc, leaving the pixels where image
// has the colour transparent as they are (given a white background colour). Nothing is drawn when the
// mask or a memory context cannot be made.
void DrawMaskedImage(HDC dc, HBITMAP image, int left, int top, int width, int height, COLORREF background,
                     COLORREF transparent);
// The monochrome mask of image, set where image has the colour transparent; null when it cannot be made.
// The caller deletes it.
HBITMAP CreateImageMask(HBITMAP image, COLORREF transparent);
// DrawMaskedImage with the image (of size natural) and its mask selected into memory contexts already.
void DrawMaskedImage(HDC dc, HDC imageDc, HDC maskDc, SIZE natural, int left, int top, int width, int height,
                     COLORREF background);
