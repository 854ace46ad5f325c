#pragma once
// Inner helpers of the utility library for text libraries: loading one as data, reading one string
// from its string table, and finding an installed library when the asked-for language has none.
#include <windows.h>
#include "CPString.h"

namespace TextLibraryFile {

// Loads the library at path as an image resource (no code of it runs). Null when missing or not a
// loadable module. Free with FreeLibrary.
HMODULE Load(const wchar_t* path);

// The text of textId from module's string table; empty when the module is null, the text is missing,
// or the table is malformed.
CPString ReadString(HMODULE module, UINT textId);

// The path of the text library to load for path: path itself when that file exists; otherwise, when
// path is <folder>\<language>\<file>, the same file in another folder of <folder> with the same
// language in another region (folders sorted by name, the bare language first), else in en-US, else
// in any other language folder. Returns path unchanged when nothing is found.
CPString Resolve(const CPString& path);

}  // namespace TextLibraryFile
