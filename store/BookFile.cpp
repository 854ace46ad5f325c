/*
 * Closes the file in a book's handle record, through the store's close call when one is passed and
 * directly otherwise, then resets the record.
 */
#include "BookFile.h"

namespace {
void* const kClosedFile = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
}

bool CurrentBookFile::IsOpen() const
{
    return m_record.file != kClosedFile && m_record.file != nullptr;
}

void CurrentBookFile::Close(PbCloseBookFn release)
{
    if (IsOpen()) {
        std::int32_t code = 0;
        if (release)
            release(&m_record, &code);
        else
            ::CloseHandle(m_record.file);
    }
    Reset();
}

void CurrentBookFile::Reset()
{
    m_record = PbeHandleCurrent{};
    m_record.file = kClosedFile;
}

void CurrentBookFile::PrepareCreate(PbCloseBookFn release)
{
    Close(release);
    // Null replaces the closed marker; IsOpen takes both for closed, so a Close before the store
    // fills in a handle releases nothing.
    m_record.file = nullptr;
}

void OldBookFile::Close(PbCloseBookFn release)
{
    if (IsOpen()) {
        std::int32_t code = 0;
        if (release)
            release(&m_record, &code);
        else
            ::_lclose(static_cast<HFILE>(m_record.file));
    }
    Reset();
}

void OldBookFile::Reset()
{
    m_record = PbeHandleOld{};
    m_record.file = HFILE_ERROR;
}
