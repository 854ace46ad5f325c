/*
 * Helpers that give tests a dialog, an offscreen drawing surface and a way to drain waiting
 * messages. DialogTemplate's constructor writes the header and font, each Add appends one control
 * and raises the header's count, and CreateModeless passes the buffer to Windows, so controls must
 * be added before that call. Canvas owns a memory DC with its bitmap selected; a test draws
 * through dc and reads colours back with At.
 */
#pragma once
// A dialog template built in memory, for tests of controls that do not need a template of the program.
#include <windows.h>
#include <string>
#include <vector>

namespace uitest {

class DialogTemplate
{
public:
    DialogTemplate(DWORD style, DWORD exStyle, short cx, short cy, const wchar_t* title = L"Test")
    {
        Align(4);
        const size_t header = m_words.size();
        m_words.resize(header + sizeof(DLGTEMPLATE) / sizeof(WORD));
        // dlg points into the vector and holds only until a push_back moves the buffer, so the
        // fixed fields are filled first.
        auto* dlg = reinterpret_cast<DLGTEMPLATE*>(&m_words[header]);
        // DS_SETFONT tells Windows that a point size and face name follow the title, as written
        // below.
        dlg->style = style | DS_SETFONT;
        dlg->dwExtendedStyle = exStyle;
        dlg->cdit = 0;
        dlg->x = 10;
        dlg->y = 10;
        dlg->cx = cx;
        dlg->cy = cy;
        m_words.push_back(0);  // no menu
        m_words.push_back(0);  // default class
        AddString(title);
        m_words.push_back(8);  // point size
        AddString(L"MS Shell Dlg");
    }

    // className: a registered class name ("BUTTON", "SysListView32", ...).
    DialogTemplate& Add(WORD id, const wchar_t* className, const wchar_t* text, DWORD style, short x, short y, short cx,
                        short cy, DWORD exStyle = 0)
    {
        // Each control must start on a DWORD boundary. With the title "Test" the constructor
        // leaves 9 + 2 + 5 + 1 + 13 = 30 words, or 60 bytes, and no padding is needed; one more
        // letter makes 62 bytes and adds a zero word.
        Align(4);
        const size_t at = m_words.size();
        m_words.resize(at + sizeof(DLGITEMTEMPLATE) / sizeof(WORD));
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(&m_words[at]);
        item->style = style | WS_CHILD | WS_VISIBLE;
        item->dwExtendedStyle = exStyle;
        item->x = x;
        item->y = y;
        item->cx = cx;
        item->cy = cy;
        item->id = id;
        AddString(className);
        AddString(text ? text : L"");
        m_words.push_back(0);  // no creation data
        // The header is found again from data(), because the pushes above may have moved it.
        ++reinterpret_cast<DLGTEMPLATE*>(m_words.data())->cdit;
        return *this;
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

    HWND CreateModeless(DLGPROC proc, LPARAM param = 0, HWND owner = nullptr) const
    {
        return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), Get(), owner, proc, param);
    }

private:
    void Align(size_t bytes)
    {
        while ((m_words.size() * sizeof(WORD)) % bytes)
            m_words.push_back(0);
    }
    void AddString(const wchar_t* text)
    {
        for (const wchar_t* p = text; *p; ++p)
            m_words.push_back(static_cast<WORD>(*p));
        m_words.push_back(0);
    }

    std::vector<WORD> m_words;
};

// Reads one pixel of a 32-bit top-down DIB section made by MakeCanvas.
struct Canvas
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    DWORD* bits = nullptr;
    int width = 0;
    int height = 0;

    Canvas(int w, int h, COLORREF fill) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory, which At relies on when it indexes y
        // * width + x.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* data = nullptr;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &data, nullptr, 0);
        bits = static_cast<DWORD*>(data);
        previous = ::SelectObject(dc, bitmap);
        HBRUSH brush = ::CreateSolidBrush(fill);
        RECT all{0, 0, w, h};
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
    }
    ~Canvas()
    {
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // GDI batches drawing, so it is flushed before the memory is read. Pixels are 0x00RRGGBB and
    // COLORREF is 0x00BBGGRR: 0x00FF8000 becomes RGB(255, 128, 0), or 0x000080FF.
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        const DWORD p = bits[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// A modeless dialog from one of the program's own templates, shown.
inline HWND CreateFromTemplate(UINT templateId, DLGPROC proc, LPARAM param = 0, HWND owner = nullptr)
{
    HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, proc, param);
    if (dialog)
        ::ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return dialog;
}

// Dispatches every message already waiting for the calling thread.
inline void Pump()
{
    MSG msg;
    // Runs until the queue is empty, so messages posted by a handler during the loop are
    // dispatched too.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace uitest
