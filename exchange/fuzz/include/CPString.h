#pragma once
// The little of the utility library's string class that the delimited-text reader uses, for its native build.
#include <string>

class CPString
{
public:
    CPString() = default;
    CPString(const wchar_t* text) : m_text(text ? text : L"") {}
    const wchar_t* GetString() const { return m_text.c_str(); }

private:
    std::wstring m_text;
};
