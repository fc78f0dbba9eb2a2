// The records of the information dialogs.
#include "filemanager/app/system_info.h"

#include "kit/core/string_list.h"

#include <algorithm>

namespace norp {

namespace {
// Turns the screen driver's values and a probe of the running processor into flat records for two
// dialogs. The result of ProbeHostProcessor goes into MakeDpmiInfo, which picks its text through
// ProcessorTextId. The records hold bare pointers into strings the caller passes in, so those
// strings must stay unchanged while a record is used.
constexpr std::uint16_t NoText = 63, YesText = 64, NotApplicableText = 11246;
constexpr std::uint16_t FirstProcessorText = 11308;

std::string Text(std::uint16_t id) {
    return std::string(kit::TheStringList().Get(id));
}
} // namespace

VideoInfoData MakeVideoInfo(const kit::DriverInfo& driver, VideoInfoTexts& texts) {
    VideoInfoData data;
    data.VbeMajor = driver.VbeMajor;
    data.VbeMinor = driver.VbeMinor;
    texts.Oem = driver.OemText;
    data.MemoryKb = driver.MemoryBytes / 1024;
    const bool linear = (driver.ModeAttributes & 0x80) != 0;
    texts.Linear = Text(linear ? YesText : NoText);
    // At least 1, so the division below never divides by zero.
    const std::uint64_t layers = std::max(1, driver.Layers);
    // Widened to 64 bits before multiplying, so large modes do not overflow. 640 x 480 at 4 bits
    // in 4 layers gives 38400 bytes, within the limit below; at 8 bits in 1 layer it gives 307200.
    const std::uint64_t perLayer = static_cast<std::uint64_t>(std::max(0, driver.Width)) *
                                   static_cast<std::uint64_t>(std::max(0, driver.Height)) *
                                   static_cast<std::uint64_t>(std::max(0, driver.BitsPerPixel)) /
                                   (layers * 8);
    if (linear || perLayer <= 65536)
        texts.FastBank = Text(NotApplicableText);
    else
        texts.FastBank = Text(driver.FastBankSwitching ? YesText : NoText);
    // Pointers are taken once all three strings are final, since a later assignment could move
    // their buffers.
    data.OemText = texts.Oem.c_str();
    data.LinearFrameBuffer = texts.Linear.c_str();
    data.FastBankSwitching = texts.FastBank.c_str();
    return data;
}

std::uint16_t ProcessorTextId(std::uint8_t processorType) {
    // Type 7 gives 5 and text 11313; type 0 wraps to 254, is capped at 6 and gives 11314, as type
    // 8 does.
    const unsigned difference = static_cast<unsigned>(processorType - 2) & 0xFF;
    return static_cast<std::uint16_t>(FirstProcessorText + std::min(difference, 6u));
}

HostProcessor ProbeHostProcessor() {
    HostProcessor host;
    // Flags: a host of 32 bits or more; interrupts are never reflected to a real mode here;
    // the host pages memory (virtual memory).
    host.Flags = (sizeof(void*) >= 4 ? 0x1 : 0) | 0x4;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // SSE comes first because processors with it also report MMX and would stop at the lower
    // class.
    if (__builtin_cpu_supports("sse"))
        host.ProcessorType = 8; // Pentium III class or higher
    else if (__builtin_cpu_supports("mmx"))
        host.ProcessorType = 7;
    else
        host.ProcessorType = 6;
    unsigned long flags = 0;
    unsigned short cs = 0;
#if defined(__x86_64__)
    __asm__ volatile("pushfq\n\tpopq %0" : "=r"(flags));
#else
    __asm__ volatile("pushfl\n\tpopl %0" : "=r"(flags));
#endif
    __asm__ volatile("mov %%cs, %0" : "=r"(cs));
    // The level sits in bits 12 and 13: flags of 0x3202 give 3.
    host.Iopl = static_cast<std::uint32_t>((flags >> 12) & 3);
    host.PrivilegeLevel = cs & 3u;
#else
    // Not an x86 processor: the highest class the dialog names, running in user mode.
    host.ProcessorType = 8;
    host.Iopl = 0;
    host.PrivilegeLevel = 3;
#endif
    return host;
}

DpmiInfoData MakeDpmiInfo(const kit::DriverInfo& driver, const HostProcessor& host,
                          std::string& processorText) {
    DpmiInfoData data;
    data.DpmiMajor = driver.DpmiMajor;
    data.DpmiMinor = driver.DpmiMinor;
    processorText = Text(ProcessorTextId(host.ProcessorType));
    // Shortened before c_str is taken, so the pointer sees the final text.
    if (processorText.size() > 47) processorText.resize(47);
    data.Processor = processorText.c_str();
    data.Iopl = host.Iopl;
    data.PrivilegeLevel = host.PrivilegeLevel;
    data.Flags = host.Flags;
    return data;
}

} // namespace norp
