#pragma once
// Numbers of the texts in the text library (p2txtL8.dll), fetched with TextResourceLoader::LoadStringW.
// Every text the program loads has its entry in the one list below, which makes both its constant and the
// list of all of them. Format texts name the arguments their callers pass,
// in order; every other text is used as it stands (a literal percent sign in it is written %%).

#include <windows.h>

// Texts of later features, one list each (the same form as the list below). Each list's numbers fill whole blocks of
// sixteen (a string table block), so that each feature's strings can live in a .rc file of its own in
// every language folder of libs/texts.

// Undo and redo: 5712-5759.
#define PB_TEXT_IDS_UNDO(X)                                                                                            \
    X(UndoMenu, 5712)            /* menu item: Undo, with no step to undo (greyed) */                                  \
    X(RedoMenu, 5713)            /* menu item: Redo, with no step to redo (greyed) */                                  \
    X(UndoMenuStep, 5714)        /* menu item: Undo %s (the step's name) */                                            \
    X(RedoMenuStep, 5715)        /* menu item: Redo %s (the step's name) */                                            \
    X(UndoStepChange, 5716)      /* step name: a change of the book */                                                 \
    X(UndoStepNewEntry, 5717)    /* step name: %s the new entry's name */                                              \
    X(UndoStepEditEntry, 5718)   /* step name: %s the changed entry's name */                                          \
    X(UndoStepDeleteOne, 5719)   /* step name: deletion of one record, %s its name */                                  \
    X(UndoStepDeleteTwo, 5720)   /* step name: deletion of %d (2) records */                                           \
    X(UndoStepDeleteOther, 5721) /* step name: deletion of %d records */                                               \
    X(UndoStepNewGroup, 5722)    /* step name: %s the new group's name */                                              \
    X(UndoStepEditGroup, 5723)   /* step name: %s the changed group's name */                                          \
    X(UndoStepImportOne, 5724)   /* step name: import of %d (1) entry */                                               \
    X(UndoStepImportTwo, 5725)   /* step name: import of %d (2) entries */                                             \
    X(UndoStepImportOther, 5726) /* step name: import of %d entries */                                                 \
    X(UndoStepMerge, 5727)       /* step name: duplicates merged */                                                    \
    X(UndoTitle, 5728)           /* title of undo's messages */                                                        \
    X(RedoTitle, 5729)           /* title of redo's messages */                                                        \
    X(UndoConflictMessage, 5730) /* undo refused: %s the records another program changed since */                      \
    X(RedoConflictMessage, 5731) /* redo refused: %s the records another program changed since */                      \
    X(UndoConflictMore, 5732)    /* %s the first names, %d how many more */                                            \
    X(KeyNameZ, 5733)            /* shortcut letter of Undo (Ctrl+Z) */                                                \
    X(KeyNameY, 5734)            /* shortcut letter of Redo (Ctrl+Y) */

// Following other programs' changes: 5760-5791.
#define PB_TEXT_IDS_FOLLOW(X)                                                                                          \
    X(EditConflictTitle, 5760)       /* title of the question about an entry changed elsewhere */                      \
    X(EditConflictChanged, 5761)     /* %s entry's name: another program changed it; save mine or keep theirs? */      \
    X(EditConflictDeleted, 5762)     /* %s entry's name: another program deleted it; save mine or keep deleted? */     \
    X(EditConflictSaveMine, 5763)    /* button: write this window's version */                                         \
    X(EditConflictKeepTheirs, 5764)  /* button: keep the other program's version */                                    \
    X(EditConflictKeepDeleted, 5765) /* button: leave the entry deleted */

// Duplicates and the national form of numbers: 5792-5839.
#define PB_TEXT_IDS_DUPLICATES(X)                                                                                      \
    X(MenuFindDuplicates, 5792)          /* menu item: Find duplicates */                                              \
    X(DuplicatesTitle, 5793)             /* title of the duplicates dialog and its messages */                         \
    X(DuplicatesNone, 5794)              /* duplicates dialog: no group found */                                       \
    X(DuplicatesFound, 5795)             /* duplicates dialog: %d groups found */                                      \
    X(DuplicatesEntriesLabel, 5796)      /* duplicates dialog: label of the entries of the selected group */           \
    X(DuplicatesKeepLabel, 5797)         /* duplicates dialog: label of the values the kept entry gets */              \
    X(DuplicatesFieldName, 5798)         /* duplicates dialog: label of the name choice */                             \
    X(DuplicatesFieldFax, 5799)          /* duplicates dialog: label of the fax number choice */                       \
    X(DuplicatesFieldOrganization, 5800) /* duplicates dialog: label of the organisation choice; column header */      \
    X(DuplicatesFieldPhone, 5801)        /* duplicates dialog: label of the phone choice; column header */             \
    X(DuplicatesFieldEmail, 5802)        /* duplicates dialog: label of the e-mail choice; column header */            \
    X(DuplicatesFieldMailbox, 5803)      /* duplicates dialog: label of the mailbox choice */                          \
    X(DuplicatesRegionLabel, 5804)       /* duplicates dialog: label of the region of national numbers */              \
    X(DuplicatesMerge, 5805)             /* duplicates dialog: merge button */                                         \
    X(DuplicatesClose, 5806)             /* duplicates dialog: close button */                                         \
    X(DuplicatesCountColumn, 5807)       /* duplicates dialog: column header, entries in a group */                    \
    X(DuplicatesMergeConfirm, 5808)      /* question before a merge: %d entries, %d of them deleted */                 \
    X(DuplicatesReadOnly, 5809)          /* duplicates dialog: the book is read-only, nothing can be merged */         \
    X(ImportDuplicatesLine, 5810)        /* import summary line: %d imported entries duplicate entries of the book */  \
    X(DuplicatesFoundOne, 5811)          /* duplicates dialog: one group found */

// Printing: 5840-5871.
#define PB_TEXT_IDS_PRINT(X)                                                                                           \
    X(MenuPrint, 5840)               /* book menu and list context menu item: print the list */                        \
    X(PrintColumnOrganization, 5841) /* printed table: organisation column header */                                   \
    X(PrintColumnPhone, 5842)        /* printed table: phone number column header */                                   \
    X(PrintPageNumber, 5843)         /* %d page, %d pages: foot of each printed page */                                \
    X(PrintTitle, 5844)              /* title of the printing messages */                                              \
    X(PrintFailed, 5845)             /* %s the system's words for the error: the list was not printed (title 5844) */  \
    X(PrintPagesBeyond, 5847)        /* %d pages: the chosen pages are past the last page (title 5844) */

// The main window and dialogs: 5872-5919.
#define PB_TEXT_IDS_WINDOW(X)                                                                                          \
    X(MainRowCount, 5872)  /* %d rows shown, %d records in the book */                                                 \
    X(ListNoMatch, 5873)   /* the main list is empty because nothing matches the search */                             \
    X(ListBookEmpty, 5874) /* the main list is empty because the book has no records */

// Import and export: 5920-5951.
#define PB_TEXT_IDS_EXCHANGE(X)                                                                                        \
    X(ImportSummaryTotals, 5920)         /* summary, first sentence: %d added, %d not added (read or not) */           \
    X(ImportSummaryAllAdded, 5921)       /* summary, first sentence when every record was added: %d added */           \
    X(ImportSummaryRejectedCount, 5922)  /* summary: %d rejected, before the reasons */                                \
    X(ImportSummaryDuplicateCount, 5923) /* summary: %d already in the book */                                         \
    X(ImportSummaryFullCount, 5924)      /* summary: %d not added because the book is full, %d its capacity (1000) */  \
    X(ImportPreviewLabel, 5925)          /* import dialog: label of the preview of the first records */                \
    X(RecoverBookTitle, 5926)            /* title of the recovery question and its answers */                          \
    X(RecoverBookQuestion, 5927)         /* %s damaged book, %s new book: recover into it? */                          \
    X(RecoverBookDone, 5928)             /* %s new book, %d records, %s damaged book kept */                           \
    X(RecoverBookFailed, 5929)           /* %s damaged book: nothing sound found, nothing written */                   \
    X(RecoverBookNotWritten, 5930)       /* %s new book: it could not be written */                                    \
    X(ExportSelectedAsVCard, 5931)       /* book menu item: export the selected entries as contact cards */            \
    X(ExportVCardDialogTitle, 5932)      /* title of the file dialog of that command */                                \
    X(ImportDropNeedsBook, 5933)         /* %s a dropped file to import while no book that can change is open */       \
    X(PreviewColumnNote, 5934)           /* preview column: why a record would not be imported */                      \
    X(PreviewBlank, 5935)                /* preview note: the record is blank */                                       \
    X(PreviewTooLong, 5936)              /* preview note: too long for an entry */                                     \
    X(PreviewNoName, 5937)               /* preview note: no name */                                                   \
    X(PreviewFaxNumber, 5938)            /* preview note: fax number missing or not valid */                           \
    X(PreviewMailboxInvalid, 5939)       /* preview note: mailbox not a number */                                      \
    X(PreviewMailboxTooLong, 5940)       /* preview note: mailbox too long */                                          \
    X(PreviewLooksLikeGroup, 5941)       /* preview note: the name would read as a group */

// X(name, number), with what the text is for.
#define PB_TEXT_IDS(X)                                                                                                 \
    /* Process and main window */                                                                                      \
    X(MainWindowClassName, 3182)     /* window class name of the hidden top window */                                  \
    X(MainWindowTitle, 1707)         /* main window title: book writable or no book open */                            \
    X(MainWindowTitleReadOnly, 2579) /* main window title: the open book is read-only */                               \
    X(SystemMenuAbout, 3712)         /* system-menu item (command 16) that opens the About box */                      \
    X(NewEntry, 149)                 /* button 1398 text and tooltip; entry editor title for a new entry */            \
    X(EditEntry, 391)                /* button 1397 (edit) text and tooltip */                                         \
    X(NewGroup,                                                                                                        \
      582) /* button 1399 text and tooltip; group editor title for a new group; base of generated group names */       \
    X(Delete, 993)              /* button 1400 (delete) text and tooltip */                                            \
    X(CopyToPersonalBook, 3469) /* button 1410 text and tooltip; entry editor check box 1038 */                        \
    X(BookMenu, 3929)           /* button 1409 (book menu) text and tooltip */                                         \
    X(Help, 1312)               /* help buttons 9 and 1396; title of the no-Internet warning */                        \
    X(SearchInitialText, 4243)  /* initial content of the main window's search field 1027 */                           \
    X(ColumnName, 3801)         /* list column 0 header (name) */                                                      \
    X(ColumnFaxNumber, 3655)    /* list column 1 header (fax number) */                                                \
                                                                                                                       \
    /* Book menu */                                                                                                    \
    X(MenuNewBook, 2870)  /* menu item: New book */                                                                    \
    X(MenuOpenBook, 1968) /* menu item: Open book */                                                                   \
    X(MenuSaveCopy, 602)  /* menu item: Save a copy */                                                                 \
    X(MenuImport, 2601)   /* menu item: Import */                                                                      \
    X(MenuExport, 2416)   /* menu item: Export */                                                                      \
    X(MenuAbout, 1887)    /* menu item: About */                                                                       \
                                                                                                                       \
    /* File dialogs */                                                                                                 \
    X(OpenBookDialogTitle, 515)    /* title of the open-book file dialog */                                            \
    X(NewBookDialogTitle, 522)     /* title of the new-book file dialog */                                             \
    X(SaveCopyDialogTitle, 4345)   /* title of the save-a-copy file dialog */                                          \
    X(ImportFileDialogTitle, 1630) /* title of the import file dialog */                                               \
    X(ExportFileDialogTitle, 1425) /* title of the export file dialog */                                               \
    X(FilterPhoneBooks, 1585)      /* file-dialog filter label: phone books */                                         \
    X(FilterCsvFiles, 2570)        /* file-dialog filter label for *.csv */                                            \
    X(FilterTextFiles, 2818)       /* file-dialog filter label for *.txt */                                            \
    X(FilterAllFiles, 3682)        /* file-dialog filter label for *.* (all files) */                                  \
                                                                                                                       \
    /* Store messages */                                                                                               \
    X(OpenFailedTitle, 2155)              /* title of the open-failure message */                                      \
    X(OpenFailedMessage, 2462)            /* message: the book cannot be opened. %s path (may be empty) */             \
    X(BookFullTitle, 3605)                /* title / caption: book full */                                             \
    X(BookFullMessage, 4324)              /* message: the book is full. %d maximum entries (1000) */                   \
    X(DuplicateEntryTitle, 3148)          /* title: duplicate entry */                                                 \
    X(DuplicateEntryOldFormatTitle, 3614) /* title: duplicate entry in an old-format book */                           \
    X(DuplicateEntryMessage, 1872)        /* message: duplicate entry. %s name, %s fax number */                       \
    X(DuplicateGroupTitle, 3457)          /* title: duplicate group */                                                 \
    X(DuplicateGroupMessage, 1798)        /* message: duplicate group name. %s group name */                           \
    X(RemoveOneTitle, 3035)               /* title of the single-record removal confirmation */                        \
    X(RemoveEntryConfirm, 314)            /* message: remove one entry? %s name, %s fax number */                      \
    X(RemoveGroupConfirm, 538)            /* message: remove one group? %s group name */                               \
    X(RemoveSeveralTitle, 2034)           /* title of the confirmation for several records */                          \
    X(RemoveSeveralConfirm, 4023)         /* message: remove several records? %d count */                              \
                                                                                                                       \
    /* Conversion of old-format books */                                                                               \
    X(ConvertTitle, 3808)        /* conversion prompt title; title of the target-exists messages */                    \
    X(ConvertOldFormatNote, 797) /* conversion prompt static 1403: the book is in the old format */                    \
    X(ConvertSecondNote, 1836)   /* conversion prompt static 1402: second note on old-format books */                  \
    X(Yes, 1134)                 /* conversion prompt button 6: Yes */                                                 \
    X(No, 1166)                  /* conversion prompt button 7: No */                                                  \
    X(OverwriteConfirm, 938)     /* message: confirm overwriting an existing file */                                   \
    X(TargetReadOnly, 1004)      /* message: the existing target file is read-only */                                  \
    X(BusyTitle, 1692)           /* caption of the busy-indicator dialog */                                            \
                                                                                                                       \
    /* Common buttons */                                                                                               \
    X(Ok, 3705)            /* button text: OK (control 1) */                                                           \
    X(Cancel, 2433)        /* button text: Cancel (control 2) */                                                       \
    X(MessageButton, 2995) /* the one button of the message dialog and warning dialog; About box OK */                 \
                                                                                                                       \
    /* Entry editor */                                                                                                 \
    X(EntryEditorTitle, 4157)   /* entry editor title for an existing entry */                                         \
    X(LabelName, 3462)          /* label 1234: name */                                                                 \
    X(LabelFaxNumber, 3866)     /* label 1232: fax number */                                                           \
    X(LabelOrganisation, 2725)  /* label 1236: organisation */                                                         \
    X(LabelPhoneNumber, 2409)   /* label 1237: phone number */                                                         \
    X(LabelEmailAddress, 1231)  /* label 1238: e-mail address */                                                       \
    X(LabelMailbox, 2496)       /* label 1239: mailbox */                                                              \
    X(PreviousEntry, 1033)      /* tooltip of button 1248: previous entry */                                           \
    X(NextEntry, 2788)          /* tooltip of button 1250: next entry */                                               \
    X(RequiredFieldTitle, 3864) /* title of the entry editor's warning dialog and the empty-group-name box */          \
    X(NameMissing, 3395)        /* warning: name missing */                                                            \
    X(FaxNumberMissing, 1342)   /* warning: fax number missing */                                                      \
    X(FaxCharacters, 593)       /* set definition of the characters allowed in fax and phone numbers */                \
    X(MailboxCharacters, 2498)  /* set definition of the characters allowed in a mailbox */                            \
                                                                                                                       \
    /* Group editor and add-members dialog */                                                                          \
    X(GroupEditorTitle, 3910)           /* group editor title for an existing group */                                 \
    X(LabelGroupName, 1570)             /* group editor static 1254: label of the group name */                        \
    X(GroupNameEmpty, 2385)             /* message: group name empty */                                                \
    X(GroupAddMembers, 1461)            /* group editor button 1046 text and tooltip */                                \
    X(Remove, 3435)                     /* button 1018 (remove) text and tooltip */                                    \
    X(AddMembersTitle, 24)              /* add-members dialog title */                                                 \
    X(AddMembersSearchInitialText, 312) /* add-members dialog search field 1027 initial content */                     \
    X(AddMembersAdd, 2107)              /* add-members dialog button 1046 text */                                      \
    X(AddMembersAddTip, 3567)           /* add-members dialog button 1046 tooltip */                                   \
                                                                                                                       \
    /* Import and export */                                                                                            \
    X(ImportTitle, 613)              /* import dialog caption; title of import messages */                             \
    X(ExportTitle, 1234)             /* export dialog caption; title of export messages */                             \
    X(LabelFileName, 1207)           /* static 1208: file name label; first part of the existing-file message */       \
    X(LabelRecordDelimiter, 1142)    /* static 1213: record delimiter list label */                                    \
    X(LabelFieldDelimiter, 2333)     /* static 1215: field delimiter list label */                                     \
    X(LabelFieldList, 2460)          /* static 1218: field list label */                                               \
    X(Utf8, 1062)                    /* check box 1400: UTF-8 */                                                       \
    X(Browse, 2619)                  /* button 1223 text and tooltip */                                                \
    X(MoveUp, 1939)                  /* button 1221 text and tooltip */                                                \
    X(MoveDown, 4031)                /* button 1222 text and tooltip */                                                \
    X(RecordDelimiterCr, 1955)       /* record delimiter item 0: CR */                                                 \
    X(RecordDelimiterCrLf, 2717)     /* record delimiter item 1: CR LF (default) */                                    \
    X(RecordDelimiterFormFeed, 3515) /* record delimiter item 2: form feed */                                          \
    X(RecordDelimiterCustom, 1036)   /* record delimiter item 3: custom */                                             \
    X(FieldDelimiterComma, 1241)     /* field delimiter item 0: comma (default) */                                     \
    X(FieldDelimiterTab, 2782)       /* field delimiter item 1: tab */                                                 \
    X(FieldDelimiterCustom, 954)     /* field delimiter item 2: custom */                                              \
    X(FieldName, 2728)               /* field label: name */                                                           \
    X(FieldFirstName, 66)            /* field label: first name (import only) */                                       \
    X(FieldLastName, 2395)           /* field label: last name (import only) */                                        \
    X(FieldFaxNumber, 2690)          /* field label: fax number */                                                     \
    X(FieldOrganisation, 996)        /* field label: organisation */                                                   \
    X(FieldPhoneNumber, 1124)        /* field label: phone number */                                                   \
    X(FieldEmailAddress, 1416)       /* field label: e-mail address */                                                 \
    X(FieldMailbox, 2598)            /* field label: mailbox */                                                        \
    X(NoNameFieldChosen, 712)        /* refusal: no name field checked */                                              \
    X(NoFaxFieldChosen, 3262)        /* refusal: fax number field not checked */                                       \
    X(FilePathEmpty, 4264)           /* refusal: file path empty */                                                    \
    X(FileCannotBeOpened, 3434)      /* message: the file cannot be created (export) or opened (import) */             \
    X(ImportSummaryAdded, 985)       /* summary, first sentence: %d processed - added, %d processed */                 \
    X(ImportSummaryRejected, 1791)   /* summary, second sentence: %d rejected, %d processed - added */                 \
    X(ImportSummaryRejectedAndDuplicates,                                                                              \
      877)                           /* summary, second sentence with duplicates: %d rejected, %d processed - added */ \
    X(ImportSummaryDuplicates, 1282) /* summary, third sentence: %d duplicates, %d processed - added */                \
    X(ImportSummaryBookFull, 3269)   /* summary, fourth sentence: %d full, %d 1000, %d 0 */                            \
                                                                                                                       \
    /* Help */                                                                                                         \
    X(NoInternetForHelp, 1768)   /* message: help on the web needs Internet access (title Help) */                     \
    X(HelpLocationTooLong, 4617) /* message: the help topic's location is too long to open (title Help) */             \
                                                                                                                       \
    /* About box */                                                                                                    \
    X(AboutTitle, 3225)      /* About box title */                                                                     \
    X(ApplicationName, 412)  /* About box static 135: application name */                                              \
    X(TrademarkNotice, 1589) /* About box static 1395: trademark notice */                                             \
    X(VersionLabel, 3973)    /* About box static 1286: version label, followed by a blank and the version */           \
    X(RightsLine, 4187)      /* About box static 1288: rights line with the build's years */                           \
                                                                                                                       \
    /* Group editor, added */                                                                                          \
    X(GroupMembersNotSaved, 4401) /* message: the store refused a membership change. %s group name, %d store code */   \
    /* Store binding: changes the store refused, conversions that failed */                                            \
    X(ChangeFailedTitle, 4611)    /* title of the refused-change message */                                            \
    X(ChangeFailedMessage, 4612)  /* message: the change was not saved. %s the store's reason */                       \
    X(StoreReasonReadOnly, 4613)  /* store's reason: the book is read-only */                                          \
    X(StoreReasonInUse, 4614)     /* store's reason: another program holds the book */                                 \
    X(StoreReasonOther, 4615)     /* store's reason for any other code: %d the store's code */                         \
    X(ConvertFailedMessage, 4616) /* message: the conversion failed. %s the system's text for the error */             \
    X(StoreReasonNotFound, 4618)  /* store's reason: the record is no longer in the book */                            \
    X(BookInUseMessage, 4619)     /* %s path: the book is locked by another program past the wait */                   \
    X(BookMayBeRecoverable, 4620) /* added to the open failure of a file that is not a sound book */                   \
    /* Records that cannot be read: the editors, lists, copies and conversions that stop on them */                    \
    X(RecordNotOpenedMessage, 4640) /* a record cannot be opened in its editor. %s the store's reason (title 2155) */  \
    X(StoreReasonDamaged, 4641)     /* store's reason: the book is damaged */                                          \
    X(StoreReasonReadFailed, 4642)  /* store's reason for a read: %d the store's code */                               \
    X(ReadStoppedMessage, 4643)     /* the book could not be read to its end. %s the store's reason (title 2155) */    \
    X(ConvertCountMismatch, 4644)   /* conversion reason: %d records written, %d records read */                       \
                                                                                                                       \
    /* Reserved by every text library, not shown: "1" when the library's language is written right to left, */         \
    /* "0" otherwise (read by TextResourceLoader::IsRightToLeftLanguage). */                                           \
    X(LibraryReadingOrder, 1)                                                                                          \
                                                                                                                       \
    /* Import summary, after the sentences above */                                                                    \
    X(ImportStoppedEarly, 4410) /* summary: the import stopped when the book was full. %d records not read */          \
    X(ImportReadFailed, 4411)   /* summary: the file could not be read to its end */                                   \
    /* Import and export, added: reasons of rejection with their line numbers, encoding, files */                      \
    X(ImportReasonBlank, 5400)     /* summary, one reason of rejection: %d blank records, %s their line numbers */     \
    X(ImportReasonTooLong, 5401)   /* %d records too long to be entries, %s their line numbers */                      \
    X(ImportReasonNoName, 5402)    /* %d records without a name, %s their line numbers */                              \
    X(ImportReasonFaxNumber, 5403) /* %d records whose fax number is missing or not valid, %s line numbers */          \
    X(ImportReasonMailboxInvalid, 5404) /* %d records whose mailbox is not a number, %s line numbers */                \
    X(ImportReasonMailboxTooLong, 5405) /* %d most digits (3), %d records with a longer mailbox, %s line numbers */    \
    X(ImportReasonLooksLikeGroup, 5406) /* %d records whose name holds [, ] or |, %s line numbers */                   \
    X(ImportReadAsAnsi, 5407)           /* summary: the file is not UTF-8 and was read in the ANSI code page */        \
    X(ImportRejectedSaved, 5408)        /* summary: %s path of the file that holds the records not imported */         \
    X(ExportBookNotRead, 5409)     /* export: %s the store's reason: a record could not be read, no file written */    \
    X(ExportForSpreadsheets, 5410) /* export check box: byte order mark and a header row */                            \
    X(ImportFirstRowNames, 5411)   /* import check box: the first row names the columns */                             \
    X(FilterVCardFiles, 5412)      /* file dialog filter: vCard files */                                               \
    /* Main window: the title naming the open book, key names for the shortcuts shown in menus, the list's */          \
    /* context menu, messages of the open flow, accessible names */                                                    \
    X(MainWindowTitleWithBook, 5150)         /* %s book file name: title, book writable */                             \
    X(MainWindowTitleWithBookReadOnly, 5151) /* %s book file name: title, book open read-only */                       \
    X(MainWindowTitleWithBookShared, 5152)   /* %s book file name: title, book on a shared location */                 \
    X(KeyNameControl, 5153)                  /* "Ctrl" in shortcuts shown in menus */                                  \
    X(KeyNameDelete, 5154)                   /* "Del" in shortcuts shown in menus */                                   \
    X(KeyNameEnter, 5155)                    /* "Enter" in shortcuts shown in menus */                                 \
    X(MenuCopyRows, 5156)                    /* list context menu: copy the selected rows as text */                   \
    X(BookMissingMessage, 5157)              /* %s path: the book to open does not exist (title 2155) */               \
    X(MainListAccessibleName, 5158)          /* accessible name of the main window's list */                           \
    /* Accessible name of the search field; copying to the personal book: how many entries went (plural */             \
    /* forms one, two and other: languages without a form of their own for two repeat the other form), */              \
    /* entries the personal book already holds, and a personal book that became full */                                \
    X(MainSearchAccessibleName, 5240) /* accessible name of the main window's search field */                          \
    X(CopiedOne, 5241)                /* copy to the personal book: one entry was copied */                            \
    X(CopiedTwo, 5242)                /* %d (2): entries were copied */                                                \
    X(CopiedOther, 5243)              /* %d (any other number): entries were copied */                                 \
    X(CopyAlreadyHeldOne, 5244)       /* %s name: the personal book already holds that entry */                        \
    X(CopyAlreadyHeldTwo, 5245)       /* %d (2): the personal book already holds that many of the selected entries */  \
    X(CopyAlreadyHeldOther, 5246)     /* %d (3 or more): likewise */                                                   \
    X(CopyTargetFull, 5247)           /* %d most entries (1000): the personal book is full, the rest not copied */     \
    /* Save a copy: the name it proposes, and the open book itself refused as the copy */                              \
    X(SaveCopyProposedName, 5600) /* %s the open book's name without its extension */                                  \
    X(SaveCopyOverOpenBook, 5601) /* the chosen file is the open book itself (title 4345) */                           \
    /* Help that the shell could not show (title 1312) */                                                              \
    X(HelpNoProgram, 5602)       /* %s where the page is: no program is set up to show it */                           \
    X(HelpPageNotFound, 5603)    /* %s where the page should be: it is not there */                                    \
    X(ConvertedBookExists, 5604) /* %s old book, %s its converted book beside it: open that one? (title 3808) */       \
    PB_TEXT_IDS_UNDO(X)                                                                                                \
    PB_TEXT_IDS_FOLLOW(X) PB_TEXT_IDS_DUPLICATES(X) PB_TEXT_IDS_PRINT(X) PB_TEXT_IDS_WINDOW(X) PB_TEXT_IDS_EXCHANGE(X)

namespace TextId {

#define PB_TEXT_ID_CONSTANT(name, number) constexpr UINT name = number;
PB_TEXT_IDS(PB_TEXT_ID_CONSTANT)
#undef PB_TEXT_ID_CONSTANT

// Every text above, for checks that walk all texts (each language library must carry each one).
#define PB_TEXT_ID_NAME(name, number) name,
constexpr UINT All[] = {PB_TEXT_IDS(PB_TEXT_ID_NAME)};
#undef PB_TEXT_ID_NAME

}  // namespace TextId
