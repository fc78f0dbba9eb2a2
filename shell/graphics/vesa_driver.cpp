// The VESA driver part of GraphicsCore: presence, mode set, target description, bank windows,
// image pages, MMX detection and the timer-based random word.
#include "shell/graphics/graphics_core.h"

#include "shell/graphics/mouse_cursor.h"
#include "shell/graphics/platform_access.h"

#include <algorithm>
#include <cstring>

namespace wenlo {

namespace {

constexpr uint16_t Mode13h = 0x13;
constexpr uint16_t Mode12h = 0x12;
constexpr uint16_t MouseAllEvents = 0x7F;

// log2(64 KB / granularity). A granularity of 0 is taken as 64 KB, as adapters that report it
// mean; one that is not a power of two is rounded down to one, and the count stops at 1 KB,
// so no reported value can keep the search going.
uint8_t GranularityShiftFor(uint16_t granularityKb) {
    if (granularityKb == 0) return 0;
    uint16_t value = 64;
    uint8_t shift = 0;
    while (value > granularityKb && shift < 6) {
        value /= 2;
        ++shift;
    }
    return shift;
}

} // namespace

GraphicsCore::GraphicsCore(platform::Machine& machine) : machine_(machine) {}

GraphicsCore::~GraphicsCore() {
    if (handlerInstalled_) machine_.Mouse().SetEventHandler(0, nullptr);
}

int16_t GraphicsCore::VesaPresent() {
    // A BIOS without VBE leaves the block alone, so the preset signature reads as absent.
    std::memcpy(state_.ControllerInfo.data(), "NONE", 4);
    machine_.Vesa().GetControllerInfo(state_.ControllerInfo);
    return std::memcmp(state_.ControllerInfo.data(), "VESA", 4) == 0 ? -1 : 0;
}

uint32_t GraphicsCore::VideoMemoryBytes() const {
    const auto& block = state_.ControllerInfo;
    const uint32_t totalMemory =
        block[ControllerTotalMemory] | uint32_t{block[ControllerTotalMemory + 1]} << 8;
    return totalMemory * 65536;
}

void GraphicsCore::SetVideoMode(uint16_t mode) {
    state_.ModeChanged = true;
    state_.ActivePage = state_.VisualPage = 0;
    state_.ActiveLineOffset = state_.VisualLineOffset = 0;
    state_.CachedBank = UnknownBank;
    heldWindow_ = NoWindow;

    auto& vbe = machine_.Vesa();
    if (mode == Mode13h) {
        if (vbe.GetMode().bx != Mode13h) machine_.Bios().SetMode(Mode13h);
        state_.SetModeWord(modeinfo::XResolution, 320);
        state_.SetModeWord(modeinfo::BytesPerScanLine, 320);
        state_.SetModeWord(modeinfo::YResolution, 200);
        state_.ModeInfo[modeinfo::BitsPerPixel] = 8;
        state_.ModeInfo[modeinfo::NumberOfImagePages] = 0;
    } else {
        vbe.GetModeInfo(mode, state_.ModeInfo);
        if (vbe.GetMode().bx != mode) {
            vbe.SetMode(Mode12h);
            machine_.Bios().SetMode(Mode12h);
            vbe.SetMode(mode);
        }
        state_.GranularityShift = GranularityShiftFor(state_.ModeWord(modeinfo::WinGranularity));
    }

    const uint16_t width = state_.XResolution(), height = state_.YResolution();
    state_.ClipRect = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    state_.ScreenWidth = width;
    state_.ScreenHeight = height;
    state_.ScreenBytesPerLine = state_.BytesPerScanLine();

    auto& mouse = machine_.Mouse();
    mouse.SetEventHandler(MouseAllEvents,
                          [this](const platform::MouseEvent& event) { MouseEventHandler(event); });
    handlerInstalled_ = true;
    mouse.SetHorizontalRange(0, static_cast<int16_t>(width));
    mouse.SetVerticalRange(0, static_cast<int16_t>(height));

    state_.Target = DrawTarget::Screen;
    state_.CachedSurfaceWindow = UnknownBank;
}

int16_t GraphicsCore::BitsPerPixel() const {
    return state_.BitsPerPixel();
}
int16_t GraphicsCore::BytesPerLine() const {
    return static_cast<int16_t>(state_.BytesPerScanLine());
}
int16_t GraphicsCore::ScreenWidth() const {
    return static_cast<int16_t>(state_.XResolution());
}
int16_t GraphicsCore::ScreenHeight() const {
    return static_cast<int16_t>(state_.YResolution());
}
int16_t GraphicsCore::LastPage() const {
    return state_.NumberOfImagePages();
}
int16_t GraphicsCore::ActivePage() const {
    return state_.ActivePage;
}

void GraphicsCore::SetActivePage(int16_t page) {
    state_.SetModeWord(modeinfo::XResolution, state_.ScreenWidth);
    state_.SetModeWord(modeinfo::YResolution, state_.ScreenHeight);
    state_.SetModeWord(modeinfo::BytesPerScanLine, state_.ScreenBytesPerLine);
    state_.CachedSurfaceWindow = UnknownBank;
    heldWindow_ = NoWindow;
    if (state_.Target != DrawTarget::Screen) {
        state_.ClipRect = {0, 0, static_cast<int16_t>(state_.ScreenWidth),
                           static_cast<int16_t>(state_.ScreenHeight)};
        state_.Target = DrawTarget::Screen;
    }
    page = std::clamp<int16_t>(page, 0, state_.NumberOfImagePages());
    state_.ActivePage = page;
    state_.ActiveLineOffset = uint32_t(page) * state_.YResolution();
}

void GraphicsCore::SetVisualPage(int16_t page) {
    if (page < 0 || page > LastPage() || page == state_.VisualPage) return;
    const uint32_t firstLine = uint32_t(page) * state_.YResolution();
    // The display start takes a 16-bit line number: a page that starts beyond it cannot be
    // shown, and is ignored like any other page out of range.
    if (firstLine > 0xFFFF) return;
    state_.VisualPage = page;
    // A shown software cursor moves to the new page; it is erased from the old one only after
    // the display has switched, so it never flickers.
    SoftwareCursor cursor(*this);
    const SoftwareCursor::PageFlip flip = cursor.BeginPageFlip();
    state_.VisualLineOffset = firstLine;
    cursor.ShowOnNewPage(flip);
    machine_.Vesa().SetDisplayStart(0, static_cast<uint16_t>(firstLine));
    cursor.EndPageFlip(flip);
}

void GraphicsCore::SetBankWindow(uint16_t window) {
    const int32_t bank = int32_t{window} << state_.GranularityShift;
    if (bank == state_.CachedBank) return;
    auto& vbe = machine_.Vesa();
    vbe.SetWindow(0, static_cast<uint16_t>(bank));
    vbe.SetWindow(1, static_cast<uint16_t>(bank));
    state_.CachedBank = bank;
    heldWindow_ = NoWindow;
}

int16_t GraphicsCore::MmxPresent() {
    auto& cpu = machine_.Processor();
    if (!cpu.IdFlagToggles()) return 0;
    return (cpu.Leaf1Edx() & (1u << 23)) != 0 ? -1 : 0;
}

void GraphicsCore::SetMmxMode(int16_t flag) {
    state_.MmxEnabled = flag;
}

uint32_t GraphicsCore::RandomWord() {
    auto& ports = machine_.Io();
    const uint32_t low = ports.In8(0x42);
    const uint32_t high = ports.In8(0x42);
    return high << 8 | low;
}

void GraphicsCore::MouseEventHandler(const platform::MouseEvent& event) {
    state_.Mouse.X = event.x;
    state_.Mouse.Y = event.y;
    state_.Mouse.Buttons = event.buttons;
}

} // namespace wenlo
