// Selection of a ROM font table by cell height; the tables are generated at build time.
#include "platform/bios/rom_fonts.h"

namespace platform {

std::span<const uint8_t> RomFont(int cellHeight) {
    switch (cellHeight) {
    case 8:
        return RomFont8x8;
    case 14:
        return RomFont8x14;
    case 16:
        return RomFont8x16;
    default:
        return {};
    }
}

} // namespace platform
