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
    // Takes ownership of bitmap (null empties the slot).
    void Reset(HBITMAP bitmap = nullptr);

    HBITMAP GetHandle() const { return m_bitmap; }
    COLORREF GetTransparentColor() const { return kTransparentColor; }
    SIZE GetSize() const;  // 0 x 0 when empty

    // Paints the bitmap at its natural size into the dialog where the placeholder control lies (mirrored
    // placement for a right-to-left interface). Nothing is drawn when the placeholder is missing. Meant
    // for the dialog's WM_PAINT, before the default painting.
    void DrawAt(HWND dialog, UINT placeholderId) const;

private:
    HBITMAP m_bitmap = nullptr;
};
