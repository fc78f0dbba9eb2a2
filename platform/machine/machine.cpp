// Assembly of the emulated PC and the glue between its parts.
#include "platform/machine/machine.h"

#include "platform/bios/rom_fonts.h"
#include "platform/machine/convert_visible.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

InputOptions InputOptionsOf(const MachineConfig& c) {
    InputOptions o;
    o.mousePresent = c.mousePresent;
    o.closeKey = c.closeKey;
    o.script = c.script;
    return o;
}

DisplayOptions DisplayOptionsOf(const MachineConfig& c) {
    DisplayOptions o;
    o.backend = c.backend;
    o.title = c.title;
    o.scale = c.scale;
    return o;
}

// Copies the part of [from, from + size) at linear address `base` that `out` (at `at`) covers.
void CopyRegion(uint32_t at, std::span<uint8_t> out, uint32_t base, const uint8_t* from,
                size_t size) {
    // The sums are 64-bit so that a range ending at the top of the 32-bit address space does not
    // wrap. Reading 16 bytes at 9FFF8h against a 64 KB region at A0000h gives lo A0000h and hi
    // A0008h: 8 bytes land at offset 8 of `out`, and the first 8 stay as they were.
    uint64_t lo = std::max<uint64_t>(at, base);
    uint64_t hi = std::min<uint64_t>(uint64_t{at} + out.size(), uint64_t{base} + size);
    if (lo < hi) std::memcpy(out.data() + (lo - at), from + (lo - base), hi - lo);
}

} // namespace

// Runs in the initializer of config_, the first member, so a bad configuration throws before any
// other part is built from it.
MachineConfig Machine::Checked(MachineConfig config) {
    std::string problem = CheckModeTable(config.modes);
    if (!problem.empty()) throw std::invalid_argument("mode table: " + problem);
    // The count of 64 KB blocks must fit 16 bits; the default 16384 KB makes 256.
    if (config.videoMemoryKb == 0 || config.videoMemoryKb % 64 != 0 ||
        config.videoMemoryKb / 64 > 0xFFFF)
        throw std::invalid_argument("video memory must be a non-zero multiple of 64 KB");
    if (config.emsHandles == 0 || config.emsHandles > 255)
        throw std::invalid_argument("EMS handles must be 1..255");
    return config;
}

// Members are built in their declared order, which this list relies on: config_ and counters_ come
// before the parts that refer to them, and files_ and faults_ before dos_, which is bound once to
// the fault injector or to the plain files.
Machine::Machine(MachineConfig config)
    : config_(Checked(std::move(config))), clock_(config_.time),
      presenter_(MakePresenter(DisplayOptionsOf(config_))),
      pump_(clock_, *presenter_, InputOptionsOf(config_)),
      card_(config_.modes, config_.videoMemoryKb, counters_),
      rom_(config_.modes, {RomFont8x8, RomFont8x14, RomFont8x16}),
      bios_(card_, rom_, text_, counters_), vbe_(card_, counters_, config_.vbePresent),
      ports_(card_.Palette(), counters_, config_.pitSeed, config_.refreshHz),
      cpu_(config_.cpuid, config_.mmx), ems_(counters_, config_.emsPresent, config_.emsTotalPages,
                                             config_.emsHandles, config_.emsVersionBcd),
      files_(std::make_unique<dos::DosServices>(config_.drives, config_.dosOptions)),
      faults_(config_.faults.empty() ? nullptr : std::make_unique<dos::FaultInjector>(*files_)),
      dos_(faults_ ? static_cast<dos::FileServices&>(*faults_) : *files_, config_.maxOpenFiles,
           config_.emsPresent ? EmsDriverVector : FarPtr{}),
      mouse_(&pump_.Mouse()), keys_(&pump_.Keys()) {
    if (faults_)
        for (const dos::FaultRule& rule : config_.faults)
            faults_->AddRule(rule);
    // The text screen takes the new mode first, then the mouse gets its new ranges.
    card_.SetModeSetListener([this](const VideoState& state, bool keep) {
        VideoBios::ApplyModeToText(state, keep, text_);
        OnModeSet(state);
    });
    // The listener was not yet set while card_ was built, so the starting mode is passed on by
    // hand.
    OnModeSet(card_.State());
    presenter_->SetSource([this](RgbImage& out) { ConvertScreen(out); });
    if (config_.mirrorTextToStdout) {
        bios_.SetTextMirror([](std::string_view text) {
            std::string utf8 = Cp437ToUtf8(text);
            std::fwrite(utf8.data(), 1, utf8.size(), stdout);
            std::fflush(stdout);
        });
    }
    if (presenter_->Kind() == Backend::Sdl) {
        // A window shows real frames: the retrace bit and the timer follow the host clock,
        // and a program spinning on 3DAh still gets its events (at most once a millisecond).
        ports_.SetHostClock([this] { return clock_.Microseconds(); });
        // The time is stored before pumping, so a mouse handler that reads the status port within
        // the same millisecond returns at once instead of pumping again. The initial all-ones
        // value lets the first read through.
        ports_.SetStatusReadHook([this] {
            uint64_t now = clock_.Milliseconds();
            if (now == lastStatusPumpMs_) return;
            lastStatusPumpMs_ = now;
            pump_.Pump();
        });
    }
}

Machine::~Machine() {
    // presenter_ is declared before the card and the text screen and so outlives them; without its
    // source it cannot convert a picture from destroyed parts.
    presenter_->SetSource({});
}

void Machine::OnModeSet(const VideoState& state) {
    bool text = state.kind == ModeKind::Text40 || state.kind == ModeKind::Text80;
    // Text modes give the mouse the usual 640x200 driver coordinates whatever the size of the
    // picture; in 80x25 a cell is 8 by 8 units.
    if (text)
        pump_.Mouse().SetScreen(640, 200, state.width, state.height);
    else
        pump_.Mouse().SetScreen(state.width, state.height, state.width, state.height);
}

void Machine::ConvertScreen(RgbImage& out) const {
    ConvertVisible(card_.State(), card_.Vram(), card_.Palette(), text_, RomFont8x16, out);
}

// Zeroes `out` first, then lets each region copy its overlap, so a read may start in a gap or span
// several regions.
size_t Machine::ReadFar(FarPtr address, std::span<uint8_t> out) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    uint32_t at = address.Linear();
    ModeKind kind = card_.State().kind;
    if (kind != ModeKind::Text40 && kind != ModeKind::Text80) {
        auto window = card_.WindowA();
        CopyRegion(at, out, 0xA0000, window.data(), window.size());
    }
    auto rom = rom_.Bytes();
    CopyRegion(at, out, uint32_t{VideoRom::Segment} * 16, rom.data(), rom.size());
    if (ems_.Present()) {
        for (uint8_t p = 0; p < 4; ++p) {
            auto page = ems_.PhysicalPage(p);
            CopyRegion(at, out, uint32_t{Ems::FrameSegment} * 16 + p * Ems::PageSize, page.data(),
                       page.size());
        }
        // The header goes to offset 0 of the driver's segment, linear F000h, and not to the
        // vector's own offset 12h.
        auto header = Ems::DeviceHeader();
        CopyRegion(at, out, uint32_t{EmsDriverVector.segment} * 16, header.data(), header.size());
    }
    return out.size();
}

// Three counts are kept by other parts as running totals and are brought up to date only here:
// with 12 handler calls in total and 9 at the last reset, the field reads 3. A reference kept from
// an earlier call sees them change at the next one.
const MachineCounters& Machine::Counters() const {
    counters_.mouseHandlerCalls = mouse_->HandlerCalls() - baseHandlerCalls_;
    counters_.keysDropped = keys_->Dropped() - baseKeysDropped_;
    counters_.presents = presenter_->Presents() - basePresents_;
    return counters_;
}

// Cleared in place because the other parts hold references to counters_. The running totals cannot
// be cleared from here, so their present values become the new baselines.
void Machine::ResetCounters() {
    counters_ = {};
    baseHandlerCalls_ = mouse_->HandlerCalls();
    baseKeysDropped_ = keys_->Dropped();
    basePresents_ = presenter_->Presents();
}

} // namespace platform
