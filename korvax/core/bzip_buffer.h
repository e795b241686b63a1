#pragma once
// The bzip2 form of a database body: one bzip2 stream of the whole body,
// block size 9 (900,000 bytes), work factor 30.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvax {

// The compressed stream into out; false when the library refuses.
bool CompressBody(std::string_view body, std::string& out);

// Decompresses the first bzip2 stream of the data into out. False when the
// stream is damaged or does not give exactly bodySize bytes; memory grows
// with the output, so a body size that a damaged header claims is never
// allocated in advance.
bool DecompressBody(std::string_view data, int32_t bodySize, std::string& out);

} // namespace korvax
