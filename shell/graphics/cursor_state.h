// The software mouse cursor's part of the graphics state: whether it is drawn, where, the
// image's see-through pixel value and its three 16 x 16 block buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wenlo {

struct CursorState {
    static constexpr int16_t Size = 16;
    // A 16 x 16 block buffer with room for 4-byte pixels: header 15, 15 and 1024 bytes.
    static constexpr std::size_t BufferBytes = 4 + Size * Size * 4;
    using Buffer = std::array<uint8_t, BufferBytes>;

    bool Shown = false;
    int16_t DrawnX = 0, DrawnY = 0;   // top-left corner of the drawn cursor and its save-under
    uint32_t TransparentPixel = 0xFF; // pixel value of the image that is not drawn
    Buffer Image = EmptyBlock();      // the cursor's pixels in the current format
    Buffer SaveUnder = EmptyBlock();  // what the drawn cursor covers
    Buffer Flip = EmptyBlock();       // the save-under of the page a flip left

    static constexpr Buffer EmptyBlock() {
        Buffer buffer{};
        buffer[0] = buffer[2] = Size - 1;
        return buffer;
    }
};

} // namespace wenlo
