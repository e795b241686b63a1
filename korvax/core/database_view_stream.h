#pragma once
// A read-only stream over bytes held elsewhere (the file read into memory, or
// the decompressed body), so a body is parsed without another copy of it.

#include <string_view>

#include "korvax/base/base_file.h"

namespace korvax {

class TByteViewStream : public TBaseFile {
public:
    explicit TByteViewStream(std::string_view bytes) : bytes_(bytes) {}

    int64_t Position() override { return position_; }
    int64_t SeekToBegin() override { return Seek(0); }
    int64_t SeekToEnd() override { return Seek(Length()); }
    bool Close() override { return true; }
    int64_t Seek(int64_t position) override;
    // Moves exactly count bytes or raises the memory stream's exception.
    int64_t Read(void* buffer, int64_t count) override;
    // Never writable: raises.
    int64_t Write(const void* buffer, int64_t count) override;
    bool IsOpen() const override { return true; }
    bool SetLength(int64_t) override { return false; }
    int64_t Length() override { return static_cast<int64_t>(bytes_.size()); }
    bool Lock(int64_t, int64_t) override { return true; }
    bool Unlock(int64_t, int64_t) override { return true; }
    int64_t Remaining() override { return Length() - position_; }
    [[noreturn]] void FailRead() override;

private:
    std::string_view bytes_;
    int64_t position_ = 0;
};

} // namespace korvax
