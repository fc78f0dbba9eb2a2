// The emulated PC the two programs run on: one object owning the video adapter and its BIOS,
// the ports, the CPU, the mouse driver and keyboard, expanded memory, the shell's DOS
// services, the text screen, the presenter and the clock. No globals: every test builds its
// own Machine. Single-threaded; host events are taken only by the pump.
#pragma once

#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/display/text_screen.h"
#include "platform/ems/ems.h"
#include "platform/input/event_pump.h"
#include "platform/machine/dos_subset.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/machine_counters.h"
#include "platform/vesa/cpu.h"
#include "platform/vesa/far_ptr.h"
#include "platform/vesa/ports.h"
#include "platform/vesa/vbe.h"
#include "platform/vesa/video_bios.h"
#include "platform/vesa/video_card.h"
#include "platform/vesa/video_rom.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

// Where INT 67h points: the expanded-memory driver, whose device header (name at 0Ah) sits
// at the start of its segment.
inline constexpr FarPtr EmsDriverVector{0x0F00, 0x0012};

class Machine {
public:
    // std::invalid_argument on a bad mode table or memory size.
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    VideoBios& Bios() { return bios_; }
    Vbe& Vesa() { return vbe_; }
    Ports& Io() { return ports_; }
    Cpu& Processor() { return cpu_; }
    MouseDriver& Mouse() { return pump_.Mouse(); }
    Keyboard& Keys() { return pump_.Keys(); }
    Ems& Expanded() { return ems_; }
    DosServices& Dos() { return dos_; }
    TextScreen& Text() { return text_; }
    Presenter& Display() { return *presenter_; }
    Clock& Time() { return clock_; }
    // The adapter itself (VRAM, state, DAC) and the event pump, for tests and the presenter.
    VideoCard& Video() { return card_; }
    Dac& Palette() { return card_.Palette(); }
    EventPump& Events() { return pump_; }
    dos::FileServices& Files() {
        return faults_ ? static_cast<dos::FileServices&>(*faults_) : *files_;
    }
    const MachineConfig& Config() const { return config_; }

    // Takes pending host events (the mouse handler runs from here).
    void Pump() { pump_.Pump(); }
    // True when an event came within `max` (virtual time: the clock advances instead).
    bool WaitForInput(std::chrono::milliseconds max) { return pump_.WaitForInput(max); }

    // Reads memory the BIOS handed out an address of: A000h window A (graphics modes), C000h
    // the video ROM, E000h-EFFFh the EMS page frame, the EMS driver's header; anything else
    // reads as zeros. Fills all of `out` and returns its size.
    size_t ReadFar(FarPtr address, std::span<uint8_t> out) const;

    // What the screen shows now (also the presenter's frame source).
    void ConvertScreen(RgbImage& out) const;

    const MachineCounters& Counters() const;
    void ResetCounters();

private:
    static MachineConfig Checked(MachineConfig config);
    void OnModeSet(const VideoState& state);

    MachineConfig config_;
    mutable MachineCounters counters_;
    Clock clock_;
    std::unique_ptr<Presenter> presenter_;
    EventPump pump_;
    TextScreen text_;
    VideoCard card_;
    VideoRom rom_;
    VideoBios bios_;
    Vbe vbe_;
    Ports ports_;
    Cpu cpu_;
    Ems ems_;
    std::unique_ptr<dos::DosServices> files_;
    std::unique_ptr<dos::FaultInjector> faults_; // over files_ when the config has rules
    DosServices dos_;
    const MouseDriver* mouse_;
    const Keyboard* keys_;
    uint64_t lastStatusPumpMs_ = ~uint64_t{0};
    // Counts kept by the input and display parts, as they were at the last reset.
    uint64_t baseHandlerCalls_ = 0, baseKeysDropped_ = 0, basePresents_ = 0;
};

} // namespace platform
