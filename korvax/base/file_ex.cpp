/*
 * Implements the stream over POSIX descriptors. Open decodes the mode bits, opens the file, claims
 * its sharing and only then stores the descriptor in handle_, which IsOpen tests for the other
 * operations. Position and the seeks go through SeekFrom and report failure as -1, while Read and
 * Write loop until all bytes have moved and raise TReadWriteException otherwise.
 */
#include "korvax/base/file_ex.h"

#include "korvax/base/exceptions.h"
#include "korvax/base/native_path.h"
#include "platform/file_sharing.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvax {

TFileEx::~TFileEx()
{
    if (ownsHandle_)
        Close();
}

bool TFileEx::Open(std::string_view name, int mode, int permission)
{
    if (IsOpen())
        return false;
    const int access = mode & 0x3;
    int flags = O_CLOEXEC;
    flags |= access == 1 ? O_WRONLY : access == 2 ? O_RDWR : O_RDONLY;
    // ModeCreateNew (0x0500) contains the bit of ModeCreate (0x0100), so it is compared whole and
    // tested first.
    const int creation = mode & 0x0700;
    const bool truncate = (creation & 0x0200) != 0 && creation != ModeCreateNew;
    if (creation == ModeCreateNew)
        flags |= O_CREAT | O_EXCL;
    else if (creation & ModeCreate)
        flags |= O_CREAT;
    // The share modes are numbers, not flags: ShareDenyRead (0x30) holds the bits of both
    // ShareDenyAll (0x10) and ShareDenyWrite (0x20), so only equality tells them apart.
    const int share = mode & 0x0070;
    const bool denyRead = share == ShareDenyAll || share == ShareDenyRead;
    const bool denyWrite = share == ShareDenyAll || share == ShareDenyWrite;
    const bool wantRead = access != 1;
    const bool wantWrite = access != 0;

    const std::string path = NativePath(name);
    const mode_t createMode = (permission & PermissionWritable) ? 0666 : 0444;
    const int fd = ::open(path.c_str(), flags, createMode);
    if (fd < 0)
        return false;
    struct stat info {};
    // The sharing check comes before emptying the file, so a refused opener
    // destroys nothing. A read-only descriptor cannot truncate, so then the
    // name is emptied.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) ||
        !zlv::claimFileSharing(fd, {wantRead, wantWrite, denyRead, denyWrite}, wantRead) ||
        (truncate && ftruncate(fd, 0) != 0 && (wantWrite || ::truncate(path.c_str(), 0) != 0))) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    // Needed when the object wrapped a descriptor it did not own before.
    ownsHandle_ = true;
    return true;
}

bool TFileEx::Close()
{
    if (!IsOpen())
        return false;
    const int result = ::close(handle_);
    // Dropped even when close reports an error, so that the destructor cannot close a number that
    // may by then belong to another file.
    handle_ = -1;
    return result == 0;
}

int64_t TFileEx::Position()
{
    return SeekFrom(0, 1);
}

int64_t TFileEx::SeekFrom(int64_t offset, int origin)
{
    if (!IsOpen() || origin < 0 || origin > 2)
        return -1;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(handle_, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

void TFileEx::FailRead()
{
    KORVAX_THROW(TReadWriteException);
}

int64_t TFileEx::Read(void* buffer, int64_t count)
{
    if (count < 0 || !IsOpen())
        KORVAX_THROW(TReadWriteException);
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle_, out + done, static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        // A short read is continued by the loop; end of file or an error leaves done below count.
        if (got <= 0)
            break;
        done += got;
    }
    // By now the position has moved and part of the buffer may be filled.
    if (done != count)
        KORVAX_THROW(TReadWriteException);
    return count;
}

int64_t TFileEx::Write(const void* buffer, int64_t count)
{
    if (count < 0 || !IsOpen())
        KORVAX_THROW(TReadWriteException);
    const char* in = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle_, in + done, static_cast<std::size_t>(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    if (done != count)
        KORVAX_THROW(TReadWriteException);
    return count;
}

bool TFileEx::SetLength(int64_t length)
{
    // The position stays where it is and may then lie past the end.
    return IsOpen() && length >= 0 && ::ftruncate(handle_, static_cast<off_t>(length)) == 0;
}

int64_t TFileEx::Length()
{
    struct stat info {};
    if (!IsOpen() || fstat(handle_, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool TFileEx::Lock(int64_t offset, int64_t length)
{
    if (!IsOpen() || offset < 0 || length <= 0)
        return false;
    // The system grants a write lock only on a descriptor open for writing, so a read-only one
    // takes a shared read lock.
    const int accessMode = fcntl(handle_, F_GETFL) & O_ACCMODE;
    struct flock lock {};
    lock.l_type = accessMode == O_RDONLY ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    // The lock belongs to the open file description and not to the process, so two openers within
    // one process also exclude each other. The call fails at once instead of waiting.
    return fcntl(handle_, F_OFD_SETLK, &lock) == 0;
}

bool TFileEx::Unlock(int64_t offset, int64_t length)
{
    if (!IsOpen() || offset < 0 || length <= 0)
        return false;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    return fcntl(handle_, F_OFD_SETLK, &lock) == 0;
}

} // namespace korvax
