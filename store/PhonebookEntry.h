#pragma once
#include <windows.h>
#include <cstdint>
#include "CPString.h"

// The in-memory record of one entry or one group, as the lists and dialogs use it. All texts are UTF-16
// and zero-terminated; a group has its name in square brackets, an empty fax number and mailbox 0.
// Plain data: a value-initialised record is zero-filled.
class PhonebookEntry
{
public:
    static constexpr int32_t kEntryType = 10444;
    static constexpr int32_t kGroupType = 10443;

    static constexpr int kNameSize = 32;  // field sizes in characters, terminator included
    static constexpr int kFaxSize = 47;
    static constexpr int kOrganizationSize = 60;
    static constexpr int kPhoneSize = 47;
    static constexpr int kEmailSize = 60;

    int32_t id;  // the PBE's 16-bit identifier, sign-extended
    wchar_t name[kNameSize];
    wchar_t faxNumber[kFaxSize];
    wchar_t organization[kOrganizationSize];
    wchar_t phoneNumber[kPhoneSize];
    wchar_t emailAddress[kEmailSize];
    int32_t mailbox;
    static constexpr int kMailboxTextSize = 8;
    wchar_t mailboxText[kMailboxTextSize];  // the mailbox as the store holds it (an export writes it as it is)
    int32_t typeCode;                       // kEntryType or kGroupType

    bool IsGroup() const { return typeCode == kGroupType; }

    // Each setter copies the text cut to the field's size less one character and terminates it.
    void SetName(const wchar_t* text) { CopyText(name, kNameSize, text); }
    void SetFaxNumber(const wchar_t* text) { CopyText(faxNumber, kFaxSize, text); }
    void SetOrganization(const wchar_t* text) { CopyText(organization, kOrganizationSize, text); }
    void SetPhoneNumber(const wchar_t* text) { CopyText(phoneNumber, kPhoneSize, text); }
    void SetEmailAddress(const wchar_t* text) { CopyText(emailAddress, kEmailSize, text); }

    // Copies at most size - 1 characters of text (null counts as empty) and terminates; the rest of the
    // field is zero-filled.
    static void CopyText(wchar_t* field, int size, const wchar_t* text);
};
