// CPU identification as the graphics library probes it: whether the ID flag toggles and the
// feature flags of identification function 1.
#pragma once

#include <cstdint>

namespace platform {

class Cpu {
public:
    Cpu(bool cpuid, bool mmx) : cpuid_(cpuid), mmx_(mmx) {}

    bool IdFlagToggles() const { return cpuid_; }
    // EDX of function 1: bit 0 FPU, bit 23 MMX; 0 when there is no identification.
    uint32_t Leaf1Edx() const {
        if (!cpuid_) return 0;
        return 1u | (mmx_ ? 1u << 23 : 0u);
    }

private:
    bool cpuid_, mmx_;
};

} // namespace platform
