// Fuzzes the reader of the host's memory figures: any bytes as a /proc/meminfo text. It must
// give a figure or none, never read past the text or wrap a large number.
#include "platform/dos/host_status.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)platform::dos::ParseMemInfoField(text, "MemAvailable");
    (void)platform::dos::ParseMemInfoField(text, "MemTotal");
    return 0;
}
