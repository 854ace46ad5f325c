/*
 * Loads and formats the store binding's texts, words store result codes for the user, and reads or
 * adapts short text values. The texts come from the resource loader by id, and StoreReadReason
 * hands the codes it shares with StoreReason on to it.
 */
#include "StoreText.h"

#include <cstdarg>
#include "PbStoreLayout.h"
#include "TextIds.h"
#include "TextResourceLoader.h"

namespace storetext {

CPString LoadText(UINT id)
{
    return TextResourceLoader::LoadStringW(id);
}

CPString FormatText(UINT id, ...)
{
    CPString format = LoadText(id);
    CPString text;
    va_list args;
    va_start(args, id);
    // Nothing checks the arguments against the loaded format, so their types and order must match
    // its placeholders.
    text.FormatV(format.GetString(), args);
    va_end(args);
    return text;
}

int32_t ParseMailbox(const CPString& text)
{
    return ParseMailbox(text.GetString(), text.GetLength());
}

int32_t ParseMailbox(const wchar_t* text, int size)
{
    // Positions past the end, or a null text, read as a terminator, which stops both loops below.
    const auto at = [text, size](int i) { return text && i < size ? text[i] : L'\0'; };
    int i = 0;
    while (at(i) == L' ' || at(i) == L'\t')
        ++i;
    int32_t value = 0;
    for (; at(i) >= L'0' && at(i) <= L'9'; ++i) {
        // Stops before a tenth significant digit, so the value stays within 999999999 and cannot
        // overflow: "1234567890" gives 123456789.
        if (value > 99999999)
            break;
        value = value * 10 + (at(i) - L'0');
    }
    return value;
}

CPString StoreReason(int code)
{
    switch (code) {
    case PB_E_READ_ONLY:
        return LoadText(TextId::StoreReasonReadOnly);
    case PB_E_LOCK:
        return LoadText(TextId::StoreReasonInUse);
    case PB_E_NOT_FOUND:
        return LoadText(TextId::StoreReasonNotFound);
    case PB_E_NOT_A_BOOK:
        return LoadText(TextId::StoreReasonDamaged);
    default:
        return FormatText(TextId::StoreReasonOther, code);
    }
}

CPString StoreReadReason(int code)
{
    switch (code) {
    case PB_E_LOCK:
    case PB_E_NOT_FOUND:
    case PB_E_NOT_A_BOOK:
        return StoreReason(code);
    // PB_E_READ_ONLY lands here too, as it does not explain a failed read.
    default:
        return FormatText(TextId::StoreReasonReadFailed, code);
    }
}

CPString FieldText(const wchar_t* field, int size)
{
    int length = 0;
    // The size is tested first because a full field may have no terminator.
    while (length < size && field[length])
        ++length;
    return CPString(field, length);
}

CPString OnOneLine(const CPString& text)
{
    CPString kept(text);
    kept.Replace(L' ', L'\u00A0');
    kept.Replace(L'-', L'\u2011');
    return kept;
}

}  // namespace storetext
