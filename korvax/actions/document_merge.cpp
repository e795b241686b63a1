/*
 * Turns a template text and one database entry into a finished document and writes it to disk.
 * MergeTemplate ties the steps together: the template's extension decides the format,
 * MergeDocument builds the text, and the result goes to the output path. MergeDocument reads and
 * escapes every field's display value first, then walks the template from left to right and copies
 * or replaces as it goes. Nothing is kept between calls, so each entry reads its fields anew.
 */
#include "korvax/actions/document_merge.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "korvax/base/native_path.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "platform/text.h"

namespace korvax {

namespace {

// Carriage returns are dropped for RTF and HTML, so a CR LF pair gives one break, not two; plain
// text keeps both characters. In RTF the value "a{b", CR, LF becomes "a\{b\par ".
std::string Escaped(const std::string& value, MergeFormat format)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\r' && format != MergeFormat::Text)
            continue;
        if (format == MergeFormat::Rtf) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            if (c == '\n') {
                out += "\\par ";
                continue;
            }
        } else if (format == MergeFormat::Html) {
            // Each "continue" here belongs to the loop, not to the switch: a replaced character
            // must not reach the append below as well.
            switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\n': out += "<br>"; continue;
            default: break;
            }
        }
        out += c;
    }
    return out;
}

struct Placeholder {
    std::string name;    // without "$", lower-cased
    std::string value;   // as inserted
};

} // namespace

MergeFormat MergeFormatOf(const std::string& templatePath)
{
    const std::string lower = zlv::lower1252(templatePath);
    const auto ends = [&](const char* ending) {
        const std::size_t n = std::char_traits<char>::length(ending);
        // The length is compared first, since the subtraction would wrap around for a path shorter
        // than the ending.
        return lower.size() >= n && lower.compare(lower.size() - n, n, ending) == 0;
    };
    if (ends(".rtf"))
        return MergeFormat::Rtf;
    if (ends(".htm") || ends(".html") || ends(".shtml"))
        return MergeFormat::Html;
    if (ends(".txt") || ends(".csv"))
        return MergeFormat::Text;
    return MergeFormat::Refused;
}

std::string MergeDateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    std::snprintf(text, sizeof text, "%02d.%02d.%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

std::string MergeDocument(TDBManager& db, int32_t id, MergeFormat format, const std::string& templateText,
                          const std::string& today)
{
    // Fields in field order, then the date: a stable sort by length keeps a
    // field called DATE before the date, and the first of two fields with
    // the same name wins.
    std::vector<Placeholder> placeholders;
    for (int32_t i = 0; i < db.FieldCount(); ++i) {
        const TDBFieldInfo* field = db.Field(i);
        std::string value;
        db.GetDisplayValue(id, field, false, value, true, false);
        placeholders.push_back({zlv::lower1252(field->name), Escaped(value, format)});
    }
    // The date goes in unescaped: as MergeDateText makes it, it holds only digits and dots, which
    // no format escapes.
    placeholders.push_back({"date", today});
    std::stable_sort(placeholders.begin(), placeholders.end(),
                     [](const Placeholder& a, const Placeholder& b) { return a.name.size() > b.name.size(); });

    const std::string text = templateText.substr(0, templateText.find('\0'));
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t dollar = text.find('$', at);
        if (dollar == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, dollar - at);
        at = dollar + 1;
        const Placeholder* found = nullptr;
        for (const Placeholder& placeholder : placeholders) {
            // An empty name would match after any "$" that no other name fits and swallow it. The
            // length check keeps a name from being compared with a shorter rest of the text.
            if (placeholder.name.empty() || text.size() - at < placeholder.name.size())
                continue;
            if (zlv::lower1252(std::string_view(text).substr(at, placeholder.name.size())) == placeholder.name) {
                found = &placeholder;
                break;
            }
        }
        if (found) {
            out += found->value;
            at += found->name.size();
        } else {
            // A "$" that starts no known name stays in the text, and the search goes on right
            // behind it. With a field NAME holding "Ada", "$$NAME 5$" becomes "$Ada 5$".
            out += '$';
        }
    }
    return out;
}

bool MergeTemplate(TDBManager& db, int32_t id, const std::string& templatePath, const std::string& templateText,
                   const std::string& outputPath)
{
    const MergeFormat format = MergeFormatOf(templatePath);
    // Refusing comes before writing, so an output file that is already there stays untouched.
    if (format == MergeFormat::Refused || templateText.find('\0') != std::string::npos)
        return false;
    if (!WriteEngineFile(outputPath, MergeDocument(db, id, format, templateText, MergeDateText())))
        return false;
    // Merged letters hold customers' data: for the owner only.
    ::chmod(NativePath(outputPath).c_str(), 0600);
    return true;
}

} // namespace korvax
