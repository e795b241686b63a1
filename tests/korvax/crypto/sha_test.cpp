/*
 * Compares CSHA with the standard's example digests and with OpenSSL, for messages fed whole or in
 * pieces. The helper Digest builds an object, feeds it through AddData and reads the result with
 * FinalDigest, while OpenSslDigest gives the independent answer. The method number links the two:
 * it selects the algorithm in CSHA and indexes the tables of digest lengths and OpenSSL functions.
 * Later tests count block transforms, use one object for several messages and check the error
 * texts.
 */
#include "korvax/crypto/sha.h"

#include "hex.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvax {
namespace {

using test::ToHex;

// Indexed by the method value, so the CSHA constants must run from 0 to 3 in this order.
const size_t kDigestBytes[] = {20, 32, 48, 64};
const uint32_t kMethods[] = {CSHA::SHA1, CSHA::SHA256, CSHA::SHA384, CSHA::SHA512};

// A chunk of 0 feeds the message in a single call; any other value cuts it into pieces of that
// many bytes, the last one being shorter if needed. 1000 bytes in chunks of 128 make seven full
// pieces and one of 104.
std::string Digest(uint32_t method, const std::vector<uint8_t>& message, size_t chunk = 0)
{
    CSHA sha(method);
    if (chunk == 0) {
        sha.AddData(message.data(), int32_t(message.size()));
    } else {
        for (size_t at = 0; at < message.size(); at += chunk)
            sha.AddData(message.data() + at, int32_t(std::min(chunk, message.size() - at)));
        // The loop does not run for an empty message, and FinalDigest throws unless AddData was
        // called, so a call with length 0 stands in.
        if (message.empty()) sha.AddData(message.data(), 0);
    }
    // Holds the longest digest, SHA-512; shorter ones leave the rest unset, which is why the hex
    // text is cut to the method's length.
    uint8_t out[64];
    sha.FinalDigest(out);
    return ToHex(out, kDigestBytes[method]);
}

std::string OpenSslDigest(uint32_t method, const std::vector<uint8_t>& message)
{
    // Must keep the same order as kDigestBytes.
    const EVP_MD* md[] = {EVP_sha1(), EVP_sha256(), EVP_sha384(), EVP_sha512()};
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(message.data(), message.size(), out, &length, md[method], nullptr);
    return ToHex(out, length);
}

// Copies the characters without a terminating zero, which would otherwise be hashed as well.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// FIPS 180-4 example messages and their digests.
TEST(CSHA, MeetsTheStandardsExampleMessages)
{
    // These are 56 and 112 bytes long, the first lengths at which the padding spills into another
    // block: 56 for SHA-1 and SHA-256, 112 for SHA-384 and SHA-512.
    const std::string m448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string m896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    const std::string million(1000000, 'a');
    struct Case {
        uint32_t method;
        std::string message;
        std::string digest;
    };
    const Case cases[] = {
        {CSHA::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {CSHA::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {CSHA::SHA1, m448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {CSHA::SHA1, m896, "a49b2446a02c645bf419f995b67091253a04a259"},
        {CSHA::SHA1, million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {CSHA::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {CSHA::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {CSHA::SHA256, m448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {CSHA::SHA256, m896, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {CSHA::SHA256, million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {CSHA::SHA384, "", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {CSHA::SHA384, "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {CSHA::SHA384, m448, "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
        {CSHA::SHA384, m896, "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {CSHA::SHA384, million, "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {CSHA::SHA512, "", "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {CSHA::SHA512, "abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {CSHA::SHA512, m448, "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
        {CSHA::SHA512, m896, "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {CSHA::SHA512, million, "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Digest(c.method, Bytes(c.message)), c.digest) << "method " << c.method << ", " << c.message.size() << " bytes";
}

// Lengths where the 0x80 byte and the length field just fit into the last
// block or push the padding into one more block.
TEST(CSHA, LengthsAroundTheBlockEdgesMatchOpenSsl)
{
    // SHA-1 and SHA-256 use 64-byte blocks with an 8-byte length field, so 55 + 1 + 8 just fits.
    // SHA-384 and SHA-512 use 128-byte blocks with a 16-byte field, so 111 + 1 + 16 fits. 119 and
    // 120 are the same edge one 64-byte block later.
    const size_t lengths[] = {0, 1, 55, 56, 57, 63, 64, 65, 111, 112, 113, 119, 120, 127, 128, 129, 255, 256};
    for (uint32_t method : kMethods)
        for (size_t length : lengths) {
            std::vector<uint8_t> message(length);
            for (size_t i = 0; i < length; ++i) message[i] = uint8_t(i * 7 + 3);
            EXPECT_EQ(Digest(method, message), OpenSslDigest(method, message)) << "method " << method << ", length " << length;
        }
}

// Transform is called through its virtual slot, so counting the calls shows
// where the padding needs one more block.
class CountingSha : public CSHA {
public:
    using CSHA::CSHA;
    // Has to pass the call on to the base class, or the blocks would be counted but not hashed.
    void Transform() override
    {
        ++transforms;
        CSHA::Transform();
    }
    int transforms = 0;
};

TEST(CSHA, PaddingTakesOneMoreBlockOnlyWhenTheLengthFieldNoLongerFits)
{
    struct Case {
        uint32_t method;
        size_t length;
        int blocks;
    };
    // A message takes its length plus the 0x80 byte and the length field, rounded up to whole
    // blocks. For SHA-256, 119 + 9 = 128 gives two blocks and 120 + 9 = 129 gives three; for
    // SHA-512, 240 + 17 = 257 gives three.
    const Case cases[] = {
        {CSHA::SHA1, 55, 1}, {CSHA::SHA1, 56, 2}, {CSHA::SHA256, 0, 1}, {CSHA::SHA256, 55, 1},
        {CSHA::SHA256, 56, 2}, {CSHA::SHA256, 64, 2}, {CSHA::SHA256, 119, 2}, {CSHA::SHA256, 120, 3},
        {CSHA::SHA384, 111, 1}, {CSHA::SHA384, 112, 2}, {CSHA::SHA512, 111, 1}, {CSHA::SHA512, 112, 2},
        {CSHA::SHA512, 128, 2}, {CSHA::SHA512, 240, 3},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> message(c.length, 0x61);
        CountingSha sha(c.method);
        sha.AddData(message.data(), int32_t(message.size()));
        uint8_t out[64];
        sha.FinalDigest(out);
        // The count covers full blocks handled during AddData as well as those made by the
        // padding, so it is read after FinalDigest.
        EXPECT_EQ(sha.transforms, c.blocks) << "method " << c.method << ", length " << c.length;
        EXPECT_EQ(ToHex(out, kDigestBytes[c.method]), OpenSslDigest(c.method, message));
    }
}

TEST(CSHA, FeedingInChunksGivesTheSameDigest)
{
    std::vector<uint8_t> message(1000);
    for (size_t i = 0; i < message.size(); ++i) message[i] = uint8_t(i ^ (i >> 3));
    for (uint32_t method : kMethods) {
        const std::string whole = Digest(method, message);
        // The sizes lie on and around both block lengths, 64 and 128, and around the padding
        // edges. Pieces that do not divide the block leave a partly filled buffer, which the next
        // AddData must continue.
        for (size_t chunk : {1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129})
            EXPECT_EQ(Digest(method, message, chunk), whole) << "method " << method << ", chunks of " << chunk;
    }
}

TEST(CSHA, SeededRandomMessagesMatchOpenSsl)
{
    // The fixed seed repeats the same sequence on each run with a given standard library.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<size_t> length(0, 3000);
    std::uniform_int_distribution<size_t> chunk(1, 300);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> message(length(random));
        for (auto& b : message) b = uint8_t(byte(random));
        // Takes the methods in turn, so 200 rounds give 50 messages to each. A length of 0 can
        // occur and is handled inside Digest.
        const uint32_t method = kMethods[round % 4];
        EXPECT_EQ(Digest(method, message, chunk(random)), OpenSslDigest(method, message))
            << "method " << method << ", length " << message.size();
    }
}

TEST(CSHA, ObjectStartsAfreshAfterFinalDigestAndReset)
{
    for (uint32_t method : kMethods) {
        const auto abc = Bytes("abc");
        CSHA sha(method);
        uint8_t first[64], second[64];
        sha.AddData(abc.data(), 3);
        sha.FinalDigest(first);
        // No Reset comes before this: FinalDigest itself must bring the object back to its
        // starting state.
        sha.AddData(abc.data(), 3);
        sha.FinalDigest(second);
        EXPECT_EQ(ToHex(second, kDigestBytes[method]), ToHex(first, kDigestBytes[method]));

        sha.AddData(Bytes("something else").data(), 14);
        // Drops the 14 bytes already taken in; if any of them stayed, the digest below would not
        // be that of "abc" alone.
        sha.Reset();
        sha.AddData(abc.data(), 3);
        sha.FinalDigest(second);
        EXPECT_EQ(ToHex(second, kDigestBytes[method]), OpenSslDigest(method, abc));

        // A null pointer is accepted with length 0, and the call still counts as adding data, so
        // FinalDigest gives the digest of the empty message instead of throwing.
        sha.AddData(nullptr, 0);
        sha.FinalDigest(second);
        EXPECT_EQ(ToHex(second, kDigestBytes[method]), OpenSslDigest(method, {}));
    }
}

// ADD_FAILURE records the missing exception without throwing, so the remaining checks of the
// calling test still run.
void ExpectError(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << text;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

TEST(CSHA, RefusesMisuseWithItsFixedTexts)
{
    ExpectError([] { CSHA sha(4); }, "FileDigest ERROR: in CSHA() Constructor, Illegal Method 4!");
    // The method is unsigned, yet the message prints it as a signed number, so the largest value
    // appears as -1.
    ExpectError([] { CSHA sha(uint32_t(-1)); }, "FileDigest ERROR: in CSHA() Constructor, Illegal Method -1!");

    CSHA sha(CSHA::SHA256);
    uint8_t out[32];
    ExpectError([&] { sha.FinalDigest(out); }, "FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");
    const auto abc = Bytes("abc");
    sha.AddData(abc.data(), 3);
    // The negative length must be refused before the state changes; the three bytes added earlier
    // are still waiting to be hashed.
    ExpectError([&] { sha.AddData(abc.data(), -1); }, "FileDigest ERROR: in CSHA::AddData(), Data Length should be >= 0!");
    sha.FinalDigest(out);   // the refused call changed nothing
    EXPECT_EQ(ToHex(out, 32), OpenSslDigest(CSHA::SHA256, abc));
    // The first FinalDigest has used up the data, so another call without AddData is refused just
    // as on a new object.
    ExpectError([&] { sha.FinalDigest(out); }, "FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");
}

} // namespace
} // namespace korvax
