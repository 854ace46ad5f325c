/*
 * Holds one GDI bitmap and paints it into a dialog with one colour left out. Each load empties the
 * slot through Reset, then records the resource id and the DPI asked for beside the new handle.
 * DrawAt compares that DPI with the dialog's at each paint and loads again when they differ. A
 * handle passed to Reset has id 0 and is drawn as it is.
 */
#include "TransparentBitmap.h"
#include <utility>
#include "ScopedGdi.h"
#include "TextResourceLoader.h"
#include "resource.h"

TransparentBitmap::~TransparentBitmap()
{
    Reset();
}

TransparentBitmap::TransparentBitmap(TransparentBitmap&& other) noexcept
    : m_bitmap(std::exchange(other.m_bitmap, nullptr)), m_resourceId(other.m_resourceId), m_dpi(other.m_dpi)
{}

TransparentBitmap& TransparentBitmap::operator=(TransparentBitmap&& other) noexcept
{
    if (this != &other) {
        // Reset clears the id and the DPI, so both are copied after it. The source keeps its id,
        // but with a null handle DrawAt returns before using it.
        Reset(std::exchange(other.m_bitmap, nullptr));
        m_resourceId = other.m_resourceId;
        m_dpi = other.m_dpi;
    }
    return *this;
}

void TransparentBitmap::Reset(HBITMAP bitmap)
{
    // Passing the handle already held must not delete it. The id is cleared even then, so DrawAt
    // will not reload over it.
    if (m_bitmap && m_bitmap != bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    m_resourceId = 0;
    m_dpi = 96;
}

bool TransparentBitmap::LoadBitmapResource(UINT resourceId)
{
    Reset();
    m_bitmap = ::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    if (m_bitmap)
        m_resourceId = resourceId;
    return m_bitmap != nullptr;
}

bool TransparentBitmap::LoadBitmapResourceForDpi(UINT resourceId, UINT dpi)
{
    // The drawn sizes, largest first, with the step of their resource ids.
    static constexpr struct
    {
        UINT dpi;
        UINT idStep;
    } kSizes[] = {{192, IDB_AT_192}, {144, IDB_AT_144}, {120, IDB_AT_120}};
    // Kept apart because the loop lowers dpi when a size is missing.
    const UINT asked = dpi;
    for (const auto& size : kSizes) {
        // Halfway to the next smaller size counts as this one: the nearest size, the larger on a tie.
        const UINT smaller = size.dpi == 192 ? 144 : size.dpi == 144 ? 120 : 96;
        // Doubling avoids fractions: at 168 dpi, 336 is not below 192 + 144, so the 192 bitmap is
        // tried; at 107 dpi, 214 is below even 120 + 96, so the plain resource is loaded.
        if (2 * dpi < size.dpi + smaller)
            continue;
        Reset();
        m_bitmap = ::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId + size.idStep));
        if (m_bitmap) {
            // The base id, not the stepped one, because a later reload adds its own step.
            m_resourceId = resourceId;
            // The DPI asked for, not the size found: storing 192 for a 168-dpi dialog would make
            // DrawAt reload at every paint.
            m_dpi = asked;
            return true;
        }
        dpi = smaller;  // not drawn at this size: try the next smaller one
    }
    const bool loaded = LoadBitmapResource(resourceId);
    m_dpi = asked;
    return loaded;
}

UINT TransparentBitmap::DpiOf(HWND window)
{
    if (window) {
        // Zero means the handle is not a valid window; the screen's resolution is used then.
        if (const UINT dpi = ::GetDpiForWindow(window))
            return dpi;
    }
    ScopedWindowDC screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE TransparentBitmap::GetSize() const
{
    BITMAP info{};
    if (!m_bitmap || !::GetObjectW(m_bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void TransparentBitmap::DrawAt(HWND dialog, UINT placeholderId)
{
    if (!m_bitmap || !dialog)
        return;
    if (m_resourceId != 0) {
        const UINT dpi = DpiOf(dialog);
        if (dpi != m_dpi)
            LoadBitmapResourceForDpi(m_resourceId, dpi);
        // The reload empties the slot first, so a failed one leaves nothing to draw.
        if (!m_bitmap)
            return;
    }
    HWND placeholder = ::GetDlgItem(dialog, static_cast<int>(placeholderId));
    if (!placeholder)
        return;

    RECT dialogRect{}, placeholderRect{}, client{};
    ::GetWindowRect(dialog, &dialogRect);
    ::GetWindowRect(placeholder, &placeholderRect);
    ::GetClientRect(dialog, &client);
    // The client area's top in screen coordinates, taken as the window's bottom minus the client height.
    const LONG clientTop = dialogRect.bottom - client.bottom;
    const int y = placeholderRect.top - clientTop;
    const int x = TextResourceLoader::IsRightToLeftLanguage() ? placeholderRect.right - dialogRect.right + 20
                                                              : placeholderRect.left - dialogRect.left;

    const SIZE size = GetSize();
    ScopedWindowDC windowDc(dialog);
    if (!windowDc)
        return;
    ScopedMemoryDC memory(::CreateCompatibleDC(windowDc.Get()));
    if (!memory)
        return;
    // Declared after memory and so destroyed before it, while the memory DC still exists.
    ScopedSelect select(memory.Get(), m_bitmap);
    ::TransparentBlt(windowDc.Get(), x, y, size.cx, size.cy, memory.Get(), 0, 0, size.cx, size.cy, kTransparentColor);
}
