#pragma once
// TFileEx: a stream over an operating-system file (a POSIX descriptor).
//
// The Windows sharing bits of the open mode are kept between openers of the
// same file as platform/file_sharing.h describes; the marks go away with the
// descriptor.

#include "korvax/base/base_file.h"

#include <string_view>

namespace korvax {

class TFileEx : public TBaseFile {
public:
    // Open-mode bits.
    static constexpr int ModeRead = 0x0000;
    static constexpr int ModeWrite = 0x0001;
    static constexpr int ModeReadWrite = 0x0002;
    static constexpr int ModeCreate = 0x0100;      // create when missing
    static constexpr int ModeTruncate = 0x0200;    // empty an existing file
    static constexpr int ModeCreateNew = 0x0500;   // create, failing when it exists
    static constexpr int ShareDenyAll = 0x0010;
    static constexpr int ShareDenyWrite = 0x0020;
    static constexpr int ShareDenyRead = 0x0030;
    static constexpr int ShareDenyNone = 0x0040;
    // Permission: a file that is created is writable (else read-only).
    static constexpr int PermissionWritable = 0x80;

    TFileEx() = default;
    // Wraps an open descriptor; closed on destruction only when owned.
    TFileEx(int handle, bool ownsHandle) : handle_(handle), ownsHandle_(ownsHandle) {}
    ~TFileEx() override;
    TFileEx(const TFileEx&) = delete;
    TFileEx& operator=(const TFileEx&) = delete;

    // False (changing nothing) when already open; else opens the named file
    // and gives IsOpen. Folders are never opened.
    bool Open(std::string_view name, int mode, int permission = PermissionWritable);

    int64_t Position() override;
    int64_t SeekToBegin() override { return SeekFrom(0, 0); }
    int64_t SeekToEnd() override { return SeekFrom(0, 2); }
    bool Close() override;
    int64_t Seek(int64_t position) override { return SeekFrom(position, 0); }
    // origin 0 = start, 1 = current position, 2 = end; gives the new position or -1.
    int64_t SeekFrom(int64_t offset, int origin);
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    bool IsOpen() const override { return handle_ >= 0; }
    bool SetLength(int64_t length) override;
    int64_t Length() override;
    // Exclusive byte-range lock; refused while another opener holds the range.
    bool Lock(int64_t offset, int64_t length) override;
    bool Unlock(int64_t offset, int64_t length) override;
    [[noreturn]] void FailRead() override;

    int Handle() const { return handle_; }

private:
    int handle_ = -1;
    bool ownsHandle_ = true;
};

} // namespace korvax
