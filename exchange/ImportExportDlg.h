#pragma once
#include <windows.h>
#include <commdlg.h>
#include <utility>
#include <vector>
#include "CPString.h"
#include "CheckListUIControl.h"
#include "DelimitedTextOptions.h"
#include "DialogBase.h"
#include "ImageButton.h"
#include "TransparentBitmap.h"

class CPhonebook;

// The import/export dialog (template 156, 32797 right to left): the file name with a browse button, the
// record and field delimiter lists with their custom edits, the field list with check boxes and move
// buttons, the UTF-8 box (current-format books only), help, OK and Cancel. On OK it checks the choices and
// runs the import into, or the export from, the view model's current list; it ends only when that
// succeeded, so the user can correct the path or the options after a failure.
class CImportExportDlg : public CDialogBase
{
public:
    enum Mode
    {
        NoMode = 0,
        ImportMode = 1,
        ExportMode = 2,
    };
    static constexpr int kBookCapacity = 1000;

    CImportExportDlg();
    ~CImportExportDlg() override;
    CImportExportDlg(const CImportExportDlg&) = delete;
    CImportExportDlg& operator=(const CImportExportDlg&) = delete;

    // The main window's Import and Export commands: refuses an import while the list shows a full book
    // (message box, caption 3605, text 4324), else runs the dialog in mode over owner for model. After an
    // import the book is read again, whatever the dialog's result; after an export the list keeps its rows,
    // selection and scroll position. The dialog's result, or 0 when it was not opened. A path (a file dropped
    // onto the main window) starts the dialog with that file chosen.
    static INT_PTR RunCommand(HWND owner, CPhonebook& model, Mode mode, bool rightToLeft,
                              const CPString& path = CPString());

    // The book menu's "Export selected as vCard": asks for a file (the save dialog asks before replacing one)
    // and writes the selected entry rows of model's current list into it as contact cards. A read-only file or
    // one that cannot be written is said to the user and left unchanged. True once the file is written.
    static bool ExportSelectedAsCards(HWND owner, CPhonebook& model, bool rightToLeft);

    // Set before Run.
    void SetPhonebook(CPhonebook* model) { m_phonebook = model; }
    void SetMode(Mode mode);
    void SetUtf8Offered(bool offered) { m_utf8Offered = offered; }
    // The file the dialog starts with (import: looked at as if the user had typed it); empty for none.
    void SetInitialPath(const CPString& path) { m_initialPath = path; }
    // IDOK after an import or export, IDCANCEL, or -1 when the dialog cannot be created.
    INT_PTR Run(HWND owner, bool rightToLeft) { return RunModal(owner, rightToLeft); }

    // The writer: exports the entry rows of the view model's current list to path (extension rule
    // applied). False when the user declined to overwrite, the target is read-only, or the file could not
    // be written whole (each said to the user; an existing file is then unchanged).
    bool ExportDelimitedText(const CPString& path, const DelimitedTextOptions& options);
    // The reader: adds each record of the file at path as a new entry and shows the summary when not every
    // record was added. False only when the file cannot be opened (said to the user).
    bool ImportDelimitedText(const CPString& path, const DelimitedTextOptions& options);
    const ImportCounters& GetCounters() const { return m_counters; }

    // The options the controls describe now: delimiters, UTF-8 in force, the checked fields top to bottom.
    DelimitedTextOptions GetOptions() const;

private:
    static constexpr int kFieldCount = 8;
    // The file dialog's options when choosing where an export goes.
    static constexpr DWORD kExportBrowseFlags =
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    bool OnControlNotification(WORD id, WORD code, HWND control) override;

    void FillLists();
    void OnDelimiterChoice(bool record);
    void OnCustomDelimiter(bool record);
    void MoveSelectedRow(int step);
    void UpdateMoveButtons();
    void OnBrowse();
    void OnConfirm();
    // Import: looks at the file the path names (once per path): proposes its field delimiter and, when its
    // first record names the columns, orders and checks the field rows from it.
    void OnFileChosen();
    void ChooseFieldDelimiter(const CPString& delimiter);
    // Import: after the user changed the field delimiter, finds the columns of the file looked at again
    // with it (the rows change only when the columns found change).
    void RemapHeader();
    void ShowHeaderRows();
    // Export: the choices of the last export that succeeded, put into the controls; and kept for the next.
    void RestoreExportChoices();
    void SaveExportChoices(const DelimitedTextOptions& options) const;
    void ShowFieldRows(const std::vector<std::pair<ExchangeField, bool>>& rows);
    // Import: widens the dialog (kept centred, kept on its monitor) and makes the preview beside the
    // template's controls (to their left, right to left): a label and a list view of the first records.
    void CreatePreview();
    // Import: the preview shows the first records of the file the path names as the current choices would
    // import them (empty without a file that can be read).
    void UpdatePreview();
    // The row showing field's label, or -1.
    int FindFieldRow(ExchangeField field) const;
    // The field of row (by its label), false when the row shows none.
    bool RowField(int row, ExchangeField& field) const;
    bool IsFieldChecked(ExchangeField field) const;
    void SelectRowAndFocus(int row);
    void ShowMessage(UINT titleId, UINT textId);
    int ShowBox(const CPString& text, UINT titleId, UINT style);

    CheckListUIControl m_fieldList;
    CImageButton m_browseButton;
    CImageButton m_moveUpButton;
    CImageButton m_moveDownButton;
    CImageButton m_helpButton;
    CPString m_messageText;
    CPString m_messageTitle;
    CPString m_messageButton;
    ImportCounters m_counters;
    bool m_imported = false;  // entries went into the book (the main list is read again after the dialog)
    TransparentBitmap m_header;
    Mode m_mode = NoMode;
    CPString m_recordDelimiter = L"\r\n";
    CPString m_fieldDelimiter = L",";
    CPhonebook* m_phonebook = nullptr;
    bool m_utf8Offered = true;
    bool m_utf8On = true;
    bool m_rightToLeft = false;
    bool m_optionOn = false;  // import: the first row names the columns; export: for spreadsheets
    CPString m_labels[kFieldCount];
    CPString m_examinedPath;
    CPString m_initialPath;
    HWND m_preview = nullptr;  // import only: the preview list view, a child of the dialog
    // The fields the file's first record names, with their columns, in column order; empty when it names none.
    std::vector<std::pair<ExchangeField, int>> m_headerColumns;
};
