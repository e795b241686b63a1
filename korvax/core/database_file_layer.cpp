/*
 * Sends a stream to a layer file in pieces and still lets earlier bytes be rewritten. Bytes before
 * sent_ have gone out and can only be corrected through late_; bytes from there on wait in
 * pending_. Finish must come last, as it sends the remaining tail and then the corrections.
 */
#include "korvax/core/database_file_layer.h"

#include <algorithm>
#include <cstring>

#include "korvax/base/exceptions.h"

namespace korvax {

void InstallFileLayer(TFileLayer* layer) { zlv::installFileLayer(layer); }

TLayerFileStream::TLayerFileStream(TFileLayer& layer, int handle, size_t piece)
    : layer_(layer), handle_(handle), piece_(std::max<size_t>(piece, 1))
{
    pending_.reserve(piece_ + piece_ / 4);
}

void TLayerFileStream::FailRead() { KORVAX_THROW(TMemFileReadWriteException); }

int64_t TLayerFileStream::Read(void*, int64_t) { KORVAX_THROW(TMemFileReadWriteException); }

int64_t TLayerFileStream::Seek(int64_t position)
{
    // Refusing positions past the end keeps gaps out of pending_.
    if (position < 0 || position > Length())
        return -1;
    position_ = position;
    return position_;
}

int64_t TLayerFileStream::Write(const void* buffer, int64_t count)
{
    if (count < 0 || failed_)
        KORVAX_THROW(TMemFileReadWriteException);
    const char* bytes = static_cast<const char*>(buffer);
    int64_t left = count;
    if (left > 0 && position_ < sent_) {
        // A write can straddle the border: with sent_ at 100, 30 bytes written at 90 put 10 into
        // late_ and 20 into pending_.
        const int64_t late = std::min(left, sent_ - position_);
        late_.emplace_back(position_, std::string(bytes, size_t(late)));
        position_ += late;
        bytes += late;
        left -= late;
    }
    if (left > 0) {
        const size_t at = size_t(position_ - sent_);
        // The part that overwrites waiting bytes; the rest is appended. With 8 pending, 10 bytes
        // at index 5 overwrite 3 and append 7.
        const size_t over = std::min(pending_.size() - at, size_t(left));
        std::memcpy(pending_.data() + at, bytes, over);
        pending_.insert(pending_.end(), bytes + over, bytes + left);
        position_ += left;
        if (pending_.size() >= piece_ && position_ == Length() && !Send())
            KORVAX_THROW(TMemFileReadWriteException);
    }
    return count;
}

bool TLayerFileStream::Send()
{
    if (pending_.empty())
        return true;
    if (!layer_.Write(handle_, pending_.data(), pending_.size())) {
        failed_ = true;
        return false;
    }
    // Needs the old sent_, the offset where this piece begins.
    layer_.StartWriteback(handle_, sent_, int64_t(pending_.size()));
    sent_ += int64_t(pending_.size());
    pending_.clear();
    return true;
}

bool TLayerFileStream::Finish()
{
    if (failed_ || !Send())
        return false;
    // Applied in the order written, so the last rewrite of a byte wins.
    for (const auto& [offset, bytes] : late_)
        if (!layer_.WriteAt(handle_, offset, bytes.data(), bytes.size())) {
            failed_ = true;
            return false;
        }
    late_.clear();
    return true;
}

} // namespace korvax
