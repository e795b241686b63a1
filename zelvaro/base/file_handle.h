#pragma once
// CFileHandle: a file descriptor opened with the share modes of the C
// runtime, and length-prefixed strings on files.
//
// Share modes become advisory flock locks, so two holders see each other as
// on the system the program was written for: a holder that denies writing
// (0x10, 0x20) takes an exclusive lock; an opener with write access and no
// denial takes a shared lock. So a writer fails while another denies writing,
// and a denial fails while another writes; readers are never refused. A
// truncating open takes its lock before it empties the file, so a failed
// open never destroys what the holder wrote.
//
// Length-prefixed strings (little-endian):
//   16-bit form: uint16 length n, then n bytes, no terminator (n <= 65535)
//   32-bit form: int32 length n, then n bytes, no terminator

#include <cstdint>
#include <cstdio>
#include <string>

#include "zelvaro/base/mystring.h"

namespace zelvaro {

namespace OpenFlags {
constexpr uint16_t ReadOnly = 0x0000;
constexpr uint16_t WriteOnly = 0x0001;
constexpr uint16_t ReadWrite = 0x0002;
constexpr uint16_t Append = 0x0008;
constexpr uint16_t DenyReadWrite = 0x0010;
constexpr uint16_t DenyWrite = 0x0020;
constexpr uint16_t DenyRead = 0x0030;
constexpr uint16_t DenyNone = 0x0040;
constexpr uint16_t Create = 0x0100;
constexpr uint16_t Truncate = 0x0200;
constexpr uint16_t Exclusive = 0x0400;
} // namespace OpenFlags

class CFileHandle {
public:
    CFileHandle() = default;
    CFileHandle(const char* name, uint16_t flags, int permission = 0x180);
    ~CFileHandle();
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    // False when already open (the open file stays); else whether it opened.
    bool Open(const char* name, uint16_t flags, int permission = 0x180);
    bool IsOpen() const { return fd_ >= 0; }
    bool Close();
    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);
    // Length in bytes (the position is kept), -1 on failure.
    int64_t GetLength();
    // Bytes from the position to the end, -1 on failure.
    int64_t Remaining();
    int Descriptor() const { return fd_; }
    // Whether the destructor closes the file (set by the opening constructor).
    void SetOwns(bool owns) { owns_ = owns; }

private:
    int fd_ = -1;
    bool owns_ = false;
};

// 16-bit form: a text of 65,536 bytes or more is cut to its first 65,535.
// Each writer gives true when every byte was written.
bool WriteString16(CFileHandle& file, const char* text);
bool WriteString32(CFileHandle& file, const char* text);
bool WriteString16Stream(std::FILE* stream, const char* text);
// Each reader gives true when the whole string was read; a stored length
// that is negative or longer than what the file still holds reads nothing
// and leaves out empty (the stream reader leaves out unchanged).
bool ReadString16(CFileHandle& file, mystring& out);
bool ReadString32(CFileHandle& file, mystring& out);
bool ReadString16Stream(std::FILE* stream, mystring& out);

} // namespace zelvaro
