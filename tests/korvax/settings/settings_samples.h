/*
 * Supplies each settings kind as an object and, separately, as the bytes that object should
 * produce. MakeSample fills the common fields and leaves the rest to Sample<T>::Set, while
 * SampleBytes joins EntryHeader and Sample<T>::Body into the matching stream. Set, Body and Check
 * of a kind repeat the same values by hand, so a change to one must be carried into the other two.
 * The same holds for the description and the flags 0x40, which stand in both MakeSample and
 * SampleBytes.
 */
#pragma once
// One sample entry per settings kind: how to fill it, its own fields as bytes
// built from the stored-form table, and the check that a read gave them back.

#include <gtest/gtest.h>

#include "korvax/settings/settings_records.h"
#include "korvax/settings/test_bytes.h"

namespace korvax::test {

// The header rows of an entry stream for any header version.
inline TestBytes EntryHeader(int32_t entryVersion, int32_t headerVersion, int32_t owner, std::string_view name,
                             std::string_view description, int32_t flags)
{
    TestBytes b;
    // These three words are there for each header version, because a reader needs them to decide
    // how to go on. With a four-letter name and description the header takes 32 bytes in version
    // 1, 36 in version 2 and 12 from version 3 on.
    b.i32(0x41524D59).i32(entryVersion).i32(headerVersion);
    if (headerVersion <= 2) {
        b.i32(owner).str(name).str(description);
        if (headerVersion > 1)
            b.i32(flags);
    }
    return b;
}

// Only declared, so a type added to AllSettingsKinds without its own specialization fails to
// compile instead of going untested.
template <class T>
struct Sample;

template <>
struct Sample<TDBFieldConfigData> {
    static void Set(TDBFieldConfigData& e)
    {
        e.Fields.Add("NAME");
        e.Fields.Add("ORT");
    }
    // The version parameter is unnamed because the fields have the same form in each entry
    // version. Only TEmailData makes a difference here.
    static TestBytes Body(int32_t) { return TestBytes().list("NAME", "ORT"); }
    static void Check(const TDBFieldConfigData& e) { EXPECT_EQ(e.Fields.Items(), (std::vector<std::string>{"NAME", "ORT"})); }
};

template <>
struct Sample<TClipBoardData> {
    static void Set(TClipBoardData& e)
    {
        e.Fields.Add("KONTO");
        e.RecordEnd = SeparatorSemicolon;
        e.FieldEnd = SeparatorTab;
    }
    // The record separator comes before the field separator. Set uses the named constants and the
    // bytes are plain numbers, so a renumbered constant would be noticed.
    static TestBytes Body(int32_t) { return TestBytes().u8(3).u8(1).list("KONTO"); }
    static void Check(const TClipBoardData& e)
    {
        EXPECT_EQ(e.Fields.Items(), std::vector<std::string>{"KONTO"});
        EXPECT_EQ(e.RecordEnd, 3);
        EXPECT_EQ(e.FieldEnd, 1);
    }
};

template <>
struct Sample<TFileExpData> {
    // The zero byte in the middle shows that the definition is handled by length. Treated as a C
    // string it would end after two bytes.
    static void Set(TFileExpData& e) { e.Definition = {'O', 'D', '\0', 'B', 'C'}; }
    // The explicit length 5 is needed, since a string_view made from the bare literal would stop
    // at the zero byte.
    static TestBytes Body(int32_t) { return TestBytes().i32(5).raw(std::string_view("OD\0BC", 5)); }
    static void Check(const TFileExpData& e)
    {
        EXPECT_EQ(e.DefinitionLength(), 5);
        EXPECT_EQ(std::string(e.Definition.begin(), e.Definition.end()), std::string("OD\0BC", 5));
    }
};

template <>
struct Sample<TEmailData> {
    static void Set(TEmailData& e)
    {
        e.AddressFields.Add("EMAIL");
        e.Subject = "Rechnung";
        e.Message = "Guten Tag";
        e.Attachment = "/tmp/r.pdf";
        e.MailFlags = TEmailData::FlagAttachment | TEmailData::FlagTemplate;
    }
    // Address fields are on the stream from entry version 2 on.
    static TestBytes Body(int32_t entryVersion)
    {
        TestBytes b;
        if (entryVersion >= 2)
            b.list("EMAIL");
        // The 6 is the two flags of Set combined, written as a number so that the test does not
        // depend on the constants.
        return b.str("Rechnung").str("Guten Tag").str("/tmp/r.pdf").i32(6);
    }
    static void Check(const TEmailData& e)
    {
        // Relies on EntryVersion still being the one read from the stream, so it must be called
        // before the entry is written.
        if (e.EntryVersion >= 2)
            EXPECT_EQ(e.AddressFields.Items(), std::vector<std::string>{"EMAIL"});
        else
            EXPECT_EQ(e.AddressFields.Count(), 0);
        EXPECT_EQ(e.Subject, "Rechnung");
        EXPECT_EQ(e.Message, "Guten Tag");
        EXPECT_EQ(e.Attachment, "/tmp/r.pdf");
        EXPECT_EQ(e.MailFlags, 6);
    }
};

template <>
struct Sample<TReplaceData> {
    static void Set(TReplaceData& e)
    {
        e.Fields.Add("STATUS");
        e.Fields.Add("NOTIZ");
        e.ReplaceText = "erledigt";
        e.ReplaceOption = 3;
    }
    // The names go out in the order Set added them, not sorted, so STATUS comes before NOTIZ.
    static TestBytes Body(int32_t) { return TestBytes().list("STATUS", "NOTIZ").str("erledigt").i32(3); }
    static void Check(const TReplaceData& e)
    {
        EXPECT_EQ(e.Fields.Items(), (std::vector<std::string>{"STATUS", "NOTIZ"}));
        EXPECT_EQ(e.ReplaceText, "erledigt");
        EXPECT_EQ(e.ReplaceOption, 3);
    }
};

template <>
struct Sample<TCalcData> {
    static void Set(TCalcData& e)
    {
        e.Script = "\\set{SUMME|=|0}";
        // Uses bits in two different bytes, so flags cut down to one byte would come back as 1.
        e.CalcFlags = 0x101;
    }
    static TestBytes Body(int32_t) { return TestBytes().str("\\set{SUMME|=|0}").i32(0x101); }
    static void Check(const TCalcData& e)
    {
        EXPECT_EQ(e.Script, "\\set{SUMME|=|0}");
        EXPECT_EQ(e.CalcFlags, 0x101);
    }
};

// A filled entry of a kind with a name and owner.
template <class T>
T MakeSample(std::string_view name, int32_t owner = -1)
{
    T entry;
    entry.Name = std::string(name);
    entry.Description = "Beschreibung";
    entry.Owner = owner;
    entry.Flags = 0x40;
    Sample<T>::Set(entry);
    return entry;
}

// Its stream form as the tables give it.
template <class T>
TestBytes SampleBytes(std::string_view name, int32_t owner = -1)
{
    // Header version 2 is fixed here because it is the one Write produces, whatever an entry was
    // read with.
    return EntryHeader(T::CurrentVersion, 2, owner, name, "Beschreibung", 0x40).append(Sample<T>::Body(T::CurrentVersion));
}

using AllSettingsKinds =
    ::testing::Types<TDBFieldConfigData, TClipBoardData, TFileExpData, TEmailData, TReplaceData, TCalcData>;

} // namespace korvax::test
