/*
 * Moves a stream past the two settings blocks without keeping what they hold, and builds the empty
 * form of each. Neither block states its total length, so its end is found only by reading record
 * after record, with the versions and counts met on the way deciding what follows. A wrong magic
 * ends the walk with false, while a count that cannot fit goes to FailRead.
 */
#include "korvax/core/body_raw_blocks.h"

#include "korvax/base/base_file.h"
#include "korvax/base/mem_file.h"
#include "korvax/base/stored_forms.h"
#include "korvax/core/database_file_format.h"

namespace korvax {

namespace {

constexpr int32_t kListAndSortMagic = 0x0427EEF3;
// The fewest bytes a stored setting, column, filter and condition take.
constexpr int64_t kMinimumSetting = 4 + 4 + 4 + 1 + 4 + 1 + 1 + 4 + 4 + 4;
// Eight parts of four bytes, 32 in all, with both strings counted as empty. These sums are lower
// bounds: one set too high would refuse valid blocks.
constexpr int64_t kMinimumColumn = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;
constexpr int64_t kMinimumFilter = 1 + 4 + 4;
constexpr int64_t kMinimumCondition = 1 + 2 + 2 + 3 + 4 * 4;

void Skip(TBaseFile& stream, int64_t count)
{
    char buffer[16];
    while (count > 0) {
        const int64_t part = count < int64_t(sizeof buffer) ? count : int64_t(sizeof buffer);
        stream.Read(buffer, part);
        count -= part;
    }
}

void SkipString(TBaseFile& stream)
{
    std::string text;
    ReadString(text, stream);
}

uint8_t ReadByte(TBaseFile& stream)
{
    uint8_t byte = 0;
    stream.Read(&byte, 1);
    return byte;
}

// A count read from the block: never negative, and each counted item needs
// at least `minimum` bytes of what remains.
int32_t ReadCount(TBaseFile& stream, int64_t minimum)
{
    const int32_t count = ReadInt32(stream);
    // A negative answer skips the size check. Otherwise 5 columns with 100 bytes left fail, since
    // 5 * 32 = 160. The product is taken in 64 bits so that a huge count cannot wrap.
    const int64_t remaining = stream.Remaining();
    if (count < 0 || (remaining >= 0 && int64_t(count) * minimum > remaining))
        stream.FailRead();
    return count;
}

bool SkipSetting(TBaseFile& stream)
{
    if (ReadInt32(stream) != kFileMagic)
        return false;
    const int32_t version = ReadInt32(stream);
    // These 11 bytes stand in every version. Later versions put their additions between the old
    // fields, so the version tests must stay in stored order.
    Skip(stream, 4 + 1 + 4 + 1 + 1);
    if (version > 1)
        Skip(stream, 1);
    SkipString(stream);
    if (version > 2)
        SkipString(stream);
    if (version > 3)
        Skip(stream, 1);
    const int32_t columns = ReadCount(stream, kMinimumColumn);
    for (int32_t i = 0; i < columns; ++i) {
        if (ReadInt32(stream) != kFileMagic)
            return false;
        Skip(stream, 4 + 4 + 4 + 4);
        SkipString(stream);
        SkipString(stream);
        Skip(stream, 4);
    }
    Skip(stream, 4);
    return true;
}

} // namespace

bool SkipListAndSortBlock(TBaseFile& stream)
{
    const int32_t magic = ReadInt32(stream);
    // Only the newer form has a version and default name before the count; in the older one the
    // count follows the magic directly.
    if (magic == kListAndSortMagic) {
        Skip(stream, 4);
        SkipString(stream);
    } else if (magic != kFileMagic) {
        return false;
    }
    const int32_t count = ReadCount(stream, kMinimumSetting);
    for (int32_t i = 0; i < count; ++i)
        if (!SkipSetting(stream))
            return false;
    return true;
}

void SkipFilterBlock(TBaseFile& stream)
{
    Skip(stream, 1);
    SkipString(stream);
    const int32_t filters = ReadCount(stream, kMinimumFilter);
    for (int32_t f = 0; f < filters; ++f) {
        Skip(stream, 1);
        SkipString(stream);
        const int32_t conditions = ReadCount(stream, kMinimumCondition);
        for (int32_t c = 0; c < conditions; ++c) {
            // Each condition has its own version: version 1 has 7 fixed bytes before its four
            // strings, version 3 has 9.
            const uint8_t version = ReadByte(stream);
            Skip(stream, 2 + 2 + 3);
            if (version > 1)
                Skip(stream, 1);
            if (version > 2)
                Skip(stream, 1);
            for (int s = 0; s < 4; ++s)
                SkipString(stream);
        }
    }
}

std::string EmptyListAndSortBlock()
{
    TMemFile block(64);
    WriteInt32(kListAndSortMagic, block);
    WriteInt32(1, block);
    WriteString("", block);
    WriteInt32(0, block);
    // The length is passed because the block contains zero bytes, which would cut a plain C string
    // short.
    return std::string(block.Data(), size_t(block.Length()));
}

std::string EmptyFilterBlock()
{
    TMemFile block(64);
    const uint8_t version = 1;
    block.Write(&version, 1);
    WriteString("", block);
    WriteInt32(0, block);
    return std::string(block.Data(), size_t(block.Length()));
}

} // namespace korvax
