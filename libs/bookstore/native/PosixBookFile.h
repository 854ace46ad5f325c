#pragma once
// The format engine's file interface over a POSIX descriptor (native builds: tests, fuzzing, pbtool).
#include "BookFile.h"

class PosixBookFile : public pbk::IBookFile
{
public:
    // Opens path; create makes an empty file (replacing none). Check IsOpen afterwards.
    PosixBookFile(const char* path, bool write, bool create = false);
    ~PosixBookFile() override;
    PosixBookFile(const PosixBookFile&) = delete;
    PosixBookFile& operator=(const PosixBookFile&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    // Takes an exclusive flock of the file until it is closed: a temporary file being written, which the
    // removal of leftovers of cut writes then leaves alone.
    void HoldExclusively();

    bool Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got) override;
    bool Write(std::uint64_t offset, const void* data, std::size_t len) override;
    bool Flush() override;
    bool Size(std::uint64_t* size) override;
    bool Truncate(std::uint64_t size) override;
    int Lock(bool exclusive) override;
    void Unlock() override;

private:
    int m_fd = -1;
};
