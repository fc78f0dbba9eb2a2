// Helpers for the expanded-memory tests: an allocation's bytes read and written straight
// through the manager's pages, a seeded filler, and the end of a program caught with its text.
#pragma once

#include "platform/input/program_end.h"
#include "shell/graphics/platform_access.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace wenlo::testing {

// All pages of an allocation, one after another.
inline std::vector<uint8_t> AllocationBytes(platform::Machine& machine, uint16_t handle) {
    auto& ems = machine.Expanded();
    std::vector<uint8_t> bytes;
    const auto pages = ems.HandlePages(handle);
    for (uint16_t p = 0; pages.Ok() && p < pages.value; ++p) {
        const auto page = ems.LogicalPage(handle, p);
        bytes.insert(bytes.end(), page.begin(), page.end());
    }
    return bytes;
}

inline void SetAllocationBytes(platform::Machine& machine, uint16_t handle,
                               const std::vector<uint8_t>& bytes) {
    auto& ems = machine.Expanded();
    for (size_t at = 0; at < bytes.size(); at += platform::Ems::PageSize) {
        const auto page = ems.LogicalPage(handle, uint16_t(at / platform::Ems::PageSize));
        std::memcpy(page.data(), bytes.data() + at,
                    std::min<size_t>(page.size(), bytes.size() - at));
    }
}

inline void FillRandom(std::span<uint8_t> bytes, uint32_t seed) {
    std::mt19937 random(seed);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
}

// Runs `call`, which must end the program; gives the text written before the end.
template <class Call> std::string EndingText(platform::Machine& machine, Call call) {
    machine.Text().ClearTranscript();
    try {
        call();
    } catch (const platform::ProgramEnded& ended) {
        EXPECT_NE(ended.code, 0) << "a failure must not end with code 0";
        return machine.Text().Transcript();
    }
    ADD_FAILURE() << "the program did not end";
    return {};
}

inline ::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                            const std::vector<uint8_t>& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "sizes differ: " << actual.size() << " vs " << expected.size();
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i] && differ++ == 0) first = i;
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differ << " bytes differ; first at " << first << ": " << int(actual[first])
           << " instead of " << int(expected[first]);
}

} // namespace wenlo::testing
