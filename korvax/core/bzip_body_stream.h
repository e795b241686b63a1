#pragma once
// A bzip2 stream unpacked while a body is read from it, so the plain body is
// never held whole: a window of unpacked bytes runs ahead of the reader. A
// worker thread unpacks the next pieces while the reader parses the last
// ones, so reading costs little more than unpacking alone.
// Remaining() counts only bytes unpacked already (it unpacks up to a
// lookahead first), so a length that a damaged file states never leads to
// an allocation for bytes that are not there; StatedRemaining() is what the
// body size of the header leaves.

#include <bzlib.h>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "korvax/core/database_view_stream.h"

namespace korvax {

class TBzipBodyStream : public TBodyReadStream {
public:
    // The packed bytes stay where they are and must outlive the stream.
    TBzipBodyStream(std::string_view packed, int32_t bodySize);
    ~TBzipBodyStream() override;
    TBzipBodyStream(const TBzipBodyStream&) = delete;
    TBzipBodyStream& operator=(const TBzipBodyStream&) = delete;

    // After the body was read: unpacks the rest. True when the bzip2 stream
    // ends after exactly the body size, as a body unpacked whole must.
    bool Finish();
    // True once the bzip2 data proved broken: damaged, ended early, or more
    // or fewer bytes than the body size.
    bool Damaged() const;

    int64_t Position() override { return position_; }
    // Back inside the window or forward; -1 elsewhere.
    int64_t Seek(int64_t position) override;
    // Moves exactly count bytes or raises the memory stream's exception.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Length() override { return bodySize_; }
    int64_t Remaining() override;
    int64_t StatedRemaining() override { return bodySize_ - position_; }
    void StartCopy() override;
    std::string TakeCopy() override;

private:
    size_t Ahead() const { return tail_ - head_; }
    // Unpacks until wanted bytes are ahead (never more than the body states),
    // the stream ends or it breaks; false when nothing is ahead.
    bool Fill(size_t wanted);
    // Takes the next unpacked piece into the window, or learns how the
    // stream ended.
    void UnpackMore();
    // One step of the decoder: the next piece of at most one step's size.
    // Sets ended or damaged as the step shows.
    std::string DecodeStep(bool& ended, bool& damaged);
    // The worker: unpacks pieces while fewer than a lookahead wait.
    void Unpack();

    bz_stream bz_{};
    bool started_ = false;
    int64_t decoded_ = 0;   // bytes the decoder gave so far (worker side)

    // Between the worker and the reader.
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;
    size_t piecesBytes_ = 0;
    bool workerEnded_ = false;
    bool workerDamaged_ = false;
    bool stop_ = false;

    int64_t bodySize_;
    std::string window_;   // unpacked bytes; the unread ones are [head_, tail_)
    size_t head_ = 0;
    size_t tail_ = 0;
    int64_t position_ = 0;   // body position of head_
    bool ended_ = false;
    bool damaged_ = false;
    bool copying_ = false;
    std::string copy_;
};

} // namespace korvax
