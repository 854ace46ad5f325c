/*
 * Serves a book file's reads, writes, flushes and locks through one POSIX descriptor, opened by
 * the constructor and closed by the destructor. Transfers name their own offset and loop until the
 * length is done, so calls share no file position. Two independent locks exist: flock on the whole
 * file, and a blocking fcntl lock on one distant byte.
 */
#include "PosixBookFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// fcntl can lock bytes past the end of a file, so this byte, 1 TiB in, need not exist.
constexpr off_t kLockOffset = off_t(1) << 40;
}

PosixBookFile::PosixBookFile(const char* path, bool write, bool create)
{
    int flags = write ? O_RDWR : O_RDONLY;
    // With O_EXCL an existing path makes open fail, which leaves m_fd negative.
    if (create)
        flags |= O_CREAT | O_EXCL;
    m_fd = ::open(path, flags | O_CLOEXEC, 0644);
}

void PosixBookFile::HoldExclusively()
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX | LOCK_NB);
}

PosixBookFile::~PosixBookFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PosixBookFile::Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got)
{
    *got = 0;
    auto* p = static_cast<char*>(buffer);
    while (len > 0) {
        const ssize_t n = ::pread(m_fd, p, len, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // End of file is success: 64 bytes asked at offset 80 of a 100-byte file give *got = 20.
        if (n == 0)
            return true;
        *got += std::size_t(n);
        p += n;
        offset += std::uint64_t(n);
        len -= std::size_t(n);
    }
    return true;
}

bool PosixBookFile::Write(std::uint64_t offset, const void* data, std::size_t len)
{
    const auto* p = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = ::pwrite(m_fd, p, len, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += std::uint64_t(n);
        len -= std::size_t(n);
    }
    return true;
}

bool PosixBookFile::Flush()
{
    return ::fsync(m_fd) == 0;
}

bool PosixBookFile::Size(std::uint64_t* size)
{
    struct stat st
    {};
    if (::fstat(m_fd, &st) != 0)
        return false;
    *size = std::uint64_t(st.st_size);
    return true;
}

bool PosixBookFile::Truncate(std::uint64_t size)
{
    return ::ftruncate(m_fd, off_t(size)) == 0;
}

// fcntl locks belong to the process, so two objects on one file in the same process do not exclude
// each other.
int PosixBookFile::Lock(bool exclusive)
{
    struct flock fl
    {};
    fl.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    int rc;
    // A signal can interrupt the wait for the lock; the wait is then begun again.
    while ((rc = ::fcntl(m_fd, F_SETLKW, &fl)) != 0 && errno == EINTR) {
    }
    return rc == 0 ? pbk::kOk : pbk::kIo;
}

void PosixBookFile::Unlock()
{
    struct flock fl
    {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    ::fcntl(m_fd, F_SETLK, &fl);
}
