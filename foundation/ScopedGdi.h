#pragma once
#include <windows.h>
#include <utility>

// Move-only owners of handles and GDI objects. Each releases what it holds in its destructor and
// never copies; Release() hands the handle back to the caller without freeing it.

template <class Handle, class Traits>
class ScopedHandleT
{
public:
    ScopedHandleT() = default;
    explicit ScopedHandleT(Handle handle) : m_handle(handle) {}
    ~ScopedHandleT() { Reset(); }
    ScopedHandleT(const ScopedHandleT&) = delete;
    ScopedHandleT& operator=(const ScopedHandleT&) = delete;
    ScopedHandleT(ScopedHandleT&& other) noexcept : m_handle(other.Release()) {}
    ScopedHandleT& operator=(ScopedHandleT&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return Traits::IsValid(m_handle); }
    Handle Release() { return std::exchange(m_handle, Traits::Invalid()); }
    void Reset(Handle handle = Traits::Invalid())
    {
        if (Traits::IsValid(m_handle) && m_handle != handle)
            Traits::Close(m_handle);
        m_handle = handle;
    }

private:
    Handle m_handle = Traits::Invalid();
};

struct KernelHandleTraits
{
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

template <class T>
struct GdiObjectTraits
{
    static T Invalid() { return nullptr; }
    static bool IsValid(T h) { return h != nullptr; }
    static void Close(T h) { ::DeleteObject(h); }
};

struct MemoryDcTraits
{
    static HDC Invalid() { return nullptr; }
    static bool IsValid(HDC h) { return h != nullptr; }
    static void Close(HDC h) { ::DeleteDC(h); }
};

// An event, thread, file or other kernel handle (CloseHandle).
using ScopedHandle = ScopedHandleT<HANDLE, KernelHandleTraits>;
// GDI objects deleted with DeleteObject.
using ScopedBitmap = ScopedHandleT<HBITMAP, GdiObjectTraits<HBITMAP>>;
using ScopedBrush = ScopedHandleT<HBRUSH, GdiObjectTraits<HBRUSH>>;
using ScopedPen = ScopedHandleT<HPEN, GdiObjectTraits<HPEN>>;
using ScopedFont = ScopedHandleT<HFONT, GdiObjectTraits<HFONT>>;
// A device context made with CreateCompatibleDC or CreateDC (DeleteDC).
using ScopedMemoryDC = ScopedHandleT<HDC, MemoryDcTraits>;

struct MenuTraits
{
    static HMENU Invalid() { return nullptr; }
    static bool IsValid(HMENU h) { return h != nullptr; }
    static void Close(HMENU h) { ::DestroyMenu(h); }
};
// A menu made with CreatePopupMenu or LoadMenu (DestroyMenu).
using ScopedMenu = ScopedHandleT<HMENU, MenuTraits>;

// A window's device context from GetDC (or GetWindowDC), given back with ReleaseDC.
class ScopedWindowDC
{
public:
    explicit ScopedWindowDC(HWND window, bool wholeWindow = false)
        : m_window(window), m_dc(wholeWindow ? ::GetWindowDC(window) : ::GetDC(window))
    {}
    ~ScopedWindowDC()
    {
        if (m_dc)
            ::ReleaseDC(m_window, m_dc);
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    ScopedWindowDC(ScopedWindowDC&& other) noexcept : m_window(other.m_window), m_dc(std::exchange(other.m_dc, nullptr))
    {}
    ScopedWindowDC& operator=(ScopedWindowDC&&) = delete;

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

// Selects an object into a device context and selects the previous one back on destruction.
class ScopedSelect
{
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect()
    {
        if (m_dc && m_previous && m_previous != HGDI_ERROR)
            ::SelectObject(m_dc, m_previous);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ScopedSelect(ScopedSelect&& other) noexcept
        : m_dc(std::exchange(other.m_dc, nullptr)), m_previous(std::exchange(other.m_previous, nullptr))
    {}
    ScopedSelect& operator=(ScopedSelect&&) = delete;

    // Whether the object was selected.
    bool Ok() const { return m_previous != nullptr && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// Sets a device context's text and background colours and restores them on destruction.
class ScopedDcColors
{
public:
    ScopedDcColors(HDC dc, COLORREF text, COLORREF background)
        : m_dc(dc), m_text(::SetTextColor(dc, text)), m_background(::SetBkColor(dc, background))
    {}
    ~ScopedDcColors()
    {
        ::SetTextColor(m_dc, m_text);
        ::SetBkColor(m_dc, m_background);
    }
    ScopedDcColors(const ScopedDcColors&) = delete;
    ScopedDcColors& operator=(const ScopedDcColors&) = delete;

private:
    HDC m_dc;
    COLORREF m_text;
    COLORREF m_background;
};
