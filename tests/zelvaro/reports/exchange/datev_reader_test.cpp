// Reading the DATEV files: the worked record back, the sides, the codes,
// the end of the booking data, and the malformed lengths, digit runs and
// codes that are refused.
#include <gtest/gtest.h>

#include <string>

#include "zelvaro/reports/exchange/datev_format.h"
#include "zelvaro/reports/exchange/datev_reader.h"

using namespace zelvaro::exchange;

namespace {

// A data file: a header of the right size, the records, the padding.
std::string DataFile(const std::string& records)
{
    // The header is mere filler of the right size. ReadDatevBookings gets the year as an argument,
    // so these tests need no valid header contents.
    DatevDataWriter writer(std::string(kDatevHeaderSize, 'H'));
    writer.Append(records);
    return writer.Finish();
}

// The codes 0xBD, 0x1E and 0xB3 open texts that run up to 0x1C, while l, a, d and e are followed
// by digits that end at the next code. The final y closes the record.
const char kWorked[] = "+11900l3a8400\xBDRE-12/ae\x1C" "d0503e1200\x1EMiete Maerz\x1C\xB3" "EUR\x1Cy";

} // namespace

TEST(DatevReader, WorkedRecordGivesTheRawBooking)
{
    // x opens the total and z ends the data. The total must not show up as a booking of its own.
    const DatevReadResult result = ReadDatevBookings(DataFile(std::string(kWorked) + "x11900yz"), 2024);
    ASSERT_EQ(result.bookings.size(), 1u);
    EXPECT_FALSE(result.stopped);
    const DatevRawBooking& b = result.bookings[0];
    EXPECT_EQ(b.amount, "119.00");
    EXPECT_EQ(b.soll, "1200");
    EXPECT_EQ(b.haben, "8400");
    EXPECT_EQ(b.taxKey, "3");
    EXPECT_EQ(b.receipt, "RE-12/ae");
    EXPECT_EQ(b.date, "05.03.2024");
    EXPECT_EQ(b.text, "Miete Maerz");

    // Any sign but "+" swaps the sides; the amount stays positive.
    std::string minus = kWorked;
    minus[0] = '-';
    // The total opens with w this time, the code of a negative total, and must end the data just
    // as x does.
    const DatevReadResult swapped = ReadDatevBookings(DataFile(minus + "w11900yz"), 2024);
    ASSERT_EQ(swapped.bookings.size(), 1u);
    EXPECT_EQ(swapped.bookings[0].soll, "8400");
    EXPECT_EQ(swapped.bookings[0].haben, "1200");
    EXPECT_EQ(swapped.bookings[0].amount, "119.00");
}

TEST(DatevReader, WhatTheExportWritesReadsBack)
{
    DatevRecord record;
    record.grossCents = 123456789;
    record.taxKey = "9";
    record.haben = 1200;
    record.soll = 4930;
    record.receipt = "K-7";
    // Comes back as "Buero & Co 50%": the export spells out the ü and leaves out the full stop,
    // but keeps "&" and "%".
    record.text = "B\xFCro & Co. 50%";
    record.day = 9;
    record.month = 11;
    DatevDataWriter writer(std::string(kDatevHeaderSize, 'H'));
    // Enough records to cross several blocks.
    for (int i = 0; i < 20; ++i) writer.Append(DatevRecordBytes(record) + (i == 19 ? DatevTotalBytes(0) : ""));
    const DatevReadResult result = ReadDatevBookings(writer.Finish(), 2031);
    ASSERT_EQ(result.bookings.size(), 20u);
    for (const DatevRawBooking& b : result.bookings) {
        EXPECT_EQ(b.amount, "1234567.89");
        EXPECT_EQ(b.soll, "4930");
        EXPECT_EQ(b.haben, "1200");
        EXPECT_EQ(b.taxKey, "9");
        EXPECT_EQ(b.receipt, "K-7");
        EXPECT_EQ(b.text, "Buero & Co 50%");
        EXPECT_EQ(b.date, "09.11.2031");
    }
}

TEST(DatevReader, FieldsAndCodes)
{
    const struct {
        const char* name;
        // A std::string and not a plain pointer, because one case holds zero bytes. That case
        // gives its length of 9 explicitly, as the text would otherwise end at the first zero.
        std::string records;
        size_t count;
        // True if reading broke off at an unknown code or inside an unfinished record. Bookings
        // completed before that point are kept; what follows is not read.
        bool stopped;
        // Records left out because a run of digits was too long. Unlike a stop, this costs just
        // the one record: after the account of 10 digits the next record is still read.
        int dropped;
    } cases[] = {
        {"total record ends the data", std::string(kWorked) + "x1yz" + kWorked, 1, false, 0},
        {"total first", "x0yz", 0, false, 0},
        {"negative total first", "w5yz", 0, false, 0},
        {"no records", "", 0, false, 0},
        {"skipped codes", "+1h1j22k333m4n5\xB4t\x1C\xB7t\x1C\xBAt\x1C\xBBt\x1C\xBCt\x1C\xBEt\x1C\xB8t\x1C!a1e2y", 1,
         false, 0},
        {"zero bytes inside a record", std::string("+1a1\0\0e2y", 9), 1, false, 0},
        {"unknown code drops its record", std::string(kWorked) + "+1a1?e2y" + kWorked, 1, true, 0},
        {"record cut by the end", "+1a1e2", 0, true, 0},
        {"amount over 15 digits", "+1234567890123456a1e2y+1a1e2y", 1, false, 1},
        {"amount of 15 digits", "+123456789012345a1e2y", 1, false, 0},
        {"account over 9 digits", "+1a1234567890e2y+1a1e2y", 1, false, 1},
        {"date over 4 digits", "+1a1e2d01012y", 0, false, 1},
        {"key over 4 digits", "+1a1e2l12345y", 0, false, 1},
        {"0xFF ends the data", "\xFF+1a1e2y", 0, false, 0},
    };
    for (const auto& c : cases) {
        const DatevReadResult result = ReadDatevBookings(DataFile(c.records), 2024);
        EXPECT_EQ(result.bookings.size(), c.count) << c.name;
        EXPECT_EQ(result.stopped, c.stopped) << c.name;
        EXPECT_EQ(result.dropped, c.dropped) << c.name;
    }
}

TEST(DatevReader, ValuesOfTheFields)
{
    // The first record fills the fields with unusual values, the second opens date, key and text
    // with too little or nothing in them, and the third has a date of two digits.
    const DatevReadResult result =
        ReadDatevBookings(DataFile("+5a0001e01200d503l40\x1E\x94l\x81" "ber\x1Cy+d1l\x1E\x1Cy+7d12y"), 2006);
    ASSERT_EQ(result.bookings.size(), 3u);
    const DatevRawBooking& a = result.bookings[0];
    EXPECT_EQ(a.amount, "0.05");
    // Accounts stay text, so leading zeros are kept: 0001 does not become 1.
    EXPECT_EQ(a.haben, "0001");
    EXPECT_EQ(a.soll, "01200");
    // The last two digits are the month and the rest is the day. 503 is therefore 5 and 03, and
    // the day gets no leading zero.
    EXPECT_EQ(a.date, "5.03.2006");
    EXPECT_EQ(a.taxKey, "40");
    // The text comes in the OEM code page: 0x94 is "ö", 0x81 "ü".
    EXPECT_EQ(a.text, "\xF6l\xFC" "ber");
    // No amount reads as 0; an empty key sets nothing; fields never given
    // stay empty.
    const DatevRawBooking& b = result.bookings[1];
    EXPECT_EQ(b.amount, "0.00");
    EXPECT_EQ(b.taxKey, "");
    EXPECT_EQ(b.soll, "");
    EXPECT_EQ(b.haben, "");
    EXPECT_EQ(b.date, "");
    EXPECT_EQ(b.text, "");
    // A date of two digits is no date.
    EXPECT_EQ(result.bookings[2].date, "");
}

TEST(DatevReader, AdministrationFile)
{
    DatevHeader header;
    header.carrier = 5;
    header.adviser = 1;
    header.client = 2;
    header.accounting = 3;
    // Start and end lie in different years, so the year 2024 read below can come just from the
    // start date.
    header.start = {5, 3, 2024};
    header.end = {6, 3, 2025};
    std::string file = DatevAdministrationFile(header, 4);
    DatevAdministration read;
    std::string error;
    ASSERT_TRUE(ReadDatevAdministration(file, read, error)) << error;
    EXPECT_EQ(read.dataFileNumber, 1);
    EXPECT_EQ(read.year, 2024);
    EXPECT_EQ(DatevDataFileName(read.dataFileNumber), "ED00001");
    // The number is padded to five digits, so 1 gives ED00001 while 12345 fills the name
    // completely.
    EXPECT_EQ(DatevDataFileName(12345), "ED12345");

    // The five digits at offset 129 are the number of the data file. A value other than the
    // default 1 proves that it is read from there.
    file.replace(129, 5, "00042");
    ASSERT_TRUE(ReadDatevAdministration(file, read, error));
    EXPECT_EQ(read.dataFileNumber, 42);

    // Wrong lengths and fields that are no digits are refused.
    for (const std::string& bad : {file.substr(0, 255), file + " ", std::string(), file.substr(0, 128) + file.substr(0, 128),
                                   std::string(file).replace(131, 1, " "), std::string(file).replace(164, 1, "X")}) {
        // Emptied each time, so that the message of the previous refusal cannot pass for the one
        // expected now.
        error.clear();
        // The first half written twice has the right length of 256 bytes and is still refused, so
        // length alone is not enough. The last two inputs damage one digit each, at offset 131
        // inside the file number and at offset 164.
        EXPECT_FALSE(ReadDatevAdministration(bad, read, error));
        EXPECT_EQ(error, "Ung\xFCltiges Dateiformat.");
    }

    // Zero is a multiple of 256 too, but a data file needs at least one block.
    EXPECT_FALSE(IsDatevDataLength(0));
    EXPECT_FALSE(IsDatevDataLength(300));
    EXPECT_FALSE(IsDatevDataLength(255));
    EXPECT_TRUE(IsDatevDataLength(256));
    EXPECT_TRUE(IsDatevDataLength(1024));
}
