// Text the host's keyboard typed (UTF-8, as the window system delivers it after its keyboard
// layout) as the BIOS key codes that type it in code page 437.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// One code per character: ASCII characters with the US keyboard's scan code of the key that
// types them (the same code as that key would give), other characters of code page 437 with
// scan code 0 and their byte. A character the code page lacks, a control character and a
// malformed sequence give nothing.
std::vector<uint16_t> TypedTextCodes(std::string_view utf8);

} // namespace platform
