#include "korvax/core/bzip_buffer.h"

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <memory>
#include <new>

namespace korvax {

namespace {

constexpr int kBlockSize = 9;
constexpr int kWorkFactor = 30;
constexpr size_t kGrowStep = size_t(1) << 20;
constexpr size_t kFirstBlockFactor = 12;

} // namespace

bool CompressBody(std::string_view body, std::string& out)
{
    if (body.size() > static_cast<size_t>(INT32_MAX))
        return false;
    // 1.5 times the body and 600 bytes hold the stream of any input.
    const size_t room = body.size() + body.size() / 2 + 600;
    if (room > UINT_MAX)
        return false;
    // The room is left uninitialised: only the few bytes the stream takes are
    // ever touched, where filling it first would cost more than the copy.
    const std::unique_ptr<char[]> packed(new (std::nothrow) char[room]);
    if (!packed)
        return false;
    unsigned int length = static_cast<unsigned int>(room);
    const int result = BZ2_bzBuffToBuffCompress(packed.get(), &length, const_cast<char*>(body.data()),
                                                static_cast<unsigned int>(body.size()), kBlockSize, 0,
                                                kWorkFactor);
    out.clear();
    if (result != BZ_OK)
        return false;
    out.assign(packed.get(), length);
    return true;
}

bool DecompressBody(std::string_view data, int32_t bodySize, std::string& out)
{
    out.clear();
    if (bodySize < 0 || data.size() > UINT_MAX)
        return false;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        return false;
    stream.next_in = const_cast<char*>(data.data());
    stream.avail_in = static_cast<unsigned int>(data.size());
    const size_t wanted = static_cast<size_t>(bodySize);
    int result = BZ_OK;
    for (;;) {
        if (stream.avail_out == 0) {
            // Room for one byte more than the body shows an over-long stream.
            // The first block is in proportion to the stream, so a body size
            // that a damaged header claims costs nothing in advance.
            const size_t done = out.size();
            const size_t first = std::max(kGrowStep, data.size() * kFirstBlockFactor);
            const size_t next = std::min(wanted + 1, done == 0 ? first : std::max(done + kGrowStep, done * 2));
            if (next <= done)
                break;
            out.resize(next);
            stream.next_out = out.data() + done;
            stream.avail_out = static_cast<unsigned int>(next - done);
        }
        result = BZ2_bzDecompress(&stream);
        if (result != BZ_OK)
            break;
        if (stream.avail_in == 0 && stream.avail_out > 0)
            break;   // the input ended inside the stream
    }
    const size_t produced = out.size() - stream.avail_out;
    BZ2_bzDecompressEnd(&stream);
    out.resize(produced);
    if (result != BZ_STREAM_END || produced != wanted) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace korvax
