#pragma once
// Files and folders every test executable needs: where it runs from, scratch folders, the English texts.
#include <windows.h>
#include <string>

namespace pbtest {

// The folder of the test executable, with its trailing backslash.
std::wstring ExeFolder();

// Deletes folder (given with its trailing backslash) and everything in it, read-only files included.
void RemoveTree(const std::wstring& folder);

// Creates an empty old-format book at path through the real store library's PbCreatePhonebook (the
// program itself never creates old-format books).
bool CreateOldBook(const std::wstring& path);

// The text library of language ("en-US") beside the test executable.
std::wstring TextLibraryPath(const wchar_t* language);

// Loads the en-US text library beside the executable as the process's text library, once per process.
// True when it is loaded.
bool LoadEnglishTextsOnce();

// A scratch folder of the running test, on drive C: inside the Wine prefix: the temporary folder's
// "<prefix>-<process id>-<suite>-<test>\" (a parameterised test's slashes made dashes), emptied of what an
// earlier run left there and created. With its trailing backslash. Remove it with RemoveTree.
std::wstring TestFolder(const wchar_t* prefix);

// The text of a text id from the en-US library, and a format text filled with arguments, as the program
// shows them. Both load the library first.
std::wstring Text(UINT id);
std::wstring Format(UINT id, ...);

}  // namespace pbtest
