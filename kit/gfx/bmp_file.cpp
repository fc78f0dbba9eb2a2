// Reading and writing BMP files.
#include "kit/gfx/bmp_file.h"

#include "kit/core/memory_stream.h"
#include "kit/core/stream.h"
#include "kit/gfx/quantize.h"
#include "platform/dos/file_services.h"

#include <bit>
#include <vector>

namespace kit {
namespace {

// Converts between BMP data and the kit's 8-bit indexed bitmap. On loading, the signature step
// records where the pixels lie, the header step records their layout and allocates the picture,
// and the pixel step picks a decoder from those fields, so the steps depend on their order.
// Pictures of 16, 24 or 32 bits are first unpacked to RGB and then quantized. Writing uses one
// layout, uncompressed 8-bit rows stored bottom-up, and SaveBitmapFile puts the result in a
// temporary file before replacing the target.
constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3;

// A channel's value widened to 8 bits from the bits its mask selects.
std::uint8_t MaskChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    std::uint32_t v = (pixel & mask) >> shift;
    // Wide channels keep their top 8 bits; a 10-bit value loses its lowest two.
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    std::uint32_t out = 0;
    // Repeats the bits until at least 8 are filled, so full intensity stays full. A 5-bit 31
    // becomes the 10-bit 1023, and dropping the 2 surplus bits gives 255; 16 becomes 528, then
    // 132.
    for (int filled = 0; filled < 8; filled += bits)
        out = (out << bits) | v;
    return static_cast<std::uint8_t>(out >> ((8 + bits - 1) / bits * bits - 8));
}

// True when the set bits form one unbroken run, as MaskChannel needs. 0x03E0 shifts down to 0x1F,
// and 0x1F & 0x20 is 0; 0x05 fails because 5 & 6 is 4. An empty mask passes and yields a channel
// of 0.
bool ContiguousMask(std::uint32_t mask) {
    if (mask == 0) return true;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

} // namespace

std::int64_t BmpBitmap::StoredSize() const {
    const std::int64_t rowBytes = (static_cast<std::int64_t>(Width()) + 3) & ~std::int64_t{3};
    // File header, info header, palette, then padded rows: 5 x 3 pixels with 256 colours take 14 +
    // 40 + 1024 + 24 = 1102 bytes.
    return 14 + 40 + 4 * std::int64_t(PaletteCountForWrite()) + rowBytes * Height();
}

int BmpBitmap::CheckSignature(Stream& stream) {
    // The pixel offset counts from here, not from the start of the stream, so a BMP embedded
    // further in still loads.
    fileStart_ = stream.GetPos();
    char magic[2] = {};
    stream.Read(magic, 2);
    stream.ReadU32(); // file size: often wrong in the wild, not relied on
    stream.ReadU16();
    stream.ReadU16();
    dataOffset_ = stream.ReadU32();
    if (!stream.Ok()) return StreamStatus(stream);
    return magic[0] == 'B' && magic[1] == 'M' ? BitmapOk : BitmapInvalid;
}

int BmpBitmap::ReadHeader(Stream& stream) {
    headerSize_ = stream.ReadU32();
    std::int64_t width = 0, height = 0;
    int planes = 0;
    // Counts the header bytes read so far, including the size field itself, so the loop below
    // knows how many remain to skip.
    std::uint32_t consumed = 4;
    if (headerSize_ == 12) {
        width = stream.ReadU16();
        height = stream.ReadI16();
        planes = stream.ReadU16();
        bitCount_ = stream.ReadU16();
        compression_ = BiRgb;
        colorsUsed_ = 0;
        consumed = 12;
    } else if (headerSize_ >= 40 && headerSize_ <= 124) {
        width = stream.ReadI32();
        height = stream.ReadI32();
        planes = stream.ReadU16();
        bitCount_ = stream.ReadU16();
        compression_ = stream.ReadU32();
        stream.ReadU32(); // image size
        stream.ReadI32(); // resolution
        stream.ReadI32();
        colorsUsed_ = stream.ReadU32();
        stream.ReadU32(); // important colours
        consumed = 40;
        // From 52 bytes up the three channel masks are part of the header; with a 40-byte header
        // they follow it and are read further down.
        if (headerSize_ >= 52) {
            for (std::uint32_t& m : masks_)
                m = stream.ReadU32();
            consumed = 52;
        }
    } else {
        return stream.Ok() ? BitmapInvalid : StreamStatus(stream);
    }
    // Skips fields that are not used, 72 bytes for a 124-byte header, so the stream stands at the
    // masks or palette next.
    for (; consumed < headerSize_ && stream.Ok(); ++consumed)
        stream.ReadU8();
    if (!stream.Ok()) return StreamStatus(stream);

    topDown_ = height < 0;
    // Negated in 64 bits, because the lowest 32-bit height has no positive 32-bit counterpart.
    if (topDown_) height = -height;
    if (width <= 0 || height <= 0 || planes != 1) return BitmapInvalid;
    const bool paletted = bitCount_ == 1 || bitCount_ == 4 || bitCount_ == 8;
    const bool direct = bitCount_ == 16 || bitCount_ == 24 || bitCount_ == 32;
    if (!paletted && !direct) return BitmapInvalid;
    switch (compression_) {
    case BiRgb:
        // Uncompressed direct pixels bring no masks of their own: 16 bits means 5-5-5 with the top
        // bit unused, and 32 bits means 8-8-8 with the top byte ignored.
        if (bitCount_ == 16) masks_[0] = 0x7C00, masks_[1] = 0x03E0, masks_[2] = 0x001F;
        if (bitCount_ == 32) masks_[0] = 0xFF0000, masks_[1] = 0xFF00, masks_[2] = 0xFF;
        break;
    case BiRle8:
        // ReadRle starts at the bottom row and works upwards, so top-down pictures are refused for
        // both run-length forms.
        if (bitCount_ != 8 || topDown_) return BitmapInvalid;
        break;
    case BiRle4:
        if (bitCount_ != 4 || topDown_) return BitmapInvalid;
        break;
    case BiBitfields:
        if (bitCount_ != 16 && bitCount_ != 32) return BitmapInvalid;
        if (headerSize_ == 40)
            for (std::uint32_t& m : masks_)
                m = stream.ReadU32();
        if (!stream.Ok()) return StreamStatus(stream);
        for (std::uint32_t m : masks_)
            if (!ContiguousMask(m)) return BitmapInvalid;
        break;
    default:
        return BitmapInvalid;
    }
    // Bounds the palette by the depth, at most 256 entries for 8 bits, which keeps ReadPalette
    // inside its block.
    if (paletted && colorsUsed_ > (1u << bitCount_)) return BitmapInvalid;
    if (std::uint64_t(width) * std::uint64_t(height) > MaxBitmapPixels) return BitmapNoMemory;
    return Allocate(static_cast<int>(width), static_cast<int>(height));
}

int BmpBitmap::ReadPalette(Stream& stream, int& count, PaletteBlock& entries) {
    count = 0;
    // Direct-colour pictures report 0 entries, so LoadFrom sets no palette after ReadDirect. Any
    // colour table present is passed over by the seek in ReadPixels.
    if (bitCount_ > 8) return BitmapOk;
    // A stored count of 0 means the full table for the depth: 2, 16 or 256 colours.
    count = colorsUsed_ != 0 ? static_cast<int>(colorsUsed_) : 1 << bitCount_;
    const bool quads = headerSize_ != 12;
    for (int i = 0; i < count; ++i) {
        entries[i].B = stream.ReadU8();
        entries[i].G = stream.ReadU8();
        entries[i].R = stream.ReadU8();
        // Entries are blue, green, red; all headers but the 12-byte one add a fourth byte, which
        // must be consumed to stay aligned.
        if (quads) stream.ReadU8();
        entries[i].Flags = PictureColorFlags;
    }
    return StreamStatus(stream);
}

int BmpBitmap::ReadPixels(Stream& stream, PaletteBlock&, int count) {
    // The pixels start at the offset the file header gives; an offset inside the headers
    // (a damaged file) is read as it stands rather than trusted blindly.
    const std::int64_t start = fileStart_ + dataOffset_;
    // The offset may leave a gap after the headers, but one that points back into data already
    // read, or past the end, makes the file invalid.
    if (start < stream.GetPos() || start > stream.GetSize()) return BitmapInvalid;
    stream.Seek(start);
    DataPosition = start;
    if (compression_ == BiRle8) return ReadRle(stream, false);
    if (compression_ == BiRle4) return ReadRle(stream, true);
    if (bitCount_ > 8) return ReadDirect(stream);

    const int width = Width(), height = Height();
    // Rows are padded to 32 bits: 10 pixels at 1 bit need (10 + 31) / 32 = 1 unit, hence 4 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount_ + 31) / 32) * 4;
    std::vector<std::uint8_t> line(rowBytes);
    const int mask = (1 << bitCount_) - 1;
    for (int i = 0; i < height; ++i) {
        if (!stream.Read(line.data(), rowBytes)) return StreamStatus(stream);
        std::uint8_t* row = Row(topDown_ ? i : height - 1 - i);
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * bitCount_;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte
            // 1, shift 8 - 4 - 4 = 0, the low nibble.
            int v = (line[bit / 8] >> (8 - bitCount_ - static_cast<int>(bit % 8))) & mask;
            // A pixel that points past a short palette becomes index 0, so no stored index lacks a
            // colour.
            row[x] = static_cast<std::uint8_t>(v < count ? v : 0);
        }
    }
    return BitmapOk;
}

int BmpBitmap::ReadRle(Stream& stream, bool fourBit) {
    const int width = Width(), height = Height();
    int x = 0, y = height - 1; // bottom-up
    auto put = [&](int value) {
        // Pixels beyond the right edge or above the top are dropped, yet x still advances, so an
        // overlong run cannot write outside the picture.
        if (x < width && y >= 0) Row(y)[x] = static_cast<std::uint8_t>(value);
        ++x;
    };
    while (stream.Ok()) {
        const int n = stream.ReadU8();
        const int b = stream.ReadU8();
        if (!stream.Ok()) break;
        if (n > 0) {
            // A run repeats its value n times; at 4 bits the two nibbles alternate, so n = 5 with
            // 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < n; ++i)
                put(fourBit ? ((i & 1) ? b & 0x0F : b >> 4) : b);
            continue;
        }
        if (b == 0) { // end of line
            x = 0;
            --y;
        } else if (b == 1) { // end of bitmap
            return BitmapOk;
        } else if (b == 2) { // delta
            // The pixels jumped over keep the 0 that Allocate gave them.
            x += stream.ReadU8();
            y -= stream.ReadU8();
        } else { // an absolute run of b pixels, padded to a 16-bit boundary
            // Five 4-bit pixels occupy 3 bytes, and since 3 is odd one filler byte follows.
            const int bytes = fourBit ? (b + 1) / 2 : b;
            int v = 0;
            for (int i = 0; i < b; ++i) {
                if (!fourBit || (i & 1) == 0) v = stream.ReadU8();
                put(fourBit ? ((i & 1) ? v & 0x0F : v >> 4) : v);
            }
            if (bytes & 1) stream.ReadU8();
        }
        // A y of -1 is allowed, because an end-of-line after the top row may come before the end
        // marker.
        if (y < -1) return BitmapInvalid; // ran past the top
    }
    // Only the end marker counts as success; running out of data before it is a failure even if
    // every row was filled.
    return StreamStatus(stream) != BitmapOk ? StreamStatus(stream) : BitmapInvalid;
}

int BmpBitmap::ReadDirect(Stream& stream) {
    const int width = Width(), height = Height();
    const std::uint64_t bytes = std::uint64_t(width) * height * 4;
    MemoryBudget& budget = Budget();
    if (!budget.Reserve(bytes)) return BitmapNoMemory;
    // Returns the reservation on every way out, including a short read. It is declared before rgb,
    // so the buffer is freed first and the budget credited afterwards.
    struct Give {
        MemoryBudget& Budget;
        std::uint64_t Bytes;
        ~Give() { Budget.Release(Bytes); }
    } give{budget, bytes};
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width) * height);
    const int bpp = bitCount_ / 8;
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount_ + 31) / 32) * 4;
    std::vector<std::uint8_t> line(rowBytes);
    for (int i = 0; i < height; ++i) {
        if (!stream.Read(line.data(), rowBytes)) return StreamStatus(stream);
        // Rows land top-down in the buffer whichever way the file stores them.
        std::uint32_t* out =
            rgb.data() + static_cast<std::size_t>(topDown_ ? i : height - 1 - i) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = line.data() + static_cast<std::size_t>(x) * bpp;
            if (bpp == 3) {
                // The bytes come as blue, green, red and are packed as 0xRRGGBB, the same form the
                // masked branch builds.
                out[x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                continue;
            }
            // Assembled low byte first, then split by the masks: a 16-bit 0x7FFF under the 5-5-5
            // masks gives 255 in all three channels.
            std::uint32_t v = p[0] | std::uint32_t{p[1]} << 8;
            if (bpp == 4) v |= std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            out[x] = std::uint32_t{MaskChannel(v, masks_[0])} << 16 |
                     std::uint32_t{MaskChannel(v, masks_[1])} << 8 | MaskChannel(v, masks_[2]);
        }
    }
    QuantizeInto(rgb, *this);
    return BitmapOk;
}

// Size, pixel offset, header and palette writer all take their count from here, so they agree. A
// bitmap without a palette counts as 256 and is written with a grey ramp.
int BmpBitmap::PaletteCountForWrite() const {
    return Palette() ? Palette()->Count() : 256;
}

int BmpBitmap::WriteSignature(Stream& stream) const {
    stream.Write("BM", 2);
    stream.WriteU32(static_cast<std::uint32_t>(StoredSize()));
    stream.WriteU16(0);
    stream.WriteU16(0);
    // Offset of the pixels from the file's start: with 16 colours, 54 + 64 = 118.
    stream.WriteU32(static_cast<std::uint32_t>(14 + 40 + 4 * PaletteCountForWrite()));
    return StreamStatus(stream);
}

int BmpBitmap::WriteHeader(Stream& stream) const {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(Width()) + 3) & ~3u;
    stream.WriteU32(40);
    stream.WriteI32(Width());
    stream.WriteI32(Height());
    stream.WriteU16(1);
    stream.WriteU16(8);
    stream.WriteU32(BiRgb);
    stream.WriteU32(rowBytes * static_cast<std::uint32_t>(Height()));
    stream.WriteI32(2835); // 72 dots per inch
    stream.WriteI32(2835);
    stream.WriteU32(static_cast<std::uint32_t>(PaletteCountForWrite()));
    stream.WriteU32(0);
    return StreamStatus(stream);
}

int BmpBitmap::WritePalette(Stream& stream) const {
    const int count = PaletteCountForWrite();
    for (int i = 0; i < count; ++i) {
        const ColorEntry c = Palette()
                                 ? Palette()->Entries()[i]
                                 : ColorEntry{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        stream.WriteU8(c.B);
        stream.WriteU8(c.G);
        stream.WriteU8(c.R);
        stream.WriteU8(0);
    }
    return StreamStatus(stream);
}

int BmpBitmap::WritePixels(Stream& stream) const {
    const std::size_t rowBytes = (static_cast<std::size_t>(Width()) + 3) & ~std::size_t{3};
    // The header's positive height promises the bottom row first. Row memory uses the same 4-byte
    // rounding as rowBytes, so the padding can be written straight from it.
    for (int y = Height() - 1; y >= 0 && stream.Ok(); --y)
        stream.Write(Row(y), rowBytes);
    return StreamStatus(stream);
}

std::unique_ptr<BmpBitmap> NewBmpWriter(int width, int height, std::span<const ColorEntry> palette,
                                        MemoryBudget* budget) {
    auto bitmap = std::make_unique<BmpBitmap>(budget);
    if (bitmap->Allocate(width, height) != BitmapOk) return nullptr;
    // Extra colours are cut off at 256, the most an 8-bit index can reach.
    bitmap->SetPalette(palette.first(std::min<std::size_t>(palette.size(), 256)));
    return bitmap;
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, int* status) {
    // Any bitmap is written in the BMP layout, whatever class it was read by.
    MemoryStream stream(65536);
    BmpBitmap writer;
    int result = BitmapInvalid;
    if (bitmap.HasPixels()) {
        const BmpBitmap* asBmp = dynamic_cast<const BmpBitmap*>(&bitmap);
        // A BMP bitmap is written directly; other classes are copied into a temporary one first,
        // since their own SaveTo would write their own format.
        if (asBmp != nullptr) {
            result = asBmp->SaveTo(stream);
        } else if (writer.Allocate(bitmap.Width(), bitmap.Height()) == BitmapOk) {
            for (int y = 0; y < bitmap.Height(); ++y)
                std::copy_n(bitmap.Row(y), bitmap.Width(), writer.Row(y));
            if (bitmap.Palette()) writer.SetPalette(bitmap.Palette()->Entries());
            result = writer.SaveTo(stream);
        } else {
            result = BitmapNoMemory;
        }
    }
    if (status != nullptr) *status = result;
    return result == BitmapOk ? stream.Bytes() : std::vector<std::uint8_t>{};
}

// Returns 0 for success, the encoding status if the picture could not be encoded, or otherwise a
// DOS error code. Encoding comes first, so a bad picture touches no file.
int SaveBitmapFile(const Bitmap& bitmap, std::string_view dosPath) {
    int status = BitmapOk;
    const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap, &status);
    if (status != BitmapOk) return status;

    namespace dos = platform::dos;
    dos::FileServices& services = dos::Services();
    std::string target;
    dos::Err err = services.Normalize(dosPath, 0, target);
    // A file not made yet is what a first save writes.
    if (err != dos::ErrCode::Ok && err != dos::ErrCode::FileNotFound) return err;
    const std::size_t slash = target.rfind('\\');
    // The temporary file goes into the target's own directory: C:\PICS\A.BMP gives C:\PICS\.
    const std::string directory = slash == std::string::npos ? target : target.substr(0, slash + 1);
    dos::File file;
    std::string tempPath;
    err = services.CreateTemp(directory, "WKBM", file, tempPath);
    if (err != dos::ErrCode::Ok) return err;
    std::size_t done = 0;
    err = file.Write(bytes.data(), bytes.size(), done);
    // A short write can come back without an error, so the byte count is compared as well.
    if (err == dos::ErrCode::Ok && done != bytes.size()) err = 39; // disk full
    const dos::Err closeErr = file.Close();
    // The file is closed even after a failed write, and the earlier error wins. The target is
    // replaced only once writing and closing both succeeded; on any failure the temporary file is
    // erased.
    if (err == dos::ErrCode::Ok) err = closeErr;
    if (err == dos::ErrCode::Ok) err = services.Replace(tempPath, target, false);
    if (err != dos::ErrCode::Ok) services.Erase(tempPath);
    return err;
}

} // namespace kit
