#include "BidiText.h"

#include <gtest/gtest.h>

// Isolates become embeddings of the direction the isolated run reads in.
TEST(BidiTextTest, IsolatesBecomeEmbeddingsOfTheirRunsDirection)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"no marks at all", L"no marks at all"},
        // A Latin name in a Hebrew sentence, as the delete question has it.
        {L"\x05D4\x05D0\x05DD \"\x2068"
         L"Costa, Tara\x2069\" (\x202A+49 30\x202C)?",
         L"\x05D4\x05D0\x05DD \"\x202A"
         L"Costa, Tara\x202C\" (\x202A+49 30\x202C)?"},
        // A Hebrew name: digits and punctuation before its first letter do not decide.
        {L"\x2068"
         L"12 (\x05DE\x05E9\x05D4)\x2069.",
         L"\x202B"
         L"12 (\x05DE\x05E9\x05D4)\x202C."},
        // Nothing strong inside: left to right.
        {L"\x2068"
         L"123\x2069",
         L"\x202A"
         L"123\x202C"},
        {L"\x2066"
         L"a\x2069\x2067"
         L"b\x2069",
         L"\x202A"
         L"a\x202C\x202B"
         L"b\x202C"},
        // A nested isolate does not decide the outer one.
        {L"\x2068\x2068\x05D0\x2069 x\x2069", L"\x202A\x202B\x05D0\x202C x\x202C"},
        // Unbalanced marks: an open isolate is closed at the end, a stray closing mark is dropped.
        {L"\x2068"
         L"abc",
         L"\x202A"
         L"abc\x202C"},
        {L"abc\x2069", L"abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsolatesAsEmbeddings(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
}

// Each line becomes a right-to-left embedding of its own; empty lines and line ends stay as they were.
TEST(BidiTextTest, RightToLeftTextEmbedsEachLine)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"", L""},
        {L"\x05D2\x05E8\x05E1\x05D4 5.0.0", L"\x202B\x05D2\x05E8\x05E1\x05D4 5.0.0\x202C"},
        {L"a.\n\nb.", L"\x202B"
                      L"a.\x202C\n\n\x202B"
                      L"b.\x202C"},
        {L"a\r\nb\n", L"\x202B"
                      L"a\x202C\r\n\x202B"
                      L"b\x202C\n"},
        // Isolates inside become embeddings.
        {L"x \x2066.xpb\x2069.", L"\x202Bx \x202A.xpb\x202C.\x202C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsRightToLeftText(c.text), c.expected) << "case: " << static_cast<const void*>(c.text);
}
