#pragma once
// The frame of a .dbd file around its body: the header, and the payload that
// holds the body plain, bzip2-compressed, password-framed, or compressed and
// then framed. The body's own blocks are database_body.h.
//
// Header (little-endian):
//   offset size  field
//   0      4     magic "YMRA" (0x41524D59, bytes 59 4D 52 41)
//   4      2     int16 version: written 14; 1 to 14 are read, others refused
//   6      4     int32 reserved, written 0, ignored
//   10     1     compressed: 1 when the payload is a bzip2 stream
//   11     1     encrypted: 1 when the payload is in the password frame
//   12     4     int32 body size: length of the plain body
//   16     4     int32 stored size: length of the payload behind the header
//   20     4+n   string identifier (GUID text)            from version 11
//   ..     4     int32 current entry id                   from version 12
//   ..     1     root expanded                            from version 13
// An older version lacks the fields it does not have; the next follows at once.
//
// Payload, stored-size bytes right behind the header; the file ends there:
//   plain                 the body (body size = stored size)
//   compressed            the bzip2 stream of the body
//   encrypted             the password frame of the body (crypto/password_frame.h)
//   compressed+encrypted  the password frame of the bzip2 stream

#include <cstdint>
#include <string>
#include <string_view>

#include "korvax/core/hooks.h"
#include "korvax/crypto/secure_wipe.h"

namespace korvax {

class TBaseFile;
class TMemFile;

constexpr int32_t kFileMagic = 0x41524D59;          // "YMRA"
constexpr int32_t kRecordDataMagic = 0x0427EEF3;
constexpr int16_t kNewestFileVersion = 14;
constexpr int64_t kHeaderFlagsOffset = 10;

struct TDbdHeader {
    int16_t version = kNewestFileVersion;
    int32_t reserved = 0;
    uint8_t compressed = 0;
    uint8_t encrypted = 0;
    int32_t bodySize = 0;
    int32_t storedSize = 0;
    std::string identifier;
    int32_t currentEntry = -2;
    uint8_t rootExpanded = 0;
};

// Writes a version 14 header (version, flags and sizes as the header holds them).
void WriteHeader(const TDbdHeader& header, TBaseFile& stream);

// Puts the header's flags and sizes in their place in a stream that holds
// the header from its start; the position stays where it was.
void PatchHeaderSizes(const TDbdHeader& header, TBaseFile& stream);

// Reads a header. False for a wrong magic or a version outside 1..14; the
// fields an older version lacks keep the values the header had. A short
// stream raises its exception.
bool ReadHeader(TDbdHeader& header, TBaseFile& stream);

// Turns the body that stands in the image behind bodyStart into the payload
// the flags ask for and patches the header's flags and sizes. Compression
// that fails leaves the body uncompressed (the header says so); encryption
// needs a password: without one the body is stored unencrypted; with one
// whose framing fails the result is false, and nothing of the body may be
// written then.
bool FinishFileImage(TMemFile& image, int64_t bodyStart, TDbdHeader& header, bool compress, bool encrypt,
                     const std::string& password);

// The compression FinishFileImage uses: CompressBody, unless a test put one
// in its place that refuses, to show the fallback to a plain body. nullptr
// restores CompressBody; gives the one installed before (SetBodyCompressor,
// hooks.h).

// Where the password of an encrypted file comes from.
class TPasswordSource {
public:
    virtual ~TPasswordSource() = default;
    // The first password to try; empty when none is known.
    virtual SecretText Initial() = 0;
    // Asks the user; false when the user cancels.
    virtual bool Prompt(SecretText& password) = 0;
};

enum class DecodeResult { Ok, Refused, Cancelled };

// Reads the header and unpacks the payload of a whole file. On Ok the body
// is a view into the image (plain) or into storage; accepted holds the
// password that opened an encrypted file. Every size and length is checked
// against the image before anything is allocated. With leavePacked a
// compressed body stays a bzip2 stream (decrypted first where framed), for
// the caller to unpack as it reads.
DecodeResult DecodeFileImage(std::string_view image, TDbdHeader& header, TPasswordSource* passwords,
                             std::string& storage, std::string_view& body, SecretText& accepted,
                             bool leavePacked = false);

// WipeText, which clears a text that held a password, is in secure_wipe.h.

} // namespace korvax
