// Image get/put of the graphics library: block capture and drawing, row drawing and reading,
// and the blend of two blocks. Opaque rows are moved as bytes, one copy per 64 KB window.
#include "shell/graphics/image_blocks.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace wenlo {

namespace {

// Moves pixels between ordinary buffers and the drawing target, and blends two buffers without
// touching the target. The transfer functions reduce their rectangle or row to the part that
// exists, then turn each remaining row into a target address and a buffer offset. Captures copy
// bytes through CopyFromTarget, while draws go through WritePixels, which picks between a byte
// copy and one core write per pixel. BeginDraw must come before the first window is selected, and
// the buffer offsets are counted from the unclipped left edge, so clipping never shifts the
// picture.
constexpr uint32_t WindowSize = 65536;

// Copies `bytes` bytes of the target from `address` on, selecting each window once. A pixel
// that straddles a window end is split between two chunks like any other bytes.
void CopyFromTarget(GraphicsCore& core, WindowAddress address, uint8_t* out, size_t bytes) {
    while (bytes != 0) {
        const uint8_t* memory = core.WindowMemory(address.Window);
        // Offset stays below 65536, so a chunk has at least one byte and the loop ends. With
        // Offset 65000 and 1920 bytes to go, the chunks are 536 and 1384 bytes, the second from
        // offset 0 of the next window.
        const size_t chunk = std::min<size_t>(bytes, WindowSize - address.Offset);
        std::memcpy(out, memory + address.Offset, chunk);
        out += chunk;
        bytes -= chunk;
        GraphicsCore::Advance(address, static_cast<uint32_t>(chunk));
    }
}

void CopyToTarget(GraphicsCore& core, WindowAddress address, const uint8_t* in, size_t bytes) {
    while (bytes != 0) {
        // The pointer is fetched again for each chunk because it serves one window only; Advance
        // has already moved the address on to the next one.
        uint8_t* memory = core.WindowMemory(address.Window);
        const size_t chunk = std::min<size_t>(bytes, WindowSize - address.Offset);
        std::memcpy(memory + address.Offset, in, chunk);
        in += chunk;
        bytes -= chunk;
        GraphicsCore::Advance(address, static_cast<uint32_t>(chunk));
    }
}

// Assembles a pixel low byte first, so the bytes 34h 12h give 1234h. Reading by bytes needs no
// alignment, which 3-byte pixels could not offer; bytes above `size` stay zero, so the result
// compares directly with a stored colour.
PixelValue PixelAt(const uint8_t* at, uint32_t size) {
    PixelValue pixel = 0;
    for (uint32_t i = 0; i < size; ++i)
        pixel |= PixelValue{at[i]} << 8 * i;
    return pixel;
}

// Writes `count` pixels from `in` along a row: opaque rows without a transparent colour as
// bytes, the rest pixel by pixel with `rule`, skipping those `isTransparent` picks.
template <class IsTransparent>
void WritePixels(GraphicsCore& core, WindowAddress address, const uint8_t* in, uint32_t count,
                 MixRule rule, bool anyTransparent, IsTransparent isTransparent) {
    const uint32_t size = core.State().BytesPerPixel;
    // A plain copy is right only when no pixel can be skipped and none depends on what is already
    // in the target.
    if (rule == MixRule::Opaque && !anyTransparent) {
        CopyToTarget(core, address, in, size_t{count} * size);
        return;
    }
    // The buffer and the address advance together in the loop header, so the `continue` for a
    // transparent pixel still steps both.
    for (uint32_t i = 0; i < count; ++i, in += size, GraphicsCore::Advance(address, size)) {
        const PixelValue pixel = PixelAt(in, size);
        if (anyTransparent && isTransparent(pixel)) continue;
        core.WritePixel(address, Pen{pixel, rule});
    }
}

// Rounds down, where plain division would round towards zero: -384 gives -2, not -1, and -256
// gives exactly -1.
constexpr int32_t FloorDiv256(int32_t value) {
    return value >= 0 ? value / 256 : -((-value + 255) / 256);
}

// Level 256 gives d and level 0 gives s; between them the result never leaves the range from s to
// d, so it fits the channel again. With d = 10, s = 13 and level 128, -384 / 256 is floored to -2
// and the result is 11.
int32_t BlendChannel(int32_t d, int32_t s, int32_t level) {
    return s + FloorDiv256((d - s) * level);
}

} // namespace

BlockHeader ReadBlockHeader(std::span<const uint8_t> buffer) {
    return {static_cast<uint16_t>(buffer[0] | buffer[1] << 8),
            static_cast<uint16_t>(buffer[2] | buffer[3] << 8)};
}

// The buffer must hold at least 4 bytes; that is not checked here. Storing size minus 1 lets 16
// bits express up to 65536 pixels a side.
void WriteBlockHeader(std::span<uint8_t> buffer, uint16_t widthMinus1, uint16_t heightMinus1) {
    buffer[0] = static_cast<uint8_t>(widthMinus1);
    buffer[1] = static_cast<uint8_t>(widthMinus1 >> 8);
    buffer[2] = static_cast<uint8_t>(heightMinus1);
    buffer[3] = static_cast<uint8_t>(heightMinus1 >> 8);
}

uint32_t ImageBufferSize(const GraphicsCore& core, int16_t width, int16_t height) {
    // The test must come before the casts, which would turn a negative size into a huge unsigned
    // one. 320 x 200 at 2 bytes per pixel gives 128004.
    if (width <= 0 || height <= 0) return 0;
    // At most 32767 x 32767 x 4 + 4 bytes, which fits 32 bits.
    return uint32_t(width) * uint32_t(height) * core.State().BytesPerPixel + BlockHeaderBytes;
}

void CaptureBlock(GraphicsCore& core, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  std::span<uint8_t> buffer) {
    int32_t left = x1, top = y1, right = x2, bottom = y2;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right < 0 || bottom < 0) return;
    const GraphicsState& state = core.State();
    const uint32_t size = state.BytesPerPixel;
    // The corners are inclusive, hence the + 1. The widest span, -32768 to 32767, is 65536 pixels,
    // so the products are taken in 64 bits; its width minus 1 still fits the header.
    const uint64_t width = uint64_t(right - left) + 1, height = uint64_t(bottom - top) + 1;
    if (buffer.size() < BlockHeaderBytes + width * height * size) return;
    WriteBlockHeader(buffer, static_cast<uint16_t>(right - left),
                     static_cast<uint16_t>(bottom - top));

    const int32_t xRes = state.XResolution(), yRes = state.YResolution();
    // The header is already written here, so a rectangle wholly to the right of or below the
    // target still leaves a valid header over old pixels.
    if (left >= xRes || top >= yRes) return;
    const int32_t firstX = std::max(left, 0), lastX = std::min(right, xRes - 1);
    const int32_t firstY = std::max(top, 0), lastY = std::min(bottom, yRes - 1);
    if (firstX > lastX) return;
    core.BeginDraw();
    const size_t rowBytes = size_t(lastX - firstX + 1) * size;
    for (int32_t y = firstY; y <= lastY; ++y) {
        // Rows are spaced by the full width, not the clipped one. With left = -2 and width 10,
        // each row's copy starts at its pixel 2 and pixels 0 and 1 keep their old bytes.
        const size_t at = BlockHeaderBytes + (uint64_t(y - top) * width + (firstX - left)) * size;
        CopyFromTarget(core, core.AddressOf(firstX, y), buffer.data() + at, rowBytes);
    }
}

void DrawBlock(GraphicsCore& core, int16_t x, int16_t y, std::span<const uint8_t> buffer) {
    if (buffer.size() < BlockHeaderBytes) return;
    const GraphicsState& state = core.State();
    const uint32_t size = state.BytesPerPixel;
    const BlockHeader header = ReadBlockHeader(buffer);
    const int32_t width = int32_t{header.WidthMinus1} + 1,
                  height = int32_t{header.HeightMinus1} + 1;
    // The header comes from the caller, so its size is checked against the buffer before any
    // offset is built on it. The subtraction cannot wrap because of the length test above.
    if (buffer.size() - BlockHeaderBytes < uint64_t(width) * uint64_t(height) * size) return;

    const ClipRectangle& clip = state.ClipRect;
    // Kept in 32 bits, since x plus a width of up to 65536 can exceed 16 bits.
    int32_t right = int32_t{x} + width - 1, bottom = int32_t{y} + height - 1;
    if (right < clip.X1 || bottom < clip.Y1) return;
    // X2 and Y2 are exclusive while right and bottom are inclusive, hence the - 1. A block 20 wide
    // at x = -5 with a clip of 0 to 320 gets left 0 and right 14: 15 pixels, read from pixel 5 of
    // each row.
    right = std::min<int32_t>(right, clip.X2 - 1);
    bottom = std::min<int32_t>(bottom, clip.Y2 - 1);
    const int32_t left = std::max<int32_t>(x, clip.X1), top = std::max<int32_t>(y, clip.Y1);
    if (left >= clip.X2 || top >= clip.Y2 || left > right || top > bottom) return;

    core.BeginDraw();
    const MixRule rule =
        MixRuleFor(DrawKind::Span, core.Format(), static_cast<uint8_t>(state.AlphaLevel));
    const int32_t transparent = state.TransparentColour;
    // A negative colour becomes a large unsigned value here, but WritePixels does not call this
    // unless the colour is 0 or more.
    const auto isTransparent = [&](PixelValue pixel) { return pixel == uint32_t(transparent); };
    const auto count = static_cast<uint32_t>(right - left + 1);
    for (int32_t row = top; row <= bottom; ++row) {
        const size_t at =
            BlockHeaderBytes + (uint64_t(row - y) * uint64_t(width) + uint64_t(left - x)) * size;
        WritePixels(core, core.AddressOf(left, row), buffer.data() + at, count, rule,
                    transparent >= 0, isTransparent);
    }
}

void DrawRow(GraphicsCore& core, int16_t y, int16_t x1, int16_t x2, std::span<const uint8_t> row) {
    const GraphicsState& state = core.State();
    const uint32_t size = state.BytesPerPixel;
    int32_t left = x1, right = x2;
    if (left >= right) std::swap(left, right);
    const int64_t pixels = int64_t(row.size() / size);
    if (pixels == 0) return;
    const int32_t first = left; // buffer pixel 0 goes to x = first
    // The buffer's length is applied before clipping, while `first` still marks pixel 0. A buffer
    // of 10 pixels drawn at 5..50 ends at 14.
    right = static_cast<int32_t>(std::min<int64_t>(right, first + pixels - 1));
    const ClipRectangle& clip = state.ClipRect;
    right = std::min<int32_t>(right, clip.X2 - 1);
    left = std::max<int32_t>(left, clip.X1);
    if (right < clip.X1 || left >= clip.X2 || y < clip.Y1 || y >= clip.Y2 || left > right) return;

    core.BeginDraw();
    const MixRule rule =
        MixRuleFor(DrawKind::Row, core.Format(), static_cast<uint8_t>(state.AlphaLevel));
    const int32_t transparent = state.TransparentColour;
    // The mask drops the fourth byte of a 32-bit pixel from the comparison; pixels of 1 or 2 bytes
    // are compared whole.
    const uint32_t mask = size >= 3 ? 0xFFFFFFu : 0xFFFFFFFFu;
    const auto isTransparent = [&](PixelValue pixel) {
        return (pixel & mask) == (uint32_t(transparent) & mask);
    };
    WritePixels(core, core.AddressOf(left, y), row.data() + size_t(left - first) * size,
                static_cast<uint32_t>(right - left + 1), rule, transparent >= 0, isTransparent);
}

void ReadRow(GraphicsCore& core, int16_t y, int16_t x1, int16_t x2, std::span<uint8_t> row) {
    const GraphicsState& state = core.State();
    const uint32_t size = state.BytesPerPixel;
    int32_t left = x1, right = x2;
    if (left >= right) std::swap(left, right);
    const int32_t first = left;
    const int64_t pixels = int64_t(row.size() / size);
    const int32_t xRes = state.XResolution(), yRes = state.YResolution();
    if (y < 0 || y >= yRes || pixels == 0) return;
    // The limits are the target's last column and the last pixel the buffer can take, not the clip
    // rectangle.
    right = static_cast<int32_t>(std::min<int64_t>({right, xRes - 1, first + pixels - 1}));
    left = std::max(left, 0);
    if (right < 0 || left >= xRes || left > right) return;
    core.BeginDraw();
    CopyFromTarget(core, core.AddressOf(left, y), row.data() + size_t(left - first) * size,
                   size_t(right - left + 1) * size);
}

void BlendImages(const GraphicsCore& core, int16_t level, std::span<uint8_t> destination,
                 std::span<const uint8_t> source) {
    if (destination.size() < BlockHeaderBytes || source.size() < BlockHeaderBytes) return;
    const uint32_t size = core.State().BytesPerPixel;
    const PixelFormat format = core.Format();
    if (size == 1) return;
    const BlockHeader header = ReadBlockHeader(destination);
    // Stops at the smallest of the destination header's pixel count and what the two buffers hold.
    // The source's own header is not consulted, so pixels pair up by position alone.
    const uint64_t count = std::min({(uint64_t{header.WidthMinus1} + 1) * (header.HeightMinus1 + 1),
                                     uint64_t((destination.size() - BlockHeaderBytes) / size),
                                     uint64_t((source.size() - BlockHeaderBytes) / size)});
    const int32_t weight = std::clamp<int32_t>(level, 0, 256);
    uint8_t* d = destination.data() + BlockHeaderBytes;
    const uint8_t* s = source.data() + BlockHeaderBytes;
    for (uint64_t i = 0; i < count; ++i, d += size, s += size) {
        // All stored bytes count, so a 32-bit black pixel with a nonzero fourth byte is still
        // mixed.
        if (std::all_of(d, d + size, [](uint8_t byte) { return byte == 0; })) continue;
        if (size >= 3) {
            // The fourth byte of a 32-bit destination pixel is left as it was.
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(BlendChannel(d[k], s[k], weight));
            continue;
        }
        // 15- and 16-bit pixels: per channel at the format's precision.
        const uint32_t dp = PixelAt(d, 2), sp = PixelAt(s, 2);
        const bool wideGreen = format == PixelFormat::Rgb565;
        const uint32_t greenMask = wideGreen ? 63 : 31, redShift = wideGreen ? 11 : 10;
        const auto mix = [&](uint32_t shift, uint32_t mask) {
            return uint32_t(BlendChannel(int32_t((dp >> shift) & mask),
                                         int32_t((sp >> shift) & mask), weight))
                   << shift;
        };
        // In 5-6-5 at level 128, F800h over 001Fh gives red 15 and blue 15, so 780Fh. In the
        // 15-bit format bit 15 comes out zero.
        const uint32_t mixed = mix(redShift, 31) | mix(5, greenMask) | mix(0, 31);
        d[0] = static_cast<uint8_t>(mixed);
        d[1] = static_cast<uint8_t>(mixed >> 8);
    }
}

} // namespace wenlo
