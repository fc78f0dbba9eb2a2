// PCX reader: header checks, the palette, the packet decoder for one and three planes and the
// drawing of its runs and lines.
#include "shell/graphics/pcx_reader.h"

#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace wenlo {

namespace {

// `count` pixels of row y from x on, each written as PutPixel writes it (clipped, the pen's
// rule per pixel); a count of 0 or less writes nothing.
void PutPixelRun(GraphicsCore& core, int32_t x, int32_t y, int32_t count, const Pen& pen) {
    const ClipRectangle& clip = core.State().ClipRect;
    if (count <= 0 || pen.Rule == MixRule::Skip || y < clip.Y1 || y >= clip.Y2) return;
    const int64_t first = std::max<int64_t>(x, clip.X1);
    const int64_t last = std::min<int64_t>(int64_t{x} + count - 1, clip.X2 - 1);
    if (first > last) return;
    core.BeginDraw();
    core.WriteRun(core.AddressOf(static_cast<int32_t>(first), y),
                  static_cast<uint32_t>(last - first + 1), pen);
}

constexpr uint8_t RunMark = 192; // count bytes are 192 + the run length

int16_t Word(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The packet bytes, read in 256-byte blocks; a block is cleared before each read, so data past
// the end of the file read as zeros.
class PacketBytes {
public:
    explicit PacketBytes(PictureSource& source) : source_(source) {}
    uint8_t Next() {
        if (at_ == sizeof block_) {
            std::memset(block_, 0, sizeof block_);
            source_.Read(block_);
            at_ = 0;
        }
        return block_[at_++];
    }

private:
    PictureSource& source_;
    uint8_t block_[256] = {};
    size_t at_ = sizeof block_;
};

void DecodeOnePlane(PacketBytes& bytes, int32_t lineLength, int32_t rows, int64_t packets,
                    const PcxLimits& limits, PcxSink& sink) {
    int32_t column = 0, row = 0;
    auto more = [&] { return row <= limits.LastRow && row <= rows - 1; };
    for (; packets > 0 && more(); --packets) {
        const uint8_t value = bytes.Next();
        if (value < RunMark) {
            if (column < limits.DrawColumns) sink.Run(row, column, 1, value);
            if (++column >= lineLength) column = 0, ++row;
            continue;
        }
        const uint8_t index = bytes.Next();
        // A run that reaches past the end of the line goes on at the start of the next one.
        for (int32_t left = value - RunMark; left > 0 && more();) {
            const int32_t count = std::min(left, lineLength - column);
            if (column < limits.DrawColumns) sink.Run(row, column, count, index);
            left -= count;
            column += count;
            if (column >= lineLength) column = 0, ++row;
        }
    }
}

void DecodeThreePlanes(PacketBytes& bytes, int32_t lineLength, int32_t rows, int64_t packets,
                       const PcxLimits& limits, PcxSink& sink) {
    std::vector<uint8_t> line(size_t(lineLength) * 3);
    const size_t size = line.size();
    size_t at = 0;
    int32_t row = 0;
    auto more = [&] { return row <= limits.LastRow && row <= rows - 1; };
    // A line is complete when the position comes back to the buffer's start; runs that cross
    // the end of the buffer go on in the next line.
    auto advance = [&](size_t count) {
        at += count;
        if (at < size) return;
        at = 0;
        sink.Line(row, line);
        ++row;
    };
    for (; packets > 0 && more(); --packets) {
        const uint8_t value = bytes.Next();
        if (value < RunMark) {
            line[at] = value;
            advance(1);
            continue;
        }
        const uint8_t fill = bytes.Next();
        for (size_t left = value - RunMark; left > 0 && more();) {
            const size_t count = std::min(left, size - at);
            std::memset(line.data() + at, fill, count);
            left -= count;
            advance(count);
        }
    }
}

// Draws the decoded picture at (x, y) with PutPixel's rules.
class ScreenSink final : public PcxSink {
public:
    ScreenSink(GraphicsCore& core, bool indexed, int32_t x, int32_t y,
               const std::array<uint8_t, 768>& palette)
        : core_(core), x_(x), y_(y) {
        for (size_t i = 0; i < 256; ++i) {
            const ColourValue colour =
                indexed ? ColourValue(i)
                        : core.MakeColour(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
            pens_[i] = core.MakePen(colour, DrawKind::Pixel);
        }
    }

    void Run(int32_t row, int32_t column, int32_t count, uint8_t index) override {
        PutPixelRun(core_, x_ + column, y_ + row, count, pens_[index]);
    }

    void Line(int32_t row, std::span<const uint8_t> planes) override {
        const int32_t length = static_cast<int32_t>(planes.size() / 3);
        const ClipRectangle& clip = core_.State().ClipRect;
        const int32_t y = y_ + row;
        if (y < clip.Y1 || y >= clip.Y2) return;
        const int32_t first = std::max<int32_t>(x_, clip.X1);
        const int32_t last = std::min<int32_t>(x_ + length - 1, clip.X2 - 1);
        if (first > last) return;
        core_.BeginDraw();
        WindowAddress address = core_.AddressOf(first, y);
        const uint16_t size = core_.State().BytesPerPixel;
        for (int32_t i = first - x_; i <= last - x_; ++i) {
            const ColourValue colour =
                core_.MakeColour(planes[i], planes[length + i], planes[2 * length + i]);
            core_.WritePixel(address, core_.MakePen(colour, DrawKind::Pixel));
            GraphicsCore::Advance(address, size);
        }
    }

private:
    GraphicsCore& core_;
    int32_t x_, y_;
    std::array<Pen, 256> pens_;
};

} // namespace

PcxHeader ParsePcxHeader(std::span<const uint8_t, PcxHeaderSize> bytes) {
    PcxHeader header;
    header.Manufacturer = bytes[0];
    header.BitsPerPixel = bytes[3];
    header.Xmin = Word(bytes, 4);
    header.Ymin = Word(bytes, 6);
    header.Xmax = Word(bytes, 8);
    header.Ymax = Word(bytes, 10);
    header.Planes = bytes[65];
    header.BytesPerLine = static_cast<uint16_t>(Word(bytes, 66));
    return header;
}

PcxVerdict CheckPcxHeader(const PcxHeader& header) {
    if (header.Manufacturer != 10) return PcxVerdict::UnknownType;
    if (header.BitsPerPixel != 8) return PcxVerdict::NotEightBit;
    if (header.Planes != 1 && header.Planes != 3) return PcxVerdict::NotDrawn;
    // Lines of no bytes describe no picture; decoding them would never finish a line.
    if (header.BytesPerLine == 0) return PcxVerdict::UnknownType;
    return PcxVerdict::Draw;
}

std::string_view PcxErrorText(PcxVerdict verdict) {
    switch (verdict) {
    case PcxVerdict::UnknownType:
        return "Unknown type.";
    case PcxVerdict::NotEightBit:
        return "Not an 8 bit image.";
    default:
        return {};
    }
}

void DecodePcxData(PictureSource& source, const PcxHeader& header, uint64_t length,
                   const PcxLimits& limits, PcxSink& sink) {
    if (header.BytesPerLine == 0) return;
    source.Seek(PcxHeaderSize);
    PacketBytes bytes(source);
    const int64_t size = static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX / 2));
    if (header.Planes == 1)
        DecodeOnePlane(bytes, header.BytesPerLine, header.Rows(),
                       size - int64_t(PcxHeaderSize + PcxPaletteSize + 1), limits, sink);
    else if (header.Planes == 3)
        DecodeThreePlanes(bytes, header.BytesPerLine, header.Rows(), size - int64_t(PcxHeaderSize),
                          limits, sink);
}

void DrawPcxPicture(Svga& svga, PictureSource& source, int16_t x, int16_t y) {
    GraphicsCore& core = svga.Core();
    const uint64_t length = source.Length();
    if (length == 0) return;
    std::array<uint8_t, PcxHeaderSize> head{};
    source.Seek(0);
    source.Read(head);
    const PcxHeader header = ParsePcxHeader(head);
    const PcxVerdict verdict = CheckPcxHeader(header);
    if (verdict == PcxVerdict::UnknownType || verdict == PcxVerdict::NotEightBit)
        svga.EndWithPictureError(PcxErrorText(verdict), source.Name());

    // The palette: the last 768 bytes of the file (a shorter file gives what it has).
    std::array<uint8_t, PcxPaletteSize> palette{};
    const uint64_t paletteAt = length > PcxPaletteSize ? length - PcxPaletteSize : 0;
    source.Seek(paletteAt);
    source.Read(palette);
    const bool indexed = svga.PixelFormatIndex() == 0;
    if (indexed) {
        platform::Ports& ports = core.Machine().Io();
        for (size_t i = 0; i < 256; ++i) {
            ports.Out8(0x3C8, static_cast<uint8_t>(i));
            // Each channel divided by 4.05 and rounded down: 255 gives 62.
            for (size_t c = 0; c < 3; ++c)
                ports.Out8(0x3C9, static_cast<uint8_t>(palette[3 * i + c] * 100 / 405));
        }
    }
    if (verdict != PcxVerdict::Draw) return;

    ScreenSink sink(core, indexed, x, y, palette);
    const PcxLimits limits{uint16_t(core.ScreenHeight()), uint16_t(core.BytesPerLine())};
    DecodePcxData(source, header, length, limits, sink);
}

void DrawPcxFile(Svga& svga, std::string& file, int16_t x, int16_t y) {
    if (file.find('.') == std::string::npos) file += ".PCX";
    const std::unique_ptr<DosPictureSource> source =
        DosPictureSource::Open(svga.Core().Machine().Dos(), file);
    if (!source) return;
    DrawPcxPicture(svga, *source, x, y);
}

} // namespace wenlo
