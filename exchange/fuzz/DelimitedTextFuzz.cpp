// libFuzzer target: the delimited-text reader over any bytes. The first three bytes choose the options (the
// record and field delimiters, UTF-8 asked for or not, the number of fields, and how many bytes each read of
// the file returns); the rest is the file. Checks what the reader promises its callers: every record ends,
// none is longer than kMaxRecordChars, the line numbers only grow, and the file is closed with the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include "DelimitedTextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    static const wchar_t* const kRecordDelimiters[] = {L"\r\n", L"\r", L"\n", L"\f", L";", L","};
    static const wchar_t* const kFieldDelimiters[] = {L",", L"\t", L";", L"\"", L",;"};
    const std::uint8_t choice = data[0];
    const wchar_t* record = kRecordDelimiters[choice % 6];
    const wchar_t* field = kFieldDelimiters[(choice / 6) % 5];
    const bool utf8 = (choice / 30) % 2 == 1;
    const int fieldCount = data[1] % 9;  // 0 is taken as 1
    const std::size_t readLimit = data[2] == 0 ? 1 << 16 : data[2];
    FuzzFile::Set(std::string(reinterpret_cast<const char*>(data + 3), size - 3), readLimit);
    {
        DelimitedTextReader reader(record, field, fieldCount, utf8);
        if (!reader.Open(L"fuzz.csv"))
            __builtin_trap();
        std::wstring text;
        std::uint32_t line = 0;
        // Each record takes at least one byte of the file (a delimiter), and the last one may take none.
        for (std::size_t records = 0;; ++records) {
            const DelimitedTextReader::Result result = reader.Next(text);
            if (result == DelimitedTextReader::Result::End)
                break;
            if (result == DelimitedTextReader::Result::ReadError || records > size)
                __builtin_trap();
            if (text.size() > DelimitedTextReader::kMaxRecordChars || reader.GetRecordLine() < line)
                __builtin_trap();
            line = reader.GetRecordLine();
        }
        // The end stays the end.
        if (reader.Next(text) != DelimitedTextReader::Result::End || !text.empty())
            __builtin_trap();
    }
    if (FuzzFile::open != 0)
        __builtin_trap();
    return 0;
}
