/*
 * Turns an in-memory image into its stored form and a stored image back into a body. When saving,
 * the header and body must already stand in the image; FinishFileImage then compresses, encrypts
 * and has PatchHeaderSizes correct the flags and sizes written earlier. Loading through
 * DecodeFileImage undoes this in reverse order: header, length checks, decryption, decompression.
 * The installed compressor is the only state kept between calls.
 */
#include "korvax/core/database_file_format.h"

#include <cstring>
#include <memory>

#include "korvax/base/mem_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/core/bzip_buffer.h"
#include "korvax/core/database_view_stream.h"
#include "korvax/crypto/password_frame.h"
#include "korvax/crypto/secure_wipe.h"

namespace korvax {

namespace {

constexpr int32_t kFrameBlock = 32;

BodyCompressor g_bodyCompressor = &CompressBody;

// Frees and wipes a buffer that the crypto calls hand out.
struct CryptoBuffer {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    ~CryptoBuffer()
    {
        // The wipe covers size bytes, so size has to be set as soon as a crypto call has filled
        // bytes.
        WipeBytes(bytes, size);
        delete[] bytes;
    }
};

// A frame whose lengths do not fit each other is damage, not a wrong
// password, and must not lead to the password prompt.
bool FrameIsWellFormed(std::string_view frame)
{
    if (frame.size() < size_t(kPasswordFrameHeaderLength + kFrameBlock))
        return false;
    const size_t cipherBytes = frame.size() - kPasswordFrameHeaderLength;
    if (cipherBytes % kFrameBlock != 0)
        return false;
    const int32_t clearLength = LoadValue<int32_t>(frame.data() + kPasswordFrameHeaderLength - 4);
    // The clear length must end inside the last cipher block: with 64 cipher bytes only 33 to 64
    // pass. The sign is tested first because the casts would turn a negative length into a huge
    // one.
    return clearLength > 0 && size_t(clearLength) <= cipherBytes && size_t(clearLength) > cipherBytes - kFrameBlock;
}

} // namespace

void WriteHeader(const TDbdHeader& header, TBaseFile& stream)
{
    WriteInt32(kFileMagic, stream);
    WriteValue<int16_t>(stream, header.version);
    WriteInt32(header.reserved, stream);
    stream.Write(&header.compressed, 1);
    stream.Write(&header.encrypted, 1);
    WriteInt32(header.bodySize, stream);
    WriteInt32(header.storedSize, stream);
    // The identifier's length varies, so where the header ends is known only from the stream
    // position afterwards.
    WriteString(header.identifier, stream);
    WriteInt32(header.currentEntry, stream);
    stream.Write(&header.rootExpanded, 1);
}

bool ReadHeader(TDbdHeader& header, TBaseFile& stream)
{
    if (ReadInt32(stream) != kFileMagic)
        return false;
    const int16_t version = ReadValue<int16_t>(stream);
    if (version < 1 || version > kNewestFileVersion)
        return false;
    // Stored only after the range check, so a refused file leaves the caller's header untouched.
    header.version = version;
    header.reserved = ReadInt32(stream);
    header.compressed = ReadValue<uint8_t>(stream);
    header.encrypted = ReadValue<uint8_t>(stream);
    header.bodySize = ReadInt32(stream);
    header.storedSize = ReadInt32(stream);
    // Each test decides whether bytes are consumed at all. A version 11 file ends its header after
    // the identifier, and reading on would take the first body bytes for header fields.
    if (version >= 11)
        ReadString(header.identifier, stream);
    if (version >= 12)
        header.currentEntry = ReadInt32(stream);
    if (version >= 13)
        header.rootExpanded = ReadValue<uint8_t>(stream);
    return true;
}

BodyCompressor SetBodyCompressor(BodyCompressor compressor)
{
    BodyCompressor previous = g_bodyCompressor;
    // Never left null, so FinishFileImage can call it without a check.
    g_bodyCompressor = compressor ? compressor : &CompressBody;
    return previous;
}

bool FinishFileImage(TMemFile& image, int64_t bodyStart, TDbdHeader& header, bool compress, bool encrypt,
                     const std::string& password)
{
    const int64_t bodyLength = image.Length() - bodyStart;
    // Both sizes are stored as int32, so a longer body cannot be described by the header.
    if (bodyLength < 0 || bodyLength > INT32_MAX)
        return false;
    header.bodySize = int32_t(bodyLength);
    // The flags are cleared first and set again only after a step has succeeded, so they tell what
    // was done, not what was asked for.
    header.compressed = 0;
    header.encrypted = 0;
    if (encrypt && password.empty())
        encrypt = false;

    std::string payload;
    bool payloadReplacesBody = false;
    if (compress || encrypt) {
        std::string_view data(image.Data() + bodyStart, size_t(bodyLength));
        std::string packed;
        if (compress && g_bodyCompressor(data, packed)) {
            header.compressed = 1;
            payload = std::move(packed);
            // From here data views payload instead of the image, so encryption works on the
            // compressed bytes.
            data = payload;
        }
        if (encrypt) {
            CryptoBuffer frame;
            int32_t total = 0;
            int32_t headerLength = 0;
            try {
                EncryptWithPassword(password.c_str(), reinterpret_cast<const uint8_t*>(data.data()),
                                    int32_t(data.size()), frame.bytes, total, headerLength);
            } catch (...) {
                // The image has not been changed yet and still holds the plain body.
                return false;
            }
            if (!frame.bytes)
                return false;
            frame.size = size_t(total);
            // The frame has its own buffer, so payload may be overwritten although data may still
            // view it; data must not be used after this.
            payload.assign(reinterpret_cast<const char*>(frame.bytes), frame.size);
            header.encrypted = 1;
        }
        payloadReplacesBody = header.compressed || header.encrypted;
    }
    if (payloadReplacesBody) {
        // Cut off first, since a shorter payload would otherwise leave the tail of the plain body
        // behind it. A body of 1000 bytes packed to 300 ends with body size 1000 and stored size
        // 300.
        image.SetLength(bodyStart);
        image.Seek(bodyStart);
        image.Write(payload.data(), int64_t(payload.size()));
        header.storedSize = int32_t(payload.size());
    } else {
        header.storedSize = header.bodySize;
    }
    PatchHeaderSizes(header, image);
    return true;
}

void PatchHeaderSizes(const TDbdHeader& header, TBaseFile& stream)
{
    const int64_t at = stream.Position();
    stream.Seek(kHeaderFlagsOffset);
    // These four writes fill bytes 10 to 19, right before the identifier, so its length never
    // moves them.
    stream.Write(&header.compressed, 1);
    stream.Write(&header.encrypted, 1);
    WriteInt32(header.bodySize, stream);
    WriteInt32(header.storedSize, stream);
    stream.Seek(at);
}

DecodeResult DecodeFileImage(std::string_view image, TDbdHeader& header, TPasswordSource* passwords,
                             std::string& storage, std::string_view& body, SecretText& accepted,
                             bool leavePacked)
{
    TByteViewStream stream(image);
    try {
        if (!ReadHeader(header, stream))
            return DecodeResult::Refused;
    } catch (...) {
        // An image too short for its header is refused like one with a wrong magic.
        return DecodeResult::Refused;
    }
    const size_t payloadStart = size_t(stream.Position());
    const std::string_view rest = image.substr(payloadStart);
    if (!header.compressed && !header.encrypted) {
        // A plain body is read from the header on, as far as the file goes.
        body = rest;
        return DecodeResult::Ok;
    }
    if (header.storedSize < 0 || size_t(header.storedSize) > rest.size() || header.bodySize < 0)
        return DecodeResult::Refused;
    // Bytes beyond the stored size are ignored: with 500 bytes behind the header and a stored size
    // of 300, only the first 300 are used.
    std::string_view data = rest.substr(0, size_t(header.storedSize));

    CryptoBuffer clear;
    if (header.encrypted) {
        if (!FrameIsWellFormed(data) || !passwords)
            return DecodeResult::Refused;
        SecretText password = passwords->Initial();
        int32_t clearLength = 0;
        // An empty password is never tried but leads straight to the prompt. The loop ends when a
        // password opens the frame, the user cancels or decryption throws.
        for (;;) {
            if (!password.empty()) {
                delete[] clear.bytes;
                clear.bytes = nullptr;
                bool opened = false;
                try {
                    opened = DecryptWithPassword(password.c_str(), reinterpret_cast<const uint8_t*>(data.data()),
                                                 int32_t(data.size()), clear.bytes, clearLength);
                } catch (...) {
                    WipeText(password);
                    return DecodeResult::Refused;
                }
                // Counts the whole decrypted blocks, not just clearLength, so the destructor wipes
                // the padding too.
                clear.size = data.size() - kPasswordFrameHeaderLength;
                if (opened)
                    break;
            }
            WipeText(password);
            if (!passwords->Prompt(password)) {
                WipeText(password);
                return DecodeResult::Cancelled;
            }
        }
        accepted = password;
        // This view points into clear, which is wiped and freed on return; whatever leaves the
        // function must be copied into storage first.
        data = std::string_view(reinterpret_cast<const char*>(clear.bytes), size_t(clearLength));
    }
    if (header.compressed && leavePacked) {
        // Without encryption data still views the image, which the caller holds, so no copy is
        // made.
        if (header.encrypted) {
            storage.assign(data);
            data = storage;
        }
        body = data;
        return DecodeResult::Ok;
    }
    if (header.compressed) {
        if (!DecompressBody(data, header.bodySize, storage))
            return DecodeResult::Refused;
    } else {
        // Without compression the decrypted length itself has to match the stated body size.
        if (data.size() != size_t(header.bodySize))
            return DecodeResult::Refused;
        storage.assign(data);
    }
    // The caller must keep storage alive and unchanged for as long as it uses body.
    body = storage;
    return DecodeResult::Ok;
}

} // namespace korvax
