/*
 * Implements a stream over one block, where position, length and block size keep the order 0 <=
 * position <= length <= Allocated(). Write is the operation that enlarges the block; Seek and
 * SetLength move within it. Read and Write raise on failure, while the other operations report it
 * through their result.
 */
#include "korvax/base/mem_file.h"

#include "korvax/base/exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace korvax {

int64_t TBaseFile::Remaining()
{
    const int64_t length = Length();
    const int64_t position = Position();
    if (length < 0 || position < 0)
        return -1;
    // A position beyond the end counts as nothing left, not as a negative number.
    return length >= position ? length - position : 0;
}

TMemFile::TMemFile(int64_t size) : growStep_(size)
{
    try {
        if (size < 0)
            throw std::bad_alloc();
        block_.Resize(static_cast<std::size_t>(size));
        open_ = true;
    } catch (const std::exception&) {
        // The exception stops here, so a caller learns of a refused block from IsValid() or
        // IsOpen().
        valid_ = false;
    }
}

TMemFile::~TMemFile()
{
    Close();
}

int64_t TMemFile::Position()
{
    return open_ && valid_ ? position_ : -1;
}

bool TMemFile::Close()
{
    if (!open_ || !valid_)
        return false;
    block_.Clear();
    open_ = false;
    return true;
}

int64_t TMemFile::Seek(int64_t position)
{
    if (!open_ || !valid_ || position < 0 || position > length_)
        return -1;
    position_ = position;
    return position_;
}

int64_t TMemFile::Remaining()
{
    return open_ && valid_ ? length_ - position_ : -1;
}

void TMemFile::FailRead()
{
    KORVAX_THROW(TMemFileReadWriteException);
}

int64_t TMemFile::Write(const void* buffer, int64_t count)
{
    if (count < 0 || !open_)
        KORVAX_THROW(TMemFileReadWriteException);
    // Returning here means the buffer may be null when there is nothing to write.
    if (count == 0)
        return 0;
    if (count > std::numeric_limits<int64_t>::max() - position_)
        KORVAX_THROW(TMemFileReadWriteException);
    const int64_t end = position_ + count;
    if (end > length_ && end > Allocated()) {
        // With a step of 100, writing 20 bytes at position 90 ends at 110 and grows the block to
        // 200; writing 500 bytes at 0 grows it straight to 500. If adding the step would overflow,
        // the block grows just to the end needed.
        const int64_t grown = Allocated() > std::numeric_limits<int64_t>::max() - growStep_
                                  ? end
                                  : std::max(Allocated() + growStep_, end);
        try {
            block_.Resize(static_cast<std::size_t>(grown));
        } catch (const std::exception&) {
            // Length and position have not been touched yet, so they still describe the stream
            // before this write.
            KORVAX_THROW(TMemFileReadWriteException);
        }
    }
    std::memcpy(block_.Data() + position_, buffer, static_cast<std::size_t>(count));
    length_ = std::max(length_, end);
    position_ = end;
    return count;
}

int64_t TMemFile::Read(void* buffer, int64_t count)
{
    if (!open_ || !valid_)
        KORVAX_THROW(TMemFileReadWriteException);
    // There are no short reads: asking for 11 bytes with 10 left raises and leaves the position
    // alone.
    if (count < 0 || count > length_ - position_)
        KORVAX_THROW(TMemFileReadWriteException);
    if (count > 0)
        std::memcpy(buffer, block_.Data() + position_, static_cast<std::size_t>(count));
    position_ += count;
    return count;
}

bool TMemFile::SetLength(int64_t length)
{
    if (!open_ || length < 0 || length > Allocated())
        return false;
    length_ = length;
    // Cutting the length to 30 with the position at 40 pulls the position back to 30, so the
    // subtraction in Read cannot go negative.
    position_ = std::min(position_, length);
    return true;
}

} // namespace korvax
