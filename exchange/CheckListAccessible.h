#pragma once
#include <windows.h>
#include <oleacc.h>
#include <atomic>

// What screen readers see of a list box with check boxes (CheckListUIControl): the system's accessible
// object of the list box, with each row (child id row + 1) a list item named by its text, whose state
// says selected, focused, off screen and STATE_SYSTEM_CHECKED while the row's box is checked. The list box
// draws its rows itself, so without this object no client could tell a checked row from an unchecked one.
//
// The object reads the list window whenever it is asked, so it is never out of date; once the window has
// gone every call answers E_FAIL. Everything the rows do not change (the list's own help, value, default
// action, parent) comes from the system's object.
class CheckListAccessible : public IAccessible
{
public:
    // The answer of the list box to WM_GETOBJECT with OBJID_CLIENT (wParam as the message gives it): a
    // new object handed over with LresultFromObject. 0 when no object could be made or handed over; the
    // list box then gives its own answer.
    static LRESULT AnswerGetObject(HWND list, WPARAM wParam);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: the system object's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    // Takes over the reference to system (the system's object of list); starts with one reference.
    CheckListAccessible(HWND list, IAccessible* system);
    ~CheckListAccessible();
    CheckListAccessible(const CheckListAccessible&) = delete;
    CheckListAccessible& operator=(const CheckListAccessible&) = delete;

    enum class Target
    {
        Self,  // the list itself (CHILDID_SELF)
        Row,   // a row that exists; row holds its index
        Gone,  // the list window no longer exists
        Bad,   // not a child id of this list
    };
    Target Resolve(const VARIANT& child, int& row) const;
    int RowCount() const;

    std::atomic<ULONG> m_references{1};
    HWND m_list;
    IAccessible* m_system;
};
