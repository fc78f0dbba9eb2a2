// Median-cut colour reduction over a 15-bit histogram.
#include "kit/gfx/quantize.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace kit {
namespace {

// Turns 24-bit pixels into palette indices in a bitmap. A picture with no more than maxColors
// colours keeps them exactly; otherwise its colours are grouped into bins of five bits per
// channel, and the list of used bins is cut into boxes that each give one palette entry. Boxes are
// ranges of that one shared list, so a split reorders only its own range. Bin joins the three
// channels and Channel takes one out again: 0xFF8000 falls into bin 31 * 1024 + 16 * 32 + 0 =
// 32256.
int Bin(std::uint32_t c) {
    return static_cast<int>(((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F));
}
// Axis 0, 1 and 2 are red, green and blue; bin 32256 gives 31, 16 and 0.
int Channel(int bin, int axis) {
    return (bin >> (10 - 5 * axis)) & 0x1F;
}

// Last is exclusive, and Pixels is the sum of hist over the range.
struct Box {
    std::size_t First, Last; // range of the bin list
    std::uint64_t Pixels;
};

} // namespace

// The bitmap must have its size already, and rgb holds the rows without padding. With too few
// pixels or an empty bitmap nothing is changed.
void QuantizeInto(std::span<const std::uint32_t> rgb, Bitmap& bitmap, int maxColors) {
    maxColors = std::clamp(maxColors, 1, 256);
    const int width = bitmap.Width(), height = bitmap.Height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgb.size() < count || count == 0) return;

    // Few colours: keep them exactly.
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    std::vector<ColorEntry> palette;
    bool fits = true;
    for (std::size_t i = 0; i < count && fits; ++i) {
        // The top byte is masked off so that it cannot make equal colours differ.
        const std::uint32_t c = rgb[i] & 0xFFFFFF;
        if (exact.contains(c)) continue;
        if (static_cast<int>(palette.size()) == maxColors) {
            fits = false;
            break;
        }
        exact.emplace(c, static_cast<std::uint8_t>(palette.size()));
        palette.push_back(
            {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), PictureColorFlags});
    }
    if (fits) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = bitmap.Row(y);
            for (int x = 0; x < width; ++x)
                row[x] = exact[rgb[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF];
        }
        bitmap.SetPalette(palette);
        return;
    }

    // Histogram with colour sums per bin, so each box takes its pixels' true average.
    std::vector<std::uint32_t> hist(32768, 0);
    // The sums are 64 bits wide because about 16.8 million pixels of value 255 would overflow 32.
    std::vector<std::array<std::uint64_t, 3>> sums(32768, {0, 0, 0});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = rgb[i];
        const int b = Bin(c);
        ++hist[b];
        sums[b][0] += (c >> 16) & 0xFF;
        sums[b][1] += (c >> 8) & 0xFF;
        sums[b][2] += c & 0xFF;
    }
    std::vector<int> bins;
    for (int b = 0; b < 32768; ++b)
        if (hist[b] != 0) bins.push_back(b);

    std::vector<Box> boxes{{0, bins.size(), count}};
    while (static_cast<int>(boxes.size()) < maxColors) {
        // The most populous box that can still be split.
        int pick = -1, axis = 0;
        std::uint64_t most = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& box = boxes[i];
            // A single bin cannot be divided. Among boxes with equally many pixels the first one
            // wins.
            if (box.Last - box.First < 2 || box.Pixels <= most) continue;
            int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
            for (std::size_t k = box.First; k < box.Last; ++k)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], Channel(bins[k], a));
                    hi[a] = std::max(hi[a], Channel(bins[k], a));
                }
            int longest = 0;
            for (int a = 1; a < 3; ++a)
                if (hi[a] - lo[a] > hi[longest] - lo[longest]) longest = a;
            if (hi[longest] == lo[longest]) continue;
            pick = static_cast<int>(i);
            axis = longest;
            most = box.Pixels;
        }
        if (pick < 0) break;
        Box box = boxes[pick];
        // Sorting along the longest axis makes any cut separate low values from high ones.
        std::sort(bins.begin() + box.First, bins.begin() + box.Last,
                  [axis](int a, int b) { return Channel(a, axis) < Channel(b, axis); });
        std::uint64_t half = 0;
        std::size_t split = box.First;
        // Moves the cut towards the median but leaves at least one bin on the right. Bin counts 5,
        // 3, 2 are cut after the first, as 5 is within half of 10 and 8 is not.
        while (split < box.Last - 1 && half + hist[bins[split]] <= box.Pixels / 2)
            half += hist[bins[split++]];
        // When the first bin alone exceeds half, as with 8, 1, 1, it is taken anyway; otherwise
        // the left box would be empty.
        if (split == box.First) half += hist[bins[split++]];
        boxes[pick] = {box.First, split, half};
        boxes.push_back({split, box.Last, box.Pixels - half});
    }

    palette.clear();
    std::vector<std::uint8_t> binIndex(32768, 0);
    for (const Box& box : boxes) {
        std::uint64_t s[3] = {0, 0, 0}, n = 0;
        for (std::size_t k = box.First; k < box.Last; ++k) {
            for (int a = 0; a < 3; ++a)
                s[a] += sums[bins[k]][a];
            n += hist[bins[k]];
            // The box's entry is appended after this loop, so the present size is its index.
            binIndex[bins[k]] = static_cast<std::uint8_t>(palette.size());
        }
        n = std::max<std::uint64_t>(n, 1);
        palette.push_back({std::uint8_t(s[0] / n), std::uint8_t(s[1] / n), std::uint8_t(s[2] / n),
                           PictureColorFlags});
    }
    // No nearest-colour search is needed: each bin that occurs lies in exactly one box, so its
    // index is already known.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = binIndex[Bin(rgb[static_cast<std::size_t>(y) * width + x])];
    }
    bitmap.SetPalette(palette);
}

} // namespace kit
