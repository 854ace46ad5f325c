#pragma once
// The format engine's file interface over a Win32 file handle that the caller owns.
#include <windows.h>

#include "BookFile.h"

class Win32BookFile : public pbk::IBookFile {
public:
    explicit Win32BookFile(HANDLE file) : m_file(file) {}

    bool Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got) override;
    bool Write(std::uint64_t offset, const void* data, std::size_t len) override;
    bool Flush() override;
    bool Size(std::uint64_t* size) override;
    bool Truncate(std::uint64_t size) override;
    // Locks a byte far beyond any book's data (so reads and writes are never blocked by it), retrying
    // for up to ten seconds while another process holds it.
    bool Lock(bool exclusive) override;
    void Unlock() override;

private:
    HANDLE m_file;
};
