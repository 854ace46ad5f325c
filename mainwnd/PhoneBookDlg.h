#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <cstdint>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>
#include "CPString.h"
#include "DialogBase.h"
#include "ImageButton.h"
#include "Observer.h"

class CPhonebook;
class ListViewUIControl;

// The main window: a modeless dialog (template 103, 32796 right to left) with the search field, the list of
// the open book's entries and groups, and a row of image buttons. It owns the view model and the wrapper of
// its list from WM_INITDIALOG until it closes, opens every book through its open flow (which offers to
// convert old-format books), keeps the buttons in step with the selection, re-reads the book as the user
// types, accepts one dropped book file, and ends the program by posting WM_CLOSE to its owner.
class CPhoneBookDlg : public CDialogBase, public Observer
{
public:
    // Where the open book lies, as the open flow judges it by its path.
    enum Location
    {
        LocationNone = 0,  // no book given at start
        LocationLocal = 1,
        LocationShared = 2,  // drive G: to Z:, a UNC path, or opened on a read-only request
    };

    // Window size set at initialisation when no size was saved (larger only when the controls need more
    // room), in pixels. The smallest size the user may track is the template's own size.
    static constexpr int kInitialWidth = 364;
    static constexpr int kInitialHeight = 268;
    static constexpr int kSearchLimit = 100;  // characters in the search field
    static constexpr int kControlMargin = 4;  // pixels kept right of and below the controls
    // The list is refilled after a change of the search text by this message, posted to the window, so
    // that the field paints what was typed first; while keys are still waiting, by this timer instead, so
    // that a burst of typing refills once.
    static constexpr UINT kRefillMessage = WM_APP + 12;
    static constexpr UINT_PTR kRefillTimer = 12;
    static constexpr UINT kRefillTimerMs = 30;
    // While a book is open, the window asks the store this often whether another program has changed
    // it (a look at the book's generation, no record read) and then shows the change, keeping the view.
    static constexpr UINT_PTR kFollowTimer = 13;
    static constexpr UINT kFollowTimerMs = 500;

    CPhoneBookDlg();
    ~CPhoneBookDlg() override;
    CPhoneBookDlg(const CPhoneBookDlg&) = delete;
    CPhoneBookDlg& operator=(const CPhoneBookDlg&) = delete;

    // Start-up values, set before the window is created.
    void SetBookPath(const CPString& path) { m_bookPath = path; }
    void SetPersonalBookPath(const CPString& path) { m_personalBookPath = path; }
    void SetLocked(bool locked) { m_locked = locked; }
    void SetReadOnlyRequest(bool readOnly) { m_readOnlyRequest = readOnly; }

    // Creates the window modeless from its template, owned by owner (not shown). Null when it cannot be
    // created.
    HWND Create(HWND owner);

    // Observer: the list reports double-clicks and header clicks.
    void Notify(std::uint32_t subjectId) override;

    // The open flow: closes the open book, opens path (offering the conversion of an old-format book) and
    // shows it; when that fails, re-opens the book that was open before. True when path is open, or when
    // path is empty (nothing is done then).
    bool OpenBook(const CPString& path);

    int GetLocation() const { return m_location; }
    bool IsEditable() const { return m_editable; }
    bool IsLocked() const { return m_locked; }
    const CPString& GetBookPath() const { return m_bookPath; }
    CPhonebook* GetPhonebook() const { return m_phonebook.get(); }
    ListViewUIControl* GetList() const { return m_list.get(); }

    // Reads the book again and refills the list keeping what the user sees: the search, the sort, the
    // selected rows (a selected row that is gone: the row after it, else the one before), the focused row
    // and the row at the top. What F5 and a change by another program do. Nothing without a book.
    void RefreshKeepingView();
    // One tick of following other programs' changes: when the book's generation differs from the one
    // the list was read at and the window is idle (no dialog, menu, batch, drag or pending search of
    // its own), RefreshKeepingView. True when it refreshed.
    bool FollowBook();

    // Location of a book at path: shared for drive letters G to Z (either case) and paths that begin with
    // two backslashes, local otherwise.
    static int JudgeLocation(const CPString& path);
    // The file name of path: what follows its last backslash or slash.
    static CPString FileNameOf(const CPString& path);
    // Smallest outer size of the window: the size its template gives.
    SIZE GetMinimumSize() const { return m_minimumSize; }

    // The list's optional columns, shown after name and fax number in this order; remembered as the
    // value "Columns" beside the window's size.
    enum OptionalColumn : DWORD
    {
        ShowOrganization = 1,
        ShowPhoneNumber = 2,
        ShowEmailAddress = 4,
    };
    DWORD GetOptionalColumns() const { return m_optionalColumns; }
    // The count below the list ("5 of 1000") follows the rows by this message, posted once for a burst of
    // changes.
    static constexpr UINT kCountMessage = WM_APP + 13;

private:
    // The image buttons, in the order they are set up.
    enum ButtonIndex
    {
        ButtonEdit,
        ButtonNewEntry,
        ButtonNewGroup,
        ButtonDelete,
        ButtonBookMenu,
        ButtonHelp,
        ButtonCopy,
        ButtonCount
    };
    struct ButtonItem
    {
        int controlId;
        UINT normalBitmap;
        UINT disabledBitmap;
        UINT textId;
    };
    static const ButtonItem kButtons[ButtonCount];

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id) override;
    bool RunCommand(WORD id);
    bool OnControlNotification(WORD id, WORD code, HWND control) override;
    INT_PTR OnNotify(const NMHDR& header) override;
    void OnSize();
    void OnDpiChanged(UINT dpi, const RECT* suggested);
    void OnDropFiles(HDROP drop);
    // A file the import reads (.csv, .txt, .vcf, in any case) rather than a book.
    static bool IsImportFile(const CPString& path);
    void OnClose();
    void OnDestroy();
    void OnSearchChanged();
    void OnRefillDue();
    void UpdateSelectionButtons();
    void SetButtonEnabled(int controlId, bool enable);
    void ClearSearch();
    void FocusSearch();
    bool OnListKey(const NMLVKEYDOWN& key);
    void OnEnterKey();
    void OnEscapeKey();
    void OnContextMenu(HWND target, LPARAM position);
    void CopyRowsToClipboard();
    void KeepFocusOnAControl();
    void CaptureLayout();
    void LayOutControls();
    void SpreadColumns();
    bool RestoreSavedSize(SIZE& size) const;
    UINT MenuAlignment() const;
    CPString ShortcutText(UINT keyNameId, wchar_t key = 0) const;

    SIZE InitialSize() const;
    void SetControlTexts();
    void SetTitle();
    void EnableNewButtons(bool enable);
    // Hides and disables the copy button when there is no personal book; otherwise shows it (painted only
    // beside a read-only book).
    void UpdateCopyButton();
    void AddButtonTips();
    bool IsReadOnlyBookOpen() const;
    void WriteWindowSize();

    // Commands reached from the buttons, the book menu, the accelerators and the system menu.
    bool CanNewBook() const;
    bool CanOpenBook() const;
    bool CanSaveCopy() const;
    bool CanImport() const;
    bool CanExport() const;
    // Export is possible and at least one entry row (not a group) is selected.
    bool CanExportSelected() const;
    void OnBookMenu();
    void OnNewBook();
    void OnOpenBookCommand();
    // Opens the index-th book of the recent list; a book no longer there is said missing and taken off it.
    void OnRecentBook(int index);
    // Lists the recent books in the book menu before its last item (About), after a separator.
    void AddRecentBooks(HMENU menu) const;
    void OnSaveCopy();
    void OnEdit();
    void OnDelete();
    void OnNewEntry();
    void OnNewGroup();
    bool CanAddRecords() const;
    // After an editor: the main list is the primary list again and shows the book anew.
    void RefreshAfterEditor();
    void OnCopyToPersonalBook();
    // Undo and redo of the last step (Ctrl+Z, Ctrl+Y, the book menu and the list's context menu). In the
    // search field with typing to undo, Ctrl+Z undoes the typing instead.
    bool CanUndo(bool redo) const;
    void OnUndo(bool redo);
    // The menu items Undo ... and Redo ... (texts naming the steps, greyed when there is none), inserted
    // before the item at position (appended when position is -1), followed by a separator when separate.
    void InsertUndoItems(HMENU menu, int position, bool separate) const;
    void OnHelp();
    void OnAbout();

    // Printing (PhoneBookDlgPrint.cpp): the list's entries in the list's order, or the selected ones when
    // the user keeps the print dialog's Selection (offered when more than one row is selected).
    bool CanPrint() const;
    void OnPrint();
    std::vector<std::vector<CPString>> PrintRows(const std::vector<int>& rows);
    // What the list shows besides its rows: the count of rows and records, the empty list's text and the
    // optional columns (PhoneBookDlgListView.cpp).
    // List notifications that need an answer of their own (custom drawing, cell texts) or that change the
    // rows; true when result is the answer.
    bool OnListViewNotify(const NMHDR& header, LRESULT& result);
    void ScheduleCountUpdate();
    void UpdateCount();
    // Records in the open book whatever the search; -1 when they cannot be counted now.
    int CountBookRecords();
    void DrawEmptyListText(HDC dc);
    void ReadOptionalColumns();
    void WriteOptionalColumns() const;
    // Gives the list the optional columns chosen (when it has other ones, as after an editor gave it its
    // two columns again), each row's cells answered from the records.
    void ApplyOptionalColumns(bool force);
    void SetOptionalCells(int row);
    // The header's menu of optional columns; false when target is not the list's header.
    bool OnHeaderContextMenu(HWND target, LPARAM position);
    void OnOptionalCellText(NMLVDISPINFOW& info);
    const CPString* OptionalTexts(int row, LPARAM param);

    // Where each control sits at the template's size, and how it follows the window's size.
    enum Anchor
    {
        AnchorGrowWidth,    // search field: wider
        AnchorRight,        // book-menu button: keeps to the right edge
        AnchorGrowBoth,     // list: wider and taller
        AnchorBottom,       // row of buttons: keeps to the bottom edge
        AnchorBottomRight,  // the count: keeps to the bottom and the right edge
    };
    struct ControlPlace
    {
        int controlId;
        Anchor anchor;
        RECT place;
    };

    int m_location = LocationNone;
    HICON m_icon = nullptr;
    std::unique_ptr<CPhonebook> m_phonebook;
    std::unique_ptr<ListViewUIControl> m_list;
    CPString m_bookPath;
    CPString m_personalBookPath;
    bool m_locked = false;
    bool m_readOnlyRequest = false;
    bool m_editsLive = false;
    bool m_refillPending = false;  // the search text changed and the list has not been refilled yet
    bool m_refillPosted = false;   // kRefillMessage is in the queue
    bool m_editable = true;
    bool m_rightToLeft = false;
    bool m_inMenu = false;  // a menu of the window is open (WM_ENTERMENULOOP ... WM_EXITMENULOOP)
    CImageButton m_buttons[ButtonCount];
    SIZE m_minimumSize{};
    SIZE m_layoutClient{};  // client size at which m_places were taken; 0 until taken
    std::vector<ControlPlace> m_places;

    DWORD m_optionalColumns = 0;
    std::vector<int> m_optionalFields;  // CPhonebook::Column of each list column after the first two
    // Texts of organisation, phone number and e-mail address of the rows, by param; emptied with the rows.
    std::unordered_map<LPARAM, std::array<CPString, 3>> m_optionalTexts;
    bool m_countPosted = false;
    int m_totalRecords = -1;   // records of the open book at the last count; -1 unknown
    CPString m_countedSearch;  // the search text at the last count
};
