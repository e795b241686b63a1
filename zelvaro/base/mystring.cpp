/*
 * Keeps byte strings in counted heap blocks: a header with count, length and capacity, then the
 * text and a zero byte. Copies share a block until one of them changes, so methods that write in
 * place first call copyBeforeWrite or test the count themselves. A count above 1 means shared and
 * 1 a sole owner; -1 marks either a locked block, which is never shared, or the one static empty
 * buffer, which is never freed. Formatting builds its text apart from the value and assigns it at
 * the end.
 */
#include "zelvaro/base/mystring.h"

#include "platform/text.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <new>
#include <vector>

namespace zelvaro {
namespace {

// One below the largest int, so that a length plus its terminating zero still fits an int.
constexpr int kMaxLength = 2147483646;

// The one empty buffer: count -1, length 0, capacity 0 and its zero byte.
struct EmptyBuffer {
    // These fields stand before the bytes in the same order as the header that allocate fills,
    // because header() is also used on this buffer. With a count of -1 it is never counted:
    // copying an empty value goes through assignCopy with count 0 and touches no counter.
    int32_t refs = -1;
    int32_t length = 0;
    int32_t capacity = 0;
    char zero[4] = {0, 0, 0, 0};
};
EmptyBuffer emptyBuffer;

char* emptyData() { return emptyBuffer.zero; }

// The no-break space of 1252 (0xA0) is not in the set, so trimming keeps it.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Measures up to the first zero byte. Null counts as length 0, which lets callers hand a null text
// to assignCopy, where a count of 0 returns before the pointer is read.
int textLength(const char* text)
{
    if (!text) return 0;
    const size_t n = std::strlen(text);
    if (n > static_cast<size_t>(kMaxLength)) throw std::bad_alloc();
    return static_cast<int>(n);
}

// Byte tables between 1252 and the German OEM code page 850, built once
// through iconv; bytes without a counterpart become "?".
struct OemTables {
    unsigned char toOem[256];
    unsigned char toAnsi[256];
};

// The lower 128 bytes map to themselves. Each upper byte starts as "?" and is replaced only when
// iconv turns it into exactly one byte; if the converter cannot be opened, the upper half stays
// "?".
void fillTable(unsigned char* table, const char* from, const char* to)
{
    iconv_t cd = iconv_open(to, from);
    for (int i = 0; i < 256; ++i) {
        table[i] = i < 128 ? static_cast<unsigned char>(i) : '?';
        if (i < 128 || cd == reinterpret_cast<iconv_t>(-1)) continue;
        char in = static_cast<char>(i);
        char out[8];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // Resets the converter, so that a byte that failed leaves no state behind for the next
        // one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outPtr - out == 1)
            table[i] = static_cast<unsigned char>(out[0]);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

const OemTables& oemTables()
{
    // Threads may ask at the same time: one fills both tables while the others wait, and
    // afterwards the tables are only read.
    static OemTables tables;
    static std::once_flag once;
    std::call_once(once, [] {
        fillTable(tables.toOem, "CP1252", "CP850");
        fillTable(tables.toAnsi, "CP850", "CP1252");
    });
    return tables;
}

// Converts UTF-16 into 1252; a pair of surrogates is one character, and what
// 1252 cannot hold becomes "?". Gives the bytes written (no terminator).
int convertWide(const char16_t* wide, int count, char* out)
{
    int written = 0;
    for (int i = 0; i < count; ++i) {
        char32_t cp = wide[i];
        // A pair needs both halves inside count. 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and the extra ++i skips the second half. The output therefore never has
        // more bytes than the input has units.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        out[written++] = zlv::cp1252FromCodePoint(cp);
    }
    return written;
}

int wideLength(const char16_t* wide)
{
    if (!wide) return 0;
    int n = 0;
    while (wide[n]) ++n;
    return n;
}

} // namespace

// --- buffers -----------------------------------------------------------------

char* mystring::allocate(int length)
{
    // Length 0 yields the static buffer, so an allocated block starts with a capacity of at least
    // 1. Otherwise the new block belongs to one owner and already has its length and terminator,
    // but the text bytes are unset until the caller fills them.
    if (length < 0 || length > kMaxLength) throw std::bad_alloc();
    if (length == 0) return emptyData();
    void* block = std::malloc(sizeof(Header) + static_cast<size_t>(length) + 1);
    if (!block) throw std::bad_alloc();
    Header* h = static_cast<Header*>(block);
    h->refs = 1;
    h->length = length;
    h->capacity = length;
    char* data = reinterpret_cast<char*>(h + 1);
    data[length] = 0;
    return data;
}

bool mystring::isSharedEmpty() const { return data_ == emptyData(); }

void mystring::release()
{
    if (isSharedEmpty()) return;
    Header* h = header();
    // The last owner brings the count to 0. A locked block goes from -1 to -2, so the test for <=
    // 0 frees it as well.
    if (__atomic_sub_fetch(&h->refs, 1, __ATOMIC_ACQ_REL) <= 0) std::free(h);
    data_ = emptyData();
}

// Gives the value count bytes of text, zero bytes included. It writes in place when the block is
// not shared and large enough, which also keeps a locked block locked; a locked block that is too
// small is replaced by an unlocked one.
void mystring::assignCopy(const char* text, int count)
{
    if (count == 0) {
        // A locked buffer stays with its value; anything else goes.
        if (header()->refs == -1 && !isSharedEmpty()) {
            header()->length = 0;
            data_[0] = 0;
        } else {
            release();
        }
        return;
    }
    if (header()->refs > 1 || header()->capacity < count) {
        char* fresh = allocate(count);   // may throw; the old buffer stays
        // The text may lie inside the old block, so it is copied before release can free that
        // block.
        std::memmove(fresh, text, static_cast<size_t>(count));
        release();
        data_ = fresh;
    } else {
        // memmove, because the text may be a part of this same buffer.
        std::memmove(data_, text, static_cast<size_t>(count));
    }
    header()->length = count;
    data_[count] = 0;
}

// Leaves the value with a block no other value shares. Counts of 1 and -1 pass through unchanged,
// so a locked block is edited where it lies. The static buffer passes too, which means callers
// must not write to an empty value afterwards.
void mystring::copyBeforeWrite()
{
    if (header()->refs <= 1) return;
    const int n = header()->length;
    char* fresh = allocate(n);
    std::memcpy(fresh, data_, static_cast<size_t>(n) + 1);
    release();
    data_ = fresh;
}

// Only for a value that still holds the static buffer: data_ is overwritten without a release. The
// operators below call it on a fresh result, so that both parts need just one allocation.
void mystring::concatInto(const char* a, int na, const char* b, int nb)
{
    if (static_cast<int64_t>(na) + nb > kMaxLength) throw std::bad_alloc();
    const int n = na + nb;
    if (n == 0) return;
    data_ = allocate(n);
    std::memcpy(data_, a, static_cast<size_t>(na));
    std::memcpy(data_ + na, b, static_cast<size_t>(nb));
}

// The new block is exactly as large as the joined text, with no reserve for growth. Repeated
// appends therefore allocate and copy each time, unless GetBuffer or an earlier longer value left
// spare capacity.
void mystring::appendBytes(const char* text, int count)
{
    if (count == 0) return;
    const int length = header()->length;
    if (static_cast<int64_t>(length) + count > kMaxLength) throw std::bad_alloc();
    if (header()->refs <= 1 && length + count <= header()->capacity) {
        std::memmove(data_ + length, text, static_cast<size_t>(count));
        header()->length = length + count;
        data_[length + count] = 0;
        return;
    }
    char* fresh = allocate(length + count);
    std::memcpy(fresh, data_, static_cast<size_t>(length));
    std::memcpy(fresh + length, text, static_cast<size_t>(count));
    release();
    data_ = fresh;
}

// Converts into a new block even when the old one would be large enough, so assigning a non-empty
// wide text to a locked value leaves it unlocked.
void mystring::assignWide(const char16_t* wide, int count)
{
    if (count <= 0) {
        assignCopy("", 0);
        return;
    }
    // Room for two bytes per wide character, as the conversion may need.
    if (count > kMaxLength / 2) throw std::bad_alloc();
    char* fresh = allocate(count * 2);
    const int n = convertWide(wide, count, fresh);
    fresh[n] = 0;
    // allocate set the length to the full room; the real one is what the conversion wrote.
    reinterpret_cast<Header*>(fresh)[-1].length = n;
    release();
    data_ = fresh;
}

// --- construction and assignment --------------------------------------------

mystring::mystring() : data_(emptyData()) {}

// Shares the block by raising its count. A locked source (-1) gets a real copy instead, because
// its owner may write through the pointer from LockBuffer at any time without a copyBeforeWrite.
mystring::mystring(const mystring& other) : data_(emptyData())
{
    if (other.header()->refs >= 0) {
        __atomic_add_fetch(&other.header()->refs, 1, __ATOMIC_RELAXED);
        data_ = other.data_;
    } else {
        assignCopy(other.data_, other.GetLength());
    }
}

// Takes over the block and leaves the source empty. A locked or empty source is copied and keeps
// its value, since the lock holder still relies on that buffer.
mystring::mystring(mystring&& other) noexcept : data_(emptyData())
{
    if (other.header()->refs >= 0) {
        data_ = other.data_;
        other.data_ = emptyData();
    } else {
        assignCopy(other.data_, other.GetLength());
    }
}

mystring::mystring(const char* text) : data_(emptyData()) { assignCopy(text, textLength(text)); }

// Takes count bytes as they are, zero bytes included, so the text needs no terminator. Null or a
// count of 0 or less gives an empty value.
mystring::mystring(const char* text, int count) : data_(emptyData())
{
    if (text && count > 0) assignCopy(text, count);
}

mystring::mystring(char ch, int repeat) : data_(emptyData())
{
    if (repeat <= 0) return;
    data_ = allocate(repeat);
    std::memset(data_, static_cast<unsigned char>(ch), static_cast<size_t>(repeat));
}

mystring::mystring(const std::string& text) : data_(emptyData())
{
    if (text.size() > static_cast<size_t>(kMaxLength)) throw std::bad_alloc();
    assignCopy(text.data(), static_cast<int>(text.size()));
}

mystring::mystring(std::string_view text) : data_(emptyData())
{
    if (text.size() > static_cast<size_t>(kMaxLength)) throw std::bad_alloc();
    assignCopy(text.data(), static_cast<int>(text.size()));
}

mystring::mystring(const char16_t* wide) : data_(emptyData()) { assignWide(wide, wideLength(wide)); }

mystring::mystring(const char16_t* wide, int count) : data_(emptyData())
{
    if (wide) assignWide(wide, count);
}

mystring::~mystring() { release(); }

mystring& mystring::operator=(const mystring& other)
{
    if (data_ == other.data_) return *this;
    const bool targetLocked = header()->refs < 0 && !isSharedEmpty();
    // A locked target receives the bytes in its own buffer when they fit, so a pointer from
    // LockBuffer stays valid. A locked or empty source cannot be shared and is copied too.
    if (targetLocked || other.header()->refs < 0) {
        assignCopy(other.data_, other.GetLength());
    } else {
        __atomic_add_fetch(&other.header()->refs, 1, __ATOMIC_RELAXED);
        release();
        data_ = other.data_;
    }
    return *this;
}

mystring& mystring::operator=(mystring&& other) noexcept
{
    if (this == &other || data_ == other.data_) return *this;
    const bool targetLocked = header()->refs < 0 && !isSharedEmpty();
    if (targetLocked || other.header()->refs < 0) {
        // The operator may not throw, so when the copy finds no memory the target keeps its old
        // value.
        try {
            assignCopy(other.data_, other.GetLength());
        } catch (...) {
        }
    } else {
        release();
        data_ = other.data_;
        other.data_ = emptyData();
    }
    return *this;
}

mystring& mystring::operator=(const char* text)
{
    assignCopy(text, textLength(text));
    return *this;
}

mystring& mystring::operator=(char ch)
{
    assignCopy(&ch, 1);
    return *this;
}

mystring& mystring::operator=(const std::string& text)
{
    if (text.size() > static_cast<size_t>(kMaxLength)) throw std::bad_alloc();
    assignCopy(text.data(), static_cast<int>(text.size()));
    return *this;
}

mystring& mystring::operator=(const char16_t* wide)
{
    assignWide(wide, wideLength(wide));
    return *this;
}

mystring& mystring::operator+=(const mystring& text)
{
    // Appending a value to itself: the source must survive a new buffer.
    if (text.data_ == data_) {
        const mystring keep(text);
        appendBytes(keep.data_, keep.GetLength());
    } else {
        appendBytes(text.data_, text.GetLength());
    }
    return *this;
}

mystring& mystring::operator+=(const char* text)
{
    const int n = textLength(text);
    // The text may point into this value's own bytes, up to its terminator; it is then appended
    // from a separate copy.
    if (n && text >= data_ && text <= data_ + GetLength()) {
        const mystring keep(text, n);
        appendBytes(keep.data_, n);
    } else {
        appendBytes(text, n);
    }
    return *this;
}

mystring& mystring::operator+=(char ch)
{
    appendBytes(&ch, 1);
    return *this;
}

mystring operator+(const mystring& a, const mystring& b)
{
    mystring r;
    r.concatInto(a.c_str(), a.GetLength(), b.c_str(), b.GetLength());
    return r;
}

mystring operator+(const mystring& a, const char* b)
{
    mystring r;
    r.concatInto(a.c_str(), a.GetLength(), b ? b : "", textLength(b));
    return r;
}

mystring operator+(const char* a, const mystring& b)
{
    mystring r;
    r.concatInto(a ? a : "", textLength(a), b.c_str(), b.GetLength());
    return r;
}

mystring operator+(const mystring& a, char b)
{
    mystring r;
    r.concatInto(a.c_str(), a.GetLength(), &b, 1);
    return r;
}

mystring operator+(char a, const mystring& b)
{
    mystring r;
    r.concatInto(&a, 1, b.c_str(), b.GetLength());
    return r;
}

// --- access ------------------------------------------------------------------

char mystring::operator[](int index) const
{
    // An index equal to the length is allowed and reads the terminating zero.
    assert(index >= 0 && index <= GetLength());
    if (index < 0 || index > GetLength()) return 0;
    return data_[index];
}

void mystring::SetAt(int index, char ch)
{
    assert(index >= 0 && index < GetLength());
    if (index < 0 || index >= GetLength()) return;
    copyBeforeWrite();
    data_[index] = ch;
}

// The comparison ends at the first zero byte on either side, even if the stored length goes
// further. Null compares as an empty text.
int mystring::Compare(const char* text) const
{
    return std::strcmp(data_, text ? text : "");   // strcmp compares as unsigned bytes
}

// --- searching ---------------------------------------------------------------

int mystring::Find(char ch, int start) const
{
    // Searches by length, so a zero byte inside the text does not stop it, and the terminator
    // itself is never found.
    const int n = GetLength();
    if (start < 0) start = 0;
    if (start >= n) return -1;
    const void* hit = std::memchr(data_ + start, static_cast<unsigned char>(ch), static_cast<size_t>(n - start));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - data_) : -1;
}

int mystring::Find(const char* text, int start) const
{
    const int n = GetLength();
    if (start < 0) start = 0;
    // A start at the very end is still valid: an empty or null text is found there, at position n.
    if (start > n) return -1;
    const std::string_view hay(data_, static_cast<size_t>(n));
    const size_t pos = hay.find(text ? text : "", static_cast<size_t>(start));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int mystring::ReverseFind(char ch) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (data_[i] == ch) return i;
    return -1;
}

int mystring::FindOneOf(const char* set) const
{
    if (!set || !*set) return -1;
    // strchr also finds the terminator of the set, so a zero byte in the value would count as a
    // hit without the second test.
    for (int i = 0; i < GetLength(); ++i)
        if (std::strchr(set, data_[i]) && data_[i]) return i;
    return -1;
}

// --- extraction --------------------------------------------------------------

mystring mystring::Mid(int first) const { return Mid(first, -1); }

// Out-of-range arguments are cut to the text. On "Konto", Mid(2, 10) first limits count to 5, then
// 2 + 5 exceeds 5 and leaves 3: "nto". When the whole text is asked for, the value itself is
// returned, which can share the block instead of copying it.
mystring mystring::Mid(int first, int count) const
{
    const int n = GetLength();
    if (first < 0) first = 0;
    if (count == -1 || count > n) count = n;   // everything from first on
    if (count < 0) count = 0;
    if (first > n) count = 0;
    else if (static_cast<int64_t>(first) + count > n) count = n - first;
    if (first == 0 && count == n) return *this;
    if (count == 0) return mystring();
    return mystring(data_ + first, count);
}

mystring mystring::Left(int count) const
{
    if (count < 0) count = 0;
    if (count >= GetLength()) return *this;
    return mystring(data_, count);
}

mystring mystring::Right(int count) const
{
    if (count < 0) count = 0;
    if (count >= GetLength()) return *this;
    return mystring(data_ + GetLength() - count, count);
}

// The scan works on a terminated text and so ends at a zero byte. A null set matches nothing and
// gives an empty result.
mystring mystring::SpanIncluding(const char* set) const
{
    const size_t n = std::strspn(data_, set ? set : "");
    return Left(static_cast<int>(std::min<size_t>(n, static_cast<size_t>(GetLength()))));
}

mystring mystring::SpanExcluding(const char* set) const
{
    const size_t n = std::strcspn(data_, set ? set : "");
    return Left(static_cast<int>(std::min<size_t>(n, static_cast<size_t>(GetLength()))));
}

// --- changing in place -------------------------------------------------------

void mystring::MakeUpper()
{
    copyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i) data_[i] = zlv::toUpper1252(data_[i]);
}

void mystring::MakeLower()
{
    copyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i) data_[i] = zlv::toLower1252(data_[i]);
}

void mystring::MakeReverse()
{
    copyBeforeWrite();
    std::reverse(data_, data_ + GetLength());
}

// The private copy is made at the first hit, so a text without oldCh keeps sharing its block and
// costs no allocation.
int mystring::Replace(char oldCh, char newCh)
{
    if (oldCh == newCh) return 0;
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (data_[i] != oldCh) continue;
        if (count == 0) copyBeforeWrite();
        data_[i] = newCh;
        ++count;
    }
    return count;
}

// Works in two passes: count the hits to get the final length, then build the result in a separate
// string. Replacing "aa" by "b" in "aaaa" hits at 0 and 2, so the length is 4 + (1 - 2) * 2 = 2
// and the result "bb". As the value changes only at the end, both texts may point into it.
int mystring::Replace(const char* oldText, const char* newText)
{
    const int oldLen = textLength(oldText);
    if (oldLen == 0) return 0;
    const int newLen = textLength(newText);
    const std::string_view text(data_, static_cast<size_t>(GetLength()));
    // Counted first, left to right and not overlapping; zero bytes inside the
    // length do not end the search.
    int count = 0;
    for (size_t pos = text.find(oldText, 0, static_cast<size_t>(oldLen)); pos != std::string_view::npos;
         pos = text.find(oldText, pos + static_cast<size_t>(oldLen), static_cast<size_t>(oldLen)))
        ++count;
    if (count == 0) return 0;
    // Computed in 64 bits, because many hits with a longer new text can exceed an int before the
    // limit is tested.
    const int64_t newLength = GetLength() + static_cast<int64_t>(newLen - oldLen) * count;
    if (newLength > kMaxLength) throw std::bad_alloc();
    std::string result;
    result.reserve(static_cast<size_t>(newLength));
    size_t from = 0;
    for (size_t pos = text.find(oldText, 0, static_cast<size_t>(oldLen)); pos != std::string_view::npos;
         pos = text.find(oldText, from, static_cast<size_t>(oldLen))) {
        result.append(text.substr(from, pos - from));
        result.append(newText ? newText : "", static_cast<size_t>(newLen));
        from = pos + static_cast<size_t>(oldLen);
    }
    result.append(text.substr(from));
    const int n = static_cast<int>(newLength);
    if (header()->refs > 1 || header()->capacity < n) {
        char* fresh = allocate(n);
        std::memcpy(fresh, result.data(), result.size());
        release();
        data_ = fresh;
    } else {
        std::memcpy(data_, result.data(), result.size());
        header()->length = n;
        data_[n] = 0;
    }
    return count;
}

int mystring::Remove(char ch)
{
    int removed = 0;
    const int n = GetLength();
    // Without a hit the value stays shared; this also keeps the static empty buffer away from the
    // writes below.
    if (Find(ch) < 0) return 0;
    copyBeforeWrite();
    // Closes the gaps in one pass. The write position never overtakes the read position, so no
    // unread byte is lost.
    int out = 0;
    for (int i = 0; i < n; ++i) {
        if (data_[i] == ch)
            ++removed;
        else
            data_[out++] = data_[i];
    }
    header()->length = out;
    data_[out] = 0;
    return removed;
}

// A zero character becomes an empty text here, so nothing is inserted.
int mystring::Insert(int index, char ch) { return Insert(index, std::string(1, ch).c_str()); }

// The index is cut to 0..n, so a position past the end appends. The result is the new length, or
// the unchanged one for a null or empty text.
int mystring::Insert(int index, const char* text)
{
    const int add = textLength(text);
    const int n = GetLength();
    if (add == 0) return n;
    index = std::clamp(index, 0, n);
    if (static_cast<int64_t>(n) + add > kMaxLength) throw std::bad_alloc();
    const std::string piece(text, static_cast<size_t>(add));   // the text may lie inside this value
    if (header()->refs > 1 || header()->capacity < n + add) {
        char* fresh = allocate(n + add);
        std::memcpy(fresh, data_, static_cast<size_t>(index));
        std::memcpy(fresh + index, piece.data(), piece.size());
        std::memcpy(fresh + index + add, data_ + index, static_cast<size_t>(n - index));
        release();
        data_ = fresh;
    } else {
        // The tail moves first, together with its terminator (the + 1), to open the gap that the
        // piece then fills.
        std::memmove(data_ + index + add, data_ + index, static_cast<size_t>(n - index) + 1);
        std::memcpy(data_ + index, piece.data(), piece.size());
        header()->length = n + add;
    }
    return n + add;
}

int mystring::Delete(int index, int count)
{
    const int n = GetLength();
    if (index < 0) index = 0;
    if (count > 0 && index < n) {
        // Limits the count to what follows the index, so that a huge count deletes just the rest.
        // The move below takes the terminator along.
        count = std::min(count, n - index);
        copyBeforeWrite();
        std::memmove(data_ + index, data_ + index + count, static_cast<size_t>(n - index - count) + 1);
        header()->length = n - count;
    }
    return n;
}

// Deletes first and inserts at the same index: on "abcdef", index 2 and count 3 with "XY" gives
// "abf", then "abXYf". A count of 0 makes it a plain insert.
mystring& mystring::ReplaceRange(int index, int count, const char* text)
{
    if (index < 0) index = 0;
    Delete(index, count);
    Insert(index, text);
    return *this;
}

void mystring::TrimLeft()
{
    int i = 0;
    while (i < GetLength() && isWhite(data_[i])) ++i;
    // A single Delete for the whole run moves the rest of the text just once, and a value with
    // nothing to trim stays shared.
    if (i) Delete(0, i);
}

void mystring::TrimLeft(char ch)
{
    int i = 0;
    while (i < GetLength() && data_[i] == ch) ++i;
    if (i) Delete(0, i);
}

// A null or empty set trims nothing. The test for a zero byte is needed because strchr would find
// the set's own terminator and trim zero bytes as well.
void mystring::TrimLeft(const char* set)
{
    if (!set || !*set) return;
    int i = 0;
    while (i < GetLength() && data_[i] && std::strchr(set, data_[i])) ++i;
    if (i) Delete(0, i);
}

void mystring::TrimRight()
{
    int n = GetLength();
    while (n > 0 && isWhite(data_[n - 1])) --n;
    if (n < GetLength()) Delete(n, GetLength() - n);
}

void mystring::TrimRight(char ch)
{
    int n = GetLength();
    while (n > 0 && data_[n - 1] == ch) --n;
    if (n < GetLength()) Delete(n, GetLength() - n);
}

void mystring::TrimRight(const char* set)
{
    if (!set || !*set) return;
    int n = GetLength();
    while (n > 0 && data_[n - 1] && std::strchr(set, data_[n - 1])) --n;
    if (n < GetLength()) Delete(n, GetLength() - n);
}

void mystring::Empty()
{
    // An empty value returns here, so the static buffer, whose count is also -1, never reaches the
    // branch for locked blocks.
    if (GetLength() == 0) return;
    if (header()->refs == -1) {   // locked: keeps its buffer
        header()->length = 0;
        data_[0] = 0;
        return;
    }
    release();
}

// --- buffer access -----------------------------------------------------------

char* mystring::GetBuffer(int minLength)
{
    // Makes room for at least minLength bytes that no other value shares and keeps the present
    // text. With 0 on an empty value the result is the static buffer, which must not be written.
    // After writing, the caller has to set the length through ReleaseBuffer.
    assert(minLength >= 0);
    if (minLength < 0) minLength = 0;
    const int n = GetLength();
    if (header()->refs > 1 || header()->capacity < minLength) {
#ifndef NDEBUG
        if (header()->refs == -1 && !isSharedEmpty())
            std::fputs("Warning: GetBuffer on locked mystring creates unlocked mystring!\n", stderr);
#endif
        // Never less than the present text, so a small minLength on a shared block does not cut
        // it.
        const int capacity = std::max(minLength, n);
        if (capacity == 0) return data_;
        char* fresh = allocate(capacity);
        std::memcpy(fresh, data_, static_cast<size_t>(n) + 1);
        // allocate recorded the capacity as the length; the text is still only n long.
        reinterpret_cast<Header*>(fresh)[-1].length = n;
        release();
        data_ = fresh;
    }
    return data_;
}

// Ends a write through GetBuffer. With -1 the length is searched up to the capacity, so a missing
// terminator cannot lead the search past the block: after GetBuffer(100) and writing "abc" the
// length is 3 while the capacity stays 100. Other lengths are cut to the capacity.
void mystring::ReleaseBuffer(int newLength)
{
    copyBeforeWrite();
    if (isSharedEmpty()) return;
    if (newLength == -1) newLength = static_cast<int>(strnlen(data_, static_cast<size_t>(header()->capacity)));
    assert(newLength >= 0 && newLength <= header()->capacity);
    newLength = std::clamp(newLength, 0, static_cast<int>(header()->capacity));
    header()->length = newLength;
    data_[newLength] = 0;
}

// Sets the length before the text is written: bytes beyond the old length have no defined content
// until the caller fills them.
char* mystring::GetBufferSetLength(int newLength)
{
    if (newLength < 0) newLength = 0;
    GetBuffer(newLength);
    if (!isSharedEmpty()) {
        header()->length = newLength;
        data_[newLength] = 0;
    }
    return data_;
}

// Moves the text into a block of exactly its length, which changes the data address. Pointers from
// GetBuffer or LockBuffer are invalid afterwards.
void mystring::FreeExtra()
{
    if (header()->capacity == header()->length || isSharedEmpty()) return;
    const int n = GetLength();
    char* fresh = allocate(n);
    std::memcpy(fresh, data_, static_cast<size_t>(n));
    const bool locked = header()->refs == -1;
    if (locked) {
        std::free(header());
        data_ = fresh;
        // The lock moves to the new block. An empty text has got the static buffer instead, which
        // is not marked again.
        if (n) header()->refs = -1;
    } else {
        release();
        data_ = fresh;
    }
}

char* mystring::LockBuffer()
{
    // GetBuffer(0) separates the value from others that share its block, since a lock on a shared
    // block would overwrite their count. An empty value is not locked, as its buffer serves all
    // empty values.
    char* p = GetBuffer(0);
    if (!isSharedEmpty()) header()->refs = -1;
    return p;
}

void mystring::UnlockBuffer()
{
    if (isSharedEmpty()) return;
    assert(header()->refs == -1);
    header()->refs = 1;
}

// --- formatting --------------------------------------------------------------

void mystring::FormatV(const char* format, va_list args)
{
    if (!format) {
        Empty();
        return;
    }
    va_list sizing;
    // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
    // the real pass still has the original.
    va_copy(sizing, args);
    const int n = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (n < 0) throw std::bad_alloc();
    // Formatting goes into a separate buffer, because an argument may be this value's own text.
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    assignCopy(text.data(), n);
}

void mystring::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // FormatV can throw when memory runs out, and va_end has to run on that path too.
    try {
        FormatV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Fills numbered inserts such as %1 or %2!5d!, where a missing conversion means "s". "%2 of %1!d!"
// with 7 and "x" gives "x of 7": the first pass learns the types, the second reads the arguments
// in order and the third writes the text. Whenever it returns false the value is unchanged, as it
// is assigned only at the end.
bool mystring::FormatMessage(const char* format, ...)
{
    if (!format) return false;
    // First pass: the conversion of every insert, so the arguments can be
    // taken in order with their types.
    struct Insert { std::string spec = "s"; bool used = false; };
    // Insert numbers have one or two digits, so 1 to 99 are possible and slot 0 stays unused.
    std::vector<Insert> inserts(100);
    int highest = 0;
    // Reads one insert from its first digit and moves p past it. Both passes over the format use
    // it, so they agree on where an insert ends. An opening "!" without a closing one, or with
    // nothing between, is an error.
    const auto readInsert = [&](const char*& p, int& number, std::string& spec) -> bool {
        number = *p++ - '0';
        if (*p >= '0' && *p <= '9') number = number * 10 + (*p++ - '0');
        spec = "s";
        if (*p == '!') {
            const char* end = std::strchr(p + 1, '!');
            if (!end || end == p + 1) return false;
            spec.assign(p + 1, end);
            p = end + 1;
        }
        return true;
    };
    for (const char* p = format; *p;) {
        if (*p++ != '%') continue;
        if (*p >= '1' && *p <= '9') {
            int number = 0;
            std::string spec;
            if (!readInsert(p, number, spec)) return false;
            // An insert may occur several times but has one argument, which can be read with only
            // one type. "%1" and "%1!s!" agree, as both mean "s".
            if (inserts[number].used && inserts[number].spec != spec) return false;
            inserts[number] = {spec, true};
            highest = std::max(highest, number);
        } else if (*p) {
            // Skips the character after "%", so that in "%%1" the second "%" does not start an
            // insert.
            ++p;
        }
    }
    // Inserts are numbered without gaps; their arguments come in that order.
    std::vector<std::string> values(static_cast<size_t>(highest) + 1);
    va_list args;
    va_start(args, format);
    bool ok = true;
    // A variable argument can be reached only by reading those before it with their right types.
    // That is why a gap in the numbers fails: the type of the missing one is unknown.
    for (int i = 1; i <= highest && ok; ++i) {
        const std::string& spec = inserts[i].spec;
        // Only plain flags, width, precision and size letters before one of
        // the conversions below: never "*" (an extra argument) or "n".
        if (!inserts[i].used || spec.find_first_not_of("-+ #0123456789.lhzI") != spec.size() - 1) {
            ok = false;
            break;
        }
        const char conv = spec.back();
        const std::string fmt = "%" + spec;
        // These sizes are read as long long, and the format is rebuilt to match: "05ld" and
        // "05I64d" both become "%05lld".
        const bool isLong = spec.find('l') != std::string::npos || spec.find('z') != std::string::npos
                         || spec.find("I64") != std::string::npos;
        char buffer[512];
        switch (conv) {
        case 's': {
            // Texts go through Format because they can be longer than the fixed buffer; null
            // prints as empty.
            const char* s = va_arg(args, const char*);
            mystring one;
            one.Format(fmt.c_str(), s ? s : "");
            values[i] = one.str();
            break;
        }
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
            if (isLong)
                std::snprintf(buffer, sizeof buffer, ("%" + spec.substr(0, spec.find_first_of("lzI")) + "ll" + conv).c_str(),
                              va_arg(args, long long));
            else
                std::snprintf(buffer, sizeof buffer, fmt.c_str(), va_arg(args, int));
            values[i] = buffer;
            break;
        case 'f': case 'e': case 'E': case 'g': case 'G':
            std::snprintf(buffer, sizeof buffer, fmt.c_str(), va_arg(args, double));
            values[i] = buffer;
            break;
        default:
            ok = false;
        }
    }
    va_end(args);
    if (!ok) return false;
    std::string out;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p >= '1' && *p <= '9') {
            int number = 0;
            std::string spec;
            readInsert(p, number, spec);
            out += values[static_cast<size_t>(number)];
        } else if (*p == '0') {
            // "%0" ends the message, and what follows it in the format is not written.
            break;
        } else if (*p == 'n') {
            out += '\n';
            ++p;
        } else if (*p == 'r') {
            out += '\r';
            ++p;
        } else if (*p == 't') {
            out += '\t';
            ++p;
        } else if (*p) {
            // Other characters after "%" stand for themselves, so "%%" writes one "%". A "%" at
            // the very end writes nothing.
            out += *p++;
        }
    }
    *this = out;
    return true;
}

void mystring::AnsiToOem()
{
    copyBeforeWrite();
    const auto& t = oemTables();
    // The cast to unsigned char keeps bytes from 0x80 up from becoming negative table indexes
    // where char is signed. Each byte maps to one byte, so the length stays.
    for (int i = 0; i < GetLength(); ++i) data_[i] = static_cast<char>(t.toOem[static_cast<unsigned char>(data_[i])]);
}

void mystring::OemToAnsi()
{
    copyBeforeWrite();
    const auto& t = oemTables();
    for (int i = 0; i < GetLength(); ++i) data_[i] = static_cast<char>(t.toAnsi[static_cast<unsigned char>(data_[i])]);
}

// --- free conversions --------------------------------------------------------

int WideToMultiByte(const char16_t* wide, char* out, int outSize)
{
    // Cuts the text to the room and terminates it. The result counts the terminator: "Hallo" into
    // 4 bytes writes "Hal" and gives 4, and null gives 1. A result of 0 means that there was no
    // room at all.
    if (!out || outSize <= 0) return 0;
    const int n = wideLength(wide);
    std::vector<char> converted(static_cast<size_t>(n) + 1);
    const int written = convertWide(wide ? wide : u"", n, converted.data());
    const int take = std::min(written, outSize - 1);
    std::memcpy(out, converted.data(), static_cast<size_t>(take));
    out[take] = 0;
    return take + 1;
}

int MultiByteToWide(const char* text, char16_t* out, int outSize)
{
    if (!out || outSize <= 0) return 0;
    const int n = textLength(text);
    // One byte becomes one wide unit, so the room can be tested before converting; one unit is
    // kept for the terminator.
    const int take = std::min(n, outSize - 1);
    for (int i = 0; i < take; ++i) {
        const char32_t cp = zlv::codePointFromCp1252(static_cast<unsigned char>(text[i]));
        // The characters of 1252 all lie below 0x10000, so the cast loses nothing and no
        // surrogates are needed.
        out[i] = static_cast<char16_t>(cp);
    }
    out[take] = 0;
    return take + 1;
}

} // namespace zelvaro
