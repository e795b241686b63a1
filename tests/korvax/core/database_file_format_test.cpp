/*
 * Checks how a body of bytes becomes a file image and comes back, plain, compressed, encrypted or
 * both, and which images are refused. Image writes a header and a body and lets FinishFileImage
 * pack them; Decode takes such an image apart again, with ScriptedPasswords playing the user at
 * the prompt and counting how often it is asked. The damage tests overwrite bytes of a good image
 * at fixed offsets, so they depend on the header layout that the first test pins down. The bzip2
 * tests compare the payload with the command-line tool and call the packing functions directly.
 */
#include "korvax/core/database_file_format.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "korvax/base/mem_file.h"
#include "korvax/base/temp_folder.h"
#include "korvax/core/bzip_buffer.h"
#include "korvax/core/database_view_stream.h"
#include "platform/ui_services.h"

namespace korvax::test {
namespace {

// A body of the given size that compresses well but not trivially.
std::string SampleBody(size_t size)
{
    std::string body;
    // The fixed seed gives the same bytes on each run, so the image sizes do not vary.
    std::mt19937 random(7);
    while (body.size() < size)
        body += "Eintrag " + std::to_string(random() % 1000) + ";";
    // The loop can stop past the size by part of an entry; the cut makes the length exact.
    body.resize(size);
    return body;
}

// The file image of a body with the flags asked for.
std::string Image(const std::string& body, bool compress, bool encrypt, const std::string& password,
                  TDbdHeader* written = nullptr)
{
    TMemFile image(1024);
    TDbdHeader header;
    header.identifier = "{0A1B2C3D-0000-1111-2222-333344445555}";
    header.currentEntry = 7;
    header.rootExpanded = 1;
    WriteHeader(header, image);
    // The header goes out first, before its sizes and flags are known; FinishFileImage needs the
    // place where the body starts to pack it and fill them in.
    const int64_t start = image.Position();
    image.Write(body.data(), int64_t(body.size()));
    // The header comes back with what was really done, which can differ from what was asked:
    // encryption with an empty password ends as encrypted 0.
    EXPECT_TRUE(FinishFileImage(image, start, header, compress, encrypt, password));
    if (written)
        *written = header;
    return std::string(image.Data(), size_t(image.Length()));
}

// Answers with the scripted passwords in turn, then cancels.
class ScriptedPasswords : public TPasswordSource {
public:
    ScriptedPasswords(std::string initial, std::deque<std::string> answers)
        : initial_(std::move(initial)), answers_(std::move(answers)) {}
    SecretText Initial() override { return SecretText(initial_); }
    bool Prompt(SecretText& password) override
    {
        // Counted before the answers are checked, so a prompt the user cancels counts too: with no
        // answers the first prompt is counted and then cancelled.
        ++prompts;
        if (answers_.empty())
            return false;
        password = answers_.front();
        answers_.pop_front();
        return true;
    }
    int prompts = 0;

private:
    std::string initial_;
    std::deque<std::string> answers_;
};

DecodeResult Decode(const std::string& image, std::string& body, TPasswordSource* source = nullptr,
                    TDbdHeader* header = nullptr)
{
    TDbdHeader read;
    std::string storage;
    std::string_view view;
    SecretText accepted;
    const DecodeResult result = DecodeFileImage(image, read, source, storage, view, accepted);
    // Copied before returning, because the view may point into the local storage.
    body.assign(view);
    if (header)
        *header = read;
    return result;
}

TEST(DatabaseFileFormat, HeaderBytesOfTheNewestVersion)
{
    const std::string image = Image("BODY", false, false, "");
    // The literals hold zero bytes, hence the explicit lengths. Numbers are little-endian: body
    // size 4, stored size 4, identifier length 0x26 = 38 with its braces, current entry 7, root
    // expanded 1. The header takes 6 + 4 + 2 + 8 + 4 + 38 + 5 = 67 bytes, the offset other tests
    // here use for the payload.
    const std::string expected = std::string("YMRA\x0E\x00", 6) + std::string(4, '\0') + std::string("\0\0", 2)
                                 + std::string("\x04\0\0\0\x04\0\0\0", 8) + std::string("\x26\0\0\0", 4)
                                 + "{0A1B2C3D-0000-1111-2222-333344445555}" + std::string("\x07\0\0\0\x01", 5)
                                 + "BODY";
    EXPECT_EQ(image, expected);
}

TEST(DatabaseFileFormat, EveryFormRoundTrips)
{
    const std::string body = SampleBody(50000);
    struct Case {
        bool compress, encrypt;
        std::string password;
        uint8_t compressedFlag, encryptedFlag;
    } cases[] = {
        {false, false, "", 0, 0},
        {true, false, "", 1, 0},
        {false, true, "geheim1", 0, 1},
        {true, true, "geheim1", 1, 1},
        {false, true, "", 0, 0},   // no password: stored unencrypted
    };
    for (const Case& c : cases) {
        TDbdHeader written;
        const std::string image = Image(body, c.compress, c.encrypt, c.password, &written);
        EXPECT_EQ(written.compressed, c.compressedFlag);
        EXPECT_EQ(written.encrypted, c.encryptedFlag);
        EXPECT_EQ(written.bodySize, int32_t(body.size()));
        EXPECT_EQ(size_t(written.storedSize), image.size() - 67) << "the file ends with the payload";
        ScriptedPasswords source(c.password, {});
        std::string read;
        TDbdHeader header;
        ASSERT_EQ(Decode(image, read, &source, &header), DecodeResult::Ok);
        EXPECT_EQ(read, body);
        EXPECT_EQ(header.currentEntry, 7);
        EXPECT_EQ(header.rootExpanded, 1);
        EXPECT_EQ(source.prompts, 0);
    }
}

TEST(DatabaseFileFormat, AnIncompressibleBodyIsStillStoredCompressed)
{
    std::string body(10000, '\0');
    std::mt19937 random(3);
    for (char& c : body)
        c = char(random());
    TDbdHeader written;
    const std::string image = Image(body, true, false, "", &written);
    EXPECT_EQ(written.compressed, 1);
    // Random bytes grow under bzip2, so a reader must not take a stored size above the body size
    // as damage.
    EXPECT_GT(written.storedSize, written.bodySize);
    std::string read;
    ASSERT_EQ(Decode(image, read), DecodeResult::Ok);
    EXPECT_EQ(read, body);
}

TEST(DatabaseFileFormat, WrongPasswordsLeadToThePromptUntilOneFitsOrTheUserCancels)
{
    const std::string image = Image("secret body of some length", true, true, "richtig");
    std::string read;
    // The initial password fails, then the three answers are used up in order; an empty answer is
    // a wrong try, not a cancel.
    ScriptedPasswords tries("falsch", {"", "auch falsch", "richtig"});
    EXPECT_EQ(Decode(image, read, &tries), DecodeResult::Ok);
    EXPECT_EQ(tries.prompts, 3);
    EXPECT_EQ(read, "secret body of some length");

    ScriptedPasswords none("", {});
    EXPECT_EQ(Decode(image, read, &none), DecodeResult::Cancelled);
    EXPECT_EQ(none.prompts, 1);
}

TEST(DatabaseFileFormat, DamagedFramesAreRefusedWithoutAskingForAPassword)
{
    // The source below holds the right password, so a refusal with no prompt shows that the frame
    // is checked before a password is asked for.
    const std::string good = Image(SampleBody(1000), false, true, "passwort");
    const size_t payload = 67;
    std::vector<std::string> damaged;
    damaged.push_back(good.substr(0, good.size() - 1));          // stored size beyond the file
    std::string shortFrame = good;                                 // cipher text no whole block
    // Lowers the stored size by one through its lowest byte at offset 16.
    shortFrame[16] = char(uint8_t(shortFrame[16]) - 1);
    damaged.push_back(shortFrame);
    std::string badLength = good;                                  // clear length beyond the cipher text
    badLength[payload + 65] = '\xFF';
    badLength[payload + 66] = '\xFF';
    damaged.push_back(badLength);
    for (const std::string& image : damaged) {
        ScriptedPasswords source("", {"passwort"});
        std::string read;
        EXPECT_EQ(Decode(image, read, &source), DecodeResult::Refused);
        EXPECT_EQ(source.prompts, 0);
    }
}

TEST(DatabaseFileFormat, HeadersThatDoNotFitAreRefused)
{
    const std::string good = Image(SampleBody(3000), true, false, "");
    // Overwrites bytes in a copy without moving what follows, so the offsets of the header layout
    // stay valid in each case.
    auto with = [&](size_t offset, std::string bytes) {
        std::string image = good;
        image.replace(offset, bytes.size(), bytes);
        return image;
    };
    // Sizes are little-endian int32: 00 00 00 80 is -2147483648 and FF FF FF 7F is 2147483647.
    const std::string cases[] = {
        with(0, "YMRB"),                                   // magic
        with(4, std::string("\x0F\x00", 2)),               // version 15
        with(4, std::string("\x00\x00", 2)),               // version 0
        with(4, std::string("\xFF\xFF", 2)),               // version -1
        with(12, std::string("\x00\x00\x00\x80", 4)),      // negative body size
        with(12, std::string("\xFF\xFF\xFF\x7F", 4)),      // body size far beyond the stream
        with(16, std::string("\xFF\xFF\xFF\x7F", 4)),      // stored size beyond the file
        with(16, std::string("\x00\x00\x00\x80", 4)),      // negative stored size
        with(20, std::string("\xFF\xFF\xFF\x7F", 4)),      // identifier length beyond the file
        good.substr(0, 10),                                // header cut short
        with(67, "XXXX"),                                  // damaged bzip2 stream
    };
    for (const std::string& image : cases) {
        std::string read;
        EXPECT_EQ(Decode(image, read), DecodeResult::Refused);
    }
}

class BzipOracleTest : public TempFolderTest {};

// The payload of a compressed file is a plain bzip2 stream: the bzip2 tool
// unpacks it, and a stream the tool made is read by the engine.
TEST_F(BzipOracleTest, TheBzip2ToolReadsOurStreamAndWeReadItsStream)
{
    const std::string body = SampleBody(2500000);   // more than two bzip2 blocks
    TDbdHeader header;
    const std::string image = Image(body, true, false, "", &header);
    writeFile("payload.bz2", image.substr(67));
    ASSERT_EQ(zlv::runProgram("/usr/bin/bzip2", {"-d", "-k", path("payload.bz2")}, true), 0);
    EXPECT_EQ(readFile("payload"), body);

    writeFile("tool", body);
    ASSERT_EQ(zlv::runProgram("/usr/bin/bzip2", {"-9", "-k", path("tool")}, true), 0);
    const std::string toolStream = readFile("tool.bz2");
    // The tool's stream goes behind our header. The body is the same, so only the stored size has
    // to change.
    std::string fromTool = image.substr(0, 67) + toolStream;
    const int32_t stored = int32_t(toolStream.size());
    // Low byte first into offsets 16 to 19: a size of 0x00012345 becomes 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        fromTool[16 + i] = char(uint32_t(stored) >> (8 * i));
    std::string read;
    ASSERT_EQ(Decode(fromTool, read), DecodeResult::Ok);
    EXPECT_EQ(read, body);
}

TEST(BzipBuffer, ABodySizeThatDiffersFromTheStreamIsRefused)
{
    std::string packed;
    ASSERT_TRUE(CompressBody("abcdefgh", packed));
    std::string out;
    // The declared size must match the unpacked length exactly: 8 fits, while 7, 9, a stream cut
    // by three bytes and a negative size fail.
    EXPECT_TRUE(DecompressBody(packed, 8, out));
    EXPECT_FALSE(DecompressBody(packed, 7, out));
    EXPECT_FALSE(DecompressBody(packed, 9, out));
    EXPECT_FALSE(DecompressBody(packed.substr(0, packed.size() - 3), 8, out));
    EXPECT_FALSE(DecompressBody(packed, -1, out));
}

} // namespace
} // namespace korvax::test
