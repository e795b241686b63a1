#pragma once
// TBaseFile: the one stream abstraction every persistent structure of the
// engine is read and written through (TFileEx over a file, TMemFile in
// memory). Read and Write move exactly the asked number of bytes or raise the
// stream's exception.

#include <cstdint>

namespace korvax {

class TBaseFile {
public:
    virtual ~TBaseFile() = default;

    // Current byte position, or -1.
    virtual int64_t Position() = 0;
    virtual int64_t SeekToBegin() = 0;
    virtual int64_t SeekToEnd() = 0;
    // True when the stream was open and is now closed.
    virtual bool Close() = 0;
    // Moves to an absolute position; gives the new position or -1.
    virtual int64_t Seek(int64_t position) = 0;
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual bool IsOpen() const = 0;
    virtual bool SetLength(int64_t length) = 0;
    virtual int64_t Length() = 0;
    virtual bool Lock(int64_t offset, int64_t length) = 0;
    virtual bool Unlock(int64_t offset, int64_t length) = 0;

    // Bytes between the position and the end, or -1 when the stream cannot
    // tell. Readers of stored forms check lengths against it before they
    // allocate anything.
    virtual int64_t Remaining();
    // Raises this stream's read exception; used when a stored length does not
    // fit what remains.
    [[noreturn]] virtual void FailRead() = 0;
};

} // namespace korvax
