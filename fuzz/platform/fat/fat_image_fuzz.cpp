// Diskette images from outside: mount, walk every directory and read every chain, adding an
// entry where there is room. Must never crash or hang.
#include "platform/fat/fat_layout.h"

#include <cstdint>
#include <vector>

using namespace platform::fat;

namespace {

void Walk(Layout& layout, std::uint32_t dir, int depth) {
    std::vector<Entry> entries;
    if (depth > 8 || !layout.ReadDir(dir, entries))
        return;
    std::vector<std::uint32_t> chain;
    for (const Entry& e : entries) {
        layout.Chain(e.cluster, chain);
        if (e.IsDir() && e.cluster >= 2 && e.name != "." && e.name != "..")
            Walk(layout, e.cluster, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Layout layout;
    if (layout.Mount(std::vector<std::uint8_t>(data, data + size)) != 0)
        return 0;
    Walk(layout, RootDir, 0);
    layout.FreeClusters();
    std::uint8_t raw[32] = {};
    Entry made;
    layout.AddEntry(RootDir, "a long new name.text", raw, made);
    return 0;
}
