#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

class CPString;

// One contact card as the import takes it: the texts of an entry and where the card stands in its file.
struct VCardContact
{
    std::wstring name;          // FN, else N's given and family names
    std::wstring faxNumber;     // the first TEL typed as a work fax, else the first typed as a fax
    std::wstring organization;  // ORG's first part
    std::wstring phoneNumber;   // the first TEL typed as work (not a fax), else voice, else any other but a fax
    std::wstring emailAddress;  // the first EMAIL typed as preferred, else the first
    std::wstring mailbox;       // X-MAILBOX, as this program's export writes it
    uint32_t line = 0;          // the line of its BEGIN:VCARD, from 1
    std::string text;           // the card's lines as read (bytes), to be saved when it is rejected
};

// Reads and writes contact cards (vCard 2.1, 3.0 and 4.0): several cards in one file, folded lines,
// quoted-printable values and CHARSET parameters of 2.1, escaped characters of 3.0 and 4.0.
//
// Text without a CHARSET parameter is read as UTF-8 where it is valid UTF-8, else in the ANSI code page (a
// UTF-8 byte order mark is skipped; UTF-16 with a mark is turned into UTF-8 first): no value ever becomes a
// replacement character. Lines outside BEGIN:VCARD ... END:VCARD are left alone.
namespace vcard {

// The cards of a file's bytes; readAsAnsi tells whether some text without a CHARSET was read in the ANSI
// code page.
std::vector<VCardContact> Parse(const std::string& bytes, bool& readAsAnsi);

// The bytes of the file at path (others may keep it open for reading and writing). False when it cannot
// be read or is larger than maxBytes (GetLastError() tells why).
bool ReadWholeFile(const CPString& path, std::string& bytes, size_t maxBytes);

// One card in vCard 3.0 for an entry, in UTF-8, lines ended by CR LF and folded at 75 bytes. Empty texts
// give no line; the fax number is a work fax, the phone number a work voice number.
std::string Card(const wchar_t* name, const wchar_t* faxNumber, const wchar_t* organization, const wchar_t* phoneNumber,
                 const wchar_t* emailAddress, const wchar_t* mailbox);

// Whether path names a contact card file (".vcf" or ".vcard", any case).
bool IsCardFile(const CPString& path);

}  // namespace vcard
