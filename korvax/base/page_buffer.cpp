#include "korvax/base/page_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace korvax {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t PageSize()
{
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

size_t WholePages(size_t size)
{
    const size_t page = PageSize();
    if (size > SIZE_MAX - page)
        throw std::bad_alloc();
    return (size + page - 1) / page * page;
}

void HintHugePages(char* data, size_t mapped)
{
#ifdef MADV_HUGEPAGE
    if (mapped >= kHugePage)
        madvise(data, mapped, MADV_HUGEPAGE);   // a hint; without it pages come one by one
#endif
}

} // namespace

TPageBuffer::TPageBuffer(TPageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0))
{
}

TPageBuffer& TPageBuffer::operator=(TPageBuffer&& other) noexcept
{
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

TPageBuffer::~TPageBuffer() { Clear(); }

void TPageBuffer::Clear()
{
    if (data_)
        munmap(data_, mapped_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

void TPageBuffer::Resize(size_t size)
{
    if (size == 0) {
        Clear();
        return;
    }
    const size_t wanted = WholePages(size);
    const size_t mappedBefore = mapped_;
    if (!data_) {
        void* mapped = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<char*>(mapped);
        mapped_ = wanted;
        HintHugePages(data_, mapped_);
    } else if (wanted != mapped_) {
        // The pages keep their bytes when the block moves; pages added are zero.
        void* moved = mremap(data_, mapped_, wanted, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<char*>(moved);
        mapped_ = wanted;
        HintHugePages(data_, mapped_);
    }
    // Bytes of the last page that lay beyond the old size may hold what was
    // there before the block shrank.
    if (size > size_ && mappedBefore > size_)
        std::memset(data_ + size_, 0, std::min(size, mappedBefore) - size_);
    size_ = size;
}

} // namespace korvax
