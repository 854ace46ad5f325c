#pragma once
#include <windows.h>

// A bitmap (owned) painted with RGB(0,128,0) as its transparent colour.
class TransparentBitmap
{
public:
    static constexpr COLORREF kTransparentColor = RGB(0, 128, 0);

    TransparentBitmap() = default;
    ~TransparentBitmap();
    TransparentBitmap(const TransparentBitmap&) = delete;
    TransparentBitmap& operator=(const TransparentBitmap&) = delete;
    TransparentBitmap(TransparentBitmap&& other) noexcept;
    TransparentBitmap& operator=(TransparentBitmap&& other) noexcept;

    // Replaces the held bitmap by the bitmap resource of the program's own module; false when there is
    // no such bitmap (the slot is empty then).
    bool LoadBitmapResource(UINT resourceId);
    // The same, drawn for a screen of dpi dots per inch: the bitmap of the nearest of 96, 120, 144 and 192
    // dpi that the program carries (resource.h, IDB_AT_...), else the nearest smaller one, else resourceId.
    bool LoadBitmapResourceForDpi(UINT resourceId, UINT dpi);
    // The dots per inch a window is shown at (96 when the system cannot say).
    static UINT DpiOf(HWND window);
    // A length of pixels at 96 dpi, at dpi dots per inch.
    static int ScaleToDpi(int pixels96, UINT dpi) { return ::MulDiv(pixels96, static_cast<int>(dpi), 96); }
    // Takes ownership of bitmap (null empties the slot).
    void Reset(HBITMAP bitmap = nullptr);

    HBITMAP GetHandle() const { return m_bitmap; }
    COLORREF GetTransparentColor() const { return kTransparentColor; }
    SIZE GetSize() const;  // 0 x 0 when empty

    // Paints the bitmap at its natural size into the dialog where the placeholder control lies (mirrored
    // placement for a right-to-left interface). Nothing is drawn when the placeholder is missing. Meant
    // for the dialog's WM_PAINT, before the default painting. A bitmap loaded from a resource is first
    // loaded again as drawn for the dialog's DPI, when that is not the DPI it was loaded for.
    void DrawAt(HWND dialog, UINT placeholderId);

private:
    HBITMAP m_bitmap = nullptr;
    UINT m_resourceId = 0;  // the 96-dpi resource the bitmap came from; 0 for a bitmap handed over
    UINT m_dpi = 96;        // the DPI it was loaded for
};
