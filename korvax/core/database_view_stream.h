#pragma once
// The streams a body is read from: bytes held elsewhere (the file read into
// memory, or a body unpacked whole), so a body is parsed without another
// copy of it, or a bzip2 stream unpacked piece by piece (bzip_body_stream.h).

#include <string>
#include <string_view>

#include "korvax/base/base_file.h"

namespace korvax {

// Read-only, always open, never locked: what every body stream shares.
class TBodyReadStream : public TBaseFile {
public:
    int64_t SeekToBegin() override { return Seek(0); }
    int64_t SeekToEnd() override { return Seek(Length()); }
    bool Close() override { return true; }
    // Never writable: raises.
    int64_t Write(const void* buffer, int64_t count) override;
    bool IsOpen() const override { return true; }
    bool SetLength(int64_t) override { return false; }
    bool Lock(int64_t, int64_t) override { return true; }
    bool Unlock(int64_t, int64_t) override { return true; }
    // A read that does not fit raises the memory stream's exception.
    [[noreturn]] void FailRead() override;

    // What the body's stated size leaves behind the position. Counts of
    // stored items are checked against it where the items are allocated
    // only as they are read; Remaining() counts only bytes known to be there.
    virtual int64_t StatedRemaining() { return Remaining(); }
    // Keeps the bytes read from here on, up to TakeCopy (a block that is
    // written back as it was read).
    virtual void StartCopy() = 0;
    virtual std::string TakeCopy() = 0;
};

class TByteViewStream : public TBodyReadStream {
public:
    explicit TByteViewStream(std::string_view bytes) : bytes_(bytes) {}

    int64_t Position() override { return position_; }
    int64_t Seek(int64_t position) override;
    // Moves exactly count bytes or raises the memory stream's exception.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Length() override { return static_cast<int64_t>(bytes_.size()); }
    int64_t Remaining() override { return Length() - position_; }
    void StartCopy() override { copyStart_ = position_; }
    std::string TakeCopy() override;

private:
    std::string_view bytes_;
    int64_t position_ = 0;
    int64_t copyStart_ = 0;
};

} // namespace korvax
