// What the emulated PC is made of: adapters present, memory sizes, the mode table, display
// backend, time source, drives. Every field has a default; tests set a few.
#pragma once

#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/drive_map.h"
#include "platform/dos/fault_injector.h"
#include "platform/input/script.h"
#include "platform/vesa/mode_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MachineConfig {
    bool vbePresent = true, cpuid = true, mmx = true, mousePresent = true, emsPresent = true;
    uint32_t videoMemoryKb = 16384; // multiple of 64; tests without pages use less
    std::vector<VbeModeEntry> modes = DefaultModeTable();
    uint16_t emsTotalPages = 2048; // 32 MB, accounted; memory taken only on use
    uint16_t emsHandles = 255;     // numbers 0..254; 0 is the system's handle
    uint8_t emsVersionBcd = 0x40, maxOpenFiles = 20;
    Backend backend = Backend::Headless;   // or Sdl
    TimeSource time = TimeSource::Virtual; // Host with the SDL backend
    uint64_t pitSeed = 0x5EED;
    int refreshHz = 60;
    bool mirrorTextToStdout = false;  // true in the programs
    std::optional<uint16_t> closeKey; // a window close is queued as this key
    dos::DriveMap drives;             // empty: a drive for the start-up directory only
    dos::DosOptions dosOptions;       // start-up directory (relative names), labels file
    std::vector<dos::FaultRule> faults; // calls of the DOS services made to fail (DOS_FAULTS)
    std::optional<Script> script;     // played instead of the host's input
    std::string title = "platform";   // the window's title
    int scale = 0;                    // window scale; 0 = the largest that fits

    // PLATFORM_DISPLAY, PLATFORM_SCALE, DOS_DRIVES and PLATFORM_SCRIPT. A malformed DOS_DRIVES
    // or script prints its one line to stderr and ends the program (ProgramEnded 1 or 2), so
    // call it inside main's handler.
    static MachineConfig FromEnvironment();
};

} // namespace platform
