#pragma once
// Numbers of the texts in the text library (p2txtL8.dll), fetched with TextResourceLoader::LoadStringW.
// Every text the program loads has its constant here. Format texts name the arguments their callers pass,
// in order; every other text is used as it stands (a literal percent sign in it is written %%).

#include <windows.h>

namespace TextId {

// Process and main window
constexpr UINT MainWindowClassName = 3182;        // window class name of the hidden top window
constexpr UINT MainWindowTitle = 1707;            // main window title: book writable or no book open
constexpr UINT MainWindowTitleReadOnly = 2579;    // main window title: the open book is read-only
constexpr UINT SystemMenuAbout = 3712;            // system-menu item (command 16) that opens the About box
constexpr UINT NewEntry = 149;                    // button 1398 text and tooltip; entry editor title for a new entry
constexpr UINT EditEntry = 391;                   // button 1397 (edit) text and tooltip
constexpr UINT NewGroup = 582;                    // button 1399 text and tooltip; group editor title for a new group; base of generated group names
constexpr UINT Delete = 993;                      // button 1400 (delete) text and tooltip
constexpr UINT CopyToPersonalBook = 3469;         // button 1410 text and tooltip; entry editor check box 1038
constexpr UINT BookMenu = 3929;                   // button 1409 (book menu) text and tooltip
constexpr UINT Help = 1312;                       // help buttons 9 and 1396; title of the no-Internet warning
constexpr UINT SearchInitialText = 4243;          // initial content of the main window's search field 1027
constexpr UINT ColumnName = 3801;                 // list column 0 header (name)
constexpr UINT ColumnFaxNumber = 3655;            // list column 1 header (fax number)

// Book menu
constexpr UINT MenuNewBook = 2870;                // menu item: New book
constexpr UINT MenuOpenBook = 1968;               // menu item: Open book
constexpr UINT MenuSaveCopy = 602;                // menu item: Save a copy
constexpr UINT MenuImport = 2601;                 // menu item: Import
constexpr UINT MenuExport = 2416;                 // menu item: Export
constexpr UINT MenuAbout = 1887;                  // menu item: About

// File dialogs
constexpr UINT OpenBookDialogTitle = 515;         // title of the open-book file dialog
constexpr UINT NewBookDialogTitle = 522;          // title of the new-book file dialog
constexpr UINT SaveCopyDialogTitle = 4345;        // title of the save-a-copy file dialog
constexpr UINT ImportFileDialogTitle = 1630;      // title of the import file dialog
constexpr UINT ExportFileDialogTitle = 1425;      // title of the export file dialog
constexpr UINT FilterPhoneBooks = 1585;           // file-dialog filter label: phone books
constexpr UINT FilterCsvFiles = 2570;             // file-dialog filter label for *.csv
constexpr UINT FilterTextFiles = 2818;            // file-dialog filter label for *.txt
constexpr UINT FilterAllFiles = 3682;             // file-dialog filter label for *.* (all files)

// Store messages
constexpr UINT OpenFailedTitle = 2155;            // title of the open-failure message
constexpr UINT OpenFailedMessage = 2462;          // message: the book cannot be opened. %s path (may be empty)
constexpr UINT BookFullTitle = 3605;              // title / caption: book full
constexpr UINT BookFullMessage = 4324;            // message: the book is full. %d maximum entries (1000)
constexpr UINT DuplicateEntryTitle = 3148;        // title: duplicate entry
constexpr UINT DuplicateEntryOldFormatTitle = 3614; // title: duplicate entry in an old-format book
constexpr UINT DuplicateEntryMessage = 1872;      // message: duplicate entry. %s name, %s fax number
constexpr UINT DuplicateGroupTitle = 3457;        // title: duplicate group
constexpr UINT DuplicateGroupMessage = 1798;      // message: duplicate group name. %s group name
constexpr UINT RemoveOneTitle = 3035;             // title of the single-record removal confirmation
constexpr UINT RemoveEntryConfirm = 314;          // message: remove one entry? %s name, %s fax number
constexpr UINT RemoveGroupConfirm = 538;          // message: remove one group? %s group name
constexpr UINT RemoveSeveralTitle = 2034;         // title of the confirmation for several records
constexpr UINT RemoveSeveralConfirm = 4023;       // message: remove several records? %d count

// Conversion of old-format books
constexpr UINT ConvertTitle = 3808;               // conversion prompt title; title of the target-exists messages
constexpr UINT ConvertOldFormatNote = 797;        // conversion prompt static 1403: the book is in the old format
constexpr UINT ConvertSecondNote = 1836;          // conversion prompt static 1402: second note on old-format books
constexpr UINT Yes = 1134;                        // conversion prompt button 6: Yes
constexpr UINT No = 1166;                         // conversion prompt button 7: No
constexpr UINT OverwriteConfirm = 938;            // message: confirm overwriting an existing file
constexpr UINT TargetReadOnly = 1004;             // message: the existing target file is read-only
constexpr UINT BusyTitle = 1692;                  // caption of the busy-indicator dialog

// Common buttons
constexpr UINT Ok = 3705;                         // button text: OK (control 1)
constexpr UINT Cancel = 2433;                     // button text: Cancel (control 2)
constexpr UINT MessageButton = 2995;              // the one button of the message dialog and warning dialog; About box OK

// Entry editor
constexpr UINT EntryEditorTitle = 4157;           // entry editor title for an existing entry
constexpr UINT LabelName = 3462;                  // label 1234: name
constexpr UINT LabelFaxNumber = 3866;             // label 1232: fax number
constexpr UINT LabelOrganisation = 2725;          // label 1236: organisation
constexpr UINT LabelPhoneNumber = 2409;           // label 1237: phone number
constexpr UINT LabelEmailAddress = 1231;          // label 1238: e-mail address
constexpr UINT LabelMailbox = 2496;               // label 1239: mailbox
constexpr UINT PreviousEntry = 1033;              // tooltip of button 1248: previous entry
constexpr UINT NextEntry = 2788;                  // tooltip of button 1250: next entry
constexpr UINT RequiredFieldTitle = 3864;         // title of the entry editor's warning dialog and the empty-group-name box
constexpr UINT NameMissing = 3395;                // warning: name missing
constexpr UINT FaxNumberMissing = 1342;           // warning: fax number missing
constexpr UINT FaxCharacters = 593;               // set definition of the characters allowed in fax and phone numbers
constexpr UINT MailboxCharacters = 2498;          // set definition of the characters allowed in a mailbox

// Group editor and add-members dialog
constexpr UINT GroupEditorTitle = 3910;           // group editor title for an existing group
constexpr UINT LabelGroupName = 1570;             // group editor static 1254: label of the group name
constexpr UINT GroupNameEmpty = 2385;             // message: group name empty
constexpr UINT GroupAddMembers = 1461;            // group editor button 1046 text and tooltip
constexpr UINT Remove = 3435;                     // button 1018 (remove) text and tooltip
constexpr UINT AddMembersTitle = 24;              // add-members dialog title
constexpr UINT AddMembersSearchInitialText = 312; // add-members dialog search field 1027 initial content
constexpr UINT AddMembersAdd = 2107;              // add-members dialog button 1046 text
constexpr UINT AddMembersAddTip = 3567;           // add-members dialog button 1046 tooltip

// Import and export
constexpr UINT ImportTitle = 613;                 // import dialog caption; title of import messages
constexpr UINT ExportTitle = 1234;                // export dialog caption; title of export messages
constexpr UINT LabelFileName = 1207;              // static 1208: file name label; first part of the existing-file message
constexpr UINT LabelRecordDelimiter = 1142;       // static 1213: record delimiter list label
constexpr UINT LabelFieldDelimiter = 2333;        // static 1215: field delimiter list label
constexpr UINT LabelFieldList = 2460;             // static 1218: field list label
constexpr UINT Utf8 = 1062;                       // check box 1400: UTF-8
constexpr UINT Browse = 2619;                     // button 1223 text and tooltip
constexpr UINT MoveUp = 1939;                     // button 1221 text and tooltip
constexpr UINT MoveDown = 4031;                   // button 1222 text and tooltip
constexpr UINT RecordDelimiterCr = 1955;          // record delimiter item 0: CR
constexpr UINT RecordDelimiterCrLf = 2717;        // record delimiter item 1: CR LF (default)
constexpr UINT RecordDelimiterFormFeed = 3515;    // record delimiter item 2: form feed
constexpr UINT RecordDelimiterCustom = 1036;      // record delimiter item 3: custom
constexpr UINT FieldDelimiterComma = 1241;        // field delimiter item 0: comma (default)
constexpr UINT FieldDelimiterTab = 2782;          // field delimiter item 1: tab
constexpr UINT FieldDelimiterCustom = 954;        // field delimiter item 2: custom
constexpr UINT FieldName = 2728;                  // field label: name
constexpr UINT FieldFirstName = 66;               // field label: first name (import only)
constexpr UINT FieldLastName = 2395;              // field label: last name (import only)
constexpr UINT FieldFaxNumber = 2690;             // field label: fax number
constexpr UINT FieldOrganisation = 996;           // field label: organisation
constexpr UINT FieldPhoneNumber = 1124;           // field label: phone number
constexpr UINT FieldEmailAddress = 1416;          // field label: e-mail address
constexpr UINT FieldMailbox = 2598;               // field label: mailbox
constexpr UINT NoNameFieldChosen = 712;           // refusal: no name field checked
constexpr UINT NoFaxFieldChosen = 3262;           // refusal: fax number field not checked
constexpr UINT FilePathEmpty = 4264;              // refusal: file path empty
constexpr UINT FileCannotBeOpened = 3434;         // message: the file cannot be created (export) or opened (import)
constexpr UINT ImportSummaryAdded = 985;          // summary, first sentence: %d processed - added, %d processed
constexpr UINT ImportSummaryRejected = 1791;      // summary, second sentence: %d rejected, %d processed - added
constexpr UINT ImportSummaryRejectedAndDuplicates = 877; // summary, second sentence with duplicates: %d rejected, %d processed - added
constexpr UINT ImportSummaryDuplicates = 1282;    // summary, third sentence: %d duplicates, %d processed - added
constexpr UINT ImportSummaryBookFull = 3269;      // summary, fourth sentence: %d full, %d 1000, %d 0

// Help
constexpr UINT NoInternetForHelp = 1768;          // message: help on the web needs Internet access (title Help)
constexpr UINT HelpLocationTooLong = 4617;        // message: the help topic's location is too long to open (title Help)

// About box
constexpr UINT AboutTitle = 3225;                 // About box title
constexpr UINT ApplicationName = 412;             // About box static 135: application name
constexpr UINT TrademarkNotice = 1589;            // About box static 1395: trademark notice
constexpr UINT VersionLabel = 3973;               // About box static 1286: version label, followed by a blank and the version
constexpr UINT RightsLine = 4187;                 // About box static 1288: rights line with the build's years

// Group editor, added
constexpr UINT GroupMembersNotSaved = 4401;       // message: the store refused a membership change. %s group name, %d store code
// Store binding: changes the store refused, conversions that failed
constexpr UINT ChangeFailedTitle = 4611;          // title of the refused-change message
constexpr UINT ChangeFailedMessage = 4612;        // message: the change was not saved. %s the store's reason
constexpr UINT StoreReasonReadOnly = 4613;        // store's reason: the book is read-only
constexpr UINT StoreReasonInUse = 4614;           // store's reason: another program holds the book
constexpr UINT StoreReasonOther = 4615;           // store's reason for any other code: %d the store's code
constexpr UINT ConvertFailedMessage = 4616;       // message: the conversion failed. %s the system's text for the error
constexpr UINT StoreReasonNotFound = 4618;        // store's reason: the record is no longer in the book

// Reserved by every text library, not shown: "1" when the library's language is written right to left,
// "0" otherwise (read by TextResourceLoader::IsRightToLeftLanguage).
constexpr UINT LibraryReadingOrder = 1;

// Import summary, after the sentences above
constexpr UINT ImportStoppedEarly = 4410;         // summary: the import stopped when the book was full. %d records not read
constexpr UINT ImportReadFailed = 4411;           // summary: the file could not be read to its end
// Main window: the title naming the open book, key names for the shortcuts shown in menus, the list's
// context menu, messages of the open flow, accessible names
constexpr UINT MainWindowTitleWithBook = 5150;          // %s book file name: title, book writable
constexpr UINT MainWindowTitleWithBookReadOnly = 5151;  // %s book file name: title, book open read-only
constexpr UINT MainWindowTitleWithBookShared = 5152;    // %s book file name: title, book on a shared location
constexpr UINT KeyNameControl = 5153;                   // "Ctrl" in shortcuts shown in menus
constexpr UINT KeyNameDelete = 5154;                    // "Del" in shortcuts shown in menus
constexpr UINT KeyNameEnter = 5155;                     // "Enter" in shortcuts shown in menus
constexpr UINT MenuCopyRows = 5156;                     // list context menu: copy the selected rows as text
constexpr UINT BookMissingMessage = 5157;               // %s path: the book to open does not exist (title 2155)
constexpr UINT MainListAccessibleName = 5158;           // accessible name of the main window's list


// Every constant above, for checks that walk all texts (each language library must carry each one).
constexpr UINT All[] = {
    MainWindowClassName, MainWindowTitle, MainWindowTitleReadOnly, SystemMenuAbout, NewEntry,
    EditEntry, NewGroup, Delete, CopyToPersonalBook, BookMenu,
    Help, SearchInitialText, ColumnName, ColumnFaxNumber, MenuNewBook,
    MenuOpenBook, MenuSaveCopy, MenuImport, MenuExport, MenuAbout,
    OpenBookDialogTitle, NewBookDialogTitle, SaveCopyDialogTitle, ImportFileDialogTitle, ExportFileDialogTitle,
    FilterPhoneBooks, FilterCsvFiles, FilterTextFiles, FilterAllFiles, OpenFailedTitle,
    OpenFailedMessage, BookFullTitle, BookFullMessage, DuplicateEntryTitle, DuplicateEntryOldFormatTitle,
    DuplicateEntryMessage, DuplicateGroupTitle, DuplicateGroupMessage, RemoveOneTitle, RemoveEntryConfirm,
    RemoveGroupConfirm, RemoveSeveralTitle, RemoveSeveralConfirm, ConvertTitle, ConvertOldFormatNote,
    ConvertSecondNote, Yes, No, OverwriteConfirm, TargetReadOnly,
    BusyTitle, Ok, Cancel, MessageButton, EntryEditorTitle,
    LabelName, LabelFaxNumber, LabelOrganisation, LabelPhoneNumber, LabelEmailAddress,
    LabelMailbox, PreviousEntry, NextEntry, RequiredFieldTitle, NameMissing,
    FaxNumberMissing, FaxCharacters, MailboxCharacters, GroupEditorTitle, LabelGroupName,
    GroupNameEmpty, GroupAddMembers, Remove, AddMembersTitle, AddMembersSearchInitialText,
    AddMembersAdd, AddMembersAddTip, ImportTitle, ExportTitle, LabelFileName,
    LabelRecordDelimiter, LabelFieldDelimiter, LabelFieldList, Utf8, Browse,
    MoveUp, MoveDown, RecordDelimiterCr, RecordDelimiterCrLf, RecordDelimiterFormFeed,
    RecordDelimiterCustom, FieldDelimiterComma, FieldDelimiterTab, FieldDelimiterCustom, FieldName,
    FieldFirstName, FieldLastName, FieldFaxNumber, FieldOrganisation, FieldPhoneNumber,
    FieldEmailAddress, FieldMailbox, NoNameFieldChosen, NoFaxFieldChosen, FilePathEmpty,
    FileCannotBeOpened, ImportSummaryAdded, ImportSummaryRejected, ImportSummaryRejectedAndDuplicates, ImportSummaryDuplicates,
    ImportSummaryBookFull, NoInternetForHelp, HelpLocationTooLong, AboutTitle, ApplicationName, TrademarkNotice,
    VersionLabel, RightsLine, LibraryReadingOrder, GroupMembersNotSaved, ImportStoppedEarly, ImportReadFailed,
    ChangeFailedTitle, ChangeFailedMessage, StoreReasonReadOnly, StoreReasonInUse, StoreReasonOther,
    ConvertFailedMessage, StoreReasonNotFound, MainWindowTitleWithBook, MainWindowTitleWithBookReadOnly,
    MainWindowTitleWithBookShared, KeyNameControl, KeyNameDelete, KeyNameEnter, MenuCopyRows,
    BookMissingMessage, MainListAccessibleName};

}  // namespace TextId
