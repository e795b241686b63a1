#pragma once
// mystring: the program's own text type. One pointer to the characters of a
// reference-counted buffer; copies share the buffer until one side writes.
// Texts are 1252 bytes (a single-byte code page, so every byte is one
// character). The buffer starts with a header (reference count, length,
// capacity) that lies just before the characters.
//
// Every empty value points to one static empty buffer that is never freed or
// counted. A reference count of -1 marks that buffer and locked buffers; a
// locked buffer is never shared.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvaro {

class mystring {
public:
    mystring();
    mystring(const mystring& other);
    mystring(mystring&& other) noexcept;
    mystring(const char* text);                       // null gives the empty value
    mystring(const char* text, int count);             // exactly count bytes, zero bytes included
    mystring(char ch, int repeat = 1);                 // repeat <= 0 gives the empty value
    mystring(const std::string& text);
    mystring(std::string_view text);
    mystring(const char16_t* wide);                    // UTF-16, converted to 1252
    mystring(const char16_t* wide, int count);
    ~mystring();

    mystring& operator=(const mystring& other);
    mystring& operator=(mystring&& other) noexcept;
    mystring& operator=(const char* text);
    mystring& operator=(char ch);
    mystring& operator=(const std::string& text);
    mystring& operator=(const char16_t* wide);

    mystring& operator+=(const mystring& text);
    mystring& operator+=(const char* text);
    mystring& operator+=(char ch);

    int GetLength() const { return header()->length; }
    bool IsEmpty() const { return header()->length == 0; }
    int GetAllocLength() const { return header()->capacity; }
    const char* c_str() const { return data_; }
    operator std::string_view() const { return {data_, static_cast<size_t>(header()->length)}; }
    std::string str() const { return {data_, static_cast<size_t>(header()->length)}; }

    // Index 0..length (length reads the terminating zero). Debug builds
    // assert on any other index; every build answers it with a zero byte
    // instead of reading outside the text.
    char operator[](int index) const;
    char GetAt(int index) const { return (*this)[index]; }
    void SetAt(int index, char ch);

    int Compare(const char* text) const;
    int Compare(const mystring& text) const { return Compare(text.c_str()); }

    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    mystring Mid(int first) const;
    // count -1 means everything from first on.
    mystring Mid(int first, int count) const;
    mystring Left(int count) const;
    mystring Right(int count) const;
    mystring SpanIncluding(const char* set) const;
    mystring SpanExcluding(const char* set) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);
    mystring& ReplaceRange(int index, int count, const char* text);

    void TrimLeft();
    void TrimLeft(char ch);
    void TrimLeft(const char* set);
    void TrimRight();
    void TrimRight(char ch);
    void TrimRight(const char* set);
    void Empty();

    char* GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    char* GetBufferSetLength(int newLength);
    void FreeExtra();
    char* LockBuffer();
    void UnlockBuffer();

    // printf formatting; the buffer is sized by a first vsnprintf pass, so it
    // can never be written past.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // Windows message formatting: %1 .. %99 insert the arguments (strings
    // unless an insert names a printf conversion as in %1!d!), %% is "%",
    // %n a line feed, %r a carriage return, %t a tab, %0 ends the text, and
    // "%." "%!" "% " give the character. The value is unchanged when the
    // format is malformed (and false is given).
    bool FormatMessage(const char* format, ...);

    // 1252 <-> OEM code page 850, in place; the length does not change.
    void AnsiToOem();
    void OemToAnsi();

    // True when both share one buffer (tests look at sharing).
    bool SharesBufferWith(const mystring& other) const { return data_ == other.data_; }

private:
    struct Header {
        int32_t refs;
        int32_t length;
        int32_t capacity;
    };
    Header* header() const { return reinterpret_cast<Header*>(data_) - 1; }
    bool isSharedEmpty() const;
    static char* allocate(int length);
    void release();
    void assignCopy(const char* text, int count);
    void concatInto(const char* a, int na, const char* b, int nb);
    void appendBytes(const char* text, int count);
    void copyBeforeWrite();
    void assignWide(const char16_t* wide, int count);

    friend mystring operator+(const mystring& a, const mystring& b);
    friend mystring operator+(const mystring& a, const char* b);
    friend mystring operator+(const char* a, const mystring& b);
    friend mystring operator+(const mystring& a, char b);
    friend mystring operator+(char a, const mystring& b);

    char* data_;
};

mystring operator+(const mystring& a, const mystring& b);
mystring operator+(const mystring& a, const char* b);
mystring operator+(const char* a, const mystring& b);
mystring operator+(const mystring& a, char b);
mystring operator+(char a, const mystring& b);

inline bool operator==(const mystring& a, const mystring& b) { return a.Compare(b) == 0; }
inline bool operator==(const mystring& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator!=(const mystring& a, const mystring& b) { return a.Compare(b) != 0; }
inline bool operator!=(const mystring& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator<(const mystring& a, const mystring& b) { return a.Compare(b) < 0; }

// Conversions into a caller's buffer through the 1252 code page; the output
// is always terminated. Each gives the units written including the
// terminator, or 0 (a size of 0 writes nothing).
int WideToMultiByte(const char16_t* wide, char* out, int outSize);
int MultiByteToWide(const char* text, char16_t* out, int outSize);

} // namespace zelvaro
