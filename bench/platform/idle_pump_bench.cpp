// CPU time of an idle program's loop: waiting for input in ticks for 5 seconds of host time
// must cost no measurable CPU. Reports the process CPU time over the run as counters.
#include "platform/clock/clock.h"
#include "platform/display/presenter.h"
#include "platform/display/surface.h"
#include "platform/input/event_pump.h"

#include "bench/bench_size.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace platform;

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The loop of an idle program: read keys and the mouse, then wait about one tick (for 5
// seconds, or a quarter of one in a smoke run).
void BM_IdlePumpFiveSeconds(benchmark::State& state) {
    Clock clock(TimeSource::Host);
    HeadlessPresenter presenter;
    Surface screen(640, 480, PixelFormat::Indexed8());
    presenter.SetSource([&](RgbImage& out) { screen.ConvertTo(out); });
    EventPump pump(clock, presenter);
    uint64_t waits = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpuStart = CpuSeconds();
        const uint64_t start = clock.Milliseconds();
        while (clock.Milliseconds() - start < bench::Sized<std::uint64_t>(5000, 250)) {
            benchmark::DoNotOptimize(pump.Keys().ReadKeyNoWait());
            benchmark::DoNotOptimize(pump.Mouse().GetState());
            pump.WaitForInput(TickInterval);
            ++waits;
        }
        cpu += CpuSeconds() - cpuStart;
        wall += static_cast<double>(clock.Milliseconds() - start) / 1000.0;
    }
    state.counters["cpu_ms"] = cpu * 1000.0;
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["waits"] = static_cast<double>(waits);
}
BENCHMARK(BM_IdlePumpFiveSeconds)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of the same loop when input is pending: what a busy program pays per event.
void BM_PumpWithAKeyPending(benchmark::State& state) {
    Clock clock(TimeSource::Virtual);
    HeadlessPresenter presenter;
    EventPump pump(clock, presenter);
    for (auto _ : state) {
        pump.InjectKey(0x1E61);
        benchmark::DoNotOptimize(pump.Keys().ReadKeyNoWait());
    }
}
BENCHMARK(BM_PumpWithAKeyPending)->MinTime(bench::MinSeconds(0.5));

} // namespace
