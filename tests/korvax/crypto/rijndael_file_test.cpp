/*
 * Runs CRijndael::EncryptFile on small files in a temporary folder and compares the result byte
 * for byte with one built in memory. The fixture makes the folder and keys the cipher before a
 * test body runs, then deletes the folder. Both results come from the same keyed object, so the
 * in-memory path has to restart the chain that the file run has moved on. The second test checks
 * that refused calls leave existing files as they were.
 */
#include "korvax/crypto/rijndael.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvax {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

class EncryptFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "korvax_crypto_XXXXXX").string();
        // mkdtemp writes the real name over the X's in the string's own buffer, so pattern names
        // the folder after this call and not before.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        const Bytes key = {'s', 'e', 'c', 'r', 'e', 't'};
        m_cipher.MakeKey(key.data(), int32_t(key.size()), nullptr, 32, 32, IMethod::CBC, IMethod::PKCS7);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    static void Write(const std::string& path, const Bytes& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the cipher opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // What the file must hold: the key digest in a 32-byte header, then the
    // whole source enciphered as one message with its last block filled.
    Bytes Expected(Bytes source)
    {
        // The digest fills the first 20 bytes; the other 12 stay zero.
        Bytes expected(32, 0);
        m_cipher.GetKeyDigest(expected.data());
        if (source.empty()) return expected;
        // Leaves room for the fill, which PadToBlock writes in place: 385 bytes grow to a 417-byte
        // buffer, of which 416 are enciphered.
        source.resize(source.size() + 32);
        const int32_t length = m_cipher.PadToBlock(source.data(), int32_t(source.size() - 32));
        Bytes cipherText(size_t(length), 0);
        m_cipher.ResetChain();
        m_cipher.Encrypt(source.data(), cipherText.data(), uint32_t(length));
        expected.insert(expected.end(), cipherText.begin(), cipherText.end());
        return expected;
    }

    fs::path m_folder;
    CRijndael m_cipher;
};

TEST_F(EncryptFileTest, WritesHeaderAndCipherTextOfTheWholeSource)
{
    struct Case {
        size_t sourceBytes, targetBytes;
    };
    // 384 bytes are exactly 12 blocks and gain no fill; 385 need a 13th block, and 1000 are filled
    // up to 32 blocks, 1024 bytes.
    const Case cases[] = {{0, 32}, {1, 64}, {384, 32 + 384}, {385, 32 + 384 + 32}, {1000, 32 + 1024}};
    for (const auto& c : cases) {
        Bytes source(c.sourceBytes);
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 13);
        Write(Path("source"), source);
        m_cipher.EncryptFile(Path("source"), Path("target"));
        const Bytes target = Read(Path("target"));
        EXPECT_EQ(target.size(), c.targetBytes) << c.sourceBytes << " bytes";
        EXPECT_EQ(target, Expected(source)) << c.sourceBytes << " bytes";
    }
    // Only source and target remain: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);
}

TEST_F(EncryptFileTest, RefusesEqualNamesAndFilesItCannotOpen)
{
    const auto expectError = [](const std::function<void()>& action, const std::string& text) {
        try {
            action();
            ADD_FAILURE() << "no exception, expected: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    };
    Write(Path("source"), Bytes(10, 1));
    Write(Path("kept"), Bytes(7, 2));

    expectError([&] { m_cipher.EncryptFile(Path("source"), Path("source")); }, "Crypto: Error#8!" + Path("source") + "!");
    EXPECT_EQ(Read(Path("source")), Bytes(10, 1));
    // The missing source must be noticed before the target is opened for writing, or the old
    // content of "kept" would be lost.
    expectError([&] { m_cipher.EncryptFile(Path("missing"), Path("kept")); }, "Crypto: Error#7!" + Path("missing") + "!");
    expectError([&] { m_cipher.EncryptFile(Path("source"), Path("no/such/folder")); }, "Crypto: Error#7!" + Path("no/such/folder") + "!");
    EXPECT_EQ(Read(Path("kept")), Bytes(7, 2));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);
}

} // namespace
} // namespace korvax
