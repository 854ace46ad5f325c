#pragma once
#include <windows.h>
#include <bitset>

#include "WindowProcedureSwap.h"

// A single-line edit control of a dialog that accepts only certain characters. A field is either built
// from an allowed set (only the characters the set names get through) or starts with every character
// allowed and has forbidden sets removed. A rejected keystroke is swallowed with the simple beep; text
// that arrives another way (the context menu's paste) is cleaned when the field loses the focus.
//
// Every UTF-16 code unit is judged by its own flag: characters above 255 are allowed in a field that
// started with everything allowed, and in a field built from an allowed set only when the set names
// them. Ctrl+C (3), backspace (8), Ctrl+X (24) and Ctrl+Z (26) always pass; Ctrl+V (22) never does.
class PEdit
{
public:
    PEdit();
    ~PEdit();
    PEdit(const PEdit&) = delete;
    PEdit& operator=(const PEdit&) = delete;

    // Defines the starting set (allowedSet's characters, or every character when allowedSet is null) and
    // subclasses the dialog's edit control. False when the dialog or the control is missing (nothing is
    // subclassed then) or the control's window procedure could not be replaced. Attaching again to the
    // same control only redefines the set.
    bool Attach(UINT controlId, HWND dialog, const wchar_t* allowedSet);

    // Adds (allow) or removes every character the definition names: single characters, ranges "a-z",
    // a backslash taking the next character literally; a hyphen first or last is a plain hyphen.
    void SetCharacters(const wchar_t* definition, bool allow);

    // Whether a typed character gets into the field.
    virtual bool IsAllowed(wchar_t ch);

    // Removes the characters IsAllowed rejects from the attached control's text now, as leaving the field
    // does (with the beep when something was dropped). For a dialog's OK handler: Enter ends the dialog
    // without the field losing the focus, so pasted text would otherwise be read uncleaned.
    void Clean();

    HWND GetEditWindow() const { return m_edit; }

private:
    // The window procedure installed on the attached field.
    static WNDPROC FieldProcedure();
    // The field's messages: a character outside the set is refused with a beep, leaving the field cleans it.
    bool HandleFieldMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Gives the attached control its previous procedure back, if this field holds one.
    void Restore();
    void CleanText(HWND window);

    std::bitset<0x10000> m_set;
    WindowProcedureSwap m_swap;
    HWND m_edit = nullptr;
};
