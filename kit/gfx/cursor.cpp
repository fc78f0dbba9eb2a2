// Cursor bitmaps and their stored form.
#include "kit/gfx/cursor.h"

#include "kit/core/stream.h"

namespace kit {

// Decides which cursor pixels are drawn and moves a cursor's hotspot and mask through a stream.
// Load and Store mirror each other field by field, after the base bitmap, whose size fixes the
// mask's size. ShapeOf keeps a plain pointer, so the bitmap must outlive the shape that
// ShapeCovers is asked about.
bool CursorBitmap::Covers(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
    // A mask decides alone; the transparent key counts only without one.
    if (!Mask.empty()) return Mask[static_cast<std::size_t>(y) * Width() + x] != 0;
    return TransparentKey < 0 || Pixel(x, y) != TransparentKey;
}

void CursorBitmap::Load(Stream& stream) {
    Bitmap::Load(stream);
    HotSpot.X = stream.ReadI16();
    HotSpot.Y = stream.ReadI16();
    const bool hasMask = stream.ReadU8() != 0;
    // Cleared before the status check, so a failed or maskless load leaves no mask of a former
    // size behind.
    Mask.clear();
    if (!stream.Ok()) return;
    if (HotSpot.X < 0 || HotSpot.Y < 0 || HotSpot.X >= Width() || HotSpot.Y >= Height()) {
        stream.Error(StreamDataError, 0);
        return;
    }
    if (!hasMask) return;
    Mask.assign(static_cast<std::size_t>(Width()) * Height(), 0);
    // Rows are padded to whole bytes: width 12 takes 2 bytes, and x = 9 is then byte 1, shifted
    // right by 6.
    const int rowBytes = (Width() + 7) / 8;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < Height() && stream.Ok(); ++y) {
        stream.Read(row.data(), row.size());
        for (int x = 0; x < Width(); ++x)
            Mask[static_cast<std::size_t>(y) * Width() + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

void CursorBitmap::Store(Stream& stream) const {
    Bitmap::Store(stream);
    stream.WriteI16(static_cast<std::int16_t>(HotSpot.X));
    stream.WriteI16(static_cast<std::int16_t>(HotSpot.Y));
    stream.WriteU8(Mask.empty() ? 0 : 1);
    if (Mask.empty()) return;
    const int rowBytes = (Width() + 7) / 8;
    for (int y = 0; y < Height(); ++y) {
        for (int b = 0; b < rowBytes; ++b) {
            std::uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = b * 8 + bit;
                // Bits past the width stay 0, and any non-zero mask value is stored as 1.
                if (x < Width() && Mask[static_cast<std::size_t>(y) * Width() + x] != 0)
                    byte |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            stream.WriteU8(byte);
        }
    }
}

CursorShape ShapeOf(const Bitmap* bitmap) {
    CursorShape shape;
    shape.Image = bitmap;
    // A null bitmap makes the cast give null, leaving hotspot (0, 0).
    if (const auto* cursor = dynamic_cast<const CursorBitmap*>(bitmap))
        shape.HotSpot = cursor->HotSpot;
    return shape;
}

bool ShapeCovers(const CursorShape& shape, int x, int y) {
    if (shape.Image == nullptr) return false;
    if (const auto* cursor = dynamic_cast<const CursorBitmap*>(shape.Image))
        return cursor->Covers(x, y);
    const Bitmap& b = *shape.Image;
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return false;
    return b.TransparentKey < 0 || b.Pixel(x, y) != b.TransparentKey;
}

} // namespace kit
