/*
 * Checks password frames from both sides: frames are compared byte for byte with ones assembled
 * from independent ciphers, then opened again, damaged or cut short. A frame is a 69-byte header
 * followed by cipher text in 32-byte blocks. The header holds a SHA-256 digest of the body, 33
 * zero bytes and the body's length. Frame and Open wrap the two calls under test and take over the
 * arrays they hand out. Frames that cannot be right answer false, while bad arguments and broken
 * block sizes throw.
 */
#include "korvax/crypto/password_frame.h"

#include "hex.h"
#include "reference_ciphers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvax {
namespace {

using Bytes = std::vector<uint8_t>;

// The bytes run through all 256 values before repeating, because 31 is odd, so no two neighbouring
// 32-byte blocks are alike.
Bytes Body(size_t length)
{
    Bytes body(length);
    for (size_t i = 0; i < length; ++i) body[i] = uint8_t(i * 31 + 7);
    return body;
}

Bytes Frame(const char* password, const Bytes& body)
{
    uint8_t* frame = nullptr;
    int32_t total = 0, header = 0;
    EncryptWithPassword(password, body.data(), int32_t(body.size()), frame, total, header);
    std::unique_ptr<uint8_t[]> owner(frame);
    EXPECT_EQ(header, 69);
    return Bytes(frame, frame + total);
}

struct Opened {
    bool ok = false;
    Bytes clear;   // all deciphered bytes
    int32_t length = 0;
};

// Collects all deciphered bytes, fill included, and not just the stored length. A wrong password
// therefore still yields bytes to look at.
Opened Open(const char* password, const Bytes& frame)
{
    uint8_t* clear = reinterpret_cast<uint8_t*>(1);   // must be replaced whatever happens
    Opened opened;
    opened.ok = DecryptWithPassword(password, frame.data(), int32_t(frame.size()), clear, opened.length);
    std::unique_ptr<uint8_t[]> owner(clear);
    if (clear) opened.clear.assign(clear, clear + frame.size() - 69);
    return opened;
}

// The frame rebuilt from outside parts: OpenSSL's SHA-256 and libmcrypt's
// Rijndael with 32-byte blocks under the password repeated to 32 bytes.
Bytes ReferenceFrame(const std::string& password, const Bytes& body)
{
    const std::string cut = password.substr(0, 31);
    Bytes key(32);
    // "geheim" becomes geheimgeheim... up to 32 bytes. The password must not be empty, as the
    // index is taken modulo its length.
    for (size_t i = 0; i < 32; ++i) key[i] = uint8_t(cut[i % cut.size()]);
    // The digest fills the first 32 of these 65 bytes and the other 33 stay zero.
    Bytes frame(65, 0);
    unsigned digestLength = 0;
    EVP_Digest(body.data(), body.size(), frame.data(), &digestLength, EVP_sha256(), nullptr);
    const uint32_t length = uint32_t(body.size());
    // The length follows with its lowest byte first, at offsets 65 to 68, which completes the
    // 69-byte header.
    for (int i = 0; i < 4; ++i) frame.push_back(uint8_t(length >> (8 * i)));
    Bytes padded = body;
    // The body is filled with zero bytes to the next multiple of 32: 33 bytes become 64, while 32
    // stay 32.
    padded.resize((body.size() + 31) / 32 * 32, 0);
    const Bytes cipherText = test::McryptRun("rijndael-256", "ecb", key, {}, padded, true);
    frame.insert(frame.end(), cipherText.begin(), cipherText.end());
    return frame;
}

// Compares the whole message, so the texts are part of what is tested. An exception of another
// type is not caught here and fails the test by itself.
void ExpectError(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << text;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

TEST(PasswordFrame, MatchesTheFrameBuiltFromOutsideParts)
{
    struct Case {
        size_t length, total;
    };
    // The lengths lie on both sides of a block boundary. 100000 is 3125 whole blocks and gets no
    // fill, while one byte more costs another block of 32.
    const Case cases[] = {{1, 101}, {31, 101}, {32, 101}, {33, 133}, {64, 133}, {100000, 69 + 100000}, {100001, 69 + 100032}};
    for (const char* password : {"geheim", "12345", "a", "exactly-thirty-one-characters!!"}) {
        ASSERT_TRUE(std::strlen(password) <= 31);
        for (const auto& c : cases) {
            const Bytes body = Body(c.length);
            const Bytes frame = Frame(password, body);
            EXPECT_EQ(frame.size(), c.total) << c.length << " bytes";
            EXPECT_EQ(test::ToHex(frame), test::ToHex(ReferenceFrame(password, body))) << password << ", " << c.length << " bytes";

            const Opened opened = Open(password, frame);
            EXPECT_TRUE(opened.ok);
            EXPECT_EQ(opened.length, int32_t(c.length));
            Bytes expected = body;
            expected.resize(c.total - 69, 0);   // the fill comes back as zero bytes
            EXPECT_EQ(opened.clear, expected);
        }
    }
}

TEST(PasswordFrame, OnlyTheFirst31PasswordBytesCount)
{
    const std::string base = "0123456789012345678901234567890";   // 31 bytes
    const Bytes body = Body(77);
    const Bytes frame = Frame((base + "X").c_str(), body);
    EXPECT_EQ(frame, Frame((base + "Yet another tail").c_str(), body));
    EXPECT_EQ(frame, Frame(base.c_str(), body));
    EXPECT_TRUE(Open((base + "Z").c_str(), frame).ok);
    // The two keys differ in their last byte only: 31 bytes wrap round to the first character "0",
    // 30 bytes reach the second one, "1".
    EXPECT_NE(frame, Frame(base.substr(0, 30).c_str(), body));
}

TEST(PasswordFrame, SameBodyAndPasswordGiveTheSameFrameAndEqualBlocksEqualCipherText)
{
    Bytes body(96, 0x11);
    // Byte 70 lies in the third block, so the first two blocks stay equal and the third differs.
    // Their cipher texts start at 69, 101 and 133.
    body[70] = 0x22;
    const Bytes frame = Frame("geheim", body);
    EXPECT_EQ(frame, Frame("geheim", body));
    EXPECT_TRUE(std::equal(frame.begin() + 69, frame.begin() + 101, frame.begin() + 101));
    EXPECT_FALSE(std::equal(frame.begin() + 69, frame.begin() + 101, frame.begin() + 133));
}

TEST(PasswordFrame, WrongPasswordAnswersFalseAndStillReportsTheLength)
{
    const Bytes frame = Frame("geheim", Body(50));
    for (const char* wrong : {"Geheim", "geheim ", "geheimnis", "x"}) {
        const Opened opened = Open(wrong, frame);
        EXPECT_FALSE(opened.ok) << wrong;
        EXPECT_EQ(opened.length, 50);
        // The length stands unencrypted in the header, so it is right even under the wrong key.
        // The 50 bytes were filled to 64, and all of them are deciphered.
        EXPECT_EQ(opened.clear.size(), 64u);
    }
    // The key repeats the password to 32 bytes, so the password written
    // twice is the same key. The stored format keeps this weakness.
    EXPECT_TRUE(Open("geheimgeheim", frame).ok);
}

TEST(PasswordFrame, AnyChangedCheckFieldOrCipherTextByteMakesTheAnswerFalse)
{
    const Bytes frame = Frame("geheim", Body(70));
    // The offsets cover the digest, the zero bytes behind it and the cipher text. The very last
    // byte belongs to fill, but changing it garbles its whole block, which also holds body bytes
    // 64 to 69.
    for (size_t at : {size_t(0), size_t(31), size_t(32), size_t(48), size_t(64), size_t(69), size_t(100), frame.size() - 1}) {
        Bytes damaged = frame;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(Open("geheim", damaged).ok) << "byte " << at;
    }
}

// Frames no writer makes: refused like a wrong password, nothing read past
// the end, no clear-text array handed out.
TEST(PasswordFrame, MalformedFramesAnswerFalse)
{
    const Bytes good = Frame("geheim", Body(40));   // 69 + 64 bytes
    // Replaces only the stored length. The 40-byte body has 64 bytes of cipher text, so 65 is the
    // first length too large for it.
    const auto withLength = [&](int32_t length) {
        Bytes frame = good;
        std::memcpy(frame.data() + 65, &length, 4);
        return frame;
    };
    const Bytes cases[] = {
        Bytes(),
        Bytes(good.begin(), good.begin() + 68),
        Bytes(good.begin(), good.begin() + 69),
        Bytes(good.begin(), good.begin() + 100),
        withLength(0),
        withLength(-1),
        withLength(INT32_MIN),
        withLength(65),
        withLength(INT32_MAX),
    };
    for (const auto& frame : cases) {
        uint8_t* clear = reinterpret_cast<uint8_t*>(1);
        // Neither start value is a possible answer, so the checks show that both outputs are reset
        // even when the frame is refused.
        int32_t length = 12345;
        EXPECT_FALSE(DecryptWithPassword("geheim", frame.data(), int32_t(frame.size()), clear, length)) << frame.size() << " bytes";
        EXPECT_EQ(clear, nullptr);
        EXPECT_EQ(length, 0);
    }
    uint8_t* clear = reinterpret_cast<uint8_t*>(1);
    int32_t length = 0;
    EXPECT_FALSE(DecryptWithPassword("geheim", good.data(), -5, clear, length));
    EXPECT_FALSE(DecryptWithPassword("geheim", nullptr, 200, clear, length));
    EXPECT_EQ(clear, nullptr);

    // A stored length that leaves whole fill blocks is still read as stored.
    const Bytes shortBody = withLength(20);
    const Opened opened = Open("geheim", shortBody);
    // The length 20 is plausible, but the digest was made over 40 bytes and does not match the
    // first 20.
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.length, 20);
}

TEST(PasswordFrame, CipherTextOfNoWholeBlocksIsACipherError)
{
    const Bytes good = Frame("geheim", Body(40));
    // This leaves 63 or 33 bytes of cipher text, at least one block but not a multiple of 32. Such
    // a frame throws, whereas the 31 bytes in the test above answer false.
    for (size_t cut : {size_t(1), size_t(31)}) {
        const Bytes frame(good.begin(), good.end() - long(cut));
        uint8_t* clear = reinterpret_cast<uint8_t*>(1);
        int32_t length = 0;
        ExpectError([&] { DecryptWithPassword("geheim", frame.data(), int32_t(frame.size()), clear, length); }, "Crypto: Error#6!");
        EXPECT_EQ(clear, nullptr);
    }
}

TEST(PasswordFrame, NonZeroBytesBehindTheDigestNeverOpen)
{
    const Bytes frame = Frame("geheim", Body(10));
    for (size_t at = 32; at < 65; ++at) {
        Bytes damaged = frame;
        damaged[at] = 0x80;
        EXPECT_FALSE(Open("geheim", damaged).ok) << "byte " << at;
    }
}

TEST(PasswordFrame, RefusesWhatCannotBeFramed)
{
    const Bytes body = Body(10);
    // Starts as a non-null pointer, so the checks for null prove that the call itself clears it
    // before throwing.
    uint8_t* frame = reinterpret_cast<uint8_t*>(1);
    int32_t total = 0, header = 0;
    ExpectError([&] { EncryptWithPassword("geheim", body.data(), 0, frame, total, header); }, "Crypto: Error#6!");
    EXPECT_EQ(frame, nullptr);
    // A negative length is refused by the digest with its own message, a length of zero only by
    // the cipher.
    ExpectError([&] { EncryptWithPassword("geheim", body.data(), -1, frame, total, header); },
                "FileDigest ERROR: in CSHA::AddData(), Data Length should be >= 0!");
    EXPECT_EQ(frame, nullptr);
    ExpectError([&] { EncryptWithPassword("", body.data(), 10, frame, total, header); }, "Crypto: Error#5!");
    ExpectError([&] { EncryptWithPassword(nullptr, body.data(), 10, frame, total, header); }, "Crypto: Error#5!");
    EXPECT_EQ(frame, nullptr);

    // The frame is a valid one, so the empty password is the only reason left for the error.
    const Bytes good = Frame("geheim", body);
    uint8_t* clear = reinterpret_cast<uint8_t*>(1);
    int32_t length = 0;
    ExpectError([&] { DecryptWithPassword("", good.data(), int32_t(good.size()), clear, length); }, "Crypto: Error#5!");
    EXPECT_EQ(clear, nullptr);
}

} // namespace
} // namespace korvax
