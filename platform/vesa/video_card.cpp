// VRAM, mode state, bank windows and display start of the emulated adapter.
#include "platform/vesa/video_card.h"

#include <algorithm>
#include <cstring>

namespace platform {

// The extra WindowBytes after the presented memory let a window start anywhere up to the end of
// VRAM and still cover 65536 allocated bytes. WindowA relies on this.
VideoCard::VideoCard(std::vector<VbeModeEntry> modes, uint32_t videoMemoryKb,
                     MachineCounters& counters)
    : modes_(std::move(modes)), videoMemoryKb_(videoMemoryKb),
      vram_(size_t{videoMemoryKb} * 1024 + WindowBytes, 0), dac_(counters) {
    state_.vramBytes = uint64_t{videoMemoryKb} * 1024;
}

const VbeModeEntry* VideoCard::FindMode(uint16_t number) const {
    for (const VbeModeEntry& e : modes_)
        if (e.number == number) return &e;
    return nullptr;
}

// The product is taken in 64 bits so a large mode cannot wrap round and seem to fit. A page that
// fills video memory exactly is accepted.
bool VideoCard::PageFits(const VbeModeEntry& entry) const {
    return uint64_t{EffectiveBytesPerScanLine(entry)} * entry.height <= state_.vramBytes;
}

// Builds a fresh state and assigns it only once the mode is recognised, so a refused number
// changes nothing. Starting from defaults also returns both windows and the display start to zero.
bool VideoCard::SetStandardMode(uint8_t mode, bool keepMemory) {
    VideoState s;
    // The memory size belongs to the adapter, not to the mode. Left at its default of 0, it would
    // put every window position and display start out of range.
    s.vramBytes = state_.vramBytes;
    s.mode = mode;
    size_t clearBytes = 0;
    bool clearAll = false;
    switch (mode) {
    case 0x00:
    case 0x01:
        s.kind = ModeKind::Text40;
        s.columns = 40;
        break;
    case 0x02:
    case 0x03:
        s.kind = ModeKind::Text80;
        break;
    case 0x12:
        s.kind = ModeKind::Planar;
        s.columns = s.rows = 0;
        s.width = 640;
        s.height = 480;
        s.bitsPerPixel = 4;
        s.memoryModel = MemoryModelPlanar;
        s.bytesPerScanLine = 80;
        clearAll = true;
        break;
    case 0x13:
        s.kind = ModeKind::Packed8;
        s.columns = s.rows = 0;
        s.width = 320;
        s.height = 200;
        s.bitsPerPixel = 8;
        s.bytesPerPixel = 1;
        s.memoryModel = MemoryModelPacked;
        s.bytesPerScanLine = 320;
        // One page, 320 x 200 bytes; VRAM beyond it keeps its contents, whereas mode 12h and the
        // table modes clear everything, slack included.
        clearBytes = 64000;
        break;
    default:
        return false;
    }
    state_ = s;
    FinishModeSet(keepMemory, clearAll, clearBytes);
    return true;
}

void VideoCard::SetTableMode(const VbeModeEntry& e, bool keepMemory) {
    VideoState s;
    s.vramBytes = state_.vramBytes;
    s.mode = e.number;
    s.vbeMode = true;
    // A memory model that is neither planar nor direct is treated as packed 8-bit.
    s.kind = e.memoryModel == MemoryModelPlanar   ? ModeKind::Planar
             : e.memoryModel == MemoryModelDirect ? ModeKind::Direct
                                                  : ModeKind::Packed8;
    s.columns = s.rows = 0;
    s.width = e.width;
    s.height = e.height;
    s.bitsPerPixel = e.bitsPerPixel;
    s.bytesPerPixel = StoredBytesPerPixel(e);
    s.memoryModel = e.memoryModel;
    s.masks = e.masks;
    s.bytesPerScanLine = EffectiveBytesPerScanLine(e);
    s.granularityKb = e.granularityKb;
    state_ = s;
    FinishModeSet(keepMemory, true, 0);
}

// Callers must assign state_ first, because the listener is handed it. The listener runs last and
// so finds the default palette loaded and memory already cleared. Text modes pass no clear
// request, and their VRAM stays as it was.
void VideoCard::FinishModeSet(bool keepMemory, bool clearAll, size_t clearBytes) {
    dac_.LoadDefault();
    if (!keepMemory) {
        if (clearAll)
            std::fill(vram_.begin(), vram_.end(), uint8_t{0});
        else if (clearBytes > 0)
            std::memset(vram_.data(), 0, std::min(clearBytes, vram_.size()));
    }
    if (listener_) listener_(state_, keepMemory);
}

// window must be 0 or 1, as it indexes the arrays unchecked. The position is recorded even when it
// is out of range, but the base is then pinned to the end of VRAM. With 65536-byte granularity and
// 1 MB, position 20 gives 1310720, so the base becomes 1048576 and the result is false.
bool VideoCard::SetWindowPosition(int window, uint16_t position) {
    uint64_t base = uint64_t{position} * GranularityBytes(state_.granularityKb);
    state_.windowPosition[window] = position;
    bool inside = base < state_.vramBytes;
    state_.windowBase[window] = inside ? base : state_.vramBytes;
    return inside;
}

bool VideoCard::SetDisplayStart(uint16_t firstPixel, uint16_t firstLine) {
    uint64_t x = state_.kind == ModeKind::Planar ? firstPixel / 8u
                                                 : uint64_t{firstPixel} * state_.bytesPerPixel;
    uint64_t offset = uint64_t{firstLine} * state_.bytesPerScanLine + x;
    // Only the first visible byte is checked; the page that follows may run past the end of VRAM.
    if (offset >= state_.vramBytes) return false;
    state_.displayStartX = firstPixel;
    state_.displayStartY = firstLine;
    state_.displayStart = offset;
    return true;
}

std::span<uint8_t, WindowBytes> VideoCard::WindowA() {
    // The vbeMode test keeps a table mode that happens to be numbered 13h on its own window.
    uint64_t base = state_.mode == 0x13 && !state_.vbeMode ? 0 : state_.windowBase[0];
    return std::span<uint8_t, WindowBytes>(vram_.data() + base, WindowBytes);
}

std::span<const uint8_t, WindowBytes> VideoCard::WindowA() const {
    uint64_t base = state_.mode == 0x13 && !state_.vbeMode ? 0 : state_.windowBase[0];
    return std::span<const uint8_t, WindowBytes>(vram_.data() + base, WindowBytes);
}

} // namespace platform
