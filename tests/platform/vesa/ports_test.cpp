// The DAC port protocol, the 3DAh retrace bit, PIT channel 2 through port 42h, stray ports
// and CPU identification.
#include "platform/vesa/cpu.h"
#include "platform/vesa/ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// Checks the port-level devices without a whole machine: an Io bundles the counters, a DAC and the
// port dispatcher, and the tests talk to it through In8 and Out8. DAC sequences are written as
// short strings that RunPorts plays in order, after which the stored entries are read directly.
// The retrace bit and timer channel 2 have two sources: read counts or a seeded sequence by
// default, and host time once SetHostClock is called. A fresh Io starts a fresh sequence, so tests
// that depend on phase or seed build their own.
struct Io {
    explicit Io(uint64_t seed = 0x5EED) : dac(counters), ports(dac, counters, seed, 60) {}
    // Members are built in declaration order, and dac and ports are handed the counters, so this
    // must stay first and dac must stay ahead of ports.
    MachineCounters counters;
    Dac dac;
    Ports ports;
};

// A port sequence: "o3C8=05" writes, "i3C9=3F" reads and expects.
void RunPorts(Io& io, const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
        // The text has fixed columns: direction at 0, three hex digits of port at 1, two hex
        // digits of value at 5. "i3C9=15" therefore expects 21 decimal.
        auto port = static_cast<uint16_t>(std::stoul(s.substr(1, 3), nullptr, 16));
        auto value = static_cast<uint8_t>(std::stoul(s.substr(5, 2), nullptr, 16));
        if (s[0] == 'o')
            io.ports.Out8(port, value);
        else
            EXPECT_EQ(io.ports.In8(port), value) << s;
    }
}

TEST(DacPorts, IndexBehaviour) {
    struct Row {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::pair<uint8_t, Rgb6>> entries;
    };
    // In the interleaved row, setting the read index to 0Fh does not disturb the write triple
    // begun at 40h: 02 and 03 still complete it. The lone 04 starts entry 41h and is lost when
    // 3C8h is set to 42h. Port 3C7h reads 03 after a read index was set last and 00 after a write
    // index, even if data writes came in between.
    const Row rows[] = {
        {"a triple stores one entry, values cut to 6 bits",
         {"o3C8=05", "o3C9=FF", "o3C9=40", "o3C9=01", "i3C8=06"},
         {{5, {0x3F, 0x00, 0x01}}}},
        {"255 wraps to 0",
         {"o3C8=FF", "o3C9=01", "o3C9=02", "o3C9=03", "o3C9=04", "o3C9=05", "o3C9=06", "i3C8=01"},
         {{255, {1, 2, 3}}, {0, {4, 5, 6}}}},
        {"setting the write index drops a partial triple",
         {"o3C8=10", "o3C9=11", "o3C9=12", "o3C8=20", "o3C9=21", "o3C9=22", "o3C9=23"},
         {{16, {0, 0, 0}}, {32, {0x21, 0x22, 0x23}}}},
        {"reads continue from their own index",
         {"o3C8=07", "o3C9=01", "o3C9=02", "o3C9=03", "o3C7=07", "i3C9=01", "i3C9=02", "i3C9=03",
          "i3C9=15", "i3C9=15", "i3C9=15", "i3C7=03"},
         {{7, {1, 2, 3}}}},
        {"interleaved read and write indexes",
         {"o3C8=40", "o3C9=01", "o3C7=0F", "i3C9=3F", "o3C9=02", "o3C9=03", "i3C9=3F", "i3C9=3F",
          "o3C9=04", "i3C8=41", "i3C7=03", "o3C8=42", "i3C7=00"},
         {{0x40, {1, 2, 3}}, {0x41, {0, 0, 0}}, {15, {0x3F, 0x3F, 0x3F}}}},
        {"reading past 255 wraps to entry 0",
         {"o3C7=FF", "i3C9=00", "i3C9=00", "i3C9=00", "i3C9=00", "i3C9=00", "i3C9=00"},
         {}},
        {"3C6h is the mask: reads FFh, writes ignored", {"o3C6=00", "i3C6=FF"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Io io;
        RunPorts(io, r.steps);
        // Entries are read from the DAC object, not through 3C9h, so the check does not depend on
        // the port indexes.
        for (auto [index, want] : r.entries)
            EXPECT_EQ(io.dac.Entry(index), want) << int(index);
        EXPECT_EQ(io.counters.strayPorts, 0u);
    }
}

TEST(DacPorts, CountsWholeEntries) {
    Io io;
    RunPorts(io, {"o3C8=00", "o3C9=01", "o3C9=02", "o3C9=03", "o3C9=04", "o3C7=00", "i3C9=01",
                  "i3C9=02"});
    // An entry counts on its third component. Four writes are one whole entry and one loose byte;
    // two reads are none.
    EXPECT_EQ(io.counters.dacEntriesWritten, 1u);
    EXPECT_EQ(io.counters.dacEntriesRead, 0u);
    // Continues on the same Io, so this single read completes the triple begun above.
    RunPorts(io, {"i3C9=03"});
    EXPECT_EQ(io.counters.dacEntriesRead, 1u);
}

// "Wait while set, then until set", as the library's page flip does it.
int RetraceWait(Ports& ports) {
    int reads = 0;
    // The comma operator counts before testing, so the read that ends a loop is included. With one
    // read at least in both loops, the result is 2 or more.
    while (++reads, ports.In8(0x3DA) & 0x08) {
    }
    while (++reads, !(ports.In8(0x3DA) & 0x08)) {
    }
    return reads;
}

TEST(StatusPort, HeadlessRetraceWaitEndsFromEveryPhase) {
    for (int phase = 0; phase < 16; ++phase) {
        Io io;
        for (int i = 0; i < phase; ++i)
            io.ports.In8(0x3DA);
        int reads = RetraceWait(io.ports);
        // The bounds fit a cycle of 16 reads whose first two are in retrace. From phase 0 the wait
        // takes reads 0 to 16, which is 17; from phase 15 it takes one clear read and one set
        // read, which is 2.
        EXPECT_LE(reads, 17) << "phase " << phase;
        EXPECT_GE(reads, 2) << "phase " << phase;
        EXPECT_EQ(io.counters.retraceReads, uint64_t(phase + reads));
    }
}

TEST(StatusPort, DisplayDisabledBitWithRetraceAndOnOddReads) {
    Io io;
    std::vector<int> bits;
    for (int i = 0; i < 6; ++i)
        bits.push_back(io.ports.In8(0x3DA));
    // Reads 0 and 1 carry retrace (08h) plus display disabled (01h). After that bit 0 alone
    // follows the parity of the read number.
    EXPECT_EQ(bits, (std::vector<int>{0x09, 0x09, 0x00, 0x01, 0x00, 0x01}));
}

TEST(StatusPort, WindowedRetraceFollowsTheHostClock) {
    Io io;
    uint64_t now = 0;
    int pumps = 0;
    // The lambda holds now by reference, so assigning to it moves the clock. From here the retrace
    // bit depends on time and not on how many reads were made.
    io.ports.SetHostClock([&now] { return now; });
    io.ports.SetStatusReadHook([&pumps] { ++pumps; });
    struct Row {
        uint64_t micros;
        bool retrace;
    };
    // 60 Hz: a frame is 16666 us; the first millisecond of each is retrace.
    for (Row r : {Row{0, true}, Row{999, true}, Row{1000, false}, Row{16665, false},
                  Row{16666, true}, Row{17665, true}, Row{17666, false}}) {
        now = r.micros;
        EXPECT_EQ((io.ports.In8(0x3DA) & 0x08) != 0, r.retrace) << r.micros;
    }
    EXPECT_EQ(pumps, 7);
}

uint16_t RandomWord(Ports& ports) {
    // Two statements fix the order, low byte first. In a single expression C++ would be free to
    // make the two reads in either order.
    uint8_t low = ports.In8(0x42);
    uint8_t high = ports.In8(0x42);
    return static_cast<uint16_t>(low | high << 8);
}

TEST(PitChannel2, SeededSequenceRepeatsAndVaries) {
    Io a(0x5EED), b(0x5EED), c(1234);
    std::vector<uint16_t> sa, sb, sc;
    for (int i = 0; i < 32; ++i) {
        sa.push_back(RandomWord(a.ports));
        sb.push_back(RandomWord(b.ports));
        sc.push_back(RandomWord(c.ports));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Sorting comes after the comparisons, since it destroys the sequence; std::unique needs it
    // because it drops just adjacent repeats. At least 29 of the 32 words must differ.
    std::sort(sa.begin(), sa.end());
    EXPECT_GT(std::unique(sa.begin(), sa.end()) - sa.begin(), 28);
    EXPECT_EQ(a.counters.pitReads, 64u);
}

TEST(PitChannel2, HostTimeCountsDownFrom65536) {
    Io io;
    uint64_t now = 0;
    io.ports.SetHostClock([&now] { return now; });
    // A count of 65536 does not fit in 16 bits and reads as 0.
    EXPECT_EQ(RandomWord(io.ports), 0); // ticks 0
    now = 1;                            // 1 us = 1 tick (1.19)
    EXPECT_EQ(RandomWord(io.ports), 65535);
    now = 1000000; // 1193182 ticks; mod 65536 = 13534
    EXPECT_EQ(RandomWord(io.ports), 65536 - 13534);
}

TEST(PitChannel2, HighByteComesFromTheLatchedCount) {
    Io io;
    uint64_t now = 100;
    io.ports.SetHostClock([&now] { return now; });
    uint8_t low = io.ports.In8(0x42);
    // 100 us is 119 ticks, so the count is 65417 (FF89h). A fresh count at 5 s would be 63402
    // (F7AAh), and its high byte F7h would give a torn value.
    now = 5000000; // time moves between the two reads; the high byte must not
    uint8_t high = io.ports.In8(0x42);
    EXPECT_EQ(static_cast<uint16_t>(low | high << 8), 65536 - 119);
}

TEST(StrayPorts, ReadFFAndAreCounted) {
    Io io;
    EXPECT_EQ(io.ports.In8(0x61), 0xFF);
    EXPECT_EQ(io.ports.In8(0x43), 0xFF);
    io.ports.Out8(0x43, 0xB6);
    io.ports.Out8(0x61, 0x03);
    // Reads and writes both count, two of each.
    EXPECT_EQ(io.counters.strayPorts, 4u);
}

TEST(CpuId, ReportsConfiguredFeatures) {
    // The first argument turns CPUID on, the second adds bit 23 (MMX); bit 0 is the FPU. Without
    // CPUID the leaf is 0 whatever the second argument says.
    EXPECT_EQ(Cpu(true, true).Leaf1Edx(), 0x00800001u);
    EXPECT_EQ(Cpu(true, false).Leaf1Edx(), 0x00000001u);
    EXPECT_FALSE(Cpu(false, true).IdFlagToggles());
    EXPECT_EQ(Cpu(false, true).Leaf1Edx(), 0u);
}

} // namespace
} // namespace platform
