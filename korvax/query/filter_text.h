#pragma once
// Filter texts: query-language text in which \eval{FIELD|OP|VALUE|FLAGS}
// terms name data fields by their plain names. Terms are expanded into
// query text before parsing; comments are removed before that.

#include "korvax/query/query_database.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvax::query {

// Identifier of the entry's own name (pseudo field 4095).
inline constexpr const char* kEntryNameIdentifier = "_6834552jcvght0423wjdfcxl";
inline constexpr int32_t kEntryNameField = 4095;

enum QX_EvalFlags : int {
    kEvalRawLink = 1, kEvalNoCase = 4, kEvalStartsWith = 8, kEvalWildcard = 16,
};

// Removes /* ... */ comments in place (not inside string literals; an
// unclosed comment stays). The map, when given, gives for each character
// left its position in the text as passed in.
void QX_RemoveComments(std::string& text, std::vector<int32_t>* positionMap);

// A data field name as an identifier of the language.
std::string QX_MakeIdentifier(std::string_view name);

// A text as one string literal of the language, quotes and backslashes
// escaped, so that it can never end early.
std::string QX_QuoteLiteral(std::string_view text);

struct QX_ExpandedFilter {
    std::string text;                    // the query text
    std::vector<std::string> fieldNames; // fields named by terms, lower case
    bool entryNameUsed = false;          // a term named the entry itself
};

// Expands the \eval terms. A term that cannot be expanded ends the expansion
// and is left as written, so the parser refuses the filter. fieldFlags has
// one entry per field; a raw-link term stores its flags there.
QX_ExpandedFilter QX_ExpandFilterText(std::string_view text, const QX_Database& database,
                                      std::vector<int32_t>& fieldFlags);

} // namespace korvax::query
