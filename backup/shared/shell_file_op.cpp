/*
 * Keeps source and destination names in two buffers of zero-terminated strings and copies, moves,
 * renames or deletes the sources through std::filesystem. Names are appended first; Run then
 * splits both buffers back into strings and takes the sources in order. It returns at the first
 * error, so sources handled before it stay done. The lists outlive a run, so a second operation on
 * the same object works on them again unless ClearList came between.
 */
#include "backup/shared/shell_file_op.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace backup {

CShellFileOp::CShellFileOp(void* owner, int operation, const std::string& source, const std::string& destination,
                           unsigned flags, const std::string& title)
    : owner_(owner), flags_(flags), title_(title)
{
    AddFile(SH_SRC_FILE, source);
    AddFile(SH_DEST_FILE, destination);
    Run(operation);
}

void CShellFileOp::AddFile(int list, const std::string& name)
{
    // The count in used includes each name's own zero but not the closing one, which the next name
    // overwrites. Adding "ab" to an empty list makes 4 bytes and sets used to 3, with the closing
    // zero at index 3.
    List& target = Of(list);
    const size_t n = name.size();
    if (target.buffer.size() < target.used + n + 2) target.buffer.resize(target.used + n + 2, '\0');
    std::memcpy(target.buffer.data() + target.used, name.data(), n);
    target.buffer[target.used + n] = '\0';
    target.used += n + 1;
    target.buffer[target.used] = '\0';
}

void CShellFileOp::Reserve(int list, size_t size)
{
    List& target = Of(list);
    target.buffer.resize(size + 1, '\0');
    // A size below the bytes in use cuts the list: used 6 with size 4 leaves 5 bytes, used 4 and a
    // zero at index 4, so strlen in Names still ends inside the buffer.
    if (target.used >= target.buffer.size()) target.used = target.buffer.size() - 1;
    target.buffer[target.used] = '\0';
}

void CShellFileOp::ClearList(int list)
{
    Of(list) = List{};
}

std::vector<std::string> CShellFileOp::Names(const List& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < list.used) {
        const size_t end = std::strlen(list.buffer.data() + start) + start;
        names.emplace_back(list.buffer.data() + start, end - start);
        start = end + 1;
    }
    return names;
}

int CShellFileOp::Run(int operation)
{
    namespace fs = std::filesystem;
    aborted_ = false;
    operation_ = operation;
    const auto sources = Names(source_);
    const auto targets = Names(destination_);
    if (sources.empty()) return EINVAL;
    std::error_code error;
    for (size_t i = 0; i < sources.size(); ++i) {
        const fs::path from(sources[i]);
        if (operation == FO_DELETE) {
            // A source that does not exist is no error to fs::remove; a folder that still has
            // entries is one.
            fs::remove(from, error);
            if (error) return error.value();
            continue;
        }
        if (targets.empty()) return EINVAL;
        // One destination per source, or one folder for them all.
        fs::path to(targets.size() == sources.size() ? targets[i] : targets.front());
        // An existing folder as destination takes the source under the source's own file name.
        if (fs::is_directory(to)) to /= from.filename();
        if ((flags_ & FOF_FILESONLY) && fs::is_directory(from)) continue;
        switch (operation) {
        case FO_COPY:
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
            break;
        case FO_MOVE:
        case FO_RENAME:
            fs::rename(from, to, error);
            break;
        default:
            return EINVAL;
        }
        if (error) return error.value();
    }
    return 0;
}

} // namespace backup
