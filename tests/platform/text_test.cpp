/*
 * Holds the text helpers to fixed results: conversion between Windows-1252 and UTF-8, case mapping
 * of Windows-1252 bytes, and the comparisons used for German text. The two conversions are tested
 * against each other as well as against tables. The tests share no state and can run in any order.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

struct Conversion {
    std::string cp1252;
    std::string utf8;
};

TEST(Cp1252, ConvertsBothWays)
{
    const Conversion cases[] = {
        {"abc", "abc"},
        {"\x80", "\u20AC"},                          // €
        {"\xE4\xF6\xFC\xC4\xD6\xDC\xDF", "äöüÄÖÜß"},
        {"\x82\x84\x85\x8A\x8C\x8E\x91\x92\x93\x94\x96\x97\x99\x9A\x9C\x9E\x9F",
         "\u201A\u201E\u2026\u0160\u0152\u017D\u2018\u2019\u201C\u201D\u2013\u2014\u2122\u0161\u0153\u017E\u0178"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"\xA0\xFF", "\u00A0\u00FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zlv::utf8FromCp1252(c.cp1252), c.utf8);
        EXPECT_EQ(zlv::cp1252FromUtf8(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, EveryByteRoundTrips)
{
    std::string all;
    // Byte 0 comes first, so a conversion that stopped at a NUL would return an empty string and
    // fail.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(zlv::cp1252FromUtf8(zlv::utf8FromCp1252(all)), all);
}

TEST(Cp1252, WhatItCannotHoldBecomesQuestionMark)
{
    // One question mark replaces a whole bad sequence: ED A0 80 gives a single one. C3 before x
    // also gives one, but the x must survive.
    const Conversion cases[] = {
        {"?", "\u0100"},          // Ā
        {"a?b", "a\u4E2Db"},      // CJK
        {"?", "\U0001F600"},      // emoji
        {"?x", "\xC3x"},          // truncated sequence
        {"?", "\xC0\x80"},        // overlong NUL
        {"?", "\xED\xA0\x80"},    // surrogate
        {"?", "\xFF"},            // not a lead byte
    };
    for (const auto& c : cases) EXPECT_EQ(zlv::cp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
}

TEST(Cp1252, CaseTable)
{
    struct Pair { char lower, upper; };
    // No single offset fits: \xE4 and \xC4 are 0x20 apart, \x9A and \x8A 0x10, \xFF and \x9F 0x60.
    const Pair pairs[] = {{'a', 'A'}, {'z', 'Z'}, {'\xE4', '\xC4'}, {'\xF6', '\xD6'}, {'\xFC', '\xDC'},
                          {'\x9A', '\x8A'}, {'\x9C', '\x8C'}, {'\x9E', '\x8E'}, {'\xFF', '\x9F'},
                          {'\xE0', '\xC0'}, {'\xFE', '\xDE'}};
    for (const auto& p : pairs) {
        EXPECT_EQ(zlv::toUpper1252(p.lower), p.upper);
        EXPECT_EQ(zlv::toLower1252(p.upper), p.lower);
    }
    // No case pair: ß, µ, ×, ÷ and the digits stay as they are.
    for (char c : {'\xDF', '\xB5', '\xD7', '\xF7', '1', '_'}) {
        EXPECT_EQ(zlv::toUpper1252(c), c);
        EXPECT_EQ(zlv::toLower1252(c), c);
    }
    // The literals are split because a hex escape would take the following e or E as another
    // digit.
    EXPECT_EQ(zlv::upper1252("stra\xDF" "e \xE4"), "STRA\xDF" "E \xC4");
}

TEST(Collation, OrdersGermanTextsAsAUserExpects)
{
    // ascending order, case-insensitive
    const char* sorted[] = {"", "1", "a", "\xC4pfel", "Apfelmus", "b", "M\xFC" "ller", "Muster", "Stra\xDF" "e", "Strasse1", "z"};
    // Compares ten neighbouring pairs. By raw bytes \xFC follows s, which would put Müller after
    // Muster.
    for (size_t i = 0; i + 1 < std::size(sorted); ++i)
        EXPECT_LT(zlv::compareNoCase(sorted[i], sorted[i + 1]), 0) << sorted[i] << " < " << sorted[i + 1];

    EXPECT_EQ(zlv::compareNoCase("M\xDC" "LLER", "m\xFC" "ller"), 0);
    EXPECT_TRUE(zlv::equalsNoCase("\x8A" "koda", "\x9A" "KODA"));
    EXPECT_NE(zlv::compareNoCase("Masse", "Ma\xDF" "e"), 0);  // ß is not ss for equality
    EXPECT_TRUE(zlv::endsWithNoCase("Kunden.CSV", ".csv"));
    EXPECT_TRUE(zlv::endsWithNoCase("Gr\xDC\xDF" "E", "\xFC\xDF" "e"));
    EXPECT_TRUE(zlv::endsWithNoCase("a.csv.csv", ".csv"));
    EXPECT_FALSE(zlv::endsWithNoCase("a.csv.txt", ".csv"));
    EXPECT_FALSE(zlv::endsWithNoCase("csv", ".csv"));

    // case-sensitive: equal only when byte-equal, lower before upper
    EXPECT_LT(zlv::compareText("abc", "Abc"), 0);
    EXPECT_GT(zlv::compareText("Abc", "abc"), 0);
    EXPECT_EQ(zlv::compareText("Abc", "Abc"), 0);
    // Case decides only between otherwise equal texts: Abc follows abc, yet precedes abd because c
    // precedes d.
    EXPECT_LT(zlv::compareText("Abc", "abd"), 0);
}

} // namespace
