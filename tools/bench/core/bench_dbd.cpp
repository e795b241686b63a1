// Save and open of a compressed database of many records with 20 text and
// number fields, as ratios to bzip2 alone on the same body in the same run,
// and the peak memory of the open as a multiple of the plain body.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "korvax/base/mem_file.h"
#include "korvax/core/bzip_buffer.h"
#include "korvax/core/database_file.h"
#include "korvax/core/db_manager.h"
#include "korvax/korvax.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "tools/bench/bench_table.h"
#include "tools/bench/bench_report.h"

using namespace korvax;

namespace {

// Every printed time is the lowest of this many passes. In the child the first open counts as one
// of them.
constexpr int kRuns = 3;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the number behind key in this process's own status file. The key must start the line and
// include the colon, since atol reads right after it, skips the blanks and stops at the unit:
// "VmRSS:   5120 kB" gives 5120. Gives -1 when no line matches.
long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    return -1;
}

} // namespace

// The open, in a process of its own so that its peak memory is its own:
// bench_dbd --open <file> <plain body bytes> <bzip2 decompress seconds>.
int OpenInChild(char** argv)
{
    const double bodyBytes = std::atof(argv[3]);
    const double bareDecompress = std::atof(argv[4]);
    // Taken before the open, so that the memory the process needs anyway can be subtracted from
    // the peak and from what is held.
    const long before = StatusKb("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    KORVAX_DB opened = KORVAX_OpenDB(argv[2], nullptr, 1, 0, nullptr, 3, 1, 0);
    double open = Seconds(start);
    // The high-water mark never falls by itself, so it is read before the repeated opens and
    // covers the first one alone. VmRSS follows while the database is still open.
    const long peak = StatusKb("VmHWM:");
    const long held = StatusKb("VmRSS:");
    // The best of three runs, as for bzip2 alone.
    for (int run = 1; run < kRuns && opened; ++run) {
        // Closing first keeps two copies from being in memory at once, and it stays outside the
        // timed span. A failed open ends the loop and leaves opened null for the output and the
        // exit code.
        KORVAX_CloseAllDBs();
        start = std::chrono::steady_clock::now();
        opened = KORVAX_OpenDB(argv[2], nullptr, 1, 0, nullptr, 3, 1, 0);
        open = std::min(open, Seconds(start));
    }
    std::printf("open %.3f s = %.2f x decompress (target <= 1.35)%s\n", open, open / bareDecompress,
                opened ? "" : " FAILED");
    bench::ReportRow("compressed open", open, "bzip2 -d alone", bareDecompress, "1.35");
    std::printf("peak memory of the open %.1f MB = %.2f x plain body (target <= 3)\n", double(peak - before) / 1e3,
                double(peak - before) * 1e3 / bodyBytes);
    std::printf("held by the open database %.1f MB = %.2f x plain body\n", double(held - before) / 1e3,
                double(held - before) * 1e3 / bodyBytes);
    KORVAX_CloseAllDBs();
    return opened ? 0 : 1;
}

// Builds the database in memory, times bzip2 alone on its plain image, then times the saves, and
// last starts itself with --open to measure opening the saved file.
int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--open")
        return OpenInChild(argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string folder = zlv::makeTempFolder("bench-dbd-");
    const std::string file = folder + "bench.dbd";

    KORVAX_DB db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    bench::AddTableFields(db);
    for (int r = 0; r < records; ++r) {
        const int32_t id = KORVAX_AddRecord(db, -2, ("Eintrag " + std::to_string(r)).c_str(), 0, nullptr, -1, 0, nullptr);
        for (int f = 0; f < 20; ++f) {
            // Odd fields are numbers with a decimal comma, even ones text: record 2, field 1 gives
            // (74 + 101) % 100000 = 175, so "175,25"; record 1000, field 2 gives "Kunde 3 Text 2".
            const std::string value = f % 2 ? std::to_string((r * 37 + f * 101) % 100000) + ",25"
                                            : "Kunde " + std::to_string(r % 997) + " Text " + std::to_string(f);
            KORVAX_SetData(db, f, value.c_str(), id, 0, nullptr, nullptr);
        }
    }
    // The exports give only a handle; the cast reaches the manager behind it, which the image
    // writer and the stored size need.
    TDBManager& m = *reinterpret_cast<TDBManager*>(db);

    // The plain body, and bzip2 alone on it.
    TMemFile plain(kBodyBlockSize);
    WriteDatabaseImage(m, plain);
    const std::string body(plain.Data(), size_t(plain.Length()));
    double bareCompress = 1e9, bareDecompress = 1e9;
    std::string packed, unpacked;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        CompressBody(body, packed);
        bareCompress = std::min(bareCompress, Seconds(start));
        start = std::chrono::steady_clock::now();
        DecompressBody(packed, int32_t(body.size()), unpacked);
        bareDecompress = std::min(bareDecompress, Seconds(start));
    }
    // clear() alone would keep the capacity, so shrink_to_fit asks for the buffers to be released
    // before the saves are timed.
    unpacked.clear();
    unpacked.shrink_to_fit();
    packed.clear();
    packed.shrink_to_fit();

    KORVAX_SetPWDAndCompression(db, "", 1);
    double save = 1e9;
    int32_t saved = 1;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // One save that returns 0 leaves saved at 0, even if later runs succeed.
        saved &= KORVAX_Save(db, file.c_str());
        save = std::min(save, Seconds(start));
    }
    // m refers to the open database, so its stored size has to be read before KORVAX_CloseAllDBs.
    std::printf("records %d, plain body %.1f MB, file %.1f MB, saved %d\n", records, double(body.size()) / 1e6,
                double(m.FileState().storedSize) / 1e6, saved);
    std::printf("bzip2 alone: compress %.3f s, decompress %.3f s\n", bareCompress, bareDecompress);
    std::printf("save %.3f s = %.2f x compress (target <= 1.25)\n", save, save / bareCompress);
    bench::ReportRow("compressed save", save, "bzip2 alone", bareCompress, "1.25");
    // Without the flush, output buffered for a file or pipe could end up behind the lines of the
    // child.
    std::fflush(stdout);
    KORVAX_CloseAllDBs();
    // The order must match what OpenInChild reads: argv[2] the file, argv[3] the body size,
    // argv[4] the decompress seconds. With the program name and --open that makes the five
    // arguments main tests for.
    zlv::runProgram("/proc/self/exe", {"--open", file, std::to_string(body.size()), std::to_string(bareDecompress)},
                    true);
    KORVAX_CloseAllDBs();
    zlv::removeTree(folder);
    return 0;
}
