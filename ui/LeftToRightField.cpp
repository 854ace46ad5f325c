#include "LeftToRightField.h"

namespace ui {

void KeepLeftToRight(HWND field)
{
    if (!field)
        return;
    const LONG_PTR extended = ::GetWindowLongPtrW(field, GWL_EXSTYLE);
    if (!(extended & WS_EX_LAYOUTRTL))
        return;
    ::SetWindowLongPtrW(field, GWL_EXSTYLE, extended & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL | WS_EX_RTLREADING));
    // The frame and the text are drawn again in the new layout.
    ::SetWindowPos(field, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::InvalidateRect(field, nullptr, TRUE);
}

}  // namespace ui
