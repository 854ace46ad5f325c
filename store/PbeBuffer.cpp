/*
 * Holds one store record in the wide or the narrow layout behind a single text interface. The
 * constructor allocates the record, its extra fields and the member buffer together and links them
 * through pointers inside the record, so the store and the getters work on the same memory. The
 * format flag, fixed at construction, decides which type the untyped record pointer is cast to.
 * The raw accessors return null for the other format, a field out of range or a failed allocation,
 * and the read and write helpers turn that null into empty text or no write.
 */
#include "PbeBuffer.h"
#include <cstring>
#include <new>
#include "PbStoreLayout.h"

// The header states these sizes on its own, without the store's layout; a mismatch stops the build
// here.
static_assert(PbeBuffer::kNameSize == PB_NAME_CHARS && PbeBuffer::kFaxSize == PB_FAX_CHARS &&
              PbeBuffer::kExtraSize == PB_EXTRA_CHARS && PbeBuffer::kMaxMembers == PB_MAX_MEMBERS);
static_assert(PbeBuffer::kKindEntry == PB_KIND_ENTRY && PbeBuffer::kKindGroup == PB_KIND_GROUP);

namespace {

// Gives the usable size with the terminator included, from 1 to size. For a size of 32, a limit of
// 40 gives 32, and a limit of 0 gives 1, which leaves room for the terminator alone.
int Capped(int limit, int size)
{
    if (limit > size)
        return size;
    return limit < 1 ? 1 : limit;
}

// Reads a wide field up to its terminator or its end.
CPString ReadWide(const wchar_t* field, int size)
{
    if (!field)
        return CPString();
    int length = 0;
    // The length is tested before the character, so a field filled to its end without a terminator
    // is not read beyond it.
    while (length < size && field[length])
        ++length;
    return CPString(field, length);
}

// Reads a narrow (ANSI) field up to its terminator or its end.
CPString ReadNarrow(const char* field, int size)
{
    if (!field)
        return CPString();
    // Sized for the largest field, 60 bytes, plus one: a completely full field still ends in a
    // terminator once copied.
    char copy[PB_EXTRA_CHARS + 1] = {};
    const int count = size < PB_EXTRA_CHARS ? size : PB_EXTRA_CHARS;
    std::memcpy(copy, field, count);
    copy[count] = 0;
    return CPString(copy);
}

void WriteWide(wchar_t* field, int size, const CPString& text, int limit)
{
    if (!field)
        return;
    std::memset(field, 0, sizeof(wchar_t) * size);
    // One place is kept for the terminator, which the zero fill has already supplied. A name of 40
    // characters with the limit 32 is copied as 31.
    const int room = Capped(limit, size) - 1;
    const int count = text.GetLength() < room ? text.GetLength() : room;
    std::memcpy(field, text.GetString(), sizeof(wchar_t) * count);
}

void WriteNarrow(char* field, int size, const CPString& text, int limit)
{
    if (!field)
        return;
    std::memset(field, 0, size);
    text.GetAsMultiByte(field, Capped(limit, size));
}

}  // namespace

PbeBuffer::PbeBuffer(bool currentFormat, int fieldCount)
    : m_record(nullptr), m_extraPointers(nullptr), m_members(nullptr), m_current(currentFormat),
      m_fieldCount(fieldCount < kMinFieldCount ? kMinFieldCount : fieldCount)
{
    const size_t fieldBytes = currentFormat ? sizeof(wchar_t) * PB_EXTRA_CHARS : size_t{PB_EXTRA_CHARS};
    void* record = currentFormat ? static_cast<void*>(new (std::nothrow) PbeCurrent())
                                 : static_cast<void*>(new (std::nothrow) PbeOld());
    // Zeroed on allocation, so the clean-up after a failure can delete every slot, including those
    // the loop never reached.
    void** pointers = new (std::nothrow) void*[m_fieldCount]();
    WORD* members = new (std::nothrow) WORD[PB_MAX_MEMBERS]();
    // Everything stays in locals until all allocations have succeeded. The members are set only
    // then, so a non-null m_record means that the whole set exists.
    bool ok = record && pointers && members;
    for (int i = 0; ok && i < m_fieldCount; ++i) {
        // Allocated as char in both formats, a wide field taking 120 bytes, so the matching delete
        // must use char as well.
        pointers[i] = new (std::nothrow) char[fieldBytes]();
        ok = pointers[i] != nullptr;
    }
    if (!ok) {
        if (pointers)
            for (int i = 0; i < m_fieldCount; ++i)
                delete[] static_cast<char*>(pointers[i]);
        delete[] pointers;
        delete[] members;
        // The record must be deleted through the type it was created with, since the pointer
        // itself is untyped.
        if (currentFormat)
            delete static_cast<PbeCurrent*>(record);
        else
            delete static_cast<PbeOld*>(record);
        return;
    }
    m_record = record;
    m_extraPointers = pointers;
    m_members = members;
    if (currentFormat) {
        auto* pbe = static_cast<PbeCurrent*>(record);
        pbe->extra = reinterpret_cast<wchar_t**>(pointers);
        pbe->members = members;
    } else {
        auto* pbe = static_cast<PbeOld*>(record);
        pbe->extra = reinterpret_cast<char**>(pointers);
        pbe->members = members;
    }
}

PbeBuffer::~PbeBuffer()
{
    // A failed constructor has already freed its partial allocations, so there is nothing to
    // release.
    if (!m_record)
        return;
    for (int i = 0; i < m_fieldCount; ++i)
        delete[] static_cast<char*>(m_extraPointers[i]);
    delete[] m_extraPointers;
    delete[] m_members;
    if (m_current)
        delete static_cast<PbeCurrent*>(m_record);
    else
        delete static_cast<PbeOld*>(m_record);
}

// Readies the record for reuse without new allocations. The pointers to the extra fields and the
// member buffer must survive, so the record is cleared field by field. Old identifiers stay in the
// member buffer, but a count of 0 puts them out of GetMember's reach.
void PbeBuffer::Clear()
{
    if (!m_record)
        return;
    const size_t fieldBytes = m_current ? sizeof(wchar_t) * PB_EXTRA_CHARS : size_t{PB_EXTRA_CHARS};
    if (m_current) {
        auto* pbe = static_cast<PbeCurrent*>(m_record);
        pbe->id = 0;
        pbe->memberCount = 0;
        pbe->kind = PB_KIND_ENTRY;
        std::memset(pbe->name, 0, sizeof(pbe->name));
        std::memset(pbe->fax, 0, sizeof(pbe->fax));
    } else {
        auto* pbe = static_cast<PbeOld*>(m_record);
        pbe->id = 0;
        pbe->memberCount = 0;
        pbe->kind = PB_KIND_ENTRY;
        std::memset(pbe->name, 0, sizeof(pbe->name));
        std::memset(pbe->fax, 0, sizeof(pbe->fax));
    }
    for (int i = 0; i < m_fieldCount; ++i)
        std::memset(m_extraPointers[i], 0, fieldBytes);
}

WORD PbeBuffer::GetId() const
{
    if (!m_record)
        return 0;
    return m_current ? static_cast<PbeCurrent*>(m_record)->id : static_cast<PbeOld*>(m_record)->id;
}

void PbeBuffer::SetId(WORD id)
{
    if (!m_record)
        return;
    if (m_current)
        static_cast<PbeCurrent*>(m_record)->id = id;
    else
        static_cast<PbeOld*>(m_record)->id = id;
}

BYTE PbeBuffer::GetKind() const
{
    // 0 is neither an entry nor a group, so IsGroup is false for a buffer that could not be
    // allocated.
    if (!m_record)
        return 0;
    return m_current ? static_cast<PbeCurrent*>(m_record)->kind : static_cast<PbeOld*>(m_record)->kind;
}

void PbeBuffer::SetKind(BYTE kind)
{
    if (!m_record)
        return;
    if (m_current)
        static_cast<PbeCurrent*>(m_record)->kind = kind;
    else
        static_cast<PbeOld*>(m_record)->kind = kind;
}

WORD PbeBuffer::GetMemberCount() const
{
    if (!m_record)
        return 0;
    const WORD count =
        m_current ? static_cast<PbeCurrent*>(m_record)->memberCount : static_cast<PbeOld*>(m_record)->memberCount;
    // The count comes from a record that the store fills; the cap keeps GetMember inside the 1000
    // identifiers allocated.
    return count > PB_MAX_MEMBERS ? static_cast<WORD>(PB_MAX_MEMBERS) : count;
}

WORD PbeBuffer::GetMember(int index) const
{
    if (!m_record || index < 0 || index >= GetMemberCount())
        return PB_ID_NONE;
    return m_members[index];
}

CPString PbeBuffer::GetName() const
{
    return m_current ? ReadWide(WideName(), PB_NAME_CHARS) : ReadNarrow(NarrowName(), PB_NAME_CHARS);
}

CPString PbeBuffer::GetFaxNumber() const
{
    return m_current ? ReadWide(WideFaxNumber(), PB_FAX_CHARS) : ReadNarrow(NarrowFaxNumber(), PB_FAX_CHARS);
}

CPString PbeBuffer::GetExtra(int field) const
{
    return m_current ? ReadWide(WideExtra(field), PB_EXTRA_CHARS) : ReadNarrow(NarrowExtra(field), PB_EXTRA_CHARS);
}

void PbeBuffer::SetName(const CPString& text, int limit)
{
    if (m_current)
        WriteWide(WideName(), PB_NAME_CHARS, text, limit);
    else
        WriteNarrow(NarrowName(), PB_NAME_CHARS, text, limit);
}

void PbeBuffer::SetFaxNumber(const CPString& text, int limit)
{
    if (m_current)
        WriteWide(WideFaxNumber(), PB_FAX_CHARS, text, limit);
    else
        WriteNarrow(NarrowFaxNumber(), PB_FAX_CHARS, text, limit);
}

// Text for a field outside the record's range is dropped without notice, because the accessor
// returns null.
void PbeBuffer::SetExtra(int field, const CPString& text, int limit)
{
    if (m_current)
        WriteWide(WideExtra(field), PB_EXTRA_CHARS, text, limit);
    else
        WriteNarrow(NarrowExtra(field), PB_EXTRA_CHARS, text, limit);
}

wchar_t* PbeBuffer::WideName() const
{
    return m_record && m_current ? static_cast<PbeCurrent*>(m_record)->name : nullptr;
}

wchar_t* PbeBuffer::WideFaxNumber() const
{
    return m_record && m_current ? static_cast<PbeCurrent*>(m_record)->fax : nullptr;
}

wchar_t* PbeBuffer::WideExtra(int field) const
{
    if (!m_record || !m_current || field < 0 || field >= m_fieldCount)
        return nullptr;
    return static_cast<wchar_t*>(m_extraPointers[field]);
}

char* PbeBuffer::NarrowName() const
{
    return m_record && !m_current ? static_cast<PbeOld*>(m_record)->name : nullptr;
}

char* PbeBuffer::NarrowFaxNumber() const
{
    return m_record && !m_current ? static_cast<PbeOld*>(m_record)->fax : nullptr;
}

char* PbeBuffer::NarrowExtra(int field) const
{
    if (!m_record || m_current || field < 0 || field >= m_fieldCount)
        return nullptr;
    return static_cast<char*>(m_extraPointers[field]);
}
