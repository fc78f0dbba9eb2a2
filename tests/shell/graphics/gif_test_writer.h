// A small GIF writer for the tests: logical screen, optional global table, images with local
// tables, graphic control extensions, interlacing, any minimum code size, and LZW data that
// either clears a full table or keeps decoding with 12-bit codes; damage is applied to the
// bytes afterwards by each test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace wenlo::testing {

struct GifTestImage {
    uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Interlaced = false;
    std::vector<uint8_t> LocalPalette; // rgb triples; empty: none (a power of two entries)
    int Transparent = -1;              // a graphic control extension before the image when >= 0
    bool ControlWithoutTransparency = false;
    std::vector<uint8_t> Pixels; // Width x Height, rows from the top
    int MinimumCodeSize = 8;
    bool ClearWhenFull = true;
    bool EndCode = true;
    std::vector<int> CodesBeforeEnd; // raw codes after the pixels' codes
    size_t SubBlockSize = 255;
};

struct GifTestFile {
    uint16_t Width = 0, Height = 0;
    uint8_t Background = 0;
    std::vector<uint8_t> GlobalPalette; // rgb triples; empty: none
    std::vector<GifTestImage> Images;
    bool Trailer = true;
};

inline GifTestImage MakeImage(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    GifTestImage image;
    image.Left = left, image.Top = top, image.Width = width, image.Height = height;
    return image;
}

inline GifTestFile MakeFile(uint16_t width, uint16_t height, uint8_t background,
                            std::vector<uint8_t> globalPalette) {
    GifTestFile file;
    file.Width = width, file.Height = height, file.Background = background;
    file.GlobalPalette = std::move(globalPalette);
    return file;
}

inline void PutWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Bits per entry of a table of `bytes` / 3 entries (2 to 256, a power of two).
inline uint8_t TableBits(size_t bytes) {
    uint8_t bits = 0;
    while ((2u << bits) < bytes / 3)
        ++bits;
    return bits;
}

// The LZW codes of `pixels`, packed least significant bit first.
inline std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& pixels, int minimumCodeSize,
                                      bool clearWhenFull, bool endCode,
                                      const std::vector<int>& codesBeforeEnd = {}) {
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0, size = minimumCodeSize + 1, next = end + 1;
    auto emit = [&](int code) {
        buffer |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
        // The decoder adds its entry one code later, so the width grows here, before this
        // step's entry is added.
        if (next >= (1 << size) && size < 12) ++size;
    };
    std::map<std::pair<int, int>, int> table;
    emit(clear);
    size_t i = 0;
    if (!pixels.empty()) {
        int current = pixels[i++];
        for (; i < pixels.size(); ++i) {
            const int k = pixels[i];
            const auto found = table.find({current, k});
            if (found != table.end()) {
                current = found->second;
                continue;
            }
            emit(current);
            if (next < 4096) {
                table[{current, k}] = next++;
            } else if (clearWhenFull) {
                emit(clear);
                table.clear();
                next = end + 1;
                size = minimumCodeSize + 1;
            }
            current = k;
        }
        emit(current);
    }
    for (const int code : codesBeforeEnd)
        emit(code);
    if (endCode) emit(end);
    if (bits > 0) out.push_back(uint8_t(buffer));
    return out;
}

inline std::vector<uint8_t> WriteGif(const GifTestFile& file) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, file.Width);
    PutWord(out, file.Height);
    const bool global = !file.GlobalPalette.empty();
    out.push_back(uint8_t(global ? 0x80 | TableBits(file.GlobalPalette.size()) : 0));
    out.push_back(file.Background);
    out.push_back(0);
    out.insert(out.end(), file.GlobalPalette.begin(), file.GlobalPalette.end());
    for (const GifTestImage& image : file.Images) {
        if (image.Transparent >= 0 || image.ControlWithoutTransparency)
            out.insert(out.end(), {0x21, 0xF9, 4, uint8_t(image.Transparent >= 0 ? 1 : 0), 0, 0,
                                   uint8_t(image.Transparent >= 0 ? image.Transparent : 0), 0});
        out.push_back(0x2C);
        PutWord(out, image.Left);
        PutWord(out, image.Top);
        PutWord(out, image.Width);
        PutWord(out, image.Height);
        const bool local = !image.LocalPalette.empty();
        out.push_back(uint8_t((local ? 0x80 | TableBits(image.LocalPalette.size()) : 0) |
                              (image.Interlaced ? 0x40 : 0)));
        out.insert(out.end(), image.LocalPalette.begin(), image.LocalPalette.end());
        out.push_back(uint8_t(image.MinimumCodeSize));
        std::vector<uint8_t> ordered;
        if (image.Interlaced) {
            static constexpr int Start[] = {0, 4, 2, 1}, Step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = Start[pass]; y < image.Height; y += Step[pass])
                    ordered.insert(ordered.end(), image.Pixels.begin() + y * image.Width,
                                   image.Pixels.begin() + (y + 1) * image.Width);
        } else {
            ordered = image.Pixels;
        }
        const std::vector<uint8_t> data =
            LzwEncode(ordered, image.MinimumCodeSize, image.ClearWhenFull, image.EndCode,
                      image.CodesBeforeEnd);
        for (size_t at = 0; at < data.size(); at += image.SubBlockSize) {
            const size_t n = std::min(image.SubBlockSize, data.size() - at);
            out.push_back(uint8_t(n));
            out.insert(out.end(), data.begin() + at, data.begin() + at + n);
        }
        out.push_back(0);
    }
    if (file.Trailer) out.push_back(0x3B);
    return out;
}

// A palette of `count` distinct colours.
inline std::vector<uint8_t> TestPalette(int count, int seed = 0) {
    std::vector<uint8_t> palette;
    for (int i = 0; i < count; ++i) {
        palette.push_back(uint8_t(i * 37 + seed));
        palette.push_back(uint8_t(i * 11 + 100 + seed));
        palette.push_back(uint8_t(255 - i * 5 - seed));
    }
    return palette;
}

// Width x height pixels below `colours`, with runs and noise from a fixed generator.
inline std::vector<uint8_t> TestPixels(int width, int height, int colours, uint32_t seed) {
    std::vector<uint8_t> pixels;
    uint32_t state = seed;
    auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    while (pixels.size() < size_t(width) * height) {
        const uint8_t c = uint8_t(next() % colours);
        const size_t run = next() % 4 == 0 ? 1 + next() % 20 : 1;
        pixels.insert(pixels.end(), run, c);
    }
    pixels.resize(size_t(width) * height);
    return pixels;
}

} // namespace wenlo::testing
