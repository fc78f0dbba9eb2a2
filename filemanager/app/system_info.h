// What the video and DPMI information dialogs show: the records of "VideoInfoDlg" and
// "DpmiInfoDlg", filled from the kit's screen driver and from the processor this program
// really runs on.
#pragma once

#include "kit/gfx/screen.h"

#include <cstdint>
#include <string>

namespace norp {

#pragma pack(push, 1)
struct VideoInfoData {
    std::uint32_t VbeMajor = 0, VbeMinor = 0; // "%d.%d"
    const char* OemText = nullptr;            // "%s"
    std::uint32_t MemoryKb = 0;               // "%d kilobytes"
    const char* LinearFrameBuffer = nullptr;  // "Yes" / "No"
    const char* FastBankSwitching = nullptr;  // "Yes" / "No" / "Not applicable"
};
struct DpmiInfoData {
    std::uint32_t DpmiMajor = 0, DpmiMinor = 0; // "%d.%d"
    const char* Processor = nullptr;            // "%s"
    std::uint32_t Iopl = 0;                     // "%d"
    std::uint32_t PrivilegeLevel = 0;           // "%d"
    std::uint32_t Flags = 0;                    // bit 0 32-bit host, 1 reflected, 2 virtual memory
};
#pragma pack(pop)

// The texts the records point at; they must outlive the dialog.
struct VideoInfoTexts {
    std::string Oem, Linear, FastBank;
};

// The video record from the driver's values: the VBE version, the OEM text, the memory in
// kilobytes, whether the mode is linear (attribute bit 7), and "Not applicable" for fast bank
// switching when the mode is linear or one screen fits into 64 KB per colour layer.
VideoInfoData MakeVideoInfo(const kit::DriverInfo& driver, VideoInfoTexts& texts);

// The host as the DPMI dialog describes it.
struct HostProcessor {
    std::uint8_t ProcessorType = 0; // 2 80286 ... 8 Pentium III class or higher
    std::uint32_t Iopl = 0;         // I/O privilege level of the running code
    std::uint32_t PrivilegeLevel = 0;
    std::uint16_t Flags = 0;
};
// Probes the processor the program runs on: its class from the instruction sets it offers,
// the I/O privilege level from the flags register and the privilege level from the code
// selector (x86); a program in user mode of a protected-mode system elsewhere.
HostProcessor ProbeHostProcessor();

// The processor text: string-list text 11308 + min(type - 2, 6), the difference taken
// unsigned, so types below 2 give the last text too.
std::uint16_t ProcessorTextId(std::uint8_t processorType);

DpmiInfoData MakeDpmiInfo(const kit::DriverInfo& driver, const HostProcessor& host,
                          std::string& processorText);

} // namespace norp
