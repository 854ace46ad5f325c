#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <cstdint>
#include <memory>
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

    // Location of a book at path: shared for drive letters G to Z (either case) and paths that begin with
    // two backslashes, local otherwise.
    static int JudgeLocation(const CPString& path);
    // The file name of path: what follows its last backslash or slash.
    static CPString FileNameOf(const CPString& path);
    // Smallest outer size of the window: the size its template gives.
    SIZE GetMinimumSize() const { return m_minimumSize; }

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
    void OnHelp();
    void OnAbout();

    // Where each control sits at the template's size, and how it follows the window's size.
    enum Anchor
    {
        AnchorGrowWidth,  // search field: wider
        AnchorRight,      // book-menu button: keeps to the right edge
        AnchorGrowBoth,   // list: wider and taller
        AnchorBottom,     // row of buttons: keeps to the bottom edge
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
    CImageButton m_buttons[ButtonCount];
    SIZE m_minimumSize{};
    SIZE m_layoutClient{};  // client size at which m_places were taken; 0 until taken
    std::vector<ControlPlace> m_places;
};
