#pragma once
#include <windows.h>
#include "CPString.h"

// One PBE record of the store library in the layout of one format (wide for current-format books, narrow
// for old-format books), with its extra fields and its member buffer. Owns every buffer it allocates;
// the raw record (Get) is what the store's entry points read and fill.
//
// Text fields: name 32, fax number 47, each extra field 60 characters (current format) or bytes (old),
// terminator included. Extra fields: 0 organisation, 2 mailbox (decimal text), 3 phone number, 4 e-mail.
class PbeBuffer
{
public:
    static constexpr int kNameSize = 32;
    static constexpr int kFaxSize = 47;
    static constexpr int kExtraSize = 60;
    static constexpr int kMaxMembers = 1000;
    static constexpr int kMinFieldCount = 5;  // fields the program itself writes (0 to 4)

    static constexpr BYTE kKindEntry = 1;
    static constexpr BYTE kKindGroup = 2;

    enum ExtraField
    {
        Organization = 0,
        Mailbox = 2,
        PhoneNumber = 3,
        EmailAddress = 4,
    };

    // Allocates a record of the format with fieldCount extra fields (at least kMinFieldCount are allocated
    // so that every field the program writes exists) and a member buffer of 1000 identifiers, zero-filled.
    // IsValid is false when memory ran out.
    PbeBuffer(bool currentFormat, int fieldCount);
    ~PbeBuffer();
    PbeBuffer(const PbeBuffer&) = delete;
    PbeBuffer& operator=(const PbeBuffer&) = delete;

    bool IsValid() const { return m_record != nullptr; }
    bool IsCurrentFormat() const { return m_current; }
    int GetFieldCount() const { return m_fieldCount; }

    // Identifier 0, member count 0, kind entry, name, fax number and every extra field zero-filled.
    void Clear();

    // The record as the store receives it: a wide or a narrow PBE.
    void* Get() const { return m_record; }

    WORD GetId() const;
    void SetId(WORD id);
    BYTE GetKind() const;
    void SetKind(BYTE kind);
    bool IsGroup() const { return GetKind() == kKindGroup; }
    WORD GetMemberCount() const;      // at most 1000
    WORD GetMember(int index) const;  // 0xFFFF outside the count

    // Texts read up to the terminator or the field's end; old-format texts from the ANSI code page.
    CPString GetName() const;
    CPString GetFaxNumber() const;
    CPString GetExtra(int field) const;  // empty for a field the record does not have

    // Texts written cut to limit - 1 characters (old format: bytes in the ANSI code page) and terminated;
    // limit is capped at the field's size. The rest of the field is zero-filled.
    void SetName(const CPString& text, int limit = kNameSize);
    void SetFaxNumber(const CPString& text, int limit = kFaxSize);
    void SetExtra(int field, const CPString& text, int limit = kExtraSize);

    // Raw field access for callers that compare or fill fields themselves; null for the other format or a
    // field the record does not have.
    wchar_t* WideName() const;
    wchar_t* WideFaxNumber() const;
    wchar_t* WideExtra(int field) const;
    char* NarrowName() const;
    char* NarrowFaxNumber() const;
    char* NarrowExtra(int field) const;

private:
    void* m_record;
    void** m_extraPointers;  // the record's array of N pointers
    WORD* m_members;
    bool m_current;
    int m_fieldCount;
};
