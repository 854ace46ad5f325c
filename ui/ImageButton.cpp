/*
 * Paints owner-drawn push buttons with a bitmap whose transparent colour is masked out, over a
 * themed or a hand-drawn frame. Attach ties a CImageButton to its window through GWLP_USERDATA and
 * a swapped window procedure, then SetDpi sizes the window and places the image. From then on
 * DrawItem paints on the owner's request, while HandleButtonMessage keeps the hover flag and
 * invalidates the button when its look changes. Theme data and masks are made at the first paint
 * that needs them. The masks keep the loaded bitmaps selected, so they have to go before a bitmap
 * is loaded again or deleted.
 */
#include "ImageButton.h"
#include <commctrl.h>
#include "ScopedGdi.h"
#include "ThemeLibrary.h"

namespace {

// Part and state numbers of the Windows theme class BUTTON (BP_PUSHBUTTON, PBS_NORMAL to
// PBS_DEFAULTED). They go to the theme drawing unchanged, so the values must stay as they are.
constexpr int kPushButtonPart = 1;
enum ThemeState
{
    kNormal = 1,
    kHot = 2,
    kPressed = 3,
    kDisabled = 4,
    kDefaulted = 5
};

// LineTo leaves out the end point: a line from x 1 to x 19 paints 1 to 18. The frame coordinates
// below count on this.
void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}
}  // namespace

// A blit from a colour to a monochrome bitmap sets the bits whose source pixel equals the source
// context's background colour and clears the others; that comparison makes the mask.
HBITMAP CreateImageMask(HBITMAP image, COLORREF transparent)
{
    BITMAP info{};
    if (!image || !::GetObjectW(image, sizeof(info), &info))
        return nullptr;
    // The mask has the image's own size and is stretched with it, so that it stays aligned with the
    // image's pixels whatever the target size.
    ScopedBitmap mask(::CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr));
    ScopedMemoryDC imageDc(::CreateCompatibleDC(nullptr));
    ScopedMemoryDC maskDc(::CreateCompatibleDC(nullptr));
    if (!mask || !imageDc || !maskDc)
        return nullptr;
    {
        // The selections end with this block, before the mask is handed out: a bitmap can be
        // selected into only one context at a time, and the callers select both again.
        ScopedSelect selectImage(imageDc.Get(), image);
        ScopedSelect selectMask(maskDc.Get(), mask.Get());
        // Mask bits are set where the image has the transparent colour.
        ::SetBkColor(imageDc.Get(), transparent);
        ::BitBlt(maskDc.Get(), 0, 0, info.bmWidth, info.bmHeight, imageDc.Get(), 0, 0, SRCCOPY);
    }
    return mask.Release();
}

// XOR, AND, XOR with the image, the mask and the image again. The blit turns set mask bits into
// the background colour and clear ones into the text colour, black. For a channel with 0xC0 on the
// target and 0x80 in the image, the first XOR gives 0x40; under a set bit, white keeps 0x40 and
// the last XOR restores 0xC0; under a clear bit, black gives 0 and the last XOR leaves the image's
// 0x80.
void DrawMaskedImage(HDC dc, HDC imageDc, HDC maskDc, SIZE natural, int left, int top, int width, int height,
                     COLORREF background)
{
    if (!dc || !imageDc || !maskDc || width <= 0 || height <= 0)
        return;
    const COLORREF oldBk = ::SetBkColor(dc, background);
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    // In a mirrored (right-to-left) window the image keeps its orientation: a question mark or a pen must
    // not be drawn back to front.
    constexpr DWORD keep = NOMIRRORBITMAP;
    if (width == natural.cx && height == natural.cy) {
        // At its own size (the images drawn for the DPI): plain copies, no stretching.
        ::BitBlt(dc, left, top, width, height, imageDc, 0, 0, SRCINVERT | keep);
        ::BitBlt(dc, left, top, width, height, maskDc, 0, 0, SRCAND | keep);
        ::BitBlt(dc, left, top, width, height, imageDc, 0, 0, SRCINVERT | keep);
    } else {
        // COLORONCOLOR drops surplus rows and columns instead of combining them. The image and the
        // mask then lose the same ones, and both XORs see the same image pixel.
        const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, left, top, width, height, imageDc, 0, 0, natural.cx, natural.cy, SRCINVERT | keep);
        ::StretchBlt(dc, left, top, width, height, maskDc, 0, 0, natural.cx, natural.cy, SRCAND | keep);
        ::StretchBlt(dc, left, top, width, height, imageDc, 0, 0, natural.cx, natural.cy, SRCINVERT | keep);
        ::SetStretchBltMode(dc, oldMode);
    }
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBk);
}

// Builds the mask and both contexts for this one call and frees them at its end. The image must
// not be selected into another context meanwhile, or it cannot be selected here.
void DrawMaskedImage(HDC dc, HBITMAP image, int left, int top, int width, int height, COLORREF background,
                     COLORREF transparent)
{
    BITMAP info{};
    if (!dc || !image || width <= 0 || height <= 0 || !::GetObjectW(image, sizeof(info), &info))
        return;
    ScopedBitmap mask(CreateImageMask(image, transparent));
    ScopedMemoryDC imageDc(::CreateCompatibleDC(dc));
    ScopedMemoryDC maskDc(::CreateCompatibleDC(dc));
    if (!mask || !imageDc || !maskDc)
        return;
    // Declared after the contexts and the mask, so the selections are undone first when the
    // function ends.
    ScopedSelect selectImage(imageDc.Get(), image);
    ScopedSelect selectMask(maskDc.Get(), mask.Get());
    DrawMaskedImage(dc, imageDc.Get(), maskDc.Get(), SIZE{info.bmWidth, info.bmHeight}, left, top, width, height,
                    background);
}

CImageButton::CImageButton()
{
    // Asked through the library kept loaded for the process: loading and freeing it for every button made
    // each window with image buttons slower to open.
    m_themed = ThemeLibrary::Get().IsThemeInUse();
}

CImageButton::~CImageButton()
{
    // The masks are dropped here, not left to the members' destruction: m_normal and m_disabled
    // are declared after m_masks and would go first, with their bitmaps still selected. The window
    // may already be gone, or its user data may belong to another object, so the pointer is
    // cleared only while it is still this one.
    CloseTheme();
    DropMasks();
    if (m_swap.IsInstalled() && m_button && ::IsWindow(m_button) &&
        ::GetWindowLongPtrW(m_button, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrW(m_button, GWLP_USERDATA, 0);
    m_swap.Remove();
}

void CImageButton::UseClassicFrame()
{
    m_themed = false;
    m_hot = false;
    if (m_button)
        InvalidateFrame();
}

bool CImageButton::SetBitmaps(UINT normalId, UINT disabledId)
{
    m_normalId = normalId;
    m_disabledId = disabledId;
    // The kept masks hold the old bitmaps selected, so they go before the bitmaps are replaced.
    // With disabledId 0 the disabled image stays empty, and a disabled button shows its frame
    // alone.
    DropMasks();
    m_disabled.Reset();
    if (!m_normal.LoadBitmapResourceForDpi(normalId, m_dpi))
        return false;
    bool ok = true;
    if (disabledId != 0)
        ok = m_disabled.LoadBitmapResourceForDpi(disabledId, m_dpi);
    // Before Attach there is no window to measure; SetDpi places the image then.
    if (m_button) {
        PlaceImage();
        ::InvalidateRect(m_button, nullptr, TRUE);
    }
    return ok;
}

void CImageButton::Attach(HWND dialog, HWND button)
{
    m_dialog = dialog;
    // Stored before SetDpi runs, which needs the button for its size and the dialog for converting
    // dialog units.
    m_button = button;
    if (!button)
        return;
    ::SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Attaching the same button again does not swap its procedure a second time.
    if (!m_swap.IsInstalled() || m_swap.GetWindow() != button)
        m_swap.Install(button, &WindowProcedureSwap::UserDataProcedure<CImageButton, &CImageButton::m_swap,
                                                                       &CImageButton::HandleButtonMessage>);
    SetDpi(TransparentBitmap::DpiOf(button));
}

void CImageButton::SetDpi(UINT dpi)
{
    const UINT previous = m_dpi;
    // A DPI of 0 counts as 96. Since m_dpi also starts at 96, the first Attach on a 96 dpi screen
    // keeps the images from SetBitmaps, and one on a 144 dpi screen loads them again. The window
    // is resized in either case, and before PlaceImage, which centres the image in the new client
    // area.
    m_dpi = dpi ? dpi : 96;
    // The images were loaded for the button's DPI: only a new DPI needs them again.
    if (m_dpi != previous) {
        DropMasks();
        if (m_normalId != 0 && m_normal.GetHandle())
            m_normal.LoadBitmapResourceForDpi(m_normalId, m_dpi);
        if (m_disabledId != 0 && m_disabled.GetHandle())
            m_disabled.LoadBitmapResourceForDpi(m_disabledId, m_dpi);
    }
    if (!m_button)
        return;
    ::SetWindowPos(m_button, nullptr, 0, 0, TransparentBitmap::ScaleToDpi(buttonWidth, m_dpi),
                   TransparentBitmap::ScaleToDpi(buttonHeight, m_dpi),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    PlaceImage();
    ::InvalidateRect(m_button, nullptr, TRUE);
}

// The image keeps its own size (the bitmap drawn for the DPI), centred in the button; without a bitmap the
// area is imageWidthDlu x imageHeightDlu less 4 dialog units.
void CImageButton::PlaceImage()
{
    const SIZE natural = m_normal.GetSize();
    if (natural.cx > 0 && natural.cy > 0) {
        m_imageWidthPx = natural.cx;
        m_imageHeightPx = natural.cy;
    } else {
        // With its origin at 0,0, the converted rectangle's right and bottom are the width and
        // height in pixels. The default sizes give 10 x 9 dialog units.
        RECT image{0, 0, imageWidthDlu - 4, imageHeightDlu - 4};
        ::MapDialogRect(m_dialog, &image);
        m_imageWidthPx = image.right;
        m_imageHeightPx = image.bottom;
    }
    RECT client{};
    ::GetClientRect(m_button, &client);
    // A 16 x 16 image in a 21 x 22 client area lands at 2,3. An image larger than the button gets
    // a negative offset and is cut off on both sides.
    m_offsetX = (client.right - m_imageWidthPx) / 2;
    m_offsetY = (client.bottom - m_imageHeightPx) / 2;
}

void CImageButton::CloseTheme()
{
    ThemeLibrary::Get().Close(m_theme);
    m_theme = nullptr;
}

// Takes ownership of the mask, but not of the image. The parameters hide the members of the same
// name, hence this->mask. The initialisers run in the order of the declarations, so the contexts
// exist before anything is selected into them.
CImageButton::Mask::Mask(HBITMAP image, HBITMAP mask, SIZE size)
    : image(image), size(size), mask(mask), imageDc(::CreateCompatibleDC(nullptr)),
      maskDc(::CreateCompatibleDC(nullptr)), selectImage(imageDc.Get(), this->mask ? image : nullptr),
      selectMask(maskDc.Get(), this->mask.Get())
{}

const CImageButton::Mask* CImageButton::MaskOf(int which, HBITMAP image)
{
    std::optional<Mask>& kept = m_masks[which];
    if (kept && kept->image == image)
        return &*kept;
    // The old entry releases its image before CreateImageMask selects one. A failure leaves the
    // slot empty, so the next paint tries again. The returned pointer holds until the slot is
    // reset.
    kept.reset();
    BITMAP info{};
    if (!image || !::GetObjectW(image, sizeof(info), &info))
        return nullptr;
    kept.emplace(image, CreateImageMask(image, TransparentBitmap::kTransparentColor),
                 SIZE{info.bmWidth, info.bmHeight});
    if (!kept->IsReady()) {
        kept.reset();
        return nullptr;
    }
    return &*kept;
}

void CImageButton::DropMasks()
{
    for (std::optional<Mask>& kept : m_masks)
        kept.reset();
}

void CImageButton::DrawThemedFrame(HDC dc, const RECT& rect, UINT state)
{
    const ThemeLibrary& library = ThemeLibrary::Get();
    if (!library.CanDraw())
        return;
    // Opened on demand, so a paint after CloseTheme gets fresh data. Without theme data no frame
    // is drawn, but DrawItem still paints the image.
    if (!m_theme)
        m_theme = library.Open(m_button, L"BUTTON");
    if (!m_theme)
        return;
    const bool focus = (state & ODS_FOCUS) != 0;
    // The first match wins: hover comes before focus, and both come before pressed and disabled.
    // ODS_SELECTED with ODS_FOCUS and no hover therefore gives kDefaulted.
    int themeState = kNormal;
    if (focus && m_hot)
        themeState = kHot;
    else if (focus)
        themeState = kDefaulted;
    else if (m_hot)
        themeState = kHot;
    else if (state & ODS_SELECTED)
        themeState = kPressed;
    else if (state & ODS_DISABLED)
        themeState = kDisabled;
    library.Draw(m_theme, dc, kPushButtonPart, themeState, &rect);
}

void CImageButton::DrawClassicFrame(HDC dc, const RECT& itemRect, UINT state) const
{
    {
        ScopedBrush face(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
        ::FillRect(dc, &itemRect, face.Get());
    }
    ScopedPen highlight(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
    ScopedPen shadow(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
    // A copy, because the focus border below shrinks it and so moves the highlight and shadow one
    // pixel inwards.
    RECT r = itemRect;

    if (state & ODS_SELECTED) {
        ScopedBrush face(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
        {
            ScopedSelect brush(dc, face.Get());
            ScopedSelect pen(dc, ::GetStockObject(BLACK_PEN));
            ::RoundRect(dc, r.left, r.top, r.right, r.bottom, 2, 2);
        }
        // Pressed: the shadow runs along the top and left edges, where a raised button has its
        // highlight, so the face looks sunken.
        ScopedSelect pen(dc, shadow.Get());
        Line(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 1);
        Line(dc, r.left + 1, r.top + 1, r.left + 1, r.bottom - 1);
        return;
    }
    if (state & ODS_DISABLED) {
        ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        return;
    }

    {
        ScopedSelect pen(dc, ::GetStockObject(BLACK_PEN));
        ::RoundRect(dc, r.left, r.top, r.right, r.bottom, 2, 2);
        if (state & ODS_FOCUS) {
            ::InflateRect(&r, -1, -1);
            ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    {
        // Each second line ends one pixel earlier, so that highlight and shadow meet in diagonal
        // corners without overlapping. In an unfocused 21 x 22 button the top rows cover x 1 to 18
        // and 1 to 17, and the shadow columns at x 19 and 18 start at y 1 and 2.
        ScopedSelect pen(dc, highlight.Get());
        Line(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 1);
        Line(dc, r.left + 1, r.top + 2, r.right - 3, r.top + 2);
        Line(dc, r.left + 1, r.top + 1, r.left + 1, r.bottom - 2);
        Line(dc, r.left + 2, r.top + 1, r.left + 2, r.bottom - 3);
    }
    {
        ScopedSelect pen(dc, shadow.Get());
        Line(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2);
        Line(dc, r.left + 2, r.bottom - 3, r.right - 1, r.bottom - 3);
        Line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1);
        Line(dc, r.right - 3, r.top + 2, r.right - 3, r.bottom - 1);
    }
}

void CImageButton::DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    if (!dc)
        return;
    const UINT state = item.itemState;
    const RECT rect = item.rcItem;

    if (m_themed)
        DrawThemedFrame(dc, rect, state);
    else
        DrawClassicFrame(dc, rect, state);

    // The target size comes from the normal image, also for the disabled one, which is stretched
    // when its own size differs.
    const int width = m_imageWidthPx;
    const int height = m_imageHeightPx;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool pressed = !disabled && (state & ODS_SELECTED) != 0;
    // Disabled wins over pressed. A missing image leaves the frame alone. White as background
    // keeps the frame under the transparent pixels; a highlight colour other than white tints them
    // while the button is pressed.
    if (const Mask* image = MaskOf(disabled ? 1 : 0, disabled ? m_disabled.GetHandle() : m_normal.GetHandle()))
        DrawMaskedImage(dc, image->imageDc.Get(), image->maskDc.Get(), image->size, m_offsetX,
                        m_offsetY + (pressed ? 1 : 0), width, height,
                        pressed ? ::GetSysColor(COLOR_BTNHIGHLIGHT) : RGB(255, 255, 255));

    if (state & ODS_FOCUS) {
        // Drawn last, over the image. The same offset is taken from both sides, so an odd
        // remainder widens it: offset 2 in 21 pixels gives 17 for a 16 pixel image.
        RECT inner{rect.left + m_offsetX, rect.top + m_offsetY, rect.right - m_offsetX, rect.bottom - m_offsetY};
        ::DrawFocusRect(dc, &inner);
    }
}

void CImageButton::InvalidateFrame() const
{
    RECT client{};
    ::GetClientRect(m_button, &client);
    ::InflateRect(&client, 1, 1);
    ::InvalidateRect(m_button, &client, TRUE);
}

// Apart from the moves that change the hover flag, messages return false after their work here, so
// that the button's own handling still follows.
bool CImageButton::HandleButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    switch (message) {
    case WM_KILLFOCUS:
    case WM_MOUSELEAVE:
        m_hot = false;
        InvalidateFrame();
        break;
    case WM_ENABLE:
        InvalidateFrame();
        break;
    case WM_DPICHANGED_AFTERPARENT:  // the dialog moved to a screen of another DPI
        SetDpi(TransparentBitmap::DpiOf(window));
        break;
    case WM_THEMECHANGED:  // the theme data kept is the old theme's
    case WM_NCDESTROY:
        CloseTheme();
        break;
    case WM_MOUSEMOVE:
        if (!m_themed)
            break;
        // GetActiveWindow is null while no window of this thread is active; hovering then starts
        // nothing and ends a hover still shown. A move with the left button down does not start
        // one either.
        if (::GetActiveWindow()) {
            if ((wParam & MK_LBUTTON) || m_hot)
                break;
            m_hot = true;
            InvalidateFrame();
            // Windows ends the tracking once it has sent WM_MOUSELEAVE, so each new hover asks
            // again. The m_hot test above keeps it to one request per hover.
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = window;
            ::_TrackMouseEvent(&track);
            result = 0;
            return true;
        }
        if (m_hot) {
            m_hot = false;
            InvalidateFrame();
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
