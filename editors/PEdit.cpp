#include "PEdit.h"
#include <string>

namespace {
constexpr wchar_t kCopy = 3;
constexpr wchar_t kBackspace = 8;
constexpr wchar_t kCut = 24;
constexpr wchar_t kUndo = 26;
constexpr wchar_t kPaste = 22;
constexpr UINT kSimpleBeep = 0xFFFFFFFF;
}  // namespace

PEdit::PEdit() = default;

PEdit::~PEdit()
{
    Restore();
}

void PEdit::Restore()
{
    if (m_swap.IsInstalled() && m_edit && ::IsWindow(m_edit) &&
        ::GetWindowLongPtrW(m_edit, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrW(m_edit, GWLP_USERDATA, 0);
    m_swap.Remove();
}

bool PEdit::Attach(UINT controlId, HWND dialog, const wchar_t* allowedSet)
{
    m_set.reset();
    if (allowedSet)
        SetCharacters(allowedSet, true);
    else
        m_set.set();

    if (!dialog || !::IsWindow(dialog))
        return false;
    HWND edit = ::GetDlgItem(dialog, static_cast<int>(controlId));
    if (!edit)
        return false;

    // Attached again (a dialog set up a second time): the control already runs through this field, and
    // subclassing it twice would make the field its own previous procedure. A field moved to another
    // control gives the first one its procedure back.
    if (m_swap.IsInstalled() && m_edit == edit && WindowProcedureSwap::IsOnTop(edit, FieldProcedure())) {
        ::SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }
    Restore();

    m_edit = edit;
    ::SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return m_swap.Install(edit, FieldProcedure());
}

void PEdit::SetCharacters(const wchar_t* definition, bool allow)
{
    if (!definition)
        return;
    const std::wstring def(definition);
    const size_t length = def.size();
    size_t i = 0;
    while (i < length) {
        const wchar_t ch = def[i];
        if (ch == L'\\') {
            if (i + 1 < length)
                m_set.set(def[i + 1], allow);
            i += 2;  // a backslash at the very end is ignored
        } else if (ch == L'-' && i > 0 && i + 1 < length) {
            // The character before the hyphen was handled in its own step; the range adds the rest up
            // to and including the character after the hyphen (only that end when it is not above).
            const unsigned first = static_cast<unsigned>(def[i - 1]) + 1;
            const unsigned last = def[i + 1];
            if (last < first)
                m_set.set(last, allow);
            for (unsigned code = first; code <= last; ++code)
                m_set.set(code, allow);
            i += 2;
        } else {
            m_set.set(ch, allow);
            ++i;
        }
    }
}

bool PEdit::IsAllowed(wchar_t ch)
{
    switch (ch) {
    case kCopy:
    case kBackspace:
    case kCut:
    case kUndo:
        return true;
    case kPaste:
        return false;
    default:
        return m_set.test(ch);
    }
}

void PEdit::Clean()
{
    if (m_swap.IsInstalled() && m_edit && ::IsWindow(m_edit))
        CleanText(m_edit);
}

void PEdit::CleanText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0)
        return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));

    std::wstring kept;
    kept.reserve(text.size());
    for (wchar_t ch : text)
        if (IsAllowed(ch))
            kept.push_back(ch);
    if (kept.size() != text.size()) {
        ::SetWindowTextW(window, kept.c_str());
        ::MessageBeep(kSimpleBeep);
    }
}

WNDPROC PEdit::FieldProcedure()
{
    return &WindowProcedureSwap::UserDataProcedure<PEdit, &PEdit::m_swap, &PEdit::HandleFieldMessage>;
}

bool PEdit::HandleFieldMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    m_edit = window;
    switch (message) {
    case WM_CHAR:
        if (!IsAllowed(static_cast<wchar_t>(wParam))) {
            ::MessageBeep(kSimpleBeep);
            result = 1;
            return true;
        }
        break;
    case WM_KILLFOCUS:
        CleanText(window);
        break;
    default:
        break;
    }
    return false;
}
