// The bitmap base: pixel memory within the budget, the loading sequence and the kit's format.
#include "kit/gfx/bitmap.h"

#include "kit/core/dos_file_stream.h"
#include "kit/core/stream.h"

#include <cstring>

namespace kit {

// Holds an indexed picture in budgeted memory and moves it through streams. LoadFrom drives the
// virtual steps in a fixed order: signature, header, palette, pixels. The header step allocates
// the memory the pixel step fills, so it must come first. Load and Store carry the same data
// without the signature, and the two Open functions build a bitmap and pass it to LoadFrom. Each
// reading step returns a status, and the load's outcome ends up in Status.
Bitmap::Bitmap(MemoryBudget* budget) : budget_(budget != nullptr ? budget : &TheMemoryBudget()) {}

Bitmap::~Bitmap() {
    FreePixels();
}

int Bitmap::Allocate(int width, int height) {
    // The old pixels and their reservation go first, so a refused size leaves the bitmap empty
    // rather than with its former picture.
    FreePixels();
    if (width < 1 || height < 1) return Status = BitmapInvalid;
    // Multiplied in 64 bits, since two large int sizes would overflow an int before the limit is
    // tested.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels > MaxBitmapPixels) return Status = BitmapNoMemory;
    // Rounds the row up to a multiple of 4: width 5 gives stride 8, so 5 x 3 pixels reserve 24
    // bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    const std::uint64_t bytes = std::uint64_t(stride) * std::uint64_t(height);
    if (!budget_->Reserve(bytes)) return Status = BitmapNoMemory;
    // Recorded before the vector grows, so the destructor still returns the reservation if that
    // allocation throws.
    reserved_ = bytes;
    pixels_.assign(static_cast<std::size_t>(bytes), 0);
    width_ = width;
    height_ = height;
    stride_ = stride;
    return BitmapOk;
}

void Bitmap::FreePixels() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    // The exact amount reserved goes back once; zeroing reserved_ afterwards makes a repeated call
    // harmless.
    if (reserved_ != 0) budget_->Release(reserved_);
    reserved_ = 0;
    width_ = height_ = 0;
    stride_ = 0;
}

void Bitmap::SetPalette(std::span<const ColorEntry> entries) {
    palette_ = std::make_unique<BitmapPalette>(entries);
}

int Bitmap::StreamStatus(const Stream& stream) {
    if (stream.Ok()) return BitmapOk;
    // A short read becomes BitmapInvalid, but other stream failures pass through unchanged, so a
    // status need not be one of the Bitmap constants.
    return stream.Status == StreamReadError ? BitmapInvalid : stream.Status;
}

std::int64_t Bitmap::StoredSize() const {
    const std::int64_t paletteBytes = palette_ ? 4 * palette_->Count() : 0;
    // Counts the form without the signature: 15 fixed bytes, 4 per palette entry and one per
    // pixel, with no row padding. A 10 x 4 picture with 16 colours takes 15 + 64 + 40 = 119.
    return 4 + 4 + 1 + 2 + 2 + 2 + paletteBytes + std::int64_t(width_) * height_;
}

int Bitmap::ReadHeader(Stream& stream) {
    const std::uint32_t width = stream.ReadU32();
    const std::uint32_t height = stream.ReadU32();
    Depth = stream.ReadU8();
    Options[0] = stream.ReadU8();
    Options[1] = stream.ReadU8();
    TransparentKey = stream.ReadI16();
    if (!stream.Ok()) return StreamStatus(stream);
    // Sizes above 0x7FFFFFFF are refused here because Allocate takes int, where they would turn
    // negative.
    if (Depth != BitmapDepthIndexed || width == 0 || height == 0 || width > 0x7FFFFFFF ||
        height > 0x7FFFFFFF || TransparentKey < -1 || TransparentKey > 255)
        return BitmapInvalid;
    return Allocate(static_cast<int>(width), static_cast<int>(height));
}

int Bitmap::ReadPalette(Stream& stream, int& count, PaletteBlock& entries) {
    count = stream.ReadU16();
    if (!stream.Ok()) return StreamStatus(stream);
    // Must precede the loop: entries has room for exactly 256 colours, while the stored count can
    // reach 65535.
    if (count > 256) return BitmapInvalid;
    for (int i = 0; i < count; ++i) {
        entries[i].R = stream.ReadU8();
        entries[i].G = stream.ReadU8();
        entries[i].B = stream.ReadU8();
        entries[i].Flags = stream.ReadU8();
    }
    return StreamStatus(stream);
}

int Bitmap::LoadPixels(Stream& stream, PaletteBlock& entries, int count) {
    return ReadPixels(stream, entries, count);
}

int Bitmap::ReadPixels(Stream& stream, PaletteBlock&, int) {
    for (int y = 0; y < height_ && stream.Ok(); ++y)
        stream.Read(Row(y), static_cast<std::size_t>(width_));
    return StreamStatus(stream);
}

std::unique_ptr<Stream> Bitmap::OpenStream(std::string_view name, std::uint16_t mode) {
    return std::make_unique<DosFileStream>(name, mode);
}

int Bitmap::CheckSignature(Stream& stream) {
    char signature[4] = {};
    stream.Read(signature, 4);
    const std::uint16_t version = stream.ReadU16();
    if (!stream.Ok()) return StreamStatus(stream);
    if (std::memcmp(signature, KitBitmapSignature.data(), 4) != 0 || version != 1)
        return BitmapInvalid;
    return BitmapOk;
}

int Bitmap::WriteSignature(Stream& stream) const {
    stream.Write(KitBitmapSignature.data(), 4);
    stream.WriteU16(1);
    return StreamStatus(stream);
}

int Bitmap::WriteHeader(Stream& stream) const {
    stream.WriteU32(static_cast<std::uint32_t>(width_));
    stream.WriteU32(static_cast<std::uint32_t>(height_));
    stream.WriteU8(Depth);
    stream.WriteU8(Options[0]);
    stream.WriteU8(Options[1]);
    stream.WriteI16(static_cast<std::int16_t>(TransparentKey));
    return StreamStatus(stream);
}

int Bitmap::WritePalette(Stream& stream) const {
    const int count = palette_ ? palette_->Count() : 0;
    stream.WriteU16(static_cast<std::uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        const ColorEntry& c = palette_->Entries()[i];
        stream.WriteU8(c.R);
        stream.WriteU8(c.G);
        stream.WriteU8(c.B);
        stream.WriteU8(c.Flags);
    }
    return StreamStatus(stream);
}

int Bitmap::WritePixels(Stream& stream) const {
    for (int y = 0; y < height_ && stream.Ok(); ++y)
        stream.Write(Row(y), static_cast<std::size_t>(width_));
    return StreamStatus(stream);
}

int Bitmap::LoadFrom(Stream& stream) {
    PaletteBlock entries{};
    int count = 0;
    int status = StreamStatus(stream);
    if (status == BitmapOk) status = CheckSignature(stream);
    if (status == BitmapOk) status = ReadHeader(stream);
    if (status == BitmapOk) status = ReadPalette(stream, count, entries);
    if (status == BitmapOk) {
        // Taken after the palette, where this format's pixels begin; a pixel step that seeks
        // elsewhere may overwrite it.
        DataPosition = stream.GetPos();
        status = LoadPixels(stream, entries, count);
    }
    // With a count of 0 the palette is left alone, which preserves one that the pixel step made
    // itself.
    if (status == BitmapOk && count > 0)
        SetPalette(std::span<const ColorEntry>(entries.data(), static_cast<std::size_t>(count)));
    if (status != BitmapOk) FreePixels();
    Status = status;
    return status;
}

int Bitmap::SaveTo(Stream& stream) const {
    int status = WriteSignature(stream);
    if (status == BitmapOk) status = WriteHeader(stream);
    if (status == BitmapOk) status = WritePalette(stream);
    if (status == BitmapOk) status = WritePixels(stream);
    return status;
}

void Bitmap::Load(Stream& stream) {
    PaletteBlock entries{};
    int count = 0;
    int status = ReadHeader(stream);
    if (status == BitmapOk) status = ReadPalette(stream, count, entries);
    if (status == BitmapOk) status = Bitmap::ReadPixels(stream, entries, count);
    if (status == BitmapOk && count > 0)
        SetPalette(std::span<const ColorEntry>(entries.data(), static_cast<std::size_t>(count)));
    Status = status;
    // Marks the stream as failed so that whoever reads the enclosing data notices the bad picture;
    // a stream error already present is not overwritten.
    if (status != BitmapOk && stream.Ok()) stream.Error(StreamDataError, status);
}

// Returns no status; a failed write shows only in the stream's own state.
void Bitmap::Store(Stream& stream) const {
    WriteHeader(stream);
    WritePalette(stream);
    WritePixels(stream);
}

std::unique_ptr<Bitmap> OpenBitmapStream(Stream& stream, const BitmapFactory& make,
                                         std::uint8_t option0, std::uint8_t option1) {
    std::unique_ptr<Bitmap> bitmap = make ? make() : std::make_unique<Bitmap>();
    if (bitmap == nullptr) return nullptr;
    // Set before loading so that the steps can consult them; the base ReadHeader then replaces
    // them with the bytes stored in the picture.
    bitmap->Options = {option0, option1};
    bitmap->LoadFrom(stream);
    return bitmap;
}

std::unique_ptr<Bitmap> OpenBitmapFile(std::string_view name, const BitmapFactory& make,
                                       std::uint8_t option0, std::uint8_t option1) {
    std::unique_ptr<Bitmap> bitmap = make ? make() : std::make_unique<Bitmap>();
    if (bitmap == nullptr) return nullptr;
    bitmap->Options = {option0, option1};
    bitmap->FileName = std::string(name);
    std::unique_ptr<Stream> stream = bitmap->OpenStream(name, 0x3D20);
    if (stream == nullptr || !stream->Ok()) {
        // Whatever the reason the open failed, the caller gets a bitmap without pixels whose
        // Status is BitmapInvalid, not a null pointer.
        bitmap->Status = BitmapInvalid;
        return bitmap;
    }
    bitmap->LoadFrom(*stream);
    return bitmap;
}

} // namespace kit
