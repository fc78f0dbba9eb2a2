// Reading PCX files.
#include "kit/gfx/pcx_file.h"

#include "kit/core/stream.h"
#include "kit/gfx/quantize.h"

#include <vector>

namespace kit {
namespace {

// Decodes a picture in the order signature, header, palette, pixels, each step using fields set by
// an earlier one. CheckSignature reads the whole 128-byte header, so ReadHeader works from memory
// and the stream is left at the pixel data. Each plane layout ends as one index byte per pixel;
// three-plane pictures first go through an RGB buffer and the quantiser. Two-byte header fields
// have the low byte first: 0x80, 0x02 is 640. The write methods just return BitmapInvalid.
int U16At(const std::array<std::uint8_t, 128>& h, int at) {
    return h[at] | (h[at + 1] << 8);
}

} // namespace

int PcxBitmap::CheckSignature(Stream& stream) {
    stream.Read(header_.data(), header_.size());
    if (!stream.Ok()) return StreamStatus(stream);
    const int version = header_[1];
    // Encoding byte 1 stands for the run-length form, the one ReadPixels decodes.
    if (header_[0] != 0x0A || header_[2] != 1 ||
        (version != 0 && version != 2 && version != 3 && version != 4 && version != 5))
        return BitmapInvalid;
    return BitmapOk;
}

int PcxBitmap::ReadHeader(Stream&) {
    bitsPerPixel_ = header_[3];
    planes_ = header_[65];
    bytesPerLine_ = U16At(header_, 66);
    const int xMin = U16At(header_, 4), yMin = U16At(header_, 6);
    const int xMax = U16At(header_, 8), yMax = U16At(header_, 10);
    if (xMax < xMin || yMax < yMin) return BitmapInvalid;
    // Both corners belong to the picture: 0 to 639 is 640 pixels wide.
    const int width = xMax - xMin + 1, height = yMax - yMin + 1;
    const bool supported =
        (planes_ == 1 &&
         (bitsPerPixel_ == 1 || bitsPerPixel_ == 2 || bitsPerPixel_ == 4 || bitsPerPixel_ == 8)) ||
        (bitsPerPixel_ == 1 && planes_ == 4) || (bitsPerPixel_ == 8 && planes_ == 3);
    if (!supported) return BitmapInvalid;
    // Rounds up to whole bytes: 10 pixels of 1 bit need 2. ReadPixels indexes the line by width
    // without a check of its own, so a shorter line would make it read outside its plane.
    if (bytesPerLine_ < (width * bitsPerPixel_ + 7) / 8) return BitmapInvalid;
    return Allocate(width, height);
}

int PcxBitmap::ReadPalette(Stream& stream, int& count, PaletteBlock& entries) {
    count = 0;
    if (bitsPerPixel_ == 8 && planes_ == 3) return BitmapOk; // quantised from the pixels
    if (bitsPerPixel_ == 8) {
        // 256 colours after a 0Ch marker at the very end of the file.
        const std::int64_t here = stream.GetPos();
        const std::int64_t size = stream.GetSize();
        count = 256;
        bool found = false;
        // The trailer is one marker byte and 256 triples, 769 bytes. It must start at or after the
        // current position, or header or earlier bytes would be taken for a palette.
        if (size - 769 >= here) {
            stream.Seek(size - 769);
            found = stream.ReadU8() == 0x0C;
            for (int i = 0; i < 256 && found; ++i) {
                entries[i].R = stream.ReadU8();
                entries[i].G = stream.ReadU8();
                entries[i].B = stream.ReadU8();
                entries[i].Flags = PictureColorFlags;
            }
            if (!stream.Ok()) return StreamStatus(stream);
        }
        if (!found) // no palette: a grey ramp, as early 8-bit files meant
            for (int i = 0; i < 256; ++i)
                entries[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), PictureColorFlags};
        // ReadPixels continues from the current position, so the stream goes back to the start of
        // the pixel data.
        stream.Seek(here);
        return StreamStatus(stream);
    }
    // Four planes of 1 bit give 16 colours, one plane of 2 bits gives 4.
    const int colors = 1 << (bitsPerPixel_ * planes_);
    count = colors;
    if (colors == 2) {
        entries[0] = {0, 0, 0, PictureColorFlags};
        entries[1] = {255, 255, 255, PictureColorFlags};
        return BitmapOk;
    }
    // At most 16 triples are taken: the last one, i = 15, ends at header byte 63.
    for (int i = 0; i < colors; ++i)
        entries[i] = {header_[16 + 3 * i], header_[17 + 3 * i], header_[18 + 3 * i],
                      PictureColorFlags};
    return BitmapOk;
}

int PcxBitmap::ReadPixels(Stream& stream, PaletteBlock&, int) {
    const int width = Width(), height = Height();
    // A decoded line holds its planes one after another, padding included: three planes of 640
    // bytes make 1920.
    const std::size_t lineBytes = static_cast<std::size_t>(planes_) * bytesPerLine_;
    std::vector<std::uint8_t> line(lineBytes);
    std::vector<std::uint32_t> rgb;
    const bool truecolor = planes_ == 3;
    if (truecolor) {
        const std::uint64_t bytes = std::uint64_t(width) * height * 4;
        if (!Budget().Reserve(bytes)) return BitmapNoMemory;
        Budget().Release(bytes); // a check only: the buffer lives for this call
        rgb.assign(static_cast<std::size_t>(width) * height, 0);
    }
    int runLeft = 0;
    std::uint8_t runValue = 0;
    for (int y = 0; y < height; ++y) {
        // A run may carry on into the next line; that is tolerated.
        for (std::size_t i = 0; i < lineBytes; ++i) {
            if (runLeft == 0) {
                const std::uint8_t b = stream.ReadU8();
                // Two set top bits mark a run, with the length in the low six: 0xC5 0x20 gives
                // five bytes of 0x20. A single byte of 0xC0 or more can therefore only be stored
                // as a run.
                if ((b & 0xC0) == 0xC0) {
                    runLeft = b & 0x3F;
                    runValue = stream.ReadU8();
                } else {
                    runLeft = 1;
                    runValue = b;
                }
                if (!stream.Ok()) return StreamStatus(stream);
                if (runLeft == 0) { // a zero-length run: nothing to place
                    // Undoes the loop's ++i, as no byte was placed. At i = 0 the unsigned value
                    // wraps round and the increment brings it back to 0.
                    --i;
                    continue;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        std::uint8_t* row = Row(y);
        for (int x = 0; x < width; ++x) {
            if (truecolor) {
                rgb[static_cast<std::size_t>(y) * width + x] =
                    std::uint32_t{line[x]} << 16 | std::uint32_t{line[bytesPerLine_ + x]} << 8 |
                    line[2 * static_cast<std::size_t>(bytesPerLine_) + x];
            } else if (planes_ == 4) {
                // Plane p supplies bit p of the index, and the leftmost pixel is the top bit of a
                // byte. Pixel 10 is in byte 1 at shift 5; planes giving 1, 0, 1, 0 make index 5.
                int v = 0;
                for (int p = 0; p < 4; ++p)
                    v |= ((line[static_cast<std::size_t>(p) * bytesPerLine_ + x / 8] >>
                           (7 - x % 8)) &
                          1)
                         << p;
                row[x] = static_cast<std::uint8_t>(v);
            } else {
                // With 2 bits per pixel, x = 5 starts at bit 10: byte 1, shift 8 - 2 - 2 = 4, mask
                // 3. With 8 bits the shift is 0 and the byte is taken whole.
                const int bit = x * bitsPerPixel_;
                row[x] = static_cast<std::uint8_t>(
                    (line[bit / 8] >> (8 - bitsPerPixel_ - bit % 8)) & ((1 << bitsPerPixel_) - 1));
            }
        }
    }
    // Waits for the last row, because the palette is chosen from the colours of the whole picture.
    if (truecolor) QuantizeInto(rgb, *this);
    return BitmapOk;
}

int PcxBitmap::WriteHeader(Stream&) const {
    return BitmapInvalid;
}
int PcxBitmap::WritePalette(Stream&) const {
    return BitmapInvalid;
}
int PcxBitmap::WriteSignature(Stream&) const {
    return BitmapInvalid;
}
int PcxBitmap::WritePixels(Stream&) const {
    return BitmapInvalid;
}

} // namespace kit
