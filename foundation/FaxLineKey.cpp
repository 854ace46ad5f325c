#include "FaxLineKey.h"
#include <cwctype>

namespace {
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    const std::wstring p(prefix);
    return !p.empty() && text.size() > p.size() && text.compare(0, p.size(), p) == 0;
}

// The digits of number, whether it starts with "+", and whether anything but digits and the usual
// separators of a written number occurs (then it is no number for a search).
struct Digits
{
    std::wstring digits;
    bool plus = false;
    bool other = false;
};

Digits ReadDigits(const wchar_t* number)
{
    Digits out;
    if (!number)
        return out;
    const wchar_t* p = number;
    while (*p && std::iswspace(*p))
        ++p;
    if (*p == L'+') {
        out.plus = true;
        ++p;
    }
    for (; *p; ++p) {
        if (IsDigit(*p)) {
            out.digits += *p;
        } else if (*p == L'(' && !out.digits.empty()) {
            // "+49 (0)30", "0049 (0)30": a trunk prefix in brackets after the calling code is not dialled.
            const wchar_t* q = p + 1;
            while (*q == L'0')
                ++q;
            if (*q == L')' && q > p + 1)
                p = q;
        } else if (!(std::iswspace(*p) || *p == L'-' || *p == L'/' || *p == L'.' || *p == L'(' || *p == L')')) {
            out.other = true;
        }
    }
    return out;
}
}  // namespace

std::wstring FaxLineKey::Make(const wchar_t* number, const NumberingPlan& plan)
{
    const Digits d = ReadDigits(number);
    if (d.digits.empty())
        return {};
    if (d.plus)
        return d.digits;
    if (StartsWith(d.digits, plan.internationalPrefix))
        return d.digits.substr(wcslen(plan.internationalPrefix));
    if (StartsWith(d.digits, plan.trunkPrefix))
        return plan.callingCode + d.digits.substr(wcslen(plan.trunkPrefix));
    return plan.callingCode + d.digits;
}

std::vector<std::wstring> FaxLineKey::OtherForms(const wchar_t* text, const NumberingPlan& plan)
{
    const Digits d = ReadDigits(text);
    if (d.digits.empty() || d.other)
        return {};
    std::wstring international;
    const bool viaPrefix = !d.plus && StartsWith(d.digits, plan.internationalPrefix);
    if (d.plus)
        international = d.digits;
    else if (viaPrefix)
        international = d.digits.substr(wcslen(plan.internationalPrefix));
    if (!international.empty()) {
        // Written internationally: the national form, when it is this region's calling code, and the form
        // with "+" when the international prefix was dialled.
        std::vector<std::wstring> forms;
        if (StartsWith(international, plan.callingCode))
            forms.push_back(plan.trunkPrefix + international.substr(wcslen(plan.callingCode)));
        if (viaPrefix)
            forms.push_back(L"+" + international);
        return forms;
    }
    if (StartsWith(d.digits, plan.trunkPrefix))
        return {L"+" + (plan.callingCode + d.digits.substr(wcslen(plan.trunkPrefix)))};
    return {};
}
