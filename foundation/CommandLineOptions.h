#pragma once
#include "CPString.h"

// The values read from the command line at start. They live in the process entry and are copied to the
// main window (book path, personal book path, locked flag, read-only request) and to help (help path).
struct CommandLineOptions
{
    CPString bookPath;          // -f: the phone book to open at start
    CPString personalBookPath;  // -p: the personal phone book that copies of entries go to
    bool locked = false;        // -t non-empty: the window stays on the -f book (no new, open, save a copy)
    bool readOnly = false;      // -^ non-empty: the book is opened read-only, no conversion offered
    CPString printerName;       // -n: the printer whose language chooses the text library
    CPString helpPath;          // -h, else the registry: a format with one %s for the help topic
};
