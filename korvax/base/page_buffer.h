#pragma once
// A large zero-filled byte block taken straight from the system: its pages
// come zeroed from the kernel (nothing is cleared twice) and, from 2 MB on,
// as huge pages where the system has them. Page faults are what a database
// image of tens of megabytes costs most to set up on some machines.

#include <cstddef>

namespace korvax {

class TPageBuffer {
public:
    TPageBuffer() = default;
    // Throws std::bad_alloc when the system gives no memory.
    explicit TPageBuffer(size_t size) { Resize(size); }
    TPageBuffer(TPageBuffer&& other) noexcept;
    TPageBuffer& operator=(TPageBuffer&& other) noexcept;
    TPageBuffer(const TPageBuffer&) = delete;
    TPageBuffer& operator=(const TPageBuffer&) = delete;
    ~TPageBuffer();

    // Keeps the bytes up to the smaller size; new bytes are zero. Throws
    // std::bad_alloc (and nothing changes) when the system gives no memory.
    void Resize(size_t size);
    void Clear();

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;   // bytes mapped, whole pages
};

} // namespace korvax
