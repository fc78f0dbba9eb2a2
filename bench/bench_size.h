#pragma once
// Benchmark sizes. A benchmark states its full figure and a small one; with BENCH_SMOKE set
// (to anything but "0") the small one is used and every benchmark runs about once, so that CI
// can run them all in seconds and none stops building or running unnoticed.
#include <cstdlib>

namespace bench {

inline bool Smoke() {
    const char* value = std::getenv("BENCH_SMOKE");
    return value != nullptr && *value != '\0' && !(value[0] == '0' && value[1] == '\0');
}

// The full size, or the small one in a smoke run.
template <class T> T Sized(T full, T smoke) {
    return Smoke() ? smoke : full;
}

// A benchmark's minimum running time in seconds: as given, or next to nothing in a smoke run.
inline double MinSeconds(double full) {
    return Smoke() ? 1e-6 : full;
}

} // namespace bench
