/*
 * Forwards modal and modeless dialog creation to the ActivationContext wrappers, supplying the
 * module handle and the template id as a resource name.
 */
#include "DialogCalls.h"
#include "ActivationContext.h"

namespace mainwnd {

INT_PTR RunModalDialog(UINT templateId, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    // A null module name means the running executable, so the templates must be linked into it,
    // not into a DLL.
    return ActivationContext::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                                              procedure, parameter);
}

HWND CreateModelessDialog(UINT templateId, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    // Returns while the dialog still exists, so anything parameter points to must outlive this
    // call if procedure keeps it.
    return ActivationContext::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                                                 procedure, parameter);
}

}  // namespace mainwnd
