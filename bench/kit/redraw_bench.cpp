// Redrawing a full 640x480 screen of text and boxes, as the file manager's desktop with
// windows full of file names would: goal under 2 ms a frame. The counter x_memset gives the
// frame's time as a multiple of a memset of the same 300 KB frame, measured in the same run.
#include "kit/gfx/font_convert.h"
#include "kit/gfx/graphics.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

const kit::Font& BenchFont() {
    static std::unique_ptr<kit::Font> font = [] {
        std::vector<kit::FontSpec> specs = kit::KitFontSpecs();
        kit::FontConversion c = kit::ConvertFont(specs[1]); // "WK System" 15
        return std::move(c.Result);
    }();
    return font ? *font : kit::FallbackFont();
}

double MemsetFrameNs() {
    std::vector<std::uint8_t> frame(640 * 480);
    const int rounds = bench::Sized(2000, 10);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memset(frame.data(), i & 0xFF, frame.size());
        benchmark::ClobberMemory();
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(frame.data());
    return std::chrono::duration<double, std::nano>(end - start).count() / rounds;
}

void DrawScreen(kit::DrawContext& ctx, const kit::Font& font) {
    using kit::Rect;
    ctx.SetViewport(Rect{0, 0, 640, 480});
    ctx.SetFont(&font);
    ctx.FillPattern({0, 0, 640, 480}, kit::PatternHalftone, 1, 3); // desktop
    const int line = font.Height();
    ctx.DrawBevelBox({0, 0, 640, line + 4}, kit::MakeColorWord(0, 7), "File  Disk  Tree  View",
                     0x18);
    // Two tree windows side by side, each a frame, a title bar and a list of file rows.
    for (int w = 0; w < 2; ++w) {
        const Rect frame{w * 320, line + 4, w * 320 + 320, 480 - line - 4};
        ctx.SetViewport(frame);
        const Rect local{0, 0, frame.Width(), frame.Height()};
        ctx.FillRect(local, 7);
        ctx.FrameRect(local, 0);
        ctx.DrawBevelBox({2, 2, local.Right - 2, line + 6}, kit::MakeColorWord(15, 1),
                         "C:\\WORK\\PROJECTS", 0x58);
        for (int y = line + 8, row = 0; y + line < local.Bottom - 2; y += line, ++row) {
            const Rect rowRect{4, y, local.Right - 4, y + line};
            if (row % 7 == 3) {
                ctx.FillPattern(rowRect, kit::PatternHalftone, 5, 12);
            } else {
                ctx.FillRect(rowRect, 15);
            }
            ctx.DrawText({6, y}, "README.TXT      12,345  2003-01-05  12:00:00pm  a\x7Fr\x7F", 0);
        }
    }
    ctx.SetViewport(Rect{0, 0, 640, 480});
    ctx.DrawBevelBox({0, 480 - line - 4, 640, 480}, kit::MakeColorWord(0, 7),
                     "Alt+X Exit   F3 New window", 0x18);
}

void BM_RedrawFullScreen(benchmark::State& state) {
    kit::Graphics graphics;
    graphics.EnterGraphicsMode();
    const kit::Font& font = BenchFont();
    const double memsetNs = MemsetFrameNs();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DrawScreen(graphics.Context(), font);
        benchmark::ClobberMemory();
    }
    const double frameNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_us"] = frameNs / 1000.0;
    state.counters["memset_us"] = memsetNs / 1000.0;
    state.counters["x_memset"] = frameNs / memsetNs;
}
BENCHMARK(BM_RedrawFullScreen)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinSeconds(0.5));

void BM_MemsetFrame(benchmark::State& state) {
    std::vector<std::uint8_t> frame(640 * 480);
    int i = 0;
    for (auto _ : state) {
        std::memset(frame.data(), ++i & 0xFF, frame.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMicrosecond)->MinTime(bench::MinSeconds(0.5));

} // namespace
