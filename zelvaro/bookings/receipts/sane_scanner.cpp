/*
 * Takes a scan from device choice to finished page. Acquire makes sure SANE is initialised and a
 * device is named, then calls ScanPage once per page; that opens the device, collects its frames
 * and closes it, and ToPage turns them into one packed DIB for onPage. The first page that fails
 * goes to onError and ends the run. The device name and the initialised flag outlast a scan, while
 * frames and handle live for one page. The callbacks run inside Acquire, before it returns.
 */
#include "zelvaro/bookings/receipts/sane_scanner.h"

#include <sane/sane.h>

#include <cstring>

#include "platform/cp1252_literal.h"
#include "zelvaro/base/picture/dib.h"

namespace zelvaro::receipts {
namespace {

// Not owned: whoever installs a scanner keeps it alive until another or null is installed; null
// means the SANE scanner.
ReceiptScanner* g_installed = nullptr;

// One frame of a scan as SANE delivered it.
struct Frame {
    SANE_Parameters parameters{};
    std::vector<uint8_t> bytes;
};

// The 8-bit value of sample i of a row (16-bit samples: their high byte).
uint8_t Sample(const uint8_t* row, int depth, int64_t i)
{
    if (depth == 8) return row[i];
    // Copied because the byte buffer promises no 16-bit alignment. Sample 7 starts at byte 14, and
    // a value of 0xABCD becomes 0xAB.
    uint16_t value = 0;
    std::memcpy(&value, row + 2 * i, 2);   // SANE gives 16-bit samples in host order
    return static_cast<uint8_t>(value >> 8);
}

// Needs at least one frame: a whole picture, or the red, green and blue passes in that order.
bool ToPage(const std::vector<Frame>& frames, ScannedPage& page, std::string& error)
{
    const SANE_Parameters& p = frames.front().parameters;
    const int width = p.pixels_per_line;
    const int64_t bytesPerLine = p.bytes_per_line;
    if (width <= 0 || bytesPerLine <= 0) {
        error = "Der Scanner lieferte keine Bildzeilen.";
        return false;
    }
    // The height comes from the bytes received, as SANE may report the line count as unknown. At
    // 100 bytes per line, 2550 bytes give 25 lines and the last 50 are ignored.
    const int64_t lines = static_cast<int64_t>(frames.front().bytes.size()) / bytesPerLine;
    // The rows of all frames are read with the first one's measures, so a shorter frame would be
    // read past its end.
    for (const Frame& f : frames)
        if (f.parameters.pixels_per_line != width || f.parameters.bytes_per_line != p.bytes_per_line ||
            f.parameters.depth != p.depth || static_cast<int64_t>(f.bytes.size()) / bytesPerLine != lines) {
            error = "Der Scanner lieferte uneinheitliche Teilbilder.";
            return false;
        }
    if (lines <= 0 || lines > 1'000'000) {
        error = "Der Scanner lieferte keine Bildzeilen.";
        return false;
    }
    const int height = static_cast<int>(lines);
    const bool gray = p.format == SANE_FRAME_GRAY;
    const bool rgb = p.format == SANE_FRAME_RGB;
    const bool threePass = frames.size() == 3;
    const int depth = p.depth;
    // True when a line is long enough for its samples, which keeps the row reads below inside it.
    // A 10-pixel line at 1 bit fits in 2 bytes.
    auto fits = [&](int64_t samplesPerLine, int bits) { return bytesPerLine * 8 >= samplesPerLine * bits; };
    CDIB dib;
    if (gray && depth == 1 && fits(width, 1)) {
        if (!dib.Create(width, height, 1)) return false;
        // SANE's line art marks black with 1.
        const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
        dib.SetPalette(palette);
        // Only the bytes that hold pixels are copied, without the scanner's padding: 10 pixels
        // give (10 + 7) / 8 = 2.
        for (int y = 0; y < height; ++y)
            std::memcpy(dib.GetRow(y), frames[0].bytes.data() + y * bytesPerLine, static_cast<size_t>((width + 7) / 8));
    } else if (gray && !threePass && (depth == 8 || depth == 16) && fits(width, depth)) {
        if (!dib.Create(width, height, 8)) return false;
        uint8_t palette[1024];
        for (int i = 0; i < 256; ++i) {
            palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
            palette[4 * i + 3] = 0;
        }
        dib.SetPalette(palette);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = frames[0].bytes.data() + y * bytesPerLine;
            uint8_t* out = dib.GetRow(y);
            for (int x = 0; x < width; ++x) out[x] = Sample(row, depth, x);
        }
    } else if (((rgb && frames.size() == 1 && fits(3 * int64_t{width}, depth)) ||
                (threePass && fits(width, depth))) &&
               (depth == 8 || depth == 16)) {
        if (!dib.Create(width, height, 24)) return false;
        for (int y = 0; y < height; ++y) {
            uint8_t* out = dib.GetRow(y);
            for (int x = 0; x < width; ++x) {
                uint8_t colour[3];   // red, green, blue
                for (int c = 0; c < 3; ++c) {
                    // A pass holds one colour, so pixel x is sample x of frame c. In a single
                    // frame the colours alternate: green of pixel 2 is sample 3 * 2 + 1 = 7.
                    if (threePass) {
                        const Frame& f = frames[static_cast<size_t>(c)];
                        colour[c] = Sample(f.bytes.data() + y * bytesPerLine, depth, x);
                    } else {
                        colour[c] = Sample(frames[0].bytes.data() + y * bytesPerLine, depth, 3 * int64_t{x} + c);
                    }
                }
                // A DIB stores its pixels as blue, green, red.
                out[3 * x] = colour[2];
                out[3 * x + 1] = colour[1];
                out[3 * x + 2] = colour[0];
            }
        }
    } else {
        error = "Der Scanner lieferte ein Bildformat, das nicht gelesen werden kann.";
        return false;
    }
    page.dib = dib.PackedCopy();
    page.bitsPerPixel = dib.GetBitCount();
    return true;
}

// Three-pass scanners send red, green and blue as frames of their own.
int FrameSlot(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_RED: return 0;
    case SANE_FRAME_GREEN: return 1;
    case SANE_FRAME_BLUE: return 2;
    default: return -1;
    }
}

} // namespace

ReceiptScanner& TheReceiptScanner()
{
    // Built on the first call even when another scanner is installed; that alone does not start
    // SANE, which SetUp does.
    static SaneScanner sane;
    return g_installed ? *g_installed : sane;
}

void InstallReceiptScanner(ReceiptScanner* scanner) { g_installed = scanner; }

SaneScanner::~SaneScanner()
{
    if (initialised_) sane_exit();
}

bool SaneScanner::SetUp()
{
    if (initialised_) return true;
    SANE_Int version = 0;
    // A failure leaves the flag false, so the next call tries again and the destructor skips
    // sane_exit.
    initialised_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return initialised_;
}

std::vector<std::string> SaneScanner::Devices() const
{
    std::vector<std::string> names;
    // SANE owns this list and ends it with a null entry. The names are copied because the next
    // query may invalidate it.
    const SANE_Device** list = nullptr;
    if (!initialised_ || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return names;
    for (const SANE_Device** d = list; *d; ++d)
        if ((*d)->name) names.emplace_back((*d)->name);
    return names;
}

void SaneScanner::SelectSource()
{
    const std::vector<std::string> devices = Devices();
    if (devices.empty()) return;
    std::string chosen;
    if (chooseDevice) {
        // A chooser that returns false leaves the earlier device in place.
        if (chooseDevice(devices, chosen)) device_ = chosen;
    } else {
        device_ = devices.front();
    }
}

bool SaneScanner::ScanPage(ScannedPage& page, std::string& error)
{
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(device_.c_str(), &handle);
    if (status != SANE_STATUS_GOOD) {
        error = std::string("Der Scanner konnte nicht geöffnet werden: "_cp1252) + sane_strstatus(status);
        return false;
    }
    std::vector<Frame> frames;
    bool ok = true;
    uint64_t total = 0;
    std::vector<uint8_t> buffer(65536);
    for (bool last = false; ok && !last;) {
        status = sane_start(handle);
        Frame frame;
        // Asked after sane_start, because SANE's figures are only exact from then on.
        if (status == SANE_STATUS_GOOD) status = sane_get_parameters(handle, &frame.parameters);
        if (status != SANE_STATUS_GOOD) {
            error = std::string("Der Scanvorgang ist fehlgeschlagen: ") + sane_strstatus(status);
            ok = false;
            break;
        }
        last = frame.parameters.last_frame != 0;
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF) break;
            if (status != SANE_STATUS_GOOD) {
                error = std::string("Der Scanvorgang ist fehlgeschlagen: ") + sane_strstatus(status);
                ok = false;
                break;
            }
            total += static_cast<uint64_t>(length);
            // Counts all frames of the page together, and is checked before the bytes are
            // appended.
            if (total > kMaxPageBytes) {
                error = "Die gescannte Seite ist zu groß."_cp1252;
                ok = false;
                break;
            }
            frame.bytes.insert(frame.bytes.end(), buffer.data(), buffer.data() + length);
        }
        const int slot = FrameSlot(frame.parameters.format);
        if (slot >= 0) {
            // All three slots are made on the first colour pass, so the passes may arrive in any
            // order.
            if (frames.size() < 3) frames.resize(3);
            frames[static_cast<size_t>(slot)] = std::move(frame);
        } else {
            frames.assign(1, std::move(frame));
        }
        // Judged on the last frame only, since slots are still empty before it in a normal
        // three-pass scan. The flags add up to the number of empty slots.
        if (frames.size() == 3 && frames[0].bytes.empty() + frames[1].bytes.empty() + frames[2].bytes.empty() > 0 &&
            last) {
            error = "Der Scanner lieferte nicht alle Farbauszüge."_cp1252;
            ok = false;
        }
    }
    // Reached after a failed read as well, so every opened handle is closed; the cancel ends a
    // scan still under way.
    sane_cancel(handle);
    sane_close(handle);
    return ok && !frames.empty() && ToPage(frames, page, error);
}

bool SaneScanner::Acquire(int count)
{
    if (busy_) return false;
    if (!initialised_ && !SetUp()) return false;
    if (device_.empty()) SelectSource();
    if (device_.empty()) {
        if (onError) onError("Es wurde kein Scanner gefunden.");
        // Still true, as the reason went to onError; false is left to a running scan or a failed
        // SetUp.
        return true;
    }
    busy_ = true;
    for (int i = 0; i < count; ++i) {
        ScannedPage page;
        std::string error;
        if (!ScanPage(page, error)) {
            if (onError) onError(error);
            break;
        }
        if (onPage) onPage(page);
    }
    busy_ = false;
    return true;
}

} // namespace zelvaro::receipts
