/*
 * Serves reads from bytes owned elsewhere, which must outlive the stream, and raises an exception
 * for writes.
 */
#include "korvax/core/database_view_stream.h"

#include <algorithm>
#include <cstring>

#include "korvax/base/exceptions.h"

namespace korvax {

int64_t TByteViewStream::Seek(int64_t position)
{
    if (position < 0 || position > Length())
        return -1;
    position_ = position;
    return position_;
}

int64_t TByteViewStream::Read(void* buffer, int64_t count)
{
    // Checked before anything moves, so a failed read leaves the position unchanged.
    if (count < 0 || count > Remaining())
        FailRead();
    if (count > 0)
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t TBodyReadStream::Write(const void*, int64_t)
{
    KORVAX_THROW(TMemFileReadWriteException);
}

void TBodyReadStream::FailRead()
{
    KORVAX_THROW(TMemFileReadWriteException);
}

std::string TByteViewStream::TakeCopy()
{
    // After a seek back before the copy start the result is empty, not a negative length.
    const int64_t start = std::min(copyStart_, position_);
    return std::string(bytes_.substr(static_cast<size_t>(start), static_cast<size_t>(position_ - start)));
}

} // namespace korvax
