// Every numeric resource id of the phone-book editor, named once.
//
// Naming scheme:
//   IDD_<DIALOG>            dialog template; IDD_<DIALOG>_RTL is its mirrored right-to-left twin
//                           (same controls, WS_EX_LAYOUTRTL).
//   IDC_<DIALOG>_<ROLE>     control of one dialog. Control ids are reused across dialogs with different
//                           roles (1228 is a progress bar in the busy indicator and the organisation field
//                           of the entry editor), so each dialog's controls carry that dialog's prefix:
//                           MAIN, ABOUT, IMPEXP, BUSY, ENTRY, MSG, GROUP, ADDMEMBERS, WARN, CONVERT.
//                           OK, Cancel, Yes and No are the system's IDOK (1), IDCANCEL (2), IDYES (6) and
//                           IDNO (7); they are not renamed here.
//   IDB_<PICTURE>           bitmap; IDB_<BUTTON>_DISABLED is the image of a disabled image button.
//   IDI_                    icon.   IDR_  accelerator table, menu, manifest.   ID_  command.
//
// This header is included by the resource script as well as by C++ code: plain #defines only.
#ifndef PB_RESOURCES_RESOURCE_H
#define PB_RESOURCES_RESOURCE_H

// ---------------------------------------------------------------------------------------------------
// Dialog templates and their right-to-left twins.
#define IDD_ABOUT 100
#define IDD_ABOUT_RTL 32795
#define IDD_MAIN_WINDOW 103
#define IDD_MAIN_WINDOW_RTL 32796
#define IDD_IMPORT_EXPORT 156
#define IDD_IMPORT_EXPORT_RTL 32797
#define IDD_BUSY_WITH_TEXT 173
#define IDD_BUSY_WITH_TEXT_RTL 32804
#define IDD_BUSY 174
#define IDD_BUSY_RTL 32805
#define IDD_ENTRY_EDITOR 186
#define IDD_ENTRY_EDITOR_RTL 32802
#define IDD_MESSAGE 187
#define IDD_MESSAGE_RTL 32803
#define IDD_GROUP_EDITOR 190
#define IDD_GROUP_EDITOR_RTL 32799
#define IDD_ADD_MEMBERS 191
#define IDD_ADD_MEMBERS_RTL 32800
#define IDD_ENTRY_WARNING 243
#define IDD_ENTRY_WARNING_RTL 32801
#define IDD_CONVERT_PROMPT 245
#define IDD_CONVERT_PROMPT_RTL 32798

// ---------------------------------------------------------------------------------------------------
// Main window (IDD_MAIN_WINDOW).
#define IDC_MAIN_HELP 9                 // image button, help
#define IDC_MAIN_SEARCH_TEXT 1027       // edit, search text
#define IDC_MAIN_LIST 1045              // list view, the book's rows
#define IDC_MAIN_EDIT 1397              // image button, edit the selected row
#define IDC_MAIN_NEW_ENTRY 1398         // image button, new entry
#define IDC_MAIN_NEW_GROUP 1399         // image button, new group
#define IDC_MAIN_DELETE 1400            // image button, delete the selected rows
#define IDC_MAIN_BOOK_MENU 1409         // image button, opens the book menu
#define IDC_MAIN_COPY_TO_PERSONAL 1410  // image button, copy the selected rows to the personal book
#define IDC_MAIN_SEARCH_LABEL 1411      // hidden static just before the search field: its name for screen readers

// System-menu item of the main window that opens the About box.
#define IDM_MAIN_SYS_ABOUT 16

// ---------------------------------------------------------------------------------------------------
// About box (IDD_ABOUT).
#define IDC_ABOUT_NAME 135        // static, application name (white, over the picture)
#define IDC_ABOUT_VERSION 1286    // static, version text
#define IDC_ABOUT_RIGHTS 1288     // static, rights line
#define IDC_ABOUT_PICTURE 1289    // bitmap static, IDB_ABOUT_PICTURE
#define IDC_ABOUT_TRADEMARK 1395  // static, trademark notice

// ---------------------------------------------------------------------------------------------------
// Import/export dialog (IDD_IMPORT_EXPORT).
#define IDC_IMPEXP_FILE_LABEL 1208           // static
#define IDC_IMPEXP_FILE 1210                 // edit, file path
#define IDC_IMPEXP_RECORD_DELIM_LABEL 1213   // static
#define IDC_IMPEXP_FIELD_DELIM_LABEL 1215    // static
#define IDC_IMPEXP_RECORD_DELIM 1216         // drop-down list
#define IDC_IMPEXP_FIELD_DELIM 1217          // drop-down list
#define IDC_IMPEXP_FIELDS_LABEL 1218         // static
#define IDC_IMPEXP_FIELDS 1219               // owner-drawn list box with check boxes
#define IDC_IMPEXP_MOVE_UP 1221              // image button
#define IDC_IMPEXP_MOVE_DOWN 1222            // image button
#define IDC_IMPEXP_BROWSE 1223               // image button
#define IDC_IMPEXP_RECORD_DELIM_CUSTOM 1224  // edit, hidden until the custom record delimiter is chosen
#define IDC_IMPEXP_FIELD_DELIM_CUSTOM 1225   // edit, hidden until the custom field delimiter is chosen
#define IDC_IMPEXP_HELP 1396                 // image button, help
#define IDC_IMPEXP_UTF8 1400                 // check box, UTF-8
#define IDC_IMPEXP_OPTION 1406  // check box: import, the first row names the columns; export, for spreadsheets
#define IDC_IMPEXP_HEADER 1405  // header picture placeholder: in neither template, so no header is drawn
// Import/export dialog, controls made at run time (1640-1679): the import's preview of the first records.
#define IDC_IMPEXP_PREVIEW_LABEL 1640  // static
#define IDC_IMPEXP_PREVIEW 1641        // list view, report style: one row per record, one column per entry field

// ---------------------------------------------------------------------------------------------------
// Busy indicator (IDD_BUSY_WITH_TEXT, IDD_BUSY).
#define IDC_BUSY_PROGRESS 1228  // progress bar
#define IDC_BUSY_TEXT 1229      // static, message line (IDD_BUSY_WITH_TEXT only)

// ---------------------------------------------------------------------------------------------------
// Entry editor (IDD_ENTRY_EDITOR).
#define IDC_ENTRY_HELP 9                   // image button, help
#define IDC_ENTRY_COPY_TO_PERSONAL 1038    // check box, hidden; shown for a book on a shared location
#define IDC_ENTRY_NAME 1226                // edit
#define IDC_ENTRY_FAX 1227                 // edit
#define IDC_ENTRY_ORGANIZATION 1228        // edit
#define IDC_ENTRY_PHONE 1229               // edit
#define IDC_ENTRY_EMAIL 1230               // edit
#define IDC_ENTRY_MAILBOX 1231             // edit
#define IDC_ENTRY_FAX_LABEL 1232           // static
#define IDC_ENTRY_NAME_LABEL 1234          // static
#define IDC_ENTRY_ORGANIZATION_LABEL 1236  // static
#define IDC_ENTRY_PHONE_LABEL 1237         // static
#define IDC_ENTRY_EMAIL_LABEL 1238         // static
#define IDC_ENTRY_MAILBOX_LABEL 1239       // static
#define IDC_ENTRY_PREVIOUS 1248            // image button, previous entry
#define IDC_ENTRY_NEXT 1250                // image button, next entry

// ---------------------------------------------------------------------------------------------------
// Message dialog (IDD_MESSAGE).
#define IDC_MSG_BUTTON 1257  // default push button, the only button
#define IDC_MSG_TEXT 1258    // static, the message
#define IDC_MSG_ICON 1260    // icon, the system's warning icon

// ---------------------------------------------------------------------------------------------------
// Group editor (IDD_GROUP_EDITOR).
#define IDC_GROUP_HELP 9           // image button, help
#define IDC_GROUP_REMOVE 1018      // image button, remove the selected members
#define IDC_GROUP_ADD 1046         // image button, opens the add-members dialog
#define IDC_GROUP_NAME_LABEL 1254  // static
#define IDC_GROUP_NAME 1259        // edit, group name
#define IDC_GROUP_MEMBERS 1262     // list view, members

// ---------------------------------------------------------------------------------------------------
// Add-members dialog (IDD_ADD_MEMBERS).
#define IDC_ADDMEMBERS_HELP 9            // image button, help
#define IDC_ADDMEMBERS_REMOVE 1018       // image button, remove from the lower list
#define IDC_ADDMEMBERS_SEARCH_TEXT 1027  // edit, search text narrowing the upper list
#define IDC_ADDMEMBERS_ADD 1046          // image button, copy the selected entries down
#define IDC_ADDMEMBERS_ENTRIES 1279      // list view, the book's entries (upper)
#define IDC_ADDMEMBERS_MEMBERS 1280      // list view, prospective members (lower)

// ---------------------------------------------------------------------------------------------------
// Warning dialog of the entry editor (IDD_ENTRY_WARNING). Its only button is IDCANCEL.
#define IDC_WARN_TEXT 1398  // edit, multi-line, read-only
#define IDC_WARN_ICON 1399  // icon

// ---------------------------------------------------------------------------------------------------
// Conversion prompt (IDD_CONVERT_PROMPT). Its answers are IDYES and IDNO.
#define IDC_CONVERT_HELP 9        // image button, help
#define IDC_CONVERT_NOTE 1402     // static, second note on old-format books
#define IDC_CONVERT_MESSAGE 1403  // static, the book is in the old format
#define IDC_CONVERT_PICTURE 1404  // bitmap static, hidden: placeholder for IDB_CONVERT_PICTURE

// ---------------------------------------------------------------------------------------------------
// Duplicates dialog (IDD_DUPLICATES, book menu "Find duplicates"): the groups of entries that are the
// same fax line under the same name, the entries of the selected group, the value kept for each field,
// the region national numbers are read in; Merge, Close (IDCANCEL), Help.
#define IDD_DUPLICATES 260
#define IDD_DUPLICATES_RTL 32860
#define IDC_DUP_SUMMARY 1500        // static, how many groups were found
#define IDC_DUP_GROUPS 1501         // list view, one row per group
#define IDC_DUP_ENTRIES_LABEL 1502  // static
#define IDC_DUP_ENTRIES 1503        // list view, the entries of the selected group; the selected one is kept
#define IDC_DUP_KEEP_LABEL 1504     // static
#define IDC_DUP_NAME_LABEL 1505     // statics and drop-down lists of the kept values, in field order:
#define IDC_DUP_NAME 1506           // name, fax number, organisation, phone, e-mail, mailbox
#define IDC_DUP_FAX_LABEL 1507
#define IDC_DUP_FAX 1508
#define IDC_DUP_ORGANIZATION_LABEL 1509
#define IDC_DUP_ORGANIZATION 1510
#define IDC_DUP_PHONE_LABEL 1511
#define IDC_DUP_PHONE 1512
#define IDC_DUP_EMAIL_LABEL 1513
#define IDC_DUP_EMAIL 1514
#define IDC_DUP_MAILBOX_LABEL 1515
#define IDC_DUP_MAILBOX 1516
#define IDC_DUP_REGION_LABEL 1517      // static
#define IDC_DUP_REGION 1518            // drop-down list of regions
#define IDC_DUP_MERGE 1519             // push button, merges the selected group
#define IDC_DUP_HELP 1520              // push button
#define ID_BOOK_FIND_DUPLICATES 32825  // book menu: Find duplicates

// ---------------------------------------------------------------------------------------------------
// Bitmaps. Transparent pixels are RGB(0,128,0). Image-button bitmaps are 16 x 16 unless noted.
#define IDB_MOVE_DOWN 174  // import/export: move the selected field down
#define IDB_MOVE_UP 180    // import/export: move the selected field up
#define IDB_MOVE_UP_DISABLED 182
#define IDB_MOVE_DOWN_DISABLED 183
#define IDB_PREVIOUS_ENTRY 188  // entry editor, 14 x 10
#define IDB_NEXT_ENTRY 189      // entry editor, 14 x 10
#define IDB_IMPEXP_HEADER 208   // import/export header, replaced by the mode's header
#define IDB_BROWSE 224          // import/export: choose the file
#define IDB_BROWSE_DISABLED 226
#define IDB_CHECKBOX 229         // 33 x 11: cells of 11 x 11, unchecked, checked, greyed
#define IDB_CONVERT_PICTURE 247  // conversion prompt picture, 48 x 48
#define IDB_HELP 248             // help button of every dialog
#define IDB_IMPORT_HEADER 250    // import/export header in import mode
#define IDB_EXPORT_HEADER 252    // import/export header in export mode
#define IDB_ABOUT_PICTURE 255    // About box picture, 496 x 320, 8 bits per pixel
#define IDB_NEW_ENTRY 256
#define IDB_NEW_ENTRY_DISABLED 257
#define IDB_NEW_GROUP 258
#define IDB_NEW_GROUP_DISABLED 259
#define IDB_EDIT 260
#define IDB_EDIT_DISABLED 261
#define IDB_DELETE 262
#define IDB_DELETE_DISABLED 263
#define IDB_BOOK_MENU 264
#define IDB_BOOK_MENU_DISABLED 265
#define IDB_COPY_TO_PERSONAL 266
#define IDB_COPY_TO_PERSONAL_DISABLED 267
#define IDB_REMOVE_MEMBER_DISABLED 268  // group editor and add-members dialog
#define IDB_ADDMEMBERS_ADD_DISABLED 269
#define IDB_GROUP_ADD_DISABLED 270
#define IDB_REMOVE_MEMBER 271   // group editor and add-members dialog
#define IDB_ADDMEMBERS_ADD 272  // add-members dialog: copy the selected entries down
#define IDB_GROUP_ADD 273       // group editor: add members
// The same bitmaps drawn for screens of more dots per inch: the 96-dpi bitmap's id plus one of these steps
// (every bitmap above at 120, 144 and 192 dpi, 1.25, 1.5 and 2 times its size; the About picture at 192
// dpi only). TransparentBitmap::LoadBitmapResourceForDpi picks the nearest.
#define IDB_AT_120 10000
#define IDB_AT_144 20000
#define IDB_AT_192 30000

// ---------------------------------------------------------------------------------------------------
// Icon, accelerators, menus, manifest, version.
#define IDI_APP 212            // the program's icon (16, 24, 32, 48, 256 px)
#define IDR_ACCELERATORS 151   // accelerator table of the main window
#define IDR_BOOK_MENU 152      // book menu: one popup, items ID_BOOK_NEW ... ID_ABOUT
#define IDR_MANIFEST 1         // RT_MANIFEST read by the loader for the executable
#define IDR_MANIFEST_ACTCTX 2  // the same manifest, for CreateActCtxW (hModule + this id)
#define IDR_VERSION 1          // VERSIONINFO

// ---------------------------------------------------------------------------------------------------
// Commands of the main window (accelerators, book menu, buttons).
#define ID_BOOK_NEW 32771  // Ctrl+N
#define ID_BOOK_EXPORT 32772
#define ID_BOOK_OPEN 32773       // Ctrl+O
#define ID_BOOK_SAVE_COPY 32774  // Ctrl+S
#define ID_BOOK_IMPORT 32777
#define ID_EDIT_SELECTED 32779    // Ctrl+E
#define ID_DELETE_SELECTED 32780  // Ctrl+D
#define ID_NEW_ENTRY 32781        // Ctrl+R
#define ID_NEW_GROUP 32782        // Ctrl+G
#define ID_SHOW_HELP 32783        // F1
#define ID_ABOUT 32784
#define ID_FOCUS_SEARCH 32790       // Ctrl+F: to the search field, its text selected
#define ID_COPY_ROWS 32791          // Ctrl+C in the list: the selected rows as text
#define ID_BOOK_RECENT_FIRST 32800  // book menu: the recent books, 32800 (most recent) ... 32807

// Undo and redo (book menu, list context menu, accelerators).
#define ID_UNDO 32810  // Ctrl+Z
#define ID_REDO 32811  // Ctrl+Y
// Following other programs' changes (commands 32820-32824, controls 1630-1639).
#define ID_VIEW_REFRESH 32820  // F5: read the book again at once, keeping the view
// ---------------------------------------------------------------------------------------------------
// Printing the list (commands 32835-32839).
#define ID_BOOK_PRINT 32835  // Ctrl+P, book menu, the list's context menu: the shown entries or the selection
// ---------------------------------------------------------------------------------------------------
// Main window: what it shows besides the rows (controls 1580-1619, commands 32840-32849).
#define IDC_MAIN_COUNT 1580           // static, rows shown of the book's records ("5 of 1000")
#define ID_COLUMN_ORGANIZATION 32840  // list header menu: show or hide the organisation column
#define ID_COLUMN_PHONE 32841         // ... the phone number column
#define ID_COLUMN_EMAIL 32842         // ... the e-mail address column
// Commands of import and export (32850-32859), added to the book menu at run time.
#define ID_BOOK_EXPORT_SELECTED_VCARD 32850  // the selected entries as contact cards (vCard 3.0)

#endif  // PB_RESOURCES_RESOURCE_H
