#include "BookFile.h"

namespace {
void* const kClosedFile = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
}

bool CurrentBookFile::IsOpen() const
{
    return m_record.file != kClosedFile && m_record.file != nullptr;
}

void CurrentBookFile::Close()
{
    if (IsOpen())
        ::CloseHandle(m_record.file);
    Reset();
}

void CurrentBookFile::Reset()
{
    m_record = PbeHandleCurrent{};
    m_record.file = kClosedFile;
}

void CurrentBookFile::PrepareCreate()
{
    Close();
    m_record.file = nullptr;
}

void OldBookFile::Close()
{
    if (IsOpen())
        ::_lclose(static_cast<HFILE>(m_record.file));
    Reset();
}

void OldBookFile::Reset()
{
    m_record = PbeHandleOld{};
    m_record.file = HFILE_ERROR;
}
