#pragma once
#include <windows.h>
#include "CPString.h"
#include "DelimitedTextOptions.h"

class CPhonebook;
class DelimitedTextWriter;

// Writes the entry rows of the list the main window shows now (narrowed by the search text, groups left
// out) through a delimited-text writer. Knows no window: the import/export dialog asks before replacing a
// file and tells the user what went wrong.
class DelimitedTextExport
{
public:
    // Writes every entry row of model's current list, in the list's order, into a new file that replaces
    // path once complete. False when the file could not be written whole (writer.GetFailedStage() and
    // writer.GetError() tell why; an existing file at path is then unchanged).
    static bool Run(CPhonebook& model, const CPString& path, const DelimitedTextOptions& options,
                    DelimitedTextWriter& writer);
};
