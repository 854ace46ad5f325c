#pragma once
#include <windows.h>
#include <commdlg.h>
#include <span>
#include "ByteBuffer.h"
#include "CPString.h"

// The system's open or save file dialog with the strings and the filter it points into. Callers create it,
// may set title and defaultExtension (and initialDirectory), call Show once and read GetSelectedPath.
// The common-dialog library is loaded at run time; when it or a function is missing, Show fails as if the
// user had cancelled.
class UIFileSelectionDialog
{
public:
    // filter: label, zero, pattern, zero, ..., one more zero (BuildFilterList / BuildFilter); an empty
    // buffer gives the dialog no filter. OFN_EXPLORER is always added to flags.
    UIFileSelectionDialog(bool saveStyle, const wchar_t* defaultExtension, const wchar_t* initialFileName, DWORD flags,
                          const ByteBuffer& filter, HWND owner);
    UIFileSelectionDialog(const UIFileSelectionDialog& other);
    UIFileSelectionDialog& operator=(const UIFileSelectionDialog& other);
    virtual ~UIFileSelectionDialog();

    virtual void SetFlags(DWORD flags);
    // Runs the dialog. True when the user chose a file (and AcceptSelection agreed); false when cancelled
    // or failed, with CommDlgExtendedError() in extendedError (0 when the user cancelled).
    virtual bool Show(DWORD& extendedError);
    // The chosen full path after a successful Show, otherwise empty.
    CPString GetSelectedPath() const;
    DWORD GetFlags() const { return m_ofn.Flags; }
    const ByteBuffer& GetFilter() const { return m_filter; }

    // For each index: the text of labelIds[i] followed by " (patterns[i])" unless the text shows that
    // pattern already, a zero, patterns[i], a zero; then one more zero. The two lists have the same length
    // (extra items of the longer one are ignored).
    static ByteBuffer BuildFilterList(std::span<const UINT> labelIds, std::span<const wchar_t* const> patterns);
    // One entry labelled with the phone-book filter text (1585).
    static ByteBuffer BuildFilter(const wchar_t* pattern);

    CPString title;             // caption; empty: the system's default
    CPString defaultExtension;  // empty: none
    CPString initialDirectory;  // empty: the system's choice

protected:
    // Called by Show after the user has chosen a file; its result is Show's result.
    virtual bool AcceptSelection(DWORD& extendedError);

    OPENFILENAMEW m_ofn;
    bool m_saveStyle;
    ByteBuffer m_filter;
    CPString m_fileName;
    CPString m_fileTitle;
    bool m_hasResult = false;
};
