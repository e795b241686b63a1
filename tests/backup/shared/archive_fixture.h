#pragma once
// Small helpers for the archive tests: files with a set last-write time, the
// real zlib of python3 as an outside oracle, and archives put together byte by
// byte, so the reader can be shown inputs the writer never makes.

#include "backup/shared/self_extractor.h"
#include "platform/test_folder.h"
#include "platform/ui_services.h"
#include "platform/win_time.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace backup_test {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Last-write time in 100-ns ticks since 1601.
inline uint64_t FileTicks(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return zlv::fileTimeTicks(zlv::fileTimeFromUnix(st.st_mtim));
}

inline void SetFileTicks(const std::string& path, uint64_t ticks)
{
    const timespec modified = zlv::unixFromFileTime(zlv::fileTimeFromTicks(ticks));
    const timespec times[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// 2024-03-05 09:04:07.1234567 UTC, a time with every digit of its ticks in use.
constexpr uint64_t kSomeTicks = 133540622471234567ull;

inline bool HavePython() { return ::access("/usr/bin/python3", X_OK) == 0; }

// Runs python3's zlib on a file: "decompress" or "compress" (level 6).
inline bool PythonZlib(const std::string& how, const std::string& in, const std::string& out)
{
    const char* script = "import sys,zlib\n"
                         "d=open(sys.argv[2],'rb').read()\n"
                         "r=zlib.decompress(d) if sys.argv[1]=='decompress' else zlib.compress(d,6)\n"
                         "open(sys.argv[3],'wb').write(r)\n";
    return zlv::runProgram("/usr/bin/python3", {"-c", script, how, in, out}, true) == 0;
}

inline void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string Deflate(const std::string& bytes)
{
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), 6);
    out.resize(size);
    return out;
}

// An archive written byte by byte: a stub, the given streams, and a table of
// contents whose every field the test may bend.
struct RawEntry {
    RawEntry(std::string name_, std::string content_, uint64_t ticks_ = kSomeTicks, std::string stream_ = {},
             int64_t offsetShift_ = 0, int64_t sizeShift_ = 0, int64_t compressedShift_ = 0)
        : name(std::move(name_)), content(std::move(content_)), ticks(ticks_), stream(std::move(stream_)),
          offsetShift(offsetShift_), sizeShift(sizeShift_), compressedShift(compressedShift_)
    {
    }
    std::string name;
    std::string content;
    uint64_t ticks;
    std::string stream;          // empty: Deflate(content)
    int64_t offsetShift;         // added to the true offset
    int64_t sizeShift;
    int64_t compressedShift;
};

inline std::string RawArchive(const std::vector<RawEntry>& entries, const std::string& path = "\\home\\zlv\\daten\\",
                              const std::string& stub = std::string(64, 'S'))
{
    std::string archive = stub;
    std::string toc;
    for (const auto& entry : entries) {
        const std::string stream = entry.stream.empty() ? Deflate(entry.content) : entry.stream;
        PutU32(toc, static_cast<uint32_t>(archive.size() + entry.offsetShift));
        PutU32(toc, static_cast<uint32_t>(entry.content.size() + entry.sizeShift));
        PutU32(toc, static_cast<uint32_t>(stream.size() + entry.compressedShift));
        toc += entry.name;
        PutU32(toc, static_cast<uint32_t>(entry.name.size()));
        PutU32(toc, static_cast<uint32_t>(entry.ticks));
        PutU32(toc, static_cast<uint32_t>(entry.ticks >> 32));
        archive += stream;
    }
    archive += toc;
    PutU32(archive, static_cast<uint32_t>(entries.size()));
    archive += path;
    PutU32(archive, static_cast<uint32_t>(path.size()));
    archive += "1.10!ZLV_SFX!";
    return archive;
}

// Every regular file below a folder, relative name -> bytes.
inline std::map<std::string, std::string> TreeOf(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[std::filesystem::relative(item.path(), folder).string()] = ReadFile(item.path().string());
    return files;
}

} // namespace backup_test
