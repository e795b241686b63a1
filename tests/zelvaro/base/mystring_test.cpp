/*
 * Pins down how mystring behaves at its edges: which values share a buffer and when they part, how
 * positions and counts out of range are treated, and how large the buffer is after each step.
 * SharesBufferWith() and GetAllocLength() make the storage visible, so many checks fail on a
 * needless copy or reallocation even when the text is right. The rest covers formatting and the
 * conversions between code pages 1252, 850 and UTF-16, with non-ASCII text written as bytes.
 */
#include "zelvaro/base/mystring.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using zelvaro::mystring;

namespace {

TEST(MyString, EmptyValuesShareTheOneEmptyBuffer)
{
    const mystring a, b("");
    // The cast chooses the const char* constructor; a null pointer counts as empty text.
    const mystring c(static_cast<const char*>(nullptr));
    mystring d = a;
    // Appending nothing must not give d a buffer of its own.
    d += "";
    d += mystring();
    EXPECT_TRUE(a.SharesBufferWith(b));
    EXPECT_TRUE(a.SharesBufferWith(c));
    EXPECT_TRUE(a.SharesBufferWith(d));
    EXPECT_EQ(a.GetAllocLength(), 0);
    mystring e("abc");
    e = a;
    EXPECT_TRUE(e.SharesBufferWith(a));
    e = "x";
    // Empty() goes back to the common buffer instead of keeping the one that held "x".
    e.Empty();
    EXPECT_TRUE(e.SharesBufferWith(a));
    EXPECT_EQ(a.c_str()[0], 0);
    EXPECT_TRUE(mystring('x', 0).SharesBufferWith(a));
    EXPECT_TRUE(mystring("abc", 0).SharesBufferWith(a));
}

TEST(MyString, CopiesShareUntilOneSideWrites)
{
    mystring a("hello");
    mystring b = a;
    EXPECT_TRUE(a.SharesBufferWith(b));
    b.MakeUpper();
    EXPECT_FALSE(a.SharesBufferWith(b));
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b, "HELLO");
    // Sharing survives many threads copying and dropping one value.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&a] {
            // 40000 copies over four threads: a share count that went wrong could free the buffer
            // while a still uses it.
            for (int i = 0; i < 10000; ++i) {
                mystring copy = a;
                (void)copy.GetLength();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(a, "hello");
}

TEST(MyString, LockedBuffersAreNeverShared)
{
    mystring a("locked");
    a.LockBuffer();
    // The holder of a locked buffer may write through its pointer, so a copy gets its own text at
    // once.
    mystring copy = a;
    EXPECT_FALSE(copy.SharesBufferWith(a));
    copy.SetAt(0, 'L');
    EXPECT_EQ(a, "locked");
    mystring other("z");
    a = other;   // copied into the locked value's own buffer
    EXPECT_FALSE(a.SharesBufferWith(other));
    EXPECT_EQ(a, "z");
    a.UnlockBuffer();
    mystring again = a;
    EXPECT_TRUE(again.SharesBufferWith(a));
}

TEST(MyString, FindAndExtraction)
{
    const mystring s("abcdef");
    EXPECT_EQ(s.Find("f", 6), -1);
    // The end of the text is a valid start, where only the empty text is found; 7 lies beyond it
    // and gives -1.
    EXPECT_EQ(s.Find("", 6), 6);
    EXPECT_EQ(s.Find('f', 6), -1);
    EXPECT_EQ(s.Find("cd"), 2);
    EXPECT_EQ(s.Find("", 7), -1);
    EXPECT_EQ(s.ReverseFind('a'), 0);
    // The first place in the text counts, not the order of the set: e at 4 comes before f at 5.
    EXPECT_EQ(s.FindOneOf("xfe"), 4);

    struct Case { mystring got; const char* want; };
    // Counts that are too large stop at the end, a start past it gives nothing, and a negative
    // count is none for Left() but the whole rest for Mid().
    const Case cases[] = {
        {s.Mid(2, 100), "cdef"}, {s.Mid(10, 2), ""}, {s.Left(-1), ""}, {s.Right(10), "abcdef"},
        {s.Mid(2), "cdef"}, {s.Mid(1, -1), "bcdef"}, {s.Right(2), "ef"}, {s.Left(3), "abc"},
        {s.SpanIncluding("cba"), "abc"}, {s.SpanExcluding("dx"), "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // A part that is the whole text is shared, not copied.
    EXPECT_TRUE(s.Right(10).SharesBufferWith(s));
    EXPECT_TRUE(s.Mid(0, 6).SharesBufferWith(s));
}

TEST(MyString, DeleteInsertReplace)
{
    mystring s("abcdef");
    // Delete() returns the length from before the removal, 6 here though "adef" has 4; Insert()
    // below returns the new one.
    EXPECT_EQ(s.Delete(1, 2), 6);
    EXPECT_EQ(s, "adef");
    s = "abcdef";
    s.Delete(4, 10);
    EXPECT_EQ(s, "abcd");
    s = "abc";
    EXPECT_EQ(s.Delete(7), 3);
    EXPECT_EQ(s, "abc");

    s = "ab";
    // Positions outside the text are moved to the nearer end: 100 appends, -5 puts in front.
    EXPECT_EQ(s.Insert(100, "x"), 3);
    EXPECT_EQ(s, "abx");
    s = "ab";
    s.Insert(-5, 'x');
    EXPECT_EQ(s, "xab");
    EXPECT_EQ(s.Insert(1, ""), 3);

    s = "abab";
    EXPECT_EQ(s.Replace("ab", "xyz"), 2);
    EXPECT_EQ(s, "xyzxyz");
    EXPECT_EQ(s.Replace("", "q"), 0);
    EXPECT_EQ(s, "xyzxyz");
    EXPECT_EQ(s.Replace("xyz", ""), 2);
    EXPECT_TRUE(s.IsEmpty());
    s = "aaa";
    EXPECT_EQ(s.Replace("aa", "b"), 1);   // not overlapping
    EXPECT_EQ(s, "ba");
    s = "a.b.c";
    EXPECT_EQ(s.Replace('.', ','), 2);
    // Replacing a character by itself counts as no change.
    EXPECT_EQ(s.Replace(',', ','), 0);
    EXPECT_EQ(s.Remove(','), 2);
    EXPECT_EQ(s, "abc");
    s.ReplaceRange(1, 1, "XY");
    EXPECT_EQ(s, "aXYc");
    // A shared value is left alone by a replace in the other.
    mystring t("abab");
    const mystring shared = t;
    t.Replace("b", "c");
    EXPECT_EQ(shared, "abab");
}

TEST(MyString, Trims)
{
    // form selects the overload in the switch below. Without an argument tabs and line ends go
    // too, and the order of the characters in a set doesn't matter.
    struct Case { const char* text; int form; const char* want; };
    const Case cases[] = {
        {" \t a b \r\n", 0, "a b \r\n"}, {" \t a b \r\n", 1, " \t a b"},
        {"--a--", 2, "a--"}, {"--a--", 3, "--a"},
        {"xyaxy", 4, "axy"}, {"xyaxy", 5, "xya"},
        {"ab", 6, "ab"}, {"a \t ", 7, "a \t"},
    };
    for (const auto& c : cases) {
        mystring s(c.text);
        switch (c.form) {
        case 0: s.TrimLeft(); break;
        case 1: s.TrimRight(); break;
        case 2: s.TrimLeft('-'); break;
        case 3: s.TrimRight('-'); break;
        case 4: s.TrimLeft("yx"); break;
        case 5: s.TrimRight("yx"); break;
        case 6: s.TrimLeft(""); s.TrimRight(""); break;   // an empty set removes nothing
        case 7: s.TrimRight(' '); break;                    // blanks only, not tabs
        }
        EXPECT_EQ(s, c.want) << c.text << " form " << c.form;
    }
}

TEST(MyString, GrowthAndBuffers)
{
    mystring s("ab");
    s += "cd";
    EXPECT_EQ(s.GetAllocLength(), 4);   // exactly the length, no reserve
    char* p = s.GetBuffer(10);
    EXPECT_EQ(s.GetAllocLength(), 10);
    p[0] = 'x';
    p[1] = 'y';
    // ReleaseBuffer() without a length looks for this zero byte, so the length becomes 2 while the
    // 10 allocated stay.
    p[2] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s, "xy");
    s += 'z';
    EXPECT_EQ(s.GetAllocLength(), 10);   // appended in place
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 3);
    // The first three characters survive and the length is 5 at once, so only the two new places
    // are written.
    char* q = s.GetBufferSetLength(5);
    q[3] = 'u';
    q[4] = 'v';
    EXPECT_EQ(s, "xyzuv");
    // Source and target are the same buffer, which has to grow from 5 to 10 while it is being
    // read.
    s += s;
    EXPECT_EQ(s, "xyzuvxyzuv");
    EXPECT_EQ(mystring("ab") + "c" + 'd' + mystring("e"), "abcde");
    EXPECT_EQ('a' + mystring("b"), "ab");
    EXPECT_EQ("a" + mystring("b"), "ab");
    EXPECT_TRUE((mystring() + "").IsEmpty());

    // Embedded zero bytes count in the length.
    const mystring z("a\0b", 3);
    EXPECT_EQ(z.GetLength(), 3);
    EXPECT_EQ(z[3], 0);
    EXPECT_EQ(z[-1], 0);   // never read outside the text
}

TEST(MyString, FormatSizesItsBufferExactly)
{
    mystring s;
    // The double nearest to 1.005 lies just below it, hence "1.00".
    s.Format("%s-%05d-%.2f", "abc", 42, 1.005);
    EXPECT_EQ(s, "abc-00042-1.00");
    const std::string big(100000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 100002);
    EXPECT_EQ(s.str(), "<" + big + ">");
    const char* volatile none = nullptr;
    mystring fresh;
    fresh.Format("%s", static_cast<const char*>(none));
    // A null argument is printed as "(null)", six characters.
    EXPECT_EQ(fresh.GetAllocLength(), 6);
    s.Format("%d", 5);   // a buffer that is large enough is kept
    EXPECT_EQ(s, "5");
    EXPECT_EQ(s.GetAllocLength(), 100002);

    mystring m;
    // Inserts go by number, not by order; !d! gives a printf format, %n a line break, %% a percent
    // sign. %0 ends the text, so " weg" is dropped but the blank before it stays.
    EXPECT_TRUE(m.FormatMessage("%2 und %1!d!%n%% %0 weg", 7, "zwei"));
    EXPECT_EQ(m, "zwei und 7\n% ");
    EXPECT_FALSE(m.FormatMessage("%1!n!", 3));   // never a writing conversion
    // A refused format leaves the earlier text in place.
    EXPECT_EQ(m, "zwei und 7\n% ");
    EXPECT_FALSE(m.FormatMessage("%2", "only the second"));
}

TEST(MyString, CaseAndCodePages)
{
    mystring s("\xE4pfel \xC4RGER \xDF");   // äpfel ÄRGER ß
    // ß has no capital in code page 1252 and stays as it is.
    s.MakeUpper();
    EXPECT_EQ(s, "\xC4PFEL \xC4RGER \xDF");
    s.MakeLower();
    EXPECT_EQ(s, "\xE4pfel \xE4rger \xDF");
    s.MakeReverse();
    EXPECT_EQ(s, "\xDF regr\xE4 lefp\xE4");

    mystring oem("\xC4\xD6\xDC\xE4\xF6\xFC\xDF");   // ÄÖÜäöüß in 1252
    oem.AnsiToOem();
    EXPECT_EQ(oem, "\x8E\x99\x9A\x84\x94\x81\xE1");   // the same in code page 850
    oem.OemToAnsi();
    EXPECT_EQ(oem, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF");

    const char16_t wide[] = u"\u00C4b\u20AC";   // Ä, b, €
    const mystring w(wide);
    EXPECT_EQ(w.GetLength(), 3);
    // Two bytes are set aside for each UTF-16 unit, 3 * 2 = 6, though only 3 are used.
    EXPECT_EQ(w.GetAllocLength(), 6);
    EXPECT_EQ(w, "\xC4" "b\x80");
    // A character that code page 1252 lacks becomes a question mark.
    EXPECT_EQ(mystring(u"\u4E2D"), "?");

    char out[3];
    // Three bytes hold two characters and the closing zero, so the € is cut off. The result counts
    // the zero, as it does for "\x80x" below: 2 + 1 = 3.
    EXPECT_EQ(zelvaro::WideToMultiByte(wide, out, sizeof out), 3);
    EXPECT_STREQ(out, "\xC4" "b");
    char16_t back[8];
    EXPECT_EQ(zelvaro::MultiByteToWide("\x80x", back, 8), 3);
    EXPECT_EQ(back[0], u'\u20AC');
    EXPECT_EQ(zelvaro::MultiByteToWide("abc", back, 0), 0);
}

} // namespace
