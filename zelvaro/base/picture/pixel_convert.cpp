/*
 * Converts runs of pixels between bit depths and reduces a 24-bit DIB to at most 256 learned
 * colours. The row converters are stateless loops over caller-owned buffers and check no sizes;
 * those that need a palette match share NearestPaletteIndex, and those that expand indices share
 * PutEntry. ReduceTo8Bit instead drives a ColorQuantizer in a fixed order: Learn, read the palette
 * with Colour, BuildIndex, then Search for each pixel. The order matters because BuildIndex
 * rearranges the entries that Colour reads.
 */
#include "zelvaro/base/picture/pixel_convert.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace zelvaro {

namespace {

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened before the shift so that a top byte of 128 or more does not run into
    // the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutEntry(uint8_t* to, const uint8_t* palette, int entries, int index)
{
    // An index outside the palette becomes black. Only three bytes are written in either case, as
    // the destination is a 24-bit pixel.
    if (index < 0 || index >= entries) {
        to[0] = to[1] = to[2] = 0;
        return;
    }
    std::memcpy(to, palette + 4 * index, 3);
}

// NeuQuant (Anthony Dekker, 1994): a Kohonen self-organising map over
// colour space. Entries are blue, green, red and the learned position.
class ColorQuantizer {
public:
    ColorQuantizer(const uint8_t* pixels, int64_t bytes, int entries, int sampleFactor)
        : pixels_(pixels), bytes_(bytes), entries_(entries), sampleFactor_(sampleFactor)
    {
        // The entries start evenly spaced along the grey diagonal, held with 4 fraction bits: with
        // 4 entries they are 0, 64, 128 and 192, each times 16. All start with an equal share of
        // the frequency and no bias.
        for (int i = 0; i < entries_; ++i) {
            const int v = (i << (kNetBiasShift + 8)) / entries_;
            network_[i] = {v, v, v, 0};
            frequency_[i] = kIntBias / entries_;
            bias_[i] = 0;
        }
    }

    void Learn()
    {
        const int alphaDecrement = 30 + (sampleFactor_ - 1) / 3;
        // With 180000 bytes and a factor of 10 this gives 6000 samples, and so an adjustment after
        // every 60 of them, about 100 in all.
        const int64_t samples = bytes_ / (3 * sampleFactor_);
        // Below 100 samples the adjustment interval would be 0: adjust
        // after every sample then.
        const int64_t delta = std::max<int64_t>(1, samples / kCycles);
        int alpha = kInitAlpha;
        // Starts at an eighth of the entries, 32 for 256 of them. Below 16 entries it comes to 1
        // or 0, which counts as none, so only the winning entry moves.
        int radius = (entries_ >> 3) * kRadiusBias;
        int rad = radius >> kRadiusBiasShift;
        if (rad <= 1) rad = 0;
        Powers(rad, alpha);
        // The step is a multiple of 3 to stay on whole pixels. If the prime does not divide the
        // byte count, the walk reaches all pixels before it repeats one, which spreads the samples
        // over the picture. 503 is left for a count that the other three all divide.
        int64_t step = 3 * 503;
        for (int prime : {499, 491, 487})
            if (bytes_ % prime != 0) {
                step = 3 * prime;
                break;
            }
        int64_t at = 0;
        for (int64_t i = 0; i < samples;) {
            const int b = pixels_[at] << kNetBiasShift, g = pixels_[at + 1] << kNetBiasShift,
                      r = pixels_[at + 2] << kNetBiasShift;
            const int j = Contest(b, g, r);
            AlterSingle(alpha, j, b, g, r);
            if (rad) AlterNeighbours(rad, j, b, g, r);
            at = (at + step) % bytes_;
            ++i;
            if (i % delta == 0) {
                // The rate falls from 1024 to 1024 - 1024 / 30 = 990 in the first adjustment at
                // factor 1. Movements shrink this way, so early samples place the entries roughly
                // and later ones refine them.
                alpha -= alpha / alphaDecrement;
                radius -= radius / kRadiusDecrement;
                rad = radius >> kRadiusBiasShift;
                if (rad <= 1) rad = 0;
                Powers(rad, alpha);
            }
        }
        for (int i = 0; i < entries_; ++i) {
            // Drops the 4 fraction bits; from here on the network holds plain 0-255 colours, which
            // the green index relies on for its range.
            for (int c = 0; c < 3; ++c) network_[i][c] = std::clamp(network_[i][c] >> kNetBiasShift, 0, 255);
            // Keeps the palette position, since BuildIndex sorts the entries and Search has to
            // return the position from before the sort.
            network_[i][3] = i;
        }
    }

    // Blue, green, red of entry i in the learned order (the palette).
    std::array<int, 3> Colour(int i) const { return {network_[i][0], network_[i][1], network_[i][2]}; }

    // Sorts the network by green and indexes it by green value.
    void BuildIndex()
    {
        // For a green value that occurs, the index gives the middle of its run; for one in a gap,
        // the next entry above; past the largest, the last entry. Sorted greens 10, 10, 10, 20
        // give 0 for 0-9, 1 for 10, and 3 for everything from 11 up.
        int previous = 0, start = 0;
        for (int i = 0; i < entries_; ++i) {
            int smallest = i, value = network_[i][1];
            for (int j = i + 1; j < entries_; ++j)
                if (network_[j][1] < value) {
                    smallest = j;
                    value = network_[j][1];
                }
            if (i != smallest) std::swap(network_[i], network_[smallest]);
            // value is the green now at position i, whether or not a swap took place.
            if (value != previous) {
                greenIndex_[previous] = (start + i) >> 1;
                for (int j = previous + 1; j < value; ++j) greenIndex_[j] = i;
                previous = value;
                start = i;
            }
        }
        const int last = entries_ - 1;
        greenIndex_[previous] = (start + last) >> 1;
        for (int j = previous + 1; j < 256; ++j) greenIndex_[j] = last;
    }

    // The learned position of the nearest entry (sum of channel differences).
    int Search(int b, int g, int r) const
    {
        // The largest possible difference is 3 x 255 = 765, so 1000 lets the first entry looked at
        // win.
        int best = 1000, found = 0;
        // Walks outwards from the entry with about the right green, i upwards and j downwards in
        // turn.
        int i = greenIndex_[g], j = i - 1;
        while (i < entries_ || j >= 0) {
            if (i < entries_) {
                const auto& p = network_[i];
                int d = p[1] - g;
                if (d >= best) {
                    // Entries are sorted by green, so once green alone differs by the best
                    // distance or more, nothing further on this side can be nearer. The other side
                    // ends the same way with j = -1.
                    i = entries_;
                } else {
                    ++i;
                    d = std::abs(d) + std::abs(p[0] - b);
                    // Red is only added while green and blue together are still below the best.
                    if (d < best && (d += std::abs(p[2] - r)) < best) {
                        best = d;
                        found = p[3];
                    }
                }
            }
            if (j >= 0) {
                const auto& p = network_[j];
                int d = g - p[1];
                if (d >= best) {
                    j = -1;
                } else {
                    --j;
                    d = std::abs(d) + std::abs(p[0] - b);
                    if (d < best && (d += std::abs(p[2] - r)) < best) {
                        best = d;
                        found = p[3];
                    }
                }
            }
        }
        return found;
    }

private:
    static constexpr int kCycles = 100;
    static constexpr int kNetBiasShift = 4;
    static constexpr int kIntBiasShift = 16, kIntBias = 1 << kIntBiasShift;
    static constexpr int kGammaShift = 10, kBetaShift = 10;
    // Frequencies are fixed-point with 65536 as 1. kBeta is 1/1024 of that, 64, and kBetaGamma
    // comes to 65536.
    static constexpr int kBeta = kIntBias >> kBetaShift, kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
    static constexpr int kRadiusBiasShift = 6, kRadiusBias = 1 << kRadiusBiasShift, kRadiusDecrement = 30;
    static constexpr int kAlphaBiasShift = 10, kInitAlpha = 1 << kAlphaBiasShift;
    static constexpr int kRadBiasShift = 8, kRadBias = 1 << kRadBiasShift;
    // The largest rate times the largest falloff, 1024 x 256, so a power of this size stands for a
    // full move.
    static constexpr int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);

    void Powers(int rad, int alpha)
    {
        // The pull falls off with the square of the distance: for radius 4 and rate 1024,
        // distances 1, 2 and 3 get 240, 192 and 112 of 256. A radius of 0 skips the loop and with
        // it the division.
        for (int i = 0; i < rad; ++i)
            radiusPower_[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
    }

    // Finds two winners: the nearest entry, which is charged for the win, and the nearest after
    // bias, which is returned and moved. The bias favours entries that seldom win, so that they do
    // not stay unused.
    int Contest(int b, int g, int r)
    {
        int bestDistance = INT_MAX, bestBiasDistance = INT_MAX, best = 0, bestBiased = 0;
        for (int i = 0; i < entries_; ++i) {
            const auto& n = network_[i];
            const int distance = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
            // The shift by 12 brings the bias to the scale of the colours with their 4 fraction
            // bits.
            const int biased = distance - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
            if (biased < bestBiasDistance) {
                bestBiasDistance = biased;
                bestBiased = i;
            }
            const int betaFrequency = frequency_[i] >> kBetaShift;
            // With 16 entries the starting frequency of 4096 loses 4, and the bias gains 4 x 1024
            // = 4096, worth 1/16 of a colour step. A frequency below 1024 no longer decays.
            frequency_[i] -= betaFrequency;
            bias_[i] += betaFrequency << kGammaShift;
        }
        frequency_[best] += kBeta;
        // A win costs 65536 of bias, which handicaps the entry by 16, one whole colour step.
        bias_[best] -= kBetaGamma;
        return bestBiased;
    }

    void AlterSingle(int alpha, int i, int b, int g, int r)
    {
        auto& n = network_[i];
        // Moves the entry by alpha / 1024 of the way: at the starting rate it lands exactly on the
        // sample.
        n[0] -= (alpha * (n[0] - b)) / kInitAlpha;
        n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
        n[2] -= (alpha * (n[2] - r)) / kInitAlpha;
    }

    void AlterNeighbours(int rad, int i, int b, int g, int r)
    {
        // Both bounds are exclusive, so entries at distances 1 to rad - 1 move, and the clamping
        // keeps them inside the network.
        const int low = std::max(i - rad, -1), high = std::min(i + rad, entries_);
        auto move = [&](int at, int a) {
            auto& p = network_[at];
            p[0] -= static_cast<int>((int64_t{a} * (p[0] - b)) / kAlphaRadBias);
            p[1] -= static_cast<int>((int64_t{a} * (p[1] - g)) / kAlphaRadBias);
            p[2] -= static_cast<int>((int64_t{a} * (p[2] - r)) / kAlphaRadBias);
        };
        for (int j = i + 1, k = i - 1, m = 1; j < high || k > low; ++m) {
            // Neighbours at equal distance on the two sides share one power; when one side reaches
            // its end the other goes on.
            const int a = radiusPower_[m];
            if (j < high) move(j++, a);
            if (k > low) move(k--, a);
        }
    }

    // Not owned: the pixels must outlive Learn.
    const uint8_t* pixels_;
    int64_t bytes_;
    int entries_, sampleFactor_;
    std::array<std::array<int, 4>, 256> network_{};
    std::array<int, 256> greenIndex_{}, bias_{}, frequency_{};
    // Room for the largest starting radius, 256 >> 3 = 32; the radius only shrinks after that.
    std::array<int, 32> radiusPower_{};
};

} // namespace

int NearestPaletteIndex(const uint8_t* palette, int entries, int red, int green, int blue)
{
    // An empty palette yields 0 too, so the result alone does not prove that an entry exists.
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < entries; ++i) {
        const long db = palette[4 * i] - blue, dg = palette[4 * i + 1] - green, dr = palette[4 * i + 2] - red;
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void Convert24To32(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    // The fourth byte of each destination pixel keeps what it held. The buffers must not overlap:
    // writing pixel 1 would already change the first byte of source pixel 2.
    for (int64_t i = 0; i < pixels; ++i) std::memcpy(to + 4 * i, from + 3 * i, 3);
}

void Convert32To24(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) std::memcpy(to + 3 * i, from + 4 * i, 3);
}

void Convert24To16(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) {
        const uint8_t* p = from + 3 * i;
        // The low three bits of each channel are cut off, not rounded: red 255, green 128, blue 7
        // give 0x7E00, with blue lost and the top bit 0.
        const unsigned word = (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3;
        to[2 * i] = static_cast<uint8_t>(word);
        to[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
}

void Convert16To24(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) {
        const unsigned word = from[2 * i] | from[2 * i + 1] << 8;
        // The low three bits come back as 0, so white returns as 248, 248, 248.
        to[3 * i] = static_cast<uint8_t>((word & 31) << 3);
        to[3 * i + 1] = static_cast<uint8_t>((word >> 5 & 31) << 3);
        to[3 * i + 2] = static_cast<uint8_t>((word >> 10 & 31) << 3);
    }
}

void Convert24To8(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries)
{
    // Compares each pixel with the whole palette, so the time grows with pixels times entries.
    for (int64_t i = 0; i < pixels; ++i)
        to[i] = static_cast<uint8_t>(NearestPaletteIndex(palette, entries, from[3 * i + 2], from[3 * i + 1], from[3 * i]));
}

void Convert8To24(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries)
{
    for (int64_t i = 0; i < pixels; ++i) PutEntry(to + 3 * i, palette, entries, from[i]);
}

void Convert8To4(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) {
        // An index above 15 becomes 15 rather than losing its high bits.
        const uint8_t v = std::min<uint8_t>(from[i], 15);
        // The even pixel assigns the whole byte, so the destination need not be cleared and an odd
        // count leaves the last low nibble 0.
        if (i % 2 == 0) to[i / 2] = static_cast<uint8_t>(v << 4);
        else to[i / 2] |= v;
    }
}

void Convert24To4(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries)
{
    for (int64_t i = 0; i < pixels; ++i) {
        // At most 16 entries are searched, as the index has to fit a nibble.
        const uint8_t v = static_cast<uint8_t>(
            NearestPaletteIndex(palette, std::min(entries, 16), from[3 * i + 2], from[3 * i + 1], from[3 * i]));
        if (i % 2 == 0) to[i / 2] = static_cast<uint8_t>(v << 4);
        else to[i / 2] |= v;
    }
}

void Convert4To24(uint8_t* to, const uint8_t* from, int64_t pixels, const uint8_t* palette, int entries)
{
    for (int64_t i = 0; i < pixels; ++i) PutEntry(to + 3 * i, palette, entries, i % 2 ? from[i / 2] & 15 : from[i / 2] >> 4);
}

void Convert24To1(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) {
        const uint8_t* p = from + 3 * i;
        // The weights add up to 256, so white stays 255. Pure green gives 150 and becomes white,
        // pure red gives 76 and becomes black.
        const int luminance = (77 * p[2] + 151 * p[1] + 28 * p[0]) / 256;
        // Clears each byte before its first bit is set, which also leaves the unused bits of the
        // last one 0.
        if (i % 8 == 0) to[i / 8] = 0;
        if (luminance > 127) to[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
}

void Convert1To24(uint8_t* to, const uint8_t* from, int64_t pixels)
{
    for (int64_t i = 0; i < pixels; ++i) {
        // No palette is consulted: a set bit is white and a clear one black.
        const uint8_t v = from[i / 8] & (0x80 >> (i % 8)) ? 255 : 0;
        to[3 * i] = to[3 * i + 1] = to[3 * i + 2] = v;
    }
}

PackedDib ReduceTo8Bit(const PackedDib* source, int colors, int targetBitCount, int sampleFactor)
{
    // The size test comes first because the compression field is read straight from the source's
    // header below.
    if (!source || targetBitCount > 8 || colors < 1 || source->size() < 40) return {};
    _TDIB picture{PackedDib(*source)};
    if (picture.IsEmpty() || picture.BitCount() != 24 || picture.HasBitFields() || Get32(source->data() + 16) != 0)
        return {};
    // 256 is the size of the quantizer's arrays and the most a byte can index.
    colors = std::min(colors, 256);
    sampleFactor = std::clamp(sampleFactor, 1, 30);
    const int width = picture.Width(), height = picture.Height();
    const int64_t rowBytes = TBitmap_Base::RowBytesFor(width, 8), imageBytes = rowBytes * height;
    PackedDib block;
    try {
        block.assign(static_cast<size_t>(40 + 1024 + imageBytes), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    uint8_t* h = block.data();
    Put32(h, 40);
    Put32(h + 4, static_cast<uint32_t>(width));
    Put32(h + 8, static_cast<uint32_t>(height));
    h[12] = 1;
    h[14] = 8;
    Put32(h + 20, static_cast<uint32_t>(imageBytes));
    Put32(h + 24, 2953);
    Put32(h + 28, 2953);
    // The table is declared with all 256 entries even for fewer colours; the rest stay black from
    // the zero fill, and no pixel refers to them.
    Put32(h + 32, 256);

    // The learning takes the pixel bytes as one run, as the picture lies.
    ColorQuantizer quantizer(picture.Bits(), int64_t{width} * height * 3, colors, sampleFactor);
    quantizer.Learn();
    for (int i = 0; i < colors; ++i) {
        const auto c = quantizer.Colour(i);
        h[40 + 4 * i] = static_cast<uint8_t>(c[0]);
        h[40 + 4 * i + 1] = static_cast<uint8_t>(c[1]);
        h[40 + 4 * i + 2] = static_cast<uint8_t>(c[2]);
    }
    quantizer.BuildIndex();
    // Source and result are both bottom-up, so row y goes to row y; only their row lengths differ.
    const int64_t sourceRow = picture.RowBytes();
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = picture.Bits() + y * sourceRow;
        uint8_t* to = h + 40 + 1024 + y * rowBytes;
        for (int x = 0; x < width; ++x)
            to[x] = static_cast<uint8_t>(quantizer.Search(from[3 * x], from[3 * x + 1], from[3 * x + 2]));
    }
    return block;
}

} // namespace zelvaro
