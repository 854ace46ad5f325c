#include "TransparentBitmap.h"
#include <utility>
#include "ScopedGdi.h"
#include "TextResourceLoader.h"

TransparentBitmap::~TransparentBitmap()
{
    Reset();
}

TransparentBitmap::TransparentBitmap(TransparentBitmap&& other) noexcept
    : m_bitmap(std::exchange(other.m_bitmap, nullptr))
{}

TransparentBitmap& TransparentBitmap::operator=(TransparentBitmap&& other) noexcept
{
    if (this != &other)
        Reset(std::exchange(other.m_bitmap, nullptr));
    return *this;
}

void TransparentBitmap::Reset(HBITMAP bitmap)
{
    if (m_bitmap && m_bitmap != bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = bitmap;
}

bool TransparentBitmap::LoadBitmapResource(UINT resourceId)
{
    Reset();
    m_bitmap = ::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    return m_bitmap != nullptr;
}

SIZE TransparentBitmap::GetSize() const
{
    BITMAP info{};
    if (!m_bitmap || !::GetObjectW(m_bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void TransparentBitmap::DrawAt(HWND dialog, UINT placeholderId) const
{
    if (!m_bitmap || !dialog)
        return;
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
    ui::ScopedWindowDC windowDc(dialog);
    if (!windowDc)
        return;
    ui::ScopedMemoryDC memory(::CreateCompatibleDC(windowDc.Get()));
    if (!memory)
        return;
    ui::ScopedSelect select(memory.Get(), m_bitmap);
    ::TransparentBlt(windowDc.Get(), x, y, size.cx, size.cy, memory.Get(), 0, 0, size.cx, size.cy, kTransparentColor);
}
