#pragma once
// The two body blocks that are kept as stored bytes while the views
// library has not installed their stored forms (hooks.h): each reader
// walks its block field by field, checking every count against what
// remains, and leaves the stream behind the block.
//
// List view and sort settings block:
//   int32 0x0427EEF3, int32 version, string default name, int32 count
//   (older form: int32 "YMRA", int32 count), then count setting records:
//     int32 "YMRA", int32 version, int32 flags, byte kind, int32 start id,
//     byte categories, byte recursive, [byte ignore-categories v>1],
//     string name, [string description v>2], [byte notify v>3],
//     int32 column count, columns, int32 0
//   column: int32 "YMRA", int32 version, int32 reserved, 4 bytes (alignment,
//     ascending, string sort, read-only), int32 width, string field name,
//     string caption, int32 0
// Named filters block:
//   byte version, string default name, int32 count, then count filters:
//     byte version, string name, int32 count, then count conditions:
//       byte version, int16 connective, int16 operator, byte exact,
//       byte case-sensitive, byte reserved, [byte starts-with v>1],
//       [byte wildcard v>2], strings opening, closing, field name, value

#include <string>

namespace korvax {

class TBaseFile;

// False for a magic that does not fit; a short stream raises.
bool SkipListAndSortBlock(TBaseFile& stream);
void SkipFilterBlock(TBaseFile& stream);

// The blocks of a database that has none yet.
std::string EmptyListAndSortBlock();
std::string EmptyFilterBlock();

} // namespace korvax
