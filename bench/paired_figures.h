// Side-by-side timing of two ways of doing the same work in one run: interleaved pairs (ours,
// then the peer), the ratio of each pair, and the median and minimum of those ratios, reported
// as counters of a Google Benchmark entry. Pin the whole program (taskset) so that both sides
// run on the same cores.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Seconds taken by call().
template <typename Call> double SecondsOf(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `pairs` pairs of ours() and peer(), each returning the seconds its own work took (so that
// preparation can stay outside the figure), and puts into state: the median and minimum ratio
// ours/peer, and the median time of each side in milliseconds. A side that returns a negative
// figure failed: the entry is skipped with that message.
template <typename Ours, typename Peer>
void RunPairs(benchmark::State& state, int pairs, Ours&& ours, Peer&& peer) {
    std::vector<double> ratios, oursTimes, peerTimes;
    for (auto _ : state) {
        for (int i = 0; i < pairs; ++i) {
            const double a = ours();
            const double b = peer();
            if (a < 0 || b < 0) {
                state.SkipWithError(a < 0 ? "our side failed" : "the peer failed");
                return;
            }
            oursTimes.push_back(a);
            peerTimes.push_back(b);
            ratios.push_back(b > 0 ? a / b : 0);
        }
    }
    state.counters["ratio_median"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ours_ms"] = Median(oursTimes) * 1000;
    state.counters["peer_ms"] = Median(peerTimes) * 1000;
    state.counters["pairs"] = double(ratios.size());
}

} // namespace bench
