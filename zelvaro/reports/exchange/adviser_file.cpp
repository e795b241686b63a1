/*
 * Turns an AdviserFile into one byte string and back, field by field in a fixed order. Writing
 * appends counts and bytes to a string. Reading runs a bounds-checked cursor over the input, which
 * stops at the first count or length that does not fit. The reader fills a local copy and hands it
 * over after the last check, so a refused file leaves the caller's AdviserFile as it was. Both
 * directions must keep the same field order, since nothing in the bytes names a field.
 */
#include "zelvaro/reports/exchange/adviser_file.h"

#include "platform/cp1252_literal.h"

#include <cstring>

namespace zelvaro::exchange {

namespace {

constexpr const char* kIncompatible = "Das Datenformat ist inkompatibel.";

// Shifts an unsigned copy, lowest byte first, so the layout does not depend on the machine: 16
// becomes the bytes 10 00 00 00 in hex.
void PutInt32(std::string& out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutString(std::string& out, const std::string& text)
{
    PutInt32(out, static_cast<int32_t>(text.size()));
    out += text;
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Int32(int32_t& value)
    {
        // pos_ never passes the end of bytes_, so this unsigned subtraction cannot wrap.
        if (bytes_.size() - pos_ < 4) return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        value = static_cast<int32_t>(v);
        return true;
    }
    // A count checked against what remains before anything is copied.
    bool Bytes(std::string& out)
    {
        int32_t length = 0;
        if (!Int32(length) || length < 0 || static_cast<size_t>(length) > bytes_.size() - pos_) return false;
        out.assign(bytes_.substr(pos_, static_cast<size_t>(length)));
        pos_ += static_cast<size_t>(length);
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

std::string WriteAdviserFile(const AdviserFile& file)
{
    std::string out;
    PutInt32(out, file.version);
    for (const std::string* s : {&file.adviserEmail, &file.customerNumber, &file.senderEmail, &file.message,
                                 &file.companyName, &file.guid})
        PutString(out, *s);
    // Writes the real number of tables, unchecked; ReadAdviserFile refuses a count other than
    // kAdviserTableCount, so the caller must have filled all of them.
    PutInt32(out, static_cast<int32_t>(file.tables.size()));
    for (const std::string& table : file.tables) PutString(out, table);
    return out;
}

bool IsGuidForm(const std::string& text)
{
    static const size_t groups[] = {8, 4, 4, 4, 12};
    size_t pos = 0;
    for (size_t g = 0; g < 5; ++g) {
        if (g > 0) {
            if (pos >= text.size() || text[pos] != '-') return false;
            ++pos;
        }
        for (size_t i = 0; i < groups[g]; ++i, ++pos)
            if (pos >= text.size() || !IsHex(text[pos])) return false;
    }
    // Text after the last group fails here: 32 digits and 4 hyphens make exactly 36 characters.
    return pos == text.size();
}

bool IsCompanyFolderName(const std::string& name)
{
    if (name.empty() || name.front() == '.' || name.front() == ' ') return false;
    // The cast matters where char is signed: a 1252 "ü" (0xFC) would be negative and count as a
    // control character.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string ReadAdviserFile(std::string_view bytes, AdviserFile& file)
{
    Reader in(bytes);
    AdviserFile read;
    if (!in.Int32(read.version)) return kIncompatible;
    if (read.version != kAdviserFileVersion) return "Bitte benutzen Sie zum Datenaustausch die aktuellste Version.";
    for (std::string* s : {&read.adviserEmail, &read.customerNumber, &read.senderEmail, &read.message,
                           &read.companyName, &read.guid})
        if (!in.Bytes(*s)) return kIncompatible;
    if (read.companyName.empty() || read.guid.empty()) return "Unvollständige Daten."_cp1252;
    int32_t count = 0;
    // Checked before the resize, so a count from the file never decides how much is allocated.
    if (!in.Int32(count) || count != kAdviserTableCount) return kIncompatible;
    if (!IsGuidForm(read.guid) || !IsCompanyFolderName(read.companyName)) return kIncompatible;
    read.tables.resize(static_cast<size_t>(count));
    for (std::string& table : read.tables)
        if (!in.Bytes(table)) return kIncompatible;
    if (!in.AtEnd()) return kIncompatible;
    file = std::move(read);
    return {};
}

} // namespace zelvaro::exchange
