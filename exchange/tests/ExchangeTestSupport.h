#pragma once
// Pieces shared by the import/export tests: files as bytes, a book's entries as a user reads them, an
// export through the dialog's writer, and Python started from inside Wine.
#include <windows.h>
#include <string>
#include <vector>
#include "DelimitedTextOptions.h"

class CPhonebook;

namespace exchangetest {

void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);

// The open book's entries (groups left out), each "name|fax|organisation|phone|e-mail|mailbox" as the
// view model's columns show them, sorted. Refreshes the model's primary list.
std::vector<std::wstring> BookEntries(CPhonebook& model);

// Exports the model's current list with the import/export dialog's writer (no dialog window).
bool ExportBook(CPhonebook& model, const std::wstring& path, const DelimitedTextOptions& options);

// Whether python3 of the host can be started as a Unix program from this Wine process.
bool PythonAvailable();
// Runs script with python3, each argument a Windows path handed over as its Unix path. The exit code, or
// -1 when python3 cannot be started or does not end within timeoutMs.
int RunPython(const std::wstring& script, const std::vector<std::wstring>& arguments, DWORD timeoutMs = 30000);

}  // namespace exchangetest
