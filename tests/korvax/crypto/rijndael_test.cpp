/*
 * Checks CRijndael against published vectors, OpenSSL and libmcrypt, then checks its rules for
 * keys, chaining, padding, errors and the key digest. Most tests key an object through Key and run
 * data through Crypt, which restarts the chain before it works. Tests about chaining call Encrypt
 * and Decrypt directly, because the chain state kept in the object between calls is what they
 * examine. Random data comes from generators with fixed seeds, so a failing case comes back on the
 * next run.
 */
#include "korvax/crypto/rijndael.h"

#include "hex.h"
#include "reference_ciphers.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvax {
namespace {

using test::FromHex;
using test::ToHex;
using Bytes = std::vector<uint8_t>;

// In bytes, used for key lengths and block sizes alike, since the two can be combined freely.
const int32_t kSizes[] = {16, 24, 32};
// Indexed by the mode number, so the order must follow the IMethod values. The tables of OpenSSL
// and libmcrypt mode names below depend on the same order.
const char* const kModeNames[] = {"ECB", "CBC", "CFB"};

Bytes RandomBytes(std::mt19937& random, size_t count)
{
    Bytes bytes(count);
    for (auto& b : bytes) b = uint8_t(random());
    return bytes;
}

// Passes the key's own size as the key length, so nothing is repeated or cut. An empty chain
// becomes a null pointer. The padding setting has no effect on callers that encipher whole blocks.
void Key(CRijndael& cipher, const Bytes& key, int32_t blockSize, int32_t mode = IMethod::ECB, const Bytes& chain = {})
{
    cipher.MakeKey(key.data(), int32_t(key.size()), chain.empty() ? nullptr : chain.data(), int32_t(key.size()),
                   blockSize, mode, IMethod::ZEROES);
}

// Treats the input as a message of its own by resetting the chain first. The input must be a
// whole, nonzero number of blocks, or the cipher throws. Afterwards the chain stands at the end of
// this message, so a caller that goes on with Encrypt or Decrypt directly has to reset it again.
Bytes Crypt(CRijndael& cipher, const Bytes& in, bool encrypt)
{
    Bytes out(in.size());
    cipher.ResetChain();
    if (encrypt)
        cipher.Encrypt(in.data(), out.data(), uint32_t(in.size()));
    else
        cipher.Decrypt(in.data(), out.data(), uint32_t(in.size()));
    return out;
}

// Hex strings except for the block size, which is in bytes. The key length is not stored; it
// follows from the length of the key string.
struct Vector {
    int32_t blockSize;
    std::string key, plain, cipher;
};

// FIPS 197 Appendix B and C (16-byte blocks), and the published Rijndael
// vectors of Brian Gladman for 24- and 32-byte blocks.
const Vector kPublishedVectors[] = {
    {16, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    {16, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {16, "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {16, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {24, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d", "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
    {24, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e03707344a4093822299f31d", "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    {24, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe", "3243f6a8885a308d313198a2e03707344a4093822299f31d", "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
    {32, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8", "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {32, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5", "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8", "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {32, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe", "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8", "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
};

// libmcrypt names the algorithm by its block size in bits, not by the key length: 24 bytes give
// "rijndael-192" with any of the three key lengths.
std::string McryptName(int32_t blockSize) { return "rijndael-" + std::to_string(blockSize * 8); }

TEST(CRijndael, MeetsPublishedVectors)
{
    for (const auto& v : kPublishedVectors) {
        CRijndael cipher;
        Key(cipher, FromHex(v.key), v.blockSize);
        EXPECT_EQ(ToHex(Crypt(cipher, FromHex(v.plain), true)), v.cipher) << "block " << v.blockSize << ", key " << v.key;
        EXPECT_EQ(ToHex(Crypt(cipher, FromHex(v.cipher), false)), v.plain) << "block " << v.blockSize << ", key " << v.key;
        // Large enough for the widest block; with smaller ones just the first blockSize bytes are
        // written and compared. The single-block calls must agree with what Encrypt and Decrypt
        // gave in ECB mode.
        uint8_t block[32];
        cipher.EncryptBlock(FromHex(v.plain).data(), block);
        EXPECT_EQ(ToHex(block, size_t(v.blockSize)), v.cipher);
        cipher.DecryptBlock(FromHex(v.cipher).data(), block);
        EXPECT_EQ(ToHex(block, size_t(v.blockSize)), v.plain);
    }
}

// libmcrypt is only a fair witness if it meets the same published vectors.
TEST(CRijndael, LibmcryptMeetsPublishedVectors)
{
    for (const auto& v : kPublishedVectors)
        EXPECT_EQ(ToHex(test::McryptRun(McryptName(v.blockSize), "ecb", FromHex(v.key), {}, FromHex(v.plain), true)), v.cipher)
            << "block " << v.blockSize << ", key " << v.key;
}

// AES has a fixed block of 16 bytes, so OpenSSL can judge this block size alone. Three key
// lengths, three modes and four message lengths give 36 combinations.
TEST(CRijndael, SixteenByteBlocksMatchOpenSslInEveryMode)
{
    std::mt19937 random(197);
    const char* const openSslModes[] = {"ecb", "cbc", "cfb"};
    for (int32_t keyLength : kSizes)
        for (int32_t mode = 0; mode < 3; ++mode)
            for (size_t blocks : {1, 2, 7, 64}) {
                const Bytes key = RandomBytes(random, size_t(keyLength));
                const Bytes iv = RandomBytes(random, 16);
                const Bytes plain = RandomBytes(random, blocks * 16);
                CRijndael cipher;
                Key(cipher, key, 16, mode, iv);
                // OpenSSL gets no IV in ECB mode, while our cipher was handed one above. Equal
                // output therefore also shows that ECB ignores the chain value.
                const Bytes expected = test::OpenSslAes(openSslModes[mode], key, mode ? iv : Bytes{}, plain, true);
                EXPECT_EQ(ToHex(Crypt(cipher, plain, true)), ToHex(expected))
                    << kModeNames[mode] << ", key " << keyLength << ", " << blocks << " blocks";
                // Decrypts the other library's output rather than our own, so an error that
                // cancels itself out between Encrypt and Decrypt would still show.
                EXPECT_EQ(Crypt(cipher, expected, false), plain) << kModeNames[mode] << ", key " << keyLength;
            }
}

// Covers the two block sizes that AES lacks, in 54 combinations. CFB is compared with "ncfb",
// which feeds back whole blocks; libmcrypt's plain "cfb" works byte by byte and would give other
// output.
TEST(CRijndael, WideBlocksMatchLibmcryptInEveryMode)
{
    std::mt19937 random(256);
    const char* const mcryptModes[] = {"ecb", "cbc", "ncfb"};
    for (int32_t blockSize : {24, 32})
        for (int32_t keyLength : kSizes)
            for (int32_t mode = 0; mode < 3; ++mode)
                for (size_t blocks : {1, 3, 40}) {
                    const Bytes key = RandomBytes(random, size_t(keyLength));
                    // The IV is as long as the block, whatever the key length.
                    const Bytes iv = RandomBytes(random, size_t(blockSize));
                    const Bytes plain = RandomBytes(random, blocks * size_t(blockSize));
                    CRijndael cipher;
                    Key(cipher, key, blockSize, mode, iv);
                    const Bytes expected = test::McryptRun(McryptName(blockSize), mcryptModes[mode], key, mode ? iv : Bytes{}, plain, true);
                    EXPECT_EQ(ToHex(Crypt(cipher, plain, true)), ToHex(expected))
                        << kModeNames[mode] << ", block " << blockSize << ", key " << keyLength << ", " << blocks << " blocks";
                    EXPECT_EQ(Crypt(cipher, expected, false), plain) << kModeNames[mode] << ", block " << blockSize;
                }
}

TEST(CRijndael, KeyDataIsRepeatedOrCutToTheKeyLength)
{
    const Bytes five = {1, 2, 3, 4, 5};
    // The five bytes three times over plus the first one again make 16.
    const Bytes repeated = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1};
    Bytes forty(40);
    for (size_t i = 0; i < forty.size(); ++i) forty[i] = uint8_t(0xa0 + i);
    // Of the forty bytes, the last eight must have no influence on the key.
    const Bytes firstThirtyTwo(forty.begin(), forty.begin() + 32);
    const Bytes plain(32, 0x5a);

    CRijndael fromFive, fromSixteen, fromForty, fromThirtyTwo;
    fromFive.MakeKey(five.data(), 5, nullptr, 16, 32);
    Key(fromSixteen, repeated, 32);
    fromForty.MakeKey(forty.data(), 40, nullptr, 32, 32);
    Key(fromThirtyTwo, firstThirtyTwo, 32);
    EXPECT_EQ(Crypt(fromFive, plain, true), Crypt(fromSixteen, plain, true));
    EXPECT_EQ(Crypt(fromForty, plain, true), Crypt(fromThirtyTwo, plain, true));
}

TEST(CRijndael, DecryptGivesTheInputBackInEveryModeAndSizeAlsoInPlace)
{
    std::mt19937 random(3);
    for (int32_t blockSize : kSizes)
        for (int32_t keyLength : kSizes)
            for (int32_t mode = 0; mode < 3; ++mode) {
                const Bytes plain = RandomBytes(random, size_t(blockSize) * 5);
                CRijndael cipher;
                // The key data is 32 bytes for each key length, so with 16 or 24 the rest is cut
                // off. The two RandomBytes calls may run in either order; the check holds for
                // whatever bytes they give.
                cipher.MakeKey(RandomBytes(random, 32).data(), 32, RandomBytes(random, 32).data(), keyLength, blockSize, mode, 0);
                Bytes data = Crypt(cipher, plain, true);
                EXPECT_NE(data, plain);
                cipher.ResetChain();
                // Input and output are the same buffer. In CBC and CFB a block needs the previous
                // cipher block, which the output has by then overwritten, so the cipher must keep
                // its own copy of it.
                cipher.Decrypt(data.data(), data.data(), uint32_t(data.size()));
                EXPECT_EQ(data, plain) << kModeNames[mode] << ", block " << blockSize << ", key " << keyLength;
            }
}

TEST(CRijndael, ChainCarriesAcrossCallsUntilReset)
{
    std::mt19937 random(11);
    // ECB is left out because it has no chain to carry over.
    for (int32_t mode : {IMethod::CBC, IMethod::CFB}) {
        const Bytes plain = RandomBytes(random, 32 * 4);
        CRijndael cipher;
        Key(cipher, RandomBytes(random, 32), 32, mode, RandomBytes(random, 32));
        const Bytes whole = Crypt(cipher, plain, true);

        Bytes split(plain.size());
        cipher.ResetChain();
        // The second call has to go on from the last cipher block of the first, so two halves of
        // 64 bytes must equal the 128 bytes done at once.
        cipher.Encrypt(plain.data(), split.data(), 64);
        cipher.Encrypt(plain.data() + 64, split.data() + 64, 64);
        EXPECT_EQ(split, whole) << kModeNames[mode];

        // A reset between the calls starts the second part as a new message.
        cipher.ResetChain();
        cipher.Encrypt(plain.data(), split.data(), 64);
        cipher.ResetChain();
        cipher.Encrypt(plain.data() + 64, split.data() + 64, 64);
        EXPECT_EQ(Bytes(split.begin() + 64, split.end()), Crypt(cipher, Bytes(plain.begin() + 64, plain.end()), true));
        // The first half is the same in both, so the difference lies in the second half, which
        // here started from the initial chain value.
        EXPECT_NE(split, whole);

        Bytes back(plain.size());
        cipher.ResetChain();
        // Decryption is cut at another place, one block and then three, so carrying the chain does
        // not depend on equal parts.
        cipher.Decrypt(whole.data(), back.data(), 32);
        cipher.Decrypt(whole.data() + 32, back.data() + 32, 96);
        EXPECT_EQ(back, plain) << kModeNames[mode];
    }
}

TEST(CRijndael, EcbEnciphersEqualBlocksEqually)
{
    CRijndael cipher;
    Key(cipher, Bytes(32, 7), 32);
    const Bytes out = Crypt(cipher, Bytes(64, 0x41), true);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), Bytes(out.begin() + 32, out.end()));
}

// The exact text must match, not just the type. An exception not derived from std::runtime_error
// passes through and fails the calling test.
void ExpectError(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << text;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), text);
    }
}

// Runs on an object that has not seen MakeKey. The paths given to EncryptFile do not exist, so the
// key check must come before the files are opened; otherwise the text would be that of Error#7.
TEST(CRijndael, EveryOperationNeedsAKey)
{
    CRijndael cipher;
    uint8_t buffer[64] = {};
    uint8_t out[64];
    const std::function<void()> operations[] = {
        [&] { cipher.GetBlockSize(); },
        [&] { cipher.PadToBlock(buffer, 10); },
        [&] { cipher.XorBlock(buffer, out); },
        [&] { cipher.EncryptBlock(buffer, out); },
        [&] { cipher.DecryptBlock(buffer, out); },
        [&] { cipher.GetKeyDigest(out); },
        [&] { cipher.Encrypt(buffer, out, 32); },
        [&] { cipher.Decrypt(buffer, out, 32); },
        [&] { cipher.EncryptFile("/nonexistent/a", "/nonexistent/b"); },
        [&] { cipher.ResetChain(); },
    };
    for (const auto& operation : operations) ExpectError(operation, "Crypto: Error#1!");
    EXPECT_NO_THROW(cipher.Reserved());
}

TEST(CRijndael, RefusedKeyLeavesThePreviousKeyInForce)
{
    const Bytes key(32, 0x33);
    const Bytes plain(32, 0x44);
    CRijndael cipher;
    // CBC with a chain value of its own makes the expected output depend on key, mode and chain
    // together, so a partly applied MakeKey would change it.
    Key(cipher, key, 32, IMethod::CBC, Bytes(32, 1));
    const Bytes expected = Crypt(cipher, plain, true);

    struct Case {
        const uint8_t* keyData;
        int32_t keyDataLength, keyLength, blockSize, mode, padding;
        std::string text;
    };
    // The first eight cases break one argument each. The last three break several at once and show
    // the order: null data, then key length, block size, and after them mode and padding.
    const Case cases[] = {
        {nullptr, 16, 16, 16, 0, 0, "Crypto: Error#4!"},
        {key.data(), 0, 16, 16, 0, 0, "Crypto: Error#5!"},
        {key.data(), -1, 16, 16, 0, 0, "Crypto: Error#5!"},
        {key.data(), 16, 20, 16, 0, 0, "Illegal Key Length!"},
        {key.data(), 16, 16, 20, 0, 0, "Crypto: Error#6!"},
        {key.data(), 16, 16, 16, 3, 0, "Crypto: Error#2!"},
        {key.data(), 16, 16, 16, -1, 0, "Crypto: Error#2!"},
        {key.data(), 16, 16, 16, 0, 3, "Crypto: Error#3!"},
        // the checks run in a fixed order: the first failing one speaks
        {nullptr, 0, 20, 20, 3, 3, "Crypto: Error#4!"},
        {key.data(), 16, 20, 20, 3, 3, "Illegal Key Length!"},
        {key.data(), 16, 16, 20, 3, 3, "Crypto: Error#6!"},
    };
    for (const auto& c : cases) {
        ExpectError([&] { cipher.MakeKey(c.keyData, c.keyDataLength, nullptr, c.keyLength, c.blockSize, c.mode, c.padding); }, c.text);
        // Seven of the refused calls with a good block size asked for 16 and two rows for 20 alone
        // would differ too; 32 must stand after each of them.
        EXPECT_EQ(cipher.GetBlockSize(), 32);
        EXPECT_EQ(Crypt(cipher, plain, true), expected) << c.text;
    }
}

TEST(CRijndael, RefusesLengthsThatAreNoWholeNumberOfBlocksWithoutTouchingTheChain)
{
    CRijndael cipher;
    Key(cipher, Bytes(32, 9), 32, IMethod::CBC, Bytes(32, 2));
    Bytes in(64, 0x10), out(64);
    const Bytes expected = Crypt(cipher, in, true);
    // Crypt has left the chain at the end of its message, so it is set back once here and not
    // again until the valid call below.
    cipher.ResetChain();
    // Zero is refused like the broken lengths; 31 and 33 lie on either side of one block, and 63
    // is one byte short of two.
    for (uint32_t n : {0u, 1u, 31u, 33u, 63u}) {
        ExpectError([&] { cipher.Encrypt(in.data(), out.data(), n); }, "Crypto: Error#6!");
        ExpectError([&] { cipher.Decrypt(in.data(), out.data(), n); }, "Crypto: Error#6!");
    }
    // No reset comes before this call: had a refused one moved the chain, the output would differ
    // from the expected one.
    cipher.Encrypt(in.data(), out.data(), 64);
    EXPECT_EQ(out, expected);
}

TEST(CRijndael, PadToBlockFillsByTheRule)
{
    struct Case {
        int32_t blockSize, padding, length, newLength;
        uint8_t fill;
    };
    // A length that is already a multiple of the block, zero included, gets no fill even with
    // PKCS7. Otherwise PKCS7 writes the number of added bytes: 60 grows to 64 with four bytes of
    // value 4, and 1 grows to 16 with fifteen bytes of value 15.
    const Case cases[] = {
        {32, IMethod::PKCS7, 64, 64, 0},
        {32, IMethod::ZEROES, 64, 64, 0},
        {32, IMethod::PKCS7, 60, 64, 4},
        {32, IMethod::ZEROES, 33, 64, 0},
        {32, IMethod::BLANKS, 1, 32, 0x20},
        {16, IMethod::PKCS7, 1, 16, 15},
        {24, IMethod::PKCS7, 0, 0, 0},
        {24, IMethod::BLANKS, 25, 48, 0x20},
    };
    for (const auto& c : cases) {
        CRijndael cipher;
        cipher.MakeKey(Bytes(16, 1).data(), 16, nullptr, 16, c.blockSize, IMethod::ECB, c.padding);
        // The marker value 0xee shows stray writes. The largest padded length is 64, so at least
        // 16 marked bytes remain behind it.
        Bytes buffer(80, 0xee);
        EXPECT_EQ(cipher.PadToBlock(buffer.data(), c.length), c.newLength);
        for (int32_t i = c.length; i < c.newLength; ++i) EXPECT_EQ(buffer[size_t(i)], c.fill) << "at " << i;
        for (size_t i = size_t(c.newLength); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xee) << "written past the block at " << i;
        for (int32_t i = 0; i < c.length; ++i) ASSERT_EQ(buffer[size_t(i)], 0xee);
    }
    CRijndael cipher;
    Key(cipher, Bytes(16, 1), 32);
    // The length must be refused before the buffer is touched, since the pointer is null.
    ExpectError([&] { cipher.PadToBlock(nullptr, -1); }, "Crypto: Error#6!");
}

TEST(CRijndael, XorBlockCoversOneBlock)
{
    CRijndael cipher;
    Key(cipher, Bytes(16, 1), 24);
    // Both arrays are longer than the 24-byte block: the first 24 bytes become 0x0f ^ 0xf0 = 0xff,
    // and the last 8 must keep 0x0f.
    Bytes target(32, 0x0f);
    const Bytes source(32, 0xf0);
    cipher.XorBlock(target.data(), source.data());
    EXPECT_EQ(Bytes(target.begin(), target.begin() + 24), Bytes(24, 0xff));
    EXPECT_EQ(Bytes(target.begin() + 24, target.end()), Bytes(8, 0x0f));
}

// Hashes the full string by its size through OpenSSL, so a text that should end early has to be
// passed already cut.
std::string Sha1Hex(const std::string& text)
{
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), out, &length, EVP_sha1(), nullptr);
    return ToHex(out, length);
}

TEST(CRijndael, KeyDigestIsSha1OfTheKeyAndSettings)
{
    const std::string key = "0123456789abcdef0123456789ABCDEF";
    CRijndael cipher;
    cipher.MakeKey(reinterpret_cast<const uint8_t*>(key.data()), 32, nullptr, 32, 24, IMethod::CFB, IMethod::PKCS7);
    uint8_t digest[20];
    cipher.GetKeyDigest(digest);
    // The settings follow the key as decimal digits without separators: block size 24, key length
    // 32, then 2 for CFB and 2 for PKCS7.
    EXPECT_EQ(ToHex(digest, 20), Sha1Hex("Rijndael" + key + "243222"));

    // The text ends at the first zero byte, even inside the key.
    const Bytes zeroInside = {'a', 'b', 0, 'c'};
    // The zero byte comes third, so 'c', the repeated key bytes and the settings, which would
    // follow it, do not enter the digest.
    cipher.MakeKey(zeroInside.data(), 4, nullptr, 16, 16, IMethod::ECB, IMethod::ZEROES);
    cipher.GetKeyDigest(digest);
    EXPECT_EQ(ToHex(digest, 20), Sha1Hex("Rijndaelab"));
}

} // namespace
} // namespace korvax
