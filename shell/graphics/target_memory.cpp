// Banked access to the drawing target: pixel addresses, window selection, pixel loads and
// stores across window ends, translucent writes and block fills of a row.
#include "shell/graphics/graphics_core.h"

#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace wenlo {

namespace {

// Pixels are addressed as a window number and an offset below 65536, and loads, stores and fills
// all reach memory through WindowMemory, which keeps one window current. MakePen turns a colour
// into a stored pixel and a mixing rule; WritePixel, WriteRun and WriteRows then apply that pen.
// Opaque runs become byte fills through PatternFor and FillRun, while mixing rules go pixel by
// pixel because each result depends on the pixel underneath. A pointer from WindowMemory is good
// only until another window is selected.
constexpr uint32_t WindowSize = 65536;

// Fills `bytes` bytes with the pattern, starting at pattern byte `phase`. Patterns of 1, 2 and
// 4 bytes are whole 32-bit words from a 4-byte boundary on, stored by the C library's wide fill
// (its vector stores match memset's speed); 3-byte pixels repeat whole 192-byte blocks.
void FillRepeating(uint8_t* dst, size_t bytes, const FillPattern& pattern, uint32_t phase) {
    const uint32_t size = pattern.Size;
    if constexpr (sizeof(wchar_t) == 4) {
        if (size != 3) {
            while (bytes != 0 && (reinterpret_cast<uintptr_t>(dst) & 3) != 0) {
                *dst++ = pattern.Bytes[phase];
                phase = (phase + 1) % size;
                --bytes;
            }
            uint32_t word;
            // Reading at the phase keeps the byte order after the alignment loop: the 2-byte pixel
            // 0x1234 at phase 1 gives the bytes 12 34 12 34.
            std::memcpy(&word, pattern.Bytes.data() + phase, 4);
            std::wmemset(reinterpret_cast<wchar_t*>(dst), static_cast<wchar_t>(word), bytes / 4);
            // Four bytes are whole pixels, so the phase is the same after the words.
            std::memcpy(dst + (bytes & ~size_t{3}), pattern.Bytes.data() + phase, bytes & 3);
            return;
        }
    }
    // The phase is applied once: a block holds 64 three-byte pixels, so the next block starts at
    // the same pattern byte.
    const uint8_t* src = pattern.Bytes.data() + phase;
    while (bytes >= FillPattern::BlockBytes) {
        std::memcpy(dst, src, FillPattern::BlockBytes);
        dst += FillPattern::BlockBytes;
        bytes -= FillPattern::BlockBytes;
    }
    std::memcpy(dst, src, bytes);
}

} // namespace

FillPattern::FillPattern(PixelValue pixel, uint16_t bytesPerPixel)
    : Pixel(pixel), Size(bytesPerPixel) {
    // Lowest byte first, as StorePixel writes it: 0x123456 with size 3 repeats 56 34 12. The size
    // must not be zero.
    for (size_t i = 0; i < Bytes.size(); ++i)
        Bytes[i] = static_cast<uint8_t>(pixel >> (8 * (i % Size)));
}

WindowAddress GraphicsCore::AddressOf(int32_t x, int32_t y) const {
    // Coordinates must be non-negative, since a negative one becomes a huge unsigned value. With
    // 640 bytes per line, 1 byte per pixel and no line offset, (10, 200) is byte 128010: window 1,
    // offset 62474.
    const uint64_t row = uint64_t(uint32_t(y)) + state_.ActiveLineOffset;
    const uint64_t offset =
        row * state_.BytesPerScanLine() + uint64_t(uint32_t(x)) * state_.BytesPerPixel;
    return {static_cast<uint32_t>(offset >> 16), static_cast<uint32_t>(offset & 0xFFFF)};
}

uint8_t* GraphicsCore::WindowMemory(uint32_t window) {
    // Only a change of window costs a selection. A held window is returned without looking at the
    // target, so code that changes the target or the bank by another route has to reset
    // heldWindow_.
    if (window != heldWindow_) {
        if (state_.Target == DrawTarget::EmsSurface) {
            windowMemory_ = SurfaceWindowMemory(window);
        } else {
            SetBankWindow(static_cast<uint16_t>(window));
            windowMemory_ = machine_.Vesa().WindowA().data();
        }
        heldWindow_ = window;
    }
    return windowMemory_;
}

PixelValue GraphicsCore::LoadPixel(WindowAddress address) {
    const uint32_t size = state_.BytesPerPixel;
    const uint8_t* memory = WindowMemory(address.Window);
    PixelValue pixel = 0;
    if (address.Offset + size <= WindowSize) {
        for (uint32_t i = 0; i < size; ++i)
            pixel |= PixelValue{memory[address.Offset + i]} << 8 * i;
        return pixel;
    }
    // The window is looked up again for every byte, because selecting the next one can make the
    // earlier pointer stale. A 3-byte pixel at offset 65534 has its last byte at offset 0 of the
    // next window.
    for (uint32_t i = 0; i < size; ++i) {
        pixel |= PixelValue{WindowMemory(address.Window)[address.Offset]} << 8 * i;
        Advance(address, 1);
    }
    return pixel;
}

void GraphicsCore::StorePixel(WindowAddress address, PixelValue pixel) {
    const uint32_t size = state_.BytesPerPixel;
    uint8_t* memory = WindowMemory(address.Window);
    if (address.Offset + size <= WindowSize) {
        uint8_t* at = memory + address.Offset;
        switch (size) {
        case 1:
            at[0] = static_cast<uint8_t>(pixel);
            return;
        case 2:
            at[0] = static_cast<uint8_t>(pixel);
            at[1] = static_cast<uint8_t>(pixel >> 8);
            return;
        default:
            for (uint32_t i = 0; i < size; ++i)
                at[i] = static_cast<uint8_t>(pixel >> 8 * i);
            return;
        }
    }
    // The pixel straddles the window end: its bytes go one by one, the next window selected
    // in between.
    for (uint32_t i = 0; i < size; ++i) {
        WindowMemory(address.Window)[address.Offset] = static_cast<uint8_t>(pixel >> 8 * i);
        Advance(address, 1);
    }
}

Pen GraphicsCore::MakePen(ColourValue colour, DrawKind kind) const {
    // Tested before the cast, which would turn -1 into the pixel value of a real colour.
    if (colour == NoColour) return {0, MixRule::Skip};
    const PixelFormat format = Format();
    // The rule is fixed here, but WritePixel reads the format and level again, so a pen should not
    // outlive a change of either.
    return {PackColourValue(format, static_cast<uint32_t>(colour)),
            MixRuleFor(kind, format, static_cast<uint8_t>(state_.AlphaLevel))};
}

void GraphicsCore::WritePixel(WindowAddress address, const Pen& pen) {
    const PixelFormat format = Format();
    switch (pen.Rule) {
    case MixRule::Skip:
        return;
    case MixRule::Opaque:
        StorePixel(address, pen.Pixel);
        return;
    case MixRule::Weighted:
        StorePixel(address, MixWeighted(format, pen.Pixel, LoadPixel(address),
                                        static_cast<uint8_t>(state_.AlphaLevel)));
        return;
    case MixRule::Half:
        StorePixel(address, MixHalf(format, pen.Pixel, LoadPixel(address)));
        return;
    case MixRule::Table: {
        // Both indices are masked to 8 bits, keeping the table position below 65536: new 3 over
        // old 10 reads entry 778.
        const uint32_t old = LoadPixel(address) & 255;
        StorePixel(address, state_.TranslucencyTable[(pen.Pixel & 255) * 256 + old]);
        return;
    }
    }
}

void GraphicsCore::WriteRun(WindowAddress address, uint32_t count, const Pen& pen) {
    if (pen.Rule == MixRule::Skip || count == 0) return;
    if (pen.Rule == MixRule::Opaque) {
        FillRun(address, count, PatternFor(pen.Pixel));
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        WritePixel(address, pen);
        Advance(address, state_.BytesPerPixel);
    }
}

const FillPattern& GraphicsCore::PatternFor(PixelValue pixel) {
    // One pattern is cached, so the returned reference changes content when another pixel or size
    // is requested.
    if (pattern_.Pixel != pixel || pattern_.Size != state_.BytesPerPixel)
        pattern_ = FillPattern(pixel, state_.BytesPerPixel);
    return pattern_;
}

void GraphicsCore::WriteRows(WindowAddress address, uint32_t rows, uint32_t count, const Pen& pen) {
    if (pen.Rule == MixRule::Skip || count == 0) return;
    const uint32_t bytesPerLine = state_.BytesPerScanLine();
    if (pen.Rule == MixRule::Opaque) {
        const FillPattern& pattern = PatternFor(pen.Pixel);
        // Runs that cover whole scan lines lie end to end: one fill of all their bytes.
        if (uint64_t{count} * pattern.Size == bytesPerLine) {
            FillRun(address, uint64_t{rows} * count, pattern);
            return;
        }
        for (; rows > 0; --rows, Advance(address, bytesPerLine))
            FillRun(address, count, pattern);
        return;
    }
    for (; rows > 0; --rows, Advance(address, bytesPerLine))
        WriteRun(address, count, pen);
}

void GraphicsCore::FillRun(WindowAddress address, uint64_t count, const FillPattern& pattern) {
    uint64_t bytes = count * pattern.Size;
    uint32_t phase = 0;
    for (;;) {
        uint8_t* memory = WindowMemory(address.Window);
        const uint32_t chunk =
            static_cast<uint32_t>(std::min<uint64_t>(bytes, WindowSize - address.Offset));
        FillRepeating(memory + address.Offset, chunk, pattern, phase);
        bytes -= chunk;
        // Leaving before the window advances means a fill that ends exactly at a window's end
        // never selects the next one.
        if (bytes == 0) return;
        // Carries a split pixel across: a 3-byte pixel begun at offset 65534 leaves phase 2, so
        // the next window opens with its third byte.
        phase = (phase + chunk) % pattern.Size;
        ++address.Window;
        address.Offset = 0;
    }
}

} // namespace wenlo
