#pragma once
// Phone books for the main window's tests and for the end-to-end journeys, written through the store
// library p2fpd02.dll beside the executable, as the editor reads them.
#include <windows.h>

#include <string>
#include <vector>

namespace fixture {

struct Entry
{
    std::wstring name;
    std::wstring fax;
    std::wstring organisation;
};

struct Group
{
    std::wstring name;         // without brackets
    std::vector<int> members;  // indexes into the book's entries
};

struct Book
{
    std::vector<Entry> entries;
    std::vector<Group> groups;
};

// A sample book: count entries with distinct names ("Adams, Alice" ...) and fax numbers, and a few groups.
Book SampleBook(int count, int groupCount);

// The sample book as the description that `pbtool make` reads ("format:", "entry:", "  fax:",
// "  organisation:", "group:", "  member: name | fax").
std::wstring SampleBookText(int count, int groupCount, bool currentFormat);

// Writes book to path in the current (.xpb) or old (.pb) format, replacing a file that is there. Returns
// an empty text on success, else what went wrong.
std::wstring WriteBook(const std::wstring& path, bool currentFormat, const Book& book);

// What a book holds, read back through the store library: entry names ("name|fax") and group names
// ("[name]:member count"), in the store's order. Empty with *error set when it cannot be read.
std::vector<std::wstring> ReadBook(const std::wstring& path, bool currentFormat, std::wstring* error);

// Changes the organisation of the current-format book's entry named name, as another program would while
// the book is open elsewhere. Returns an empty text on success, else what went wrong.
std::wstring SetOrganisation(const std::wstring& path, const std::wstring& name, const std::wstring& organisation);

}  // namespace fixture
