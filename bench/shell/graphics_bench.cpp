// Speed of the graphics library's fills and text at 640x480 in 16-bit colour, each against a
// memset of the same number of bytes.
#include "bench/bench_size.h"
#include "bench/paired_figures.h"
#include "shell/graphics/graphics_core.h"
#include "shell/graphics/platform_access.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each benchmark builds its own Screen or plain buffer before the timed loop, so setup stays out
// of the figures. Every pass then writes a new colour or byte value and credits ScreenBytes, which
// makes the bytes-per-second rates directly comparable with BM_Memset. The last benchmark instead
// hands both kinds of work to bench::RunPairs, which alternates them and reports their ratio.
constexpr size_t ScreenBytes = 640 * 480 * 2;

struct Screen {
    // Must stay declared before Core: members are built in declaration order and destroyed in
    // reverse, and Core is constructed from this object.
    platform::Machine Machine{platform::MachineConfig{}};
    wenlo::GraphicsCore Core{Machine};
    Screen() {
        Core.VesaPresent();
        Core.SetPixelFormatIndex(2);
        Core.SetVideoMode(0x111);
        Core.SelectFont(1);
    }
};

void BM_Memset(benchmark::State& state) {
    std::vector<uint8_t> memory(ScreenBytes);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(memory.data(), ++value, memory.size());
        // Letting the pointer escape, together with the clobber below, makes the buffer count as
        // read; otherwise the compiler could drop the memset.
        benchmark::DoNotOptimize(memory.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_Memset);

void BM_ClearScreen(benchmark::State& state) {
    Screen screen;
    int32_t colour = 0;
    for (auto _ : state) {
        // The mask keeps the counter within 16 bits: the passes use 1, 2 and so on up to 65535,
        // then 0.
        screen.Core.ClearScreen(++colour & 0xFFFF);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_ClearScreen);

void BM_FillBox(benchmark::State& state) {
    Screen screen;
    int32_t colour = 0;
    for (auto _ : state) {
        screen.Core.FillBox(0, 0, 639, 479, ++colour & 0xFFFF);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_FillBox);

// 30 lines of 80 characters in the 8x16 font cover the whole screen, foreground and
// background drawn.
void BM_ScreenOfText(benchmark::State& state) {
    Screen screen;
    std::string line;
    // Yields codes 32 to 126, the printable ASCII range. As 7 and 95 share no factor, the 80
    // characters all differ: i = 1 gives 39, i = 14 wraps to 35.
    for (int i = 0; i < 80; ++i)
        line.push_back(char(32 + (i * 7) % 95));
    int32_t colour = 0;
    for (auto _ : state) {
        ++colour;
        for (int16_t row = 0; row < 30; ++row)
            screen.Core.DrawString(0, int16_t(row * 16), line, colour & 0xFFFF, 0x1234);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_ScreenOfText);

// The same text over what is there (background -1).
void BM_ScreenOfTransparentText(benchmark::State& state) {
    Screen screen;
    std::string line;
    for (int i = 0; i < 80; ++i)
        line.push_back(char(32 + (i * 7) % 95));
    int32_t colour = 0;
    for (auto _ : state) {
        ++colour;
        for (int16_t row = 0; row < 30; ++row)
            screen.Core.DrawString(0, int16_t(row * 16), line, colour & 0xFFFF, -1);
        benchmark::ClobberMemory();
    }
    // Counts the screen area covered, not the pixels written, so the rate lines up with
    // BM_ScreenOfText.
    state.SetBytesProcessed(int64_t(state.iterations()) * ScreenBytes);
}
BENCHMARK(BM_ScreenOfTransparentText);

} // namespace

namespace {

// The full-screen fill and memset side by side: interleaved pairs of 200 fills each (1 in a
// smoke run), the ratio fill/memset.
void BM_FillBoxAgainstMemset(benchmark::State& state) {
    Screen screen;
    std::vector<uint8_t> memory(ScreenBytes);
    int32_t colour = 0;
    // The fill goes first because RunPairs divides the first side by the second: a ratio of 2
    // means the fill took twice as long as memset.
    bench::RunPairs(
        state, bench::Sized(15, 1),
        [&] {
            return bench::SecondsOf([&] {
                for (int i = 0, n = bench::Sized(200, 1); i < n; ++i) {
                    screen.Core.FillBox(0, 0, 639, 479, ++colour & 0xFFFF);
                    benchmark::ClobberMemory();
                }
            });
        },
        [&] {
            return bench::SecondsOf([&] {
                for (int i = 0, n = bench::Sized(200, 1); i < n; ++i) {
                    std::memset(memory.data(), ++colour & 0xFF, memory.size());
                    benchmark::DoNotOptimize(memory.data());
                    benchmark::ClobberMemory();
                }
            });
        });
}
// One iteration already holds all the pairs; a second would append another full set to the same
// medians.
BENCHMARK(BM_FillBoxAgainstMemset)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
