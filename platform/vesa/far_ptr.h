// A real-mode address as the BIOS hands it out (ES:BP, a vector, a block's pointer field).
#pragma once

#include <cstdint>

namespace platform {

struct FarPtr {
    uint16_t segment = 0, offset = 0;
    uint32_t Linear() const { return uint32_t{segment} * 16 + offset; }
    bool operator==(const FarPtr&) const = default;
};

} // namespace platform
