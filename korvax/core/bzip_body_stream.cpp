/*
 * Unpacks a bzip2 body on a worker thread and serves it to one reader in order. The worker queues
 * pieces under the mutex and pauses once a lookahead is waiting; the reader moves them into its
 * window, from which reads are copied. The decoder state belongs to the worker while it runs, and
 * the window and position to the reader. How the stream ended reaches the reader only after the
 * last queued piece, so Finish must run after reading to confirm a complete body.
 */
#include "korvax/core/bzip_body_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>


namespace korvax {

namespace {

// Unpacked bytes the window holds ahead of the reader before Remaining()
// answers, and the least room one decoder step gets.
constexpr size_t kLookahead = size_t(1) << 22;
constexpr size_t kStep = size_t(1) << 18;

} // namespace

TBzipBodyStream::TBzipBodyStream(std::string_view packed, int32_t bodySize) : bodySize_(bodySize)
{
    // The decoder counts its input in an unsigned int, so larger input is refused here instead of
    // being cut.
    if (bodySize < 0 || packed.size() > UINT_MAX || BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) {
        damaged_ = true;
        return;
    }
    // Set before the thread starts, so the destructor releases the decoder even when no thread
    // could be made.
    started_ = true;
    bz_.next_in = const_cast<char*>(packed.data());
    bz_.avail_in = static_cast<unsigned int>(packed.size());
    try {
        worker_ = std::thread([this] { Unpack(); });
    } catch (...) {
        damaged_ = true;   // no thread, no read: the caller unpacks whole
    }
}

TBzipBodyStream::~TBzipBodyStream()
{
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so that the worker cannot miss it between testing its condition
            // and going to sleep. The join must come before the decoder is released, as a step may
            // still be running.
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    if (started_)
        BZ2_bzDecompressEnd(&bz_);
}

std::string TBzipBodyStream::DecodeStep(bool& ended, bool& damaged)
{
    // Room for one byte more than the body states shows an over-long stream.
    const size_t room = size_t(std::min<int64_t>(int64_t(kStep), int64_t(bodySize_) + 1 - decoded_));
    std::string piece(room, '\0');
    bz_.next_out = piece.data();
    bz_.avail_out = static_cast<unsigned int>(room);
    const int result = BZ2_bzDecompress(&bz_);
    piece.resize(room - bz_.avail_out);
    decoded_ += int64_t(piece.size());
    // For a body size of 1000 the first step has room for 1001 bytes: filling it proves the stream
    // too long, while 1000 bytes and the stream's end are right.
    if (decoded_ > bodySize_) {
        damaged = true;
    } else if (result == BZ_STREAM_END) {
        ended = true;
        damaged = decoded_ != bodySize_;
    } else if (result != BZ_OK || (bz_.avail_in == 0 && bz_.avail_out > 0)) {
        damaged = true;   // broken, or the input ended inside the stream
    }
    return piece;
}

void TBzipBodyStream::Unpack()
{
    bool ended = false, damaged = false;
    while (!ended && !damaged) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The limit is tested before a step, so the queue can exceed the lookahead by up to
            // one step. The decoding itself runs without the lock, leaving the reader free to take
            // pieces.
            changed_.wait(lock, [this] { return stop_ || piecesBytes_ < kLookahead; });
            if (stop_)
                return;
        }
        std::string piece;
        try {
            piece = DecodeStep(ended, damaged);
        } catch (...) {
            // An exception leaving a thread would end the process, so it is reported as damage.
            damaged = true;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The piece and the end flags are published under one lock, so the reader cannot see
            // the end without the piece before it. A last step may give no bytes at all, and an
            // empty piece is not queued.
            piecesBytes_ += piece.size();
            if (!piece.empty())
                pieces_.push_back(std::move(piece));
            workerEnded_ = ended;
            workerDamaged_ = damaged;
        }
        changed_.notify_all();
    }
}

void TBzipBodyStream::UnpackMore()
{
    if (!worker_.joinable()) {
        damaged_ = true;
        return;
    }
    std::string piece;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !pieces_.empty() || workerEnded_ || workerDamaged_; });
        if (pieces_.empty()) {
            // Every piece is taken: the stream's end, good or bad, shows now.
            ended_ = workerEnded_;
            damaged_ = workerDamaged_;
            return;
        }
        piece = std::move(pieces_.front());
        pieces_.pop_front();
        piecesBytes_ -= piece.size();
    }
    // Taking a piece may bring the queue below the lookahead, which is what a paused worker waits
    // for.
    changed_.notify_all();
    if (window_.size() - tail_ < piece.size()) {
        if (head_ > 0) {
            // Moving the unread bytes to the front drops those already read, and with them the
            // range Seek can go back over. position_ stays, since it belongs to the byte at head_.
            std::memmove(window_.data(), window_.data() + head_, Ahead());
            tail_ -= head_;
            head_ = 0;
        }
        if (window_.size() - tail_ < piece.size())
            window_.resize(tail_ + std::max(piece.size(), kLookahead));
    }
    std::memcpy(window_.data() + tail_, piece.data(), piece.size());
    tail_ += piece.size();
}

bool TBzipBodyStream::Damaged() const
{
    // The worker may meet the damage well before the reader gets there, so this can turn true
    // while earlier pieces still wait.
    std::lock_guard<std::mutex> lock(mutex_);
    return damaged_ || workerDamaged_;
}

bool TBzipBodyStream::Fill(size_t wanted)
{
    // With the whole body read, wanted becomes 0 and nothing more is taken, so the stream's end
    // may still be unknown here.
    wanted = size_t(std::min<int64_t>(int64_t(wanted), StatedRemaining()));
    while (Ahead() < wanted && !ended_ && !damaged_)
        UnpackMore();
    return Ahead() > 0 && !damaged_;
}

int64_t TBzipBodyStream::Remaining()
{
    Fill(kLookahead);
    return std::min<int64_t>(StatedRemaining(), int64_t(Ahead()));
}

int64_t TBzipBodyStream::Read(void* buffer, int64_t count)
{
    // Checked before anything is copied, so a count beyond the stated body moves nothing. A break
    // found later in the loop leaves the position after the bytes already copied.
    if (count < 0 || count > StatedRemaining())
        FailRead();
    char* out = static_cast<char*>(buffer);
    int64_t left = count;
    while (left > 0) {
        if (damaged_ || (Ahead() == 0 && !Fill(size_t(std::min<int64_t>(left, int64_t(kStep))))))
            FailRead();
        const size_t take = size_t(std::min<int64_t>(left, int64_t(Ahead())));
        std::memcpy(out, window_.data() + head_, take);
        if (copying_)
            copy_.append(window_.data() + head_, take);
        head_ += take;
        position_ += int64_t(take);
        out += take;
        left -= int64_t(take);
    }
    return count;
}

int64_t TBzipBodyStream::Seek(int64_t position)
{
    // The window starts at position_ - head_: at position 5000 with head_ at 3000, going back
    // reaches 2000 at most. While copying, going back is refused because the same bytes would
    // enter the copy twice.
    if (position < position_ - int64_t(head_) || position > bodySize_ || (copying_ && position < position_))
        return -1;
    if (position <= position_) {
        head_ -= size_t(position_ - position);
        position_ = position;
        return position_;
    }
    char skipped[4096];
    try {
        // Going forward uses Read, so skipped bytes also enter a running copy. On failure the
        // position stays where the reading stopped.
        while (position_ < position)
            Read(skipped, std::min<int64_t>(position - position_, int64_t(sizeof skipped)));
    } catch (...) {
        return -1;
    }
    return position_;
}

void TBzipBodyStream::StartCopy()
{
    copying_ = true;
    // Needed because TakeCopy moves the string out, which leaves its content unspecified.
    copy_.clear();
}

std::string TBzipBodyStream::TakeCopy()
{
    copying_ = false;
    return std::move(copy_);
}

bool TBzipBodyStream::Finish()
{
    while (!ended_ && !damaged_) {
        // Unread bytes are counted as passed and dropped, so the window can be reused instead of
        // growing with the rest of the body.
        position_ += int64_t(Ahead());
        head_ = tail_;
        UnpackMore();
    }
    return ended_ && !damaged_;
}

} // namespace korvax
