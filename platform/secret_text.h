#pragma once
// Clearing memory that held passwords, keys or clear text. A plain memset
// before a buffer dies may be dropped by the optimiser; explicit_bzero may not.

#include <cstddef>
#include <cstdint>
#include <string.h>
#include <string>
#include <string_view>

namespace zlv {

inline void WipeBytes(void* bytes, size_t count)
{
    if (bytes && count)
        explicit_bzero(bytes, count);
}

// Clears a text's bytes, then empties it.
inline void WipeText(std::string& text)
{
    WipeBytes(text.data(), text.size());
    text.clear();
}

// A text that holds a secret (a password on its way from the prompt to the
// key): its bytes are wiped whenever it is given another text, cleared or
// destroyed. It is read as a const std::string.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) : text_(text) {}
    SecretText(const SecretText& other) : text_(other.text_) {}
    SecretText& operator=(const SecretText& other)
    {
        if (this != &other)
            Assign(other.text_);
        return *this;
    }
    SecretText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }
    ~SecretText() { WipeText(text_); }

    operator const std::string&() const { return text_; }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    bool empty() const { return text_.empty(); }
    size_t size() const { return text_.size(); }
    void Clear() { WipeText(text_); }

    friend bool operator==(const SecretText& a, std::string_view b) { return std::string_view(a.text_) == b; }

private:
    void Assign(std::string_view text)
    {
        // The new text may lie inside the old one: it is copied first.
        std::string copy(text);
        WipeText(text_);
        text_.swap(copy);
        WipeText(copy);
    }

    std::string text_;
};

inline void WipeText(SecretText& text) { text.Clear(); }

// A fixed-size byte area that is cleared when it goes out of scope.
template <size_t N>
struct WipedBytes {
    uint8_t bytes[N] = {};

    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { WipeBytes(bytes, N); }
};

} // namespace zlv
