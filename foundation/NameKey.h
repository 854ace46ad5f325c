#pragma once
#include <string>

// What makes two entry names the same person: the words of the name in lower case, without accents
// or other marks, in alphabetical order, joined by one blank. "Smith, John", "john  SMITH" and
// "John Smith" give "john smith"; "Müller" and "Muller" give "muller". Anything but letters and digits
// separates words; a name without letters or digits gives "".
class NameKey
{
public:
    static std::wstring Make(const wchar_t* name);
};
