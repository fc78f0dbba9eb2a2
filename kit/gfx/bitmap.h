// The kit's bitmap (stream type 150): an 8-bit indexed picture (depth code 4, one palette index
// per pixel, rows top down padded to 4 bytes) with an optional palette, a transparent key and a
// load status. Loading runs the virtual steps every bitmap file class fills in; the base class
// reads and writes the kit's own format.
#pragma once

#include "kit/core/memory_budget.h"
#include "kit/core/object.h"
#include "kit/gfx/colors.h"
#include "kit/gfx/palette.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Stream;

// Bitmap status values; the kit's message for a failed picture is 150 + |status|.
constexpr int BitmapOk = 0;
constexpr int BitmapNoMemory = -7; // message 157
constexpr int BitmapInvalid = -8;  // message 158 "Invalid bitmap file"
constexpr int BitmapMessageBase = 150;
// The string-list id of the kit's message for a failed picture's status.
constexpr int BitmapMessageId(int status) {
    return BitmapMessageBase + (status < 0 ? -status : status);
}

// One palette index per pixel: the only depth the kit's pictures hold.
constexpr std::uint8_t BitmapDepthIndexed = 4;
// Pictures are refused by their pixel count, not by a 16-bit width or height.
constexpr std::uint64_t MaxBitmapPixels = std::uint64_t{1} << 26;
// Option byte 0, bit 20h: "may swap out"; kept but without effect.
constexpr std::uint8_t BitmapMaySwap = 0x20;

using PaletteBlock = std::array<ColorEntry, 256>;

class Bitmap : public Object {
public:
    // Pixel memory is taken from the budget (TheMemoryBudget() when nil).
    explicit Bitmap(MemoryBudget* budget = nullptr);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t Stride() const { return stride_; }
    bool HasPixels() const { return !pixels_.empty(); }
    std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* Row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * stride_;
    }
    std::uint8_t Pixel(int x, int y) const { return Row(y)[x]; }

    // Makes zeroed pixels of the size: BitmapInvalid for a size below 1, BitmapNoMemory past
    // MaxBitmapPixels or the memory budget. The status is set as well.
    int Allocate(int width, int height);
    void FreePixels();
    // The budget pixel memory (and a reader's scratch memory) is taken from.
    MemoryBudget& Budget() const { return *budget_; }

    // The palette the pixels index (nil: the pixels are screen indices).
    BitmapPalette* Palette() const { return palette_.get(); }
    void SetPalette(std::span<const ColorEntry> entries);
    void SetPalette(std::unique_ptr<BitmapPalette> palette) { palette_ = std::move(palette); }

    int Status = BitmapOk;
    std::uint8_t Depth = BitmapDepthIndexed;
    std::array<std::uint8_t, 2> Options{}; // the two bitmap option bytes
    int TransparentKey = -1;               // pixel value not drawn by image mode 6; -1 none
    std::string FileName;                  // empty for a picture opened on a stream
    std::int64_t DataPosition = 0;         // where the pixel data started in the stream

    // The virtual steps, in slot order. Each returns a status (0 good).
    virtual std::int64_t StoredSize() const;
    virtual int ReadHeader(Stream& stream);
    virtual int LoadPixels(Stream& stream, PaletteBlock& entries, int count);
    virtual int ReadPalette(Stream& stream, int& count, PaletteBlock& entries);
    virtual std::unique_ptr<Stream> OpenStream(std::string_view name, std::uint16_t mode);
    virtual int CheckSignature(Stream& stream);
    virtual int ReadPixels(Stream& stream, PaletteBlock& entries, int count);
    virtual int WriteHeader(Stream& stream) const;
    virtual int WritePalette(Stream& stream) const;
    virtual int WriteSignature(Stream& stream) const;
    virtual int WritePixels(Stream& stream) const;

    // Stream status, CheckSignature, ReadHeader, ReadPalette, data position, LoadPixels; stops
    // at the first failure; then builds the palette from the entries read. Sets Status.
    int LoadFrom(Stream& stream);
    // WriteSignature, WriteHeader, WritePalette, WritePixels; the first failure is returned.
    int SaveTo(Stream& stream) const;

    // Stored form (type 150), the kit's format without its file signature: u32 width,
    // u32 height, u8 depth, two option bytes, i16 transparent key, u16 palette count, the
    // entries (r, g, b, flags), then each row's width bytes.
    void Load(Stream& stream) override;
    void Store(Stream& stream) const override;

protected:
    // Turns a stream's failure into a bitmap status (a short read is an invalid file).
    static int StreamStatus(const Stream& stream);

private:
    MemoryBudget* budget_;
    std::uint64_t reserved_ = 0;
    int width_ = 0, height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<BitmapPalette> palette_;
};

// The kit's own bitmap file: signature "WKBM" and a u16 version before the stored form.
constexpr std::string_view KitBitmapSignature = "WKBM";

using BitmapFactory = std::function<std::unique_ptr<Bitmap>()>;

// Opens a bitmap on a stream with a bitmap class (the kit's own format when make is empty)
// and the two option bytes; the result carries its Status. Nil only when make gives nothing.
std::unique_ptr<Bitmap> OpenBitmapStream(Stream& stream, const BitmapFactory& make = {},
                                         std::uint8_t option0 = 0, std::uint8_t option1 = 0);
// The same on a DOS file name, opened through the class's OpenStream (DOS mode 3D20h).
std::unique_ptr<Bitmap> OpenBitmapFile(std::string_view name, const BitmapFactory& make = {},
                                       std::uint8_t option0 = 0, std::uint8_t option1 = 0);

} // namespace kit
