#pragma once
// TSpillMemFile: collects output bytes in memory and, when memory runs out or
// passes a limit, spills them to a fallback file. The engine's actions build
// clipboard text in one (no fallback file: once memory is refused the text is
// cut there and later writes give -1).

#include <cstdint>
#include <string>
#include <vector>

namespace korvax {

class TFileEx;

class TSpillMemFile {
public:
    // maxMemory 0 = no limit. The fallback file may be null; ownsFile says it
    // was made for this buffer (spills then go to its start; else to its end)
    // and that the buffer closes it.
    TSpillMemFile(int64_t initialSize, int64_t growStep, int64_t maxMemory, bool extendable,
                  TFileEx* fallback = nullptr, std::string fallbackName = {}, bool ownsFile = false);
    ~TSpillMemFile();
    TSpillMemFile(const TSpillMemFile&) = delete;
    TSpillMemFile& operator=(const TSpillMemFile&) = delete;

    // Bytes taken; 0 for count 0; -1 when not open, count < 0, or the bytes
    // can go nowhere.
    int64_t Write(const void* buffer, int64_t count);
    // Writes the held bytes to the fallback file and empties the memory;
    // false when there is no fallback file or it refuses the bytes.
    bool Spill();

    bool IsOpen() const { return open_; }
    bool InMemory() const { return inMemory_; }
    int64_t Length() const { return length_; }
    int64_t Position() const { return position_; }
    const char* Data() const { return block_.data(); }
    // Hands the held bytes over (the clipboard takes them); the buffer is
    // empty afterwards.
    std::string TakeText();
    const std::string& FallbackName() const { return fallbackName_; }

private:
    void giveUpMemory();

    std::vector<char> block_;
    bool inMemory_ = true;
    bool open_ = true;
    bool extendable_;
    int64_t length_ = 0;
    int64_t position_ = 0;
    int64_t growStep_;
    int64_t maxMemory_;
    TFileEx* fallback_;
    std::string fallbackName_;
    bool ownsFile_;
    bool spilled_ = false;
};

} // namespace korvax
