// Counts of the emulated PC's service calls, which tests read instead of timing anything.
#pragma once

#include <cstdint>

namespace platform {

struct MachineCounters {
    uint64_t vbeCalls[8] = {};   // 4F00h..4F07h, failures included
    uint64_t windowSets[2] = {}; // 4F05h set calls, window A and B
    uint64_t scratchWindows = 0, displayStartSets = 0, biosModeSets = 0, fontQueries = 0;
    uint64_t retraceReads = 0, pitReads = 0, dacEntriesWritten = 0, dacEntriesRead = 0,
             strayPorts = 0;
    uint64_t emsMaps = 0, emsMapFailures = 0, emsMoves = 0, emsMovedBytes = 0, emsDirectPages = 0;
    uint64_t mouseHandlerCalls = 0, keysDropped = 0, presents = 0;
};

} // namespace platform
