#pragma once
// TMemFile: a growable stream in one memory block. The database body is built
// and parsed in one before it is compressed, encrypted and written. Every
// growth adds at least one construction size, so a stream made with 2,000,000
// bytes grows to at least 4,000,000 when it passes that.

#include "korvax/base/base_file.h"

#include "korvax/base/page_buffer.h"

namespace korvax {

class TMemFile : public TBaseFile {
public:
    // Requests a zero-filled block of the size; when memory is refused the
    // stream stays closed and invalid (and its first Write raises).
    explicit TMemFile(int64_t size);
    ~TMemFile() override;
    TMemFile(const TMemFile&) = delete;
    TMemFile& operator=(const TMemFile&) = delete;

    int64_t Position() override;
    int64_t SeekToBegin() override { return Seek(0); }
    int64_t SeekToEnd() override { return Seek(length_); }
    bool Close() override;
    // -1 (nothing changes) when closed or the position lies outside 0..length.
    int64_t Seek(int64_t position) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    bool IsOpen() const override { return open_; }
    // Sets the length inside the block; it never grows the block, so a length
    // beyond the block (or below 0) is refused.
    bool SetLength(int64_t length) override;
    int64_t Length() override { return length_; }
    bool Lock(int64_t, int64_t) override { return true; }
    bool Unlock(int64_t, int64_t) override { return true; }
    int64_t Remaining() override;
    [[noreturn]] void FailRead() override;

    bool IsValid() const { return valid_; }
    int64_t Allocated() const { return static_cast<int64_t>(block_.Size()); }
    // The block while open (null when closed); valid for Length() bytes.
    const char* Data() const { return open_ ? block_.Data() : nullptr; }
    char* Data() { return open_ ? block_.Data() : nullptr; }

private:
    TPageBuffer block_;
    bool valid_ = true;
    bool open_ = false;
    int64_t length_ = 0;
    int64_t position_ = 0;
    int64_t growStep_ = 0;
};

} // namespace korvax
