#pragma once
// The text description of a book that `pbtool make` reads and `pbtool dump` writes (UTF-8):
//
//   # comment
//   format: current            (or: old)
//   entry: Anna Müller
//     fax: +49 30 1234
//     organisation: Acme
//     phone: +49 30 999
//     email: anna@example.com
//     mailbox: 007
//     field1: kept as given
//   group: Friends
//     member: Anna Müller | +49 30 1234
//
// Keys after "entry:" or "group:" belong to that record; indentation is optional. A member names an
// entry by name and fax number, separated by " | "; a name alone names the entry of that name
// whose fax number is empty, or the only entry of that name.
#include <string>

#include "Book.h"

namespace pbk {

// Conversions between UTF-16 and the old format's ANSI bytes; the native build uses windows-1252.
struct TextCodec
{
    AnsiToWideFn ansiToWide = &Latin1ToWide;
    Text (*wideToAnsi)(const std::u16string&) = nullptr;  // null: windows-1252, '?' where none fits
};

std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);

// Builds a book from a description. False with "line N: what is wrong" in *error.
bool ParseBookText(const std::string& text, const TextCodec& codec, Book* book, std::string* error);
// The description of a book; ParseBookText of it gives the same records.
std::string FormatBookText(const Book& book, const TextCodec& codec);

}  // namespace pbk
