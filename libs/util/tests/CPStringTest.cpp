/*
 * Pins down what CPString promises: conversion to and from the ANSI code page, searching, slicing,
 * trimming, replacing, comparing, formatting, growth, raw buffer access and window text. Several
 * tests run a table of cases through one loop, where a new case is just a new row; the others
 * follow single strings step by step. Each test builds its own strings, so none needs another to
 * have run before it. The expected bytes hold for code page 1252, which the first test asserts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "CPString.h"
#include "CPStringPrint.h"

namespace {

TEST(CPString, AnsiRoundTripInCodePage1252)
{
    // Bytes such as \xFC stand for the expected letters in this code page only, so the test stops
    // here under another one.
    ASSERT_EQ(GetACP(), 1252u) << "the tests run with the ANSI code page 1252";
    struct Case
    {
        const char* ansi;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"M\xFCller & S\xF6hne", L"M\u00FCller & S\u00F6hne"},
        {"\x80 10,- \xA7 \xE9t\xE9", L"\u20AC 10,- \u00A7 \u00E9t\u00E9"},
    };
    for (const Case& c : cases) {
        CPString s(c.ansi);
        EXPECT_STREQ(s.GetString(), c.wide);
        std::vector<char> back = s.GetAsMultiByte();
        // Calling back() on an empty vector is undefined, hence the assertion that ends the test.
        // The vector includes the terminating zero.
        ASSERT_FALSE(back.empty());
        EXPECT_EQ(back.back(), '\0');
        EXPECT_EQ(std::string(back.data()), std::string(c.ansi));
    }
    // The cast selects the narrow constructor; a bare nullptr would fit the wide one as well.
    EXPECT_TRUE(CPString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(CPString, MultiByteIntoBufferNeverWritesPastItsSize)
{
    CPString s(L"Gr\u00FC\u00DFe \u20AC");  // 7 characters, 7 bytes in code page 1252
    // The literal is split because a hex escape takes in as many hex digits as follow: \xDF
    // directly before e would be read as one number.
    const char full[] = "Gr\xFC\xDF"
                        "e \x80";
    // Size 8 is the first that holds the 7 bytes and the terminator; the sizes on both sides of it
    // cover cut and complete output.
    for (int size = 1; size <= 10; ++size) {
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        int written = s.GetAsMultiByte(buffer, size);
        // One byte is kept for the terminator: size 5 gives 4 bytes of text, size 10 gives 7.
        int expected = size - 1 < 7 ? size - 1 : 7;
        EXPECT_EQ(written, expected) << "size " << size;
        EXPECT_EQ(buffer[expected], '\0') << "size " << size;
        EXPECT_EQ(std::memcmp(buffer, full, expected), 0) << "size " << size;
        for (int i = size; i < 16; ++i)
            EXPECT_EQ(buffer[i], '#') << "byte " << i << " written with size " << size;
    }
    // With size 0 there is no room even for a terminator, so the call must report -1 and leave the
    // byte alone.
    char one = 'x';
    EXPECT_EQ(s.GetAsMultiByte(&one, 0), -1);
    EXPECT_EQ(one, 'x');
    EXPECT_EQ(s.GetAsMultiByte(nullptr, 5), -1);
}

TEST(CPString, CharactersOutsideTheCodePageBecomeReplacements)
{
    CPString s(L"a\u05D0b");  // Hebrew alef has no place in code page 1252
    std::vector<char> bytes = s.GetAsMultiByte();
    // Three characters and the terminator. The byte in the middle is not checked, so the test does
    // not fix which replacement is used.
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[2], 'b');
}

TEST(CPString, Find)
{
    CPString s(L"-f \"a-pb\" -p \"x\"");
    struct Case
    {
        const wchar_t* what;
        int start;
        int expected;
    };
    // The first -p is at 5, inside the quotes, and a search from 6 finds the one at 10. An empty
    // pattern or a start past the end finds nothing, and a negative start counts as 0. The last
    // pattern matches up to the end of the string and then asks for one character more.
    const Case cases[] = {
        {L"-f", 0, 0},     {L"-p", 0, 5}, {L"-p", 6, 10},  {L"\"", 3, 3},  {L"zz", 0, -1},
        {L"\"x\"", 0, 13}, {L"", 0, -1},  {L"-f", 99, -1}, {L"-f", -5, 0}, {L"\"x\"\"", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Find(c.what, c.start), c.expected)
            << "'" << CPString(c.what).GetAsMultiByte().data() << "' from " << c.start;
    EXPECT_EQ(s.Find(L'p'), 6);
    EXPECT_EQ(s.Find(L'p', 7), 11);
    EXPECT_EQ(s.ReverseFind(L'"'), 15);
    EXPECT_EQ(s.ReverseFind(L'#'), -1);
    EXPECT_EQ(CPString().Find(L'a'), -1);
}

TEST(CPString, LeftRightMidClampTheirCounts)
{
    CPString s(L"abcdef");
    EXPECT_EQ(s.Left(2), L"ab");
    EXPECT_EQ(s.Left(99), L"abcdef");
    EXPECT_EQ(s.Left(-1), L"");
    EXPECT_EQ(s.Right(2), L"ef");
    EXPECT_EQ(s.Right(99), L"abcdef");
    EXPECT_EQ(s.Right(0), L"");
    EXPECT_EQ(s.Mid(2), L"cdef");
    EXPECT_EQ(s.Mid(2, 2), L"cd");
    EXPECT_EQ(s.Mid(5, 10), L"f");
    // A start equal to the length is allowed and gives an empty string.
    EXPECT_EQ(s.Mid(6, 1), L"");
    // The negative start becomes 0 while the count stays 2; it is not shortened by the three
    // positions before the string.
    EXPECT_EQ(s.Mid(-3, 2), L"ab");
}

TEST(CPString, Trim)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* both;
        const wchar_t* left;
        const wchar_t* right;
    };
    const Case cases[] = {
        {L"  a b \t\r\n", L"a b", L"a b \t\r\n", L"  a b"},
        {L"", L"", L"", L""},
        {L" \t ", L"", L"", L""},
        {L"x", L"x", L"x", L"x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPString(c.in).Trim(), c.both);
        EXPECT_EQ(CPString(c.in).TrimLeft(), c.left);
        EXPECT_EQ(CPString(c.in).TrimRight(), c.right);
    }
    // The overloads with a character strip a whole run of it from their side, here both brackets.
    EXPECT_EQ(CPString(L"[[name]]").TrimLeft(L'[').TrimRight(L']'), L"name");
    EXPECT_TRUE(CPString(L" \t\r\n").IsBlank());
    EXPECT_TRUE(CPString().IsBlank());
    EXPECT_FALSE(CPString(L" .").IsBlank());
}

TEST(CPString, ReplaceAndRemove)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* out;
        int count;
    };
    // Matches do not overlap, and replaced text is not searched again: "aaaa" gives "aa" with 2
    // replacements, not "a". The "%s" row would never end if it were, since its replacement
    // contains the pattern. An empty pattern replaces nothing.
    const Case cases[] = {
        {L"a,b,,c", L",", L";", L"a;b;;c", 3},
        {L"aaaa", L"aa", L"a", L"aa", 2},
        {L"abc", L"x", L"y", L"abc", 0},
        {L"abc", L"", L"y", L"abc", 0},
        {L"abc", L"b", L"", L"ac", 1},
        {L"%s%s", L"%s", L"%%s", L"%%s%%s", 2},
        {L"", L"a", L"b", L"", 0},
    };
    for (const Case& c : cases) {
        CPString s(c.in);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << CPString(c.in).GetAsMultiByte().data();
        EXPECT_EQ(s, c.out);
    }
    // Both matches must be found although replacing the first may already change the characters
    // that the pattern points to.
    CPString self(L"abab");
    EXPECT_EQ(self.Replace(self.GetString() + 2, L"x"), 2);  // the old text points into the string itself
    EXPECT_EQ(self, L"xx");

    CPString r(L"(0)12-34-5");
    EXPECT_EQ(r.Remove(L'-'), 2);
    EXPECT_EQ(r, L"(0)12345");
    EXPECT_EQ(r.Remove(L'#'), 0);
    EXPECT_EQ(r.Replace(L'(', L'['), 1);
    EXPECT_EQ(r, L"[0)12345");
}

TEST(CPString, CompareAndCase)
{
    EXPECT_EQ(CPString(L"abc").Compare(L"abc"), 0);
    // Only the sign of the result is fixed, not its size.
    EXPECT_LT(CPString(L"abc").Compare(L"abd"), 0);
    EXPECT_GT(CPString(L"b").Compare(L"abc"), 0);
    // Case folding has to reach beyond ASCII: the two forms of the umlaut count as equal.
    EXPECT_EQ(CPString(L"M\u00DCLLER").CompareNoCase(L"m\u00FCller"), 0);
    EXPECT_NE(CPString(L"abc").CompareNoCase(L"abcd"), 0);
    // Null compares like an empty string.
    EXPECT_EQ(CPString(L"").CompareNoCase(nullptr), 0);
    EXPECT_EQ(CPString(L"\u00C4B c").MakeLower(), L"\u00E4b c");
}

TEST(CPString, FormatTakesWideStrings)
{
    CPString s;
    s.Format(L"%s <%s>", L"J\u00FCrgen", L"+49 (30) 1234");
    EXPECT_EQ(s, L"J\u00FCrgen <+49 (30) 1234>");
    s.Format(L"%d of %d, 100%%, %c", 3, 1000, L'\u20AC');
    EXPECT_EQ(s, L"3 of 1000, 100%, \u20AC");
    s.Format(L"%s", L"");
    EXPECT_TRUE(s.IsEmpty());
    s.Format(L"x");
    EXPECT_EQ(s, L"x");

    // The result has 5000 characters and two brackets, 5002 in all, so a fixed buffer of a few
    // thousand characters would show up here.
    std::wstring longText(5000, L'z');
    s.Format(L"[%s]", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(s.GetAt(5001), L']');

    CPString arg(L"value");
    // Variable arguments carry no type, so %s needs the plain pointer from GetString rather than
    // the CPString object.
    s.Format(L"%s=%s", L"key", arg.GetString());
    EXPECT_EQ(s, L"key=value");
}

TEST(CPString, AppendingGrowsAndKeepsValuesIndependent)
{
    CPString s;
    for (int i = 0; i < 100000; ++i)
        s += static_cast<wchar_t>(L'a' + i % 26);
    ASSERT_EQ(s.GetLength(), 100000);
    // 99999 % 26 is 3, so the last character is 'd'. The index equal to the length is readable too
    // and gives the terminator.
    EXPECT_EQ(s.GetAt(99999), static_cast<wchar_t>(L'a' + 99999 % 26));
    EXPECT_EQ(s.GetAt(100000), L'\0');
    EXPECT_EQ(s.GetString()[100000], L'\0');

    CPString copy(s);
    copy.SetAt(0, L'#');
    EXPECT_EQ(s.GetAt(0), L'a');

    CPString self(L"ab");
    // The appended text is the string's own storage, which may move while the string grows. The
    // length goes from 2 to 4 to 8.
    self += self;
    self += self.GetString();
    EXPECT_EQ(self, L"abababab");
    EXPECT_EQ(CPString(L"a") + L"b" + CPString(L"c") + L'd', L"abcd");
    EXPECT_EQ(L"x" + CPString(L"y"), L"xy");
    EXPECT_EQ(CPString(L'-', 3), L"---");
    // The explicit length keeps the zero in the middle; a count up to the terminator would give 3.
    EXPECT_EQ(CPString(L"abc\0def", 7).GetLength(), 7);
}

TEST(CPString, BufferAccess)
{
    CPString s(L"abc");
    // Room for 10 characters must include space for a terminator besides, because the wcscpy below
    // writes 11.
    wchar_t* p = s.GetBuffer(10);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, L"abc");
    wcscpy(p, L"abcdefghij");
    // Without an argument the new length is found from the terminator; with one, as in the next
    // call, the string is cut to that many characters.
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"abcdefghij");
    s.ReleaseBuffer(4);
    EXPECT_EQ(s, L"abcd");

    CPString t;
    p = t.GetBufferSetLength(3);
    p[0] = L'x';
    p[1] = L'y';
    p[2] = L'z';
    t.ReleaseBuffer(3);
    EXPECT_EQ(t, L"xyz");
    CPString e;
    ASSERT_NE(e.GetBuffer(), nullptr);
    e.ReleaseBuffer();
    EXPECT_TRUE(e.IsEmpty());

    // Room that cannot be had gives no buffer at all (a smaller one would be written past) and leaves
    // the string as it was.
    CPString kept(L"kept");
    // INT_MAX / 2 is 1,073,741,823 characters, about 2 GB of UTF-16.
    EXPECT_EQ(kept.GetBuffer(INT_MAX / 2), nullptr);
    EXPECT_EQ(kept.GetBufferSetLength(INT_MAX / 2), nullptr);
    EXPECT_EQ(kept, L"kept");
    CPString none;
    EXPECT_EQ(none.GetBufferSetLength(INT_MAX / 2), nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(CPString, WindowText)
{
    // A popup without WS_VISIBLE needs no parent and does not appear on the screen.
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    CPString text(L"Fax \u20AC 0800");
    EXPECT_TRUE(text.SetWindowTextW(edit));
    CPString read(L"old");
    EXPECT_TRUE(read.GetWindowTextW(edit));
    EXPECT_EQ(read, text);
    DestroyWindow(edit);
    // The window is gone by now, so the read fails, and it must also clear the text left from the
    // read before.
    EXPECT_FALSE(read.GetWindowTextW(edit));
    EXPECT_TRUE(read.IsEmpty());
}

}  // namespace
