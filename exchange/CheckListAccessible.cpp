/*
 * Describes a check list box to accessibility clients, row by row, by wrapping the standard
 * accessible object that the system makes for the window. AnswerGetObject creates the pair and
 * hands it to the client, whose references then keep it alive. Calls about a row go through
 * Resolve, which turns the client's child id into a row index, and are answered from list box
 * messages sent at that moment, so no row data is stored here. What concerns the list as a whole
 * mostly goes to the system object. A client can hold the object longer than the window lives, so
 * the window is checked before the list is described.
 */
#include "CheckListAccessible.h"
#include <string>
#include "CheckListUIControl.h"
#include "SystemLibraries.h"

namespace {

// A row's text, or the list's label, as a BSTR (null for an empty text).
BSTR ToBstr(const std::wstring& text)
{
    // A failed allocation gives null as well, so callers test the result and not the text. The
    // BSTR passes to the client, which frees it.
    return text.empty() ? nullptr : systemlib::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::wstring RowText(HWND list, int row)
{
    // The length leaves out the terminator, which LB_GETTEXT does write, so the buffer gets one
    // more character: a text of 3 needs 4 and is cut back to 3 below. LB_ERR is negative and ends
    // as an empty text.
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

// The text of the static just before the list (its label in the dialog), without the access-key marker.
std::wstring LabelOf(HWND list)
{
    // In a dialog the previous window in z-order is the control created just before the list. The
    // DLGC_STATIC test keeps the text of an edit field or button in that place from being taken
    // for a label.
    HWND label = ::GetWindow(list, GW_HWNDPREV);
    if (!label || !(::SendMessageW(label, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
        return {};
    const int length = ::GetWindowTextLengthW(label);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(label, text.data(), length + 1)));
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is: "&Fields" becomes "Fields" and
        // "A && B" becomes "A & B". A lone "&" at the very end is kept.
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// VariantInit without the automation library: an empty variant.
void InitVariant(VARIANT* variant)
{
    // The old content is not released, so this is for output variants that hold nothing yet.
    variant->vt = VT_EMPTY;
}

// Besides child ids this also carries roles and state bits, which clients equally expect as VT_I4.
void SetChild(VARIANT* variant, long child)
{
    InitVariant(variant);
    variant->vt = VT_I4;
    variant->lVal = child;
}

}  // namespace

LRESULT CheckListAccessible::AnswerGetObject(HWND list, WPARAM wParam)
{
    IAccessible* system = nullptr;
    // Without the system object there is nothing to forward to, so no object is offered at all.
    if (FAILED(systemlib::CreateStdAccessibleObject(list, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&system))) ||
        !system)
        return 0;
    // The new object takes over the reference held in system; it is not released here but in the
    // destructor.
    auto* object = new CheckListAccessible(list, system);
    // LresultFromObject keeps a reference of its own for the client.
    const LRESULT answer = systemlib::LresultFromObject(__uuidof(IAccessible), wParam, object);
    // Gives up this function's own reference, so that only the clients' references keep the
    // object.
    object->Release();
    // A negative answer is a failure code and not a handle for the client, so it is turned into 0.
    return answer > 0 ? answer : 0;
}

CheckListAccessible::CheckListAccessible(HWND list, IAccessible* system) : m_list(list), m_system(system) {}

CheckListAccessible::~CheckListAccessible()
{
    m_system->Release();
}

// Sorts a child id into the four cases that callers switch on. The window test comes first because
// counting rows needs a live list. Child ids start at 1 and rows at 0: in a list of three rows, id
// 1 is row 0, id 3 is row 2 and id 4 is Bad. The row is written only for Target::Row, so callers
// must not use it in the other cases.
CheckListAccessible::Target CheckListAccessible::Resolve(const VARIANT& child, int& row) const
{
    if (!::IsWindow(m_list))
        return Target::Gone;
    if (child.vt != VT_I4)
        return Target::Bad;
    if (child.lVal == CHILDID_SELF)
        return Target::Self;
    if (child.lVal < 1 || child.lVal > RowCount())
        return Target::Bad;
    row = child.lVal - 1;
    return Target::Row;
}

// LB_ERR counts as no rows, so every row id is then refused.
int CheckListAccessible::RowCount() const
{
    const LRESULT count = ::SendMessageW(m_list, LB_GETCOUNT, 0, 0);
    return count > 0 ? static_cast<int>(count) : 0;
}

// ---- IUnknown and IDispatch ------------------------------------------------------------------------------

HRESULT CheckListAccessible::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // All three interfaces lead to the same pointer, as COM requires of IUnknown for the identity
    // of an object.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    // The window the object belongs to, the enumeration of children and the like: the system object's.
    return m_system->QueryInterface(iid, object);
}

ULONG CheckListAccessible::AddRef()
{
    return ++m_references;
}

ULONG CheckListAccessible::Release()
{
    // The count is copied first because no member may be read after the delete.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CheckListAccessible::GetTypeInfoCount(UINT* count)
{
    return m_system->GetTypeInfoCount(count);
}

HRESULT CheckListAccessible::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    return m_system->GetTypeInfo(index, locale, info);
}

HRESULT CheckListAccessible::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids)
{
    return m_system->GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CheckListAccessible::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                    EXCEPINFO* exception, UINT* argumentError)
{
    return m_system->Invoke(id, iid, locale, flags, params, result, exception, argumentError);
}

// ---- IAccessible -----------------------------------------------------------------------------------------

HRESULT CheckListAccessible::get_accParent(IDispatch** parent)
{
    // The system object can outlive the window, so it is asked only while the list exists. The
    // other members that merely forward have the same guard.
    return ::IsWindow(m_list) ? m_system->get_accParent(parent) : E_FAIL;
}

HRESULT CheckListAccessible::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    if (!::IsWindow(m_list))
        return E_FAIL;
    *count = RowCount();
    return S_OK;
}

HRESULT CheckListAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    int row = 0;
    switch (Resolve(child, row)) {
    case Target::Row:
        return S_FALSE;  // rows are simple elements of the list
    case Target::Gone:
        return E_FAIL;
    // This takes in CHILDID_SELF too: the list is not a child of itself.
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::get_accName(VARIANT child, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    int row = 0;
    switch (Resolve(child, row)) {
    case Target::Row:
        *name = ToBstr(RowText(m_list, row));
        return *name ? S_OK : S_FALSE;
    case Target::Self: {
        // The system's name wins if it has any text; otherwise the label in front of the list is
        // used.
        const HRESULT result = m_system->get_accName(child, name);
        if (result == S_OK && *name && systemlib::SysStringLen(*name) > 0)
            return result;
        // An empty BSTR is still an allocation and must be freed before the pointer is
        // overwritten; SysFreeString accepts null.
        systemlib::SysFreeString(*name);
        *name = ToBstr(LabelOf(m_list));
        return *name ? S_OK : S_FALSE;
    }
    case Target::Gone:
        return E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return ::IsWindow(m_list) ? m_system->get_accValue(child, value) : E_FAIL;
}

HRESULT CheckListAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return ::IsWindow(m_list) ? m_system->get_accDescription(child, description) : E_FAIL;
}

HRESULT CheckListAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    int row = 0;
    switch (Resolve(child, row)) {
    case Target::Row:
        SetChild(role, ROLE_SYSTEM_LISTITEM);
        return S_OK;
    case Target::Self:
        SetChild(role, ROLE_SYSTEM_LIST);
        return S_OK;
    case Target::Gone:
        return E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::get_accState(VARIANT child, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    int row = 0;
    switch (Resolve(child, row)) {
    case Target::Row: {
        // These two bits hold for every row; the rest are added from the list's present state.
        long bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        const bool focused = ::GetFocus() == m_list;
        // The selection is reported even while another window has the focus, whereas the focused
        // bit needs both the focus and the caret on this row.
        if (::SendMessageW(m_list, LB_GETCURSEL, 0, 0) == row)
            bits |= STATE_SYSTEM_SELECTED;
        if (focused && ::SendMessageW(m_list, LB_GETCARETINDEX, 0, 0) == row)
            bits |= STATE_SYSTEM_FOCUSED;
        // Only state 1 counts as checked; with any other value the bit stays off.
        if (CheckListUIControl::CheckStateOf(m_list, row) == 1)
            bits |= STATE_SYSTEM_CHECKED;
        RECT item{}, client{};
        ::SendMessageW(m_list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        ::GetClientRect(m_list, &client);
        // Only a row wholly outside the client area is hidden. With a client height of 100, a row
        // from 90 to 110 still counts as visible and one from 100 to 120 does not.
        if (item.bottom <= client.top || item.top >= client.bottom)
            bits |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        if (!::IsWindowEnabled(m_list))
            bits |= STATE_SYSTEM_UNAVAILABLE;
        SetChild(state, bits);
        return S_OK;
    }
    case Target::Self:
        return m_system->get_accState(child, state);
    case Target::Gone:
        return E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    return ::IsWindow(m_list) ? m_system->get_accHelp(child, help) : E_FAIL;
}

HRESULT CheckListAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic)
{
    return ::IsWindow(m_list) ? m_system->get_accHelpTopic(file, child, topic) : E_FAIL;
}

HRESULT CheckListAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return ::IsWindow(m_list) ? m_system->get_accKeyboardShortcut(child, shortcut) : E_FAIL;
}

HRESULT CheckListAccessible::get_accFocus(VARIANT* child)
{
    if (!child)
        return E_POINTER;
    InitVariant(child);
    if (!::IsWindow(m_list))
        return E_FAIL;
    if (::GetFocus() != m_list)
        return S_FALSE;
    const LRESULT caret = ::SendMessageW(m_list, LB_GETCARETINDEX, 0, 0);
    // The caret index becomes a one-based id: row 2 of three gives 3. In an empty list no index
    // passes the range test, so the list itself is named as the focus.
    SetChild(child, caret >= 0 && caret < RowCount() ? static_cast<long>(caret) + 1 : CHILDID_SELF);
    return S_OK;
}

HRESULT CheckListAccessible::get_accSelection(VARIANT* children)
{
    if (!children)
        return E_POINTER;
    InitVariant(children);
    if (!::IsWindow(m_list))
        return E_FAIL;
    const LRESULT selected = ::SendMessageW(m_list, LB_GETCURSEL, 0, 0);
    // No selection is a valid answer, not an error: the variant stays empty and S_FALSE says so.
    if (selected == LB_ERR)
        return S_FALSE;
    SetChild(children, static_cast<long>(selected) + 1);
    return S_OK;
}

HRESULT CheckListAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    return ::IsWindow(m_list) ? m_system->get_accDefaultAction(child, action) : E_FAIL;
}

HRESULT CheckListAccessible::accSelect(long flags, VARIANT child)
{
    int row = 0;
    switch (Resolve(child, row)) {
    case Target::Row:
        // A single-selection list: taking the focus or the selection puts both on the row.
        if (flags & ~(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION))
            return E_INVALIDARG;
        // The focus is moved before the row is selected. Flags of 0 pass the test above and change
        // nothing. LB_SETCURSEL sends no LBN_SELCHANGE, so the list's parent is not told of the
        // new selection.
        if (flags & SELFLAG_TAKEFOCUS)
            ::SetFocus(m_list);
        if (flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION))
            ::SendMessageW(m_list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        return S_OK;
    case Target::Self:
        return m_system->accSelect(flags, child);
    case Target::Gone:
        return E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    int row = 0;
    switch (Resolve(child, row)) {
    case Target::Row: {
        // The list gives the rectangle in client coordinates, while clients expect the screen. The
        // left edge and width are computed for either order of the corners: 300 and 100 give left
        // 100 and width 200. A row scrolled out of view still gets a rectangle; get_accState is
        // what marks it as off screen.
        RECT item{};
        if (::SendMessageW(m_list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            return E_FAIL;
        // Mapping both corners together keeps the rectangle right in a mirrored list too.
        ::MapWindowPoints(m_list, nullptr, reinterpret_cast<POINT*>(&item), 2);
        *left = item.left < item.right ? item.left : item.right;
        *top = item.top;
        *width = item.left < item.right ? item.right - item.left : item.left - item.right;
        *height = item.bottom - item.top;
        return S_OK;
    }
    case Target::Self:
        return m_system->accLocation(left, top, width, height, child);
    case Target::Gone:
        return E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    if (!end)
        return E_POINTER;
    InitVariant(end);
    int row = 0;
    const int count = RowCount();
    switch (Resolve(start, row)) {
    case Target::Row: {
        // Stays -1 for directions that rows do not have, such as left and right, so these end in
        // S_FALSE like a step past either end.
        int next = -1;
        if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)
            next = row + 1;
        else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)
            next = row - 1;
        else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD)
            return E_INVALIDARG;  // rows have no children
        // In a list of three rows, going on from id 3 gives next 3, and going back from id 1 gives
        // -1; both stop here.
        if (next < 0 || next >= count)
            return S_FALSE;
        SetChild(end, next + 1);
        return S_OK;
    }
    case Target::Self:
        // The children are the rows counted here; moves from the list to its neighbours are left
        // to the system object.
        if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
            if (count == 0)
                return S_FALSE;
            SetChild(end, direction == NAVDIR_FIRSTCHILD ? 1 : count);
            return S_OK;
        }
        return m_system->accNavigate(direction, start, end);
    case Target::Gone:
        return E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CheckListAccessible::accHitTest(long x, long y, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    InitVariant(child);
    if (!::IsWindow(m_list))
        return E_FAIL;
    // Clients pass screen coordinates, but both the client rectangle and LB_ITEMFROMPOINT work in
    // client coordinates.
    POINT point{x, y};
    ::ScreenToClient(m_list, &point);
    RECT client{};
    ::GetClientRect(m_list, &client);
    if (!::PtInRect(&client, point))
        return m_system->accHitTest(x, y, child);  // the border or the scroll bar, or outside
    const LRESULT hit =
        ::SendMessageW(m_list, LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    // LB_ITEMFROMPOINT names the nearest row even for a point below the last one and then sets the
    // high word, so that word must be 0. The comparison with the row count also covers an empty
    // list. A point on free space belongs to the list itself.
    const bool onRow = HIWORD(hit) == 0 && static_cast<int>(LOWORD(hit)) < RowCount();
    SetChild(child, onRow ? static_cast<long>(LOWORD(hit)) + 1 : CHILDID_SELF);
    return S_OK;
}

HRESULT CheckListAccessible::accDoDefaultAction(VARIANT child)
{
    return ::IsWindow(m_list) ? m_system->accDoDefaultAction(child) : E_FAIL;
}

// Clients can read names and values but not set them.
HRESULT CheckListAccessible::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CheckListAccessible::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}
