#pragma once
// Document merge (TDBManager::MergeTemplate): a template text in which "$"
// and a data field's name stand for the entry's value and "$DATE" for today.
// Placeholders are found in one pass over the template, the longest name
// first (so "$NAME2" is the field NAME2, not NAME and a "2"; a field called
// DATE comes before the date), matched without regard to case; an inserted
// value is never searched again. Values are escaped for the document's
// format, and line breaks take its form:
//
//   .rtf             "\" "{" "}" escaped, a line break becomes "\par "
//   .htm .html .shtml  & < > " as entities, a line break becomes "<br>"
//   .txt .csv        as stored
//
// Only those kinds of templates are merged; a template with a zero byte
// in it is no text and is refused as well (so are packed documents such as
// .odt or .docx, whose text lies inside a zip). Texts are 1252.

#include <cstdint>
#include <string>

namespace korvax {

class TDBManager;

enum class MergeFormat { Rtf, Html, Text, Refused };

// The format of a template path by its extension.
MergeFormat MergeFormatOf(const std::string& templatePath);

// The merged document of an entry; "today" is the date text for "$DATE".
std::string MergeDocument(TDBManager& db, int32_t id, MergeFormat format, const std::string& templateText,
                          const std::string& today);

// Today's local date as "dd.mm.yyyy".
std::string MergeDateText();

// Merges the entry and writes the output file (0600, replaced atomically).
// False when the template is refused or the file could not be written.
bool MergeTemplate(TDBManager& db, int32_t id, const std::string& templatePath, const std::string& templateText,
                   const std::string& outputPath);

} // namespace korvax
