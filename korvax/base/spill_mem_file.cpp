/*
 * Collects written bytes in a growing vector and moves them to a fallback file when the memory
 * limit is passed or an allocation fails. A spill at the limit empties the vector and collecting
 * goes on in memory; once memory is given up, every later write goes straight to the file, or
 * fails if there is none. The vector's size is only room: length_ says how many of its bytes are
 * held.
 */
#include "korvax/base/spill_mem_file.h"

#include "korvax/base/file_ex.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvax {

TSpillMemFile::TSpillMemFile(int64_t initialSize, int64_t growStep, int64_t maxMemory, bool extendable,
                             TFileEx* fallback, std::string fallbackName, bool ownsFile)
    : extendable_(extendable), growStep_(growStep < 0 ? 0 : growStep), maxMemory_(maxMemory < 0 ? 0 : maxMemory),
      fallback_(fallback), fallbackName_(std::move(fallbackName)), ownsFile_(ownsFile)
{
    try {
        // The initial size is room, not content, so length_ stays 0. A refused allocation throws
        // nothing to the caller; it leaves the buffer not open, and Write then gives -1.
        block_.resize(static_cast<std::size_t>(initialSize > 0 ? initialSize : 0));
    } catch (const std::exception&) {
        open_ = false;
    }
}

TSpillMemFile::~TSpillMemFile()
{
    // Bytes still in memory are not written here; call Spill first if they belong in the file.
    if (ownsFile_ && fallback_)
        fallback_->Close();
}

int64_t TSpillMemFile::Write(const void* buffer, int64_t count)
{
    if (count < 0 || !open_)
        return -1;
    if (count == 0)
        return 0;
    if (!inMemory_) {
        if (!extendable_ || !fallback_ || !fallback_->IsOpen())
            return -1;
        try {
            return fallback_->Write(buffer, count);
        } catch (const std::exception&) {
            return -1;
        }
    }
    // Compared by subtraction, because position_ + count could overflow.
    if (count > std::numeric_limits<int64_t>::max() - position_)
        return -1;
    const int64_t end = position_ + count;
    const int64_t allocated = static_cast<int64_t>(block_.size());
    if (end > length_) {
        if (!extendable_)
            return -1;
        if (end > allocated) {
            if (maxMemory_ != 0 && end > maxMemory_) {
                if (fallback_ && length_ > 0) {
                    if (!Spill())
                        return -1;
                    // Tries again with an empty buffer. With a limit of 100 and 90 bytes held, a
                    // write of 20 spills the 90 and then ends at 20. A write too large even for
                    // the empty buffer finds length_ at 0, gives up memory and goes to the file.
                    return Write(buffer, count);
                }
                giveUpMemory();
                return Write(buffer, count);
            }
            const int64_t grown = std::max(allocated + growStep_, end);
            try {
                block_.resize(static_cast<std::size_t>(grown));
            } catch (const std::exception&) {
                giveUpMemory();
                return Write(buffer, count);
            }
        }
    }
    std::memcpy(block_.data() + position_, buffer, static_cast<std::size_t>(count));
    length_ = std::max(length_, end);
    position_ = end;
    return count;
}

void TSpillMemFile::giveUpMemory()
{
    // Held bytes go out before inMemory_ changes, so that they precede the bytes written directly
    // afterwards.
    if (extendable_ && fallback_ && length_ > 0)
        Spill();
    inMemory_ = false;
    zlv::ui().beep();
    if (fallback_ && fallback_->IsOpen())
        fallback_->SeekToEnd();
}

bool TSpillMemFile::Spill()
{
    if (!fallback_ || !fallback_->IsOpen())
        return false;
    try {
        // A file made for this buffer takes its first spill at its start; every
        // later spill is appended, so earlier spilled bytes are never overwritten.
        if (ownsFile_ && !spilled_)
            fallback_->SeekToBegin();
        else
            fallback_->SeekToEnd();
        if (length_ > 0)
            fallback_->Write(block_.data(), length_);
    } catch (const std::exception&) {
        return false;
    }
    // Reached only after the file took the bytes; on failure length_ and position_ still describe
    // what is held. The vector keeps its size for the next bytes.
    spilled_ = true;
    length_ = 0;
    position_ = 0;
    return true;
}

std::string TSpillMemFile::TakeText()
{
    std::string text(block_.data(), static_cast<std::size_t>(length_));
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<char>().swap(block_);
    length_ = 0;
    position_ = 0;
    return text;
}

} // namespace korvax
