/*
 * Checks the literal suffix that turns UTF-8 source text into 1252 bytes while compiling. The
 * table of all characters is compared with a computed byte sequence, then sent through the runtime
 * conversions and through iconv, so that a shared mistake would show. The other tests cover the
 * literal as an ordinary array and the faults the decoder reports.
 */
#include "platform/cp1252_literal.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

// Every character of 1252 above ASCII (0xA0 and 0xAD, the no-break space and
// the soft hyphen, are in there too), written as UTF-8 in this file.
constexpr const auto& kAll = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"_cp1252;

std::string allBytes()
{
    // The five skipped bytes have no character in 1252, which leaves 128 - 5 = 123 bytes in
    // ascending order; kAll must list its characters in the same order.
    std::string bytes;
    // The counter is an int, because an unsigned char would wrap to 0 and never reach 0x100.
    for (int i = 0x80; i < 0x100; ++i)
        if (i != 0x81 && i != 0x8D && i != 0x8F && i != 0x90 && i != 0x9D) bytes += static_cast<char>(i);
    return bytes;
}

// glibc's own table, as a second opinion on the bytes.
std::string iconvToUtf8(const std::string& cp1252)
{
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "iconv: no WINDOWS-1252";
    std::string in = cp1252;
    // Four bytes of room for each input byte is more than enough, as a 1252 character takes at
    // most three in UTF-8 (the euro sign does).
    std::string out(in.size() * 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "iconv: failed";
    // iconv lowers outLeft as it writes, so the difference is the length in use.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Cp1252Literal, EveryCharacterGivesItsByte)
{
    // sizeof sees through the reference to the array itself; minus one drops the terminating zero.
    const std::string stored(kAll, sizeof(kAll) - 1);
    ASSERT_EQ(stored, allBytes());
    const std::string utf8 = zlv::utf8FromCp1252(stored);
    EXPECT_EQ(zlv::cp1252FromUtf8(utf8), stored);
    EXPECT_EQ(iconvToUtf8(stored), utf8);
    // As unsigned char the bytes stay 0x80 to 0xFF instead of turning negative where char is
    // signed.
    for (unsigned char b : stored)
        EXPECT_EQ(zlv::cp1252_literal::byteOf(zlv::codePointFromCp1252(b)), b) << int(b);
}

TEST(Cp1252Literal, BehavesLikeAPlainLiteral)
{
    static_assert(sizeof("Ungültiges Belegdatum!"_cp1252) == sizeof("Ung\xFCltiges Belegdatum!"));
    // One suffix covers every piece of a concatenation; escapes below 0x80 stay bytes.
    const std::string text = "Gr" "öße\t\x01" "€ „x“ – §°"_cp1252;
    // The literal is split before the "e", which would otherwise be read as another hex digit of
    // \xDF.
    EXPECT_EQ(text, "Gr\xF6\xDF" "e\t\x01\x80 \x84x\x93 \x96 \xA7\xB0");
    const char* p = "Ä"_cp1252;
    EXPECT_STREQ(p, "\xC4");
    EXPECT_EQ(sizeof(""_cp1252), 1u);
    // The variable form is the same array.
    EXPECT_EQ(&zlv::cp1252<"Gr" "öße">, &"Größe"_cp1252);
    // Five characters take one byte each, plus the terminating zero: 6, where UTF-8 would need 8.
    static_assert(sizeof(zlv::cp1252<"Größe">) == 6);
}

TEST(Cp1252Literal, RefusesWhatIsNot1252OrNotUtf8)
{
    using zlv::cp1252_literal::Fault;
    using zlv::cp1252_literal::decode;
    struct Case { Fault fault; Fault expected; const char* what; };
    // decode reports the fault as a value, so texts that would stop the build can be tested at run
    // time. "\xFC" stands apart from "ber" because b and e are hex digits too.
    const Case cases[] = {
        {decode("\u0100").fault, Fault::NotIn1252, "A with macron"},
        {decode("a\u4E2D").fault, Fault::NotIn1252, "CJK"},
        {decode("\U0001F600").fault, Fault::NotIn1252, "emoji"},
        {decode("\u0081").fault, Fault::NotIn1252, "C1 control in a byte 1252 leaves undefined"},
        {decode("\u0080").fault, Fault::NotIn1252, "C1 control in the place of the euro"},
        {decode("\xFC" "ber").fault, Fault::Malformed, "raw 1252 byte"},
        {decode("\xC3").fault, Fault::Malformed, "truncated sequence"},
        {decode("\xC3x").fault, Fault::Malformed, "bad continuation"},
        {decode("\xC0\x80").fault, Fault::Malformed, "overlong NUL"},
        {decode("\xE0\x80\xA4").fault, Fault::Malformed, "overlong a-umlaut"},
        {decode("\xED\xA0\x80").fault, Fault::Malformed, "surrogate"},
        {decode("\xF4\x90\x80\x80").fault, Fault::Malformed, "beyond U+10FFFF"},
        {decode("\u00FC\u20AC").fault, Fault::None, "u-umlaut and euro"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fault, c.expected) << c.what;
}

} // namespace
