// The expanded-memory manager: one status table whose every row is checked against a snapshot
// of the whole manager (a failed call must change nothing), moves, the frame accessors, and a
// seeded random run that checks the invariants after every step.
#include "platform/ems/ems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// Everything a call could change: mappings, counts, and a sentinel in every allocation.
struct Snapshot {
    // An empty optional stands for an unmapped physical page.
    std::array<std::optional<EmsMapping>, 4> mappings;
    uint16_t free = 0, handles = 0;
    std::map<uint16_t, std::vector<uint8_t>> contents;
    // Compares member by member, so a field added here joins the check by itself. The counters
    // stay outside, because a failed Map does raise emsMapFailures.
    bool operator==(const Snapshot&) const = default;
};

// Reads the manager through its public queries and copies the page bytes, so a snapshot keeps its
// values when the manager changes later. The pages of one handle are appended in logical order
// under that handle's key; handle 0, while it has no pages, gets no key.
Snapshot Take(Ems& ems) {
    Snapshot s;
    for (uint8_t p = 0; p < 4; ++p)
        s.mappings[p] = ems.Mapping(p);
    s.free = ems.PageCounts().value.free;
    s.handles = ems.HandleCount().value;
    std::vector<HandlePages> list(256);
    uint16_t n = ems.AllHandlePages(list).value;
    for (uint16_t i = 0; i < n; ++i)
        for (uint16_t page = 0; page < list[i].pages; ++page) {
            auto bytes = ems.LogicalPage(list[i].handle, page);
            auto& c = s.contents[list[i].handle];
            c.insert(c.end(), bytes.begin(), bytes.end());
        }
    return s;
}

// A manager of 16 pages and 4 handles; handles 1 (4 pages) and 2 (2 pages) hold a sentinel
// pattern, and physical pages 0 and 1 show handle 1's pages 0 and 1.
struct Fixture {
    // The limit of 4 handles includes handle 0, so only 1 to 3 can be allocated. The counters
    // member must stay declared before ems, since members are built in declaration order and ems
    // is given the counters.
    Fixture() : ems(counters, true, 16, 4, 0x40) {
        EXPECT_EQ(ems.Allocate(4).value, 1);
        EXPECT_EQ(ems.Allocate(2).value, 2);
        for (uint16_t h : {1, 2})
            for (uint16_t p = 0; p < ems.HandlePages(h).value; ++p) {
                auto bytes = ems.LogicalPage(h, p);
                // The start value differs for each page: handle 1 begins its pages with 31, 38, 45
                // and 52, handle 2 with 62 and 69. A page shown or copied in place of another is
                // therefore noticed. The cast wraps the sum at 256.
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<uint8_t>(h * 31 + p * 7 + i);
            }
        // Map takes the physical page, then the logical page, then the handle.
        EXPECT_EQ(ems.Map(0, 0, 1), EmsStatus::Ok);
        EXPECT_EQ(ems.Map(1, 1, 1), EmsStatus::Ok);
    }
    MachineCounters counters;
    Ems ems;
    std::vector<uint8_t> conventional = std::vector<uint8_t>(100, 0xC3);
};

// The page comes before the offset in this helper's parameters, but after it in the EmsMoveSide
// initializer.
EmsMoveSide Expanded(uint16_t handle, uint16_t page, uint16_t offset) {
    return {1, handle, offset, page, {}};
}
// Type 0 is conventional memory: only the span counts, and its size is the limit the move is
// checked against.
EmsMoveSide Conventional(std::span<uint8_t> s) {
    return {0, 0, 0, 0, s};
}

// Rows with two errors at once fix the order of the checks. Map(9, 0, 3) has a closed handle and a
// bad physical page and must report the handle; Map(4, 9, 1) has a bad physical and a bad logical
// page and must report the physical one.
TEST(EmsStatusTable, FailuresChangeNothing) {
    struct Row {
        const char* name;
        std::function<EmsStatus(Fixture&)> call;
        EmsStatus status;
    };
    const Row rows[] = {
        {"allocate zero pages", [](Fixture& f) { return f.ems.Allocate(0).status; },
         EmsStatus::ZeroPages},
        {"allocate more than total", [](Fixture& f) { return f.ems.Allocate(17).status; },
         EmsStatus::MoreThanTotal},
        {"allocate more than free", [](Fixture& f) { return f.ems.Allocate(11).status; },
         EmsStatus::MoreThanFree},
        {"map a bad handle", [](Fixture& f) { return f.ems.Map(0, 0, 3); }, EmsStatus::BadHandle},
        {"map a handle out of range", [](Fixture& f) { return f.ems.Map(0, 0, 300); },
         EmsStatus::BadHandle},
        {"bad handle before bad physical page", [](Fixture& f) { return f.ems.Map(9, 0, 3); },
         EmsStatus::BadHandle},
        {"map physical page 4", [](Fixture& f) { return f.ems.Map(4, 0, 1); },
         EmsStatus::BadPhysicalPage},
        {"physical before logical", [](Fixture& f) { return f.ems.Map(4, 9, 1); },
         EmsStatus::BadPhysicalPage},
        {"map a logical page past the allocation", [](Fixture& f) { return f.ems.Map(0, 4, 1); },
         EmsStatus::BadLogicalPage},
        {"map on handle 0", [](Fixture& f) { return f.ems.Map(2, 0, 0); },
         EmsStatus::BadLogicalPage},
        {"free a closed handle", [](Fixture& f) { return f.ems.Free(3); }, EmsStatus::BadHandle},
        {"pages of a closed handle", [](Fixture& f) { return f.ems.HandlePages(3).status; },
         EmsStatus::BadHandle},
        {"move over 1 MB",
         [](Fixture& f) {
             // One byte over the limit. Both allocations are far smaller than that too, so the
             // length is checked before the bounds of the allocations.
             return f.ems.MoveRegion({(1u << 20) + 1, Expanded(1, 0, 0), Expanded(2, 0, 0)});
         },
         EmsStatus::RegionOver1MB},
        {"move with a bad type",
         [](Fixture& f) {
             return f.ems.MoveRegion({10, Expanded(1, 0, 0), {2, 1, 0, 0, {}}});
         },
         EmsStatus::BadMemoryType},
        {"move type before handle",
         [](Fixture& f) {
             // The source has a closed handle and the destination a bad type. The type wins, so
             // the types of both sides are checked before the source's handle.
             return f.ems.MoveRegion({10, Expanded(3, 0, 0), {7, 1, 0, 0, {}}});
         },
         EmsStatus::BadMemoryType},
        {"move from a bad handle",
         [](Fixture& f) {
             return f.ems.MoveRegion({10, Expanded(3, 0, 0), Expanded(2, 0, 0)});
         },
         EmsStatus::BadHandle},
        {"move to an offset past the page",
         [](Fixture& f) {
             // A page is 4000h bytes long, so the last valid offset is 3FFFh, even though handle 2
             // has a second page that could follow.
             return f.ems.MoveRegion({10, Expanded(1, 0, 0), Expanded(2, 0, 0x4000)});
         },
         EmsStatus::OffsetBeyondPage},
        {"move from a logical page past the allocation",
         [](Fixture& f) {
             return f.ems.MoveRegion({10, Expanded(2, 2, 0), Expanded(1, 0, 0)});
         },
         EmsStatus::BadLogicalPage},
        {"move running past the allocation",
         [](Fixture& f) {
             // From page 1 of handle 2 only 4000h bytes remain, one fewer than asked for. The
             // source has four pages and is long enough, so the destination alone causes the
             // error.
             return f.ems.MoveRegion({0x4001, Expanded(1, 0, 0), Expanded(2, 1, 0)});
         },
         EmsStatus::BeyondAllocation},
        {"move into a short conventional region",
         [](Fixture& f) {
             // The fixture's conventional buffer has 100 bytes, one too few.
             return f.ems.MoveRegion({101, Expanded(1, 0, 0), Conventional(f.conventional)});
         },
         EmsStatus::ConventionalTooShort},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new fixture for each row keeps the rows independent of each other and of their order.
        Fixture f;
        Snapshot before = Take(f.ems);
        std::vector<uint8_t> conventionalBefore = f.conventional;
        EXPECT_EQ(r.call(f), r.status);
        EXPECT_TRUE(Take(f.ems) == before);
        EXPECT_EQ(f.conventional, conventionalBefore);
        // The snapshot records which page is mapped; comparing addresses also shows that the frame
        // still points at that page's memory.
        EXPECT_EQ(f.ems.PhysicalPage(0).data(), f.ems.LogicalPage(1, 0).data());
    }
}

TEST(EmsStatusTable, NoHandleLeftAndLowestHandleReused) {
    Fixture f;
    EXPECT_EQ(f.ems.Allocate(1).value, 3);
    Snapshot before = Take(f.ems);
    // Ten pages were free before handle 3 took one, so it is the handles that have run out, not
    // the pages.
    EXPECT_EQ(f.ems.Allocate(1).status, EmsStatus::NoHandles);
    EXPECT_TRUE(Take(f.ems) == before);
    EXPECT_EQ(f.ems.Free(2), EmsStatus::Ok);
    EXPECT_EQ(f.ems.Allocate(1).value, 2);
}

TEST(EmsStatusTable, NotInstalledAnswers80hEverywhere) {
    MachineCounters counters;
    Ems ems(counters, false, 2048, 255, 0x40);
    EXPECT_EQ(ems.Status(), EmsStatus::NotInstalled);
    EXPECT_EQ(ems.PageFrame().status, EmsStatus::NotInstalled);
    EXPECT_EQ(ems.PageCounts().status, EmsStatus::NotInstalled);
    EXPECT_EQ(ems.Allocate(1).status, EmsStatus::NotInstalled);
    EXPECT_EQ(ems.Map(0, 0, 0), EmsStatus::NotInstalled);
    // Free(0) succeeds on an installed manager, so the installed check has to come before the
    // handle is looked at.
    EXPECT_EQ(ems.Free(0), EmsStatus::NotInstalled);
    EXPECT_EQ(ems.Version().status, EmsStatus::NotInstalled);
    EXPECT_EQ(ems.MoveRegion({}), EmsStatus::NotInstalled);
    EXPECT_EQ(ems.MappableArray().status, EmsStatus::NotInstalled);
    EXPECT_EQ(ems.MappableCount().status, EmsStatus::NotInstalled);
    EXPECT_TRUE(ems.LogicalPage(0, 0).empty());
}

TEST(EmsCalls, InformationFunctions) {
    Fixture f;
    EXPECT_EQ(f.ems.Status(), EmsStatus::Ok);
    EXPECT_EQ(f.ems.PageFrame().value, 0xE000);
    // 16 pages less the 4 and 2 the fixture allocated.
    EXPECT_EQ(f.ems.PageCounts().value.free, 10);
    EXPECT_EQ(f.ems.PageCounts().value.total, 16);
    EXPECT_EQ(f.ems.Version().value, 0x40);
    // Handle 0 counts as open although it owns no pages.
    EXPECT_EQ(f.ems.HandleCount().value, 3);
    std::vector<HandlePages> list(8);
    ASSERT_EQ(f.ems.AllHandlePages(list).value, 3);
    EXPECT_EQ(list[0], (HandlePages{0, 0}));
    EXPECT_EQ(list[1], (HandlePages{1, 4}));
    EXPECT_EQ(list[2], (HandlePages{2, 2}));
    std::vector<HandlePages> two(2);
    EXPECT_EQ(f.ems.AllHandlePages(two).value, 2) << "never writes past the table";
    auto array = f.ems.MappableArray().value;
    // Segments count 16-byte units, so a 16 KB page is 400h of them: E000h + 3 * 400h = EC00h.
    EXPECT_EQ(array[3], (MappablePage{0xEC00, 3}));
    EXPECT_EQ(f.ems.MappableCount().value, 4);
    auto header = Ems::DeviceHeader();
    // The device name fills the last 8 bytes of a DOS device header, from offset 10 on.
    EXPECT_EQ(std::string(header.begin() + 10, header.end()), "EMMXXXX0");
}

TEST(EmsCalls, FreeUnmapsAndReturnsPagesHandleZeroStays) {
    Fixture f;
    // A mapping of the other handle, which must survive when handle 1 is freed.
    EXPECT_EQ(f.ems.Map(2, 1, 2), EmsStatus::Ok);
    EXPECT_EQ(f.ems.Free(1), EmsStatus::Ok);
    EXPECT_FALSE(f.ems.Mapping(0));
    EXPECT_FALSE(f.ems.Mapping(1));
    EXPECT_EQ(f.ems.Mapping(2), (EmsMapping{2, 1}));
    EXPECT_EQ(f.ems.PageCounts().value.free, 14);
    // Freeing handle 0 reports success but does not close it: the count below is 2, for handles 0
    // and 2.
    EXPECT_EQ(f.ems.Free(0), EmsStatus::Ok);
    EXPECT_EQ(f.ems.HandlePages(0).value, 0);
    EXPECT_EQ(f.ems.HandleCount().value, 2);
    // A new allocation of the freed number is zero-filled.
    EXPECT_EQ(f.ems.Allocate(1).value, 1);
    // Without clearing, the old sentinel could show through here, as it began with 31.
    auto page = f.ems.LogicalPage(1, 0);
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](uint8_t b) { return b == 0; }));
}

TEST(EmsCalls, UnmapShowsScratchAndFailedMapKeepsTheOldPage) {
    Fixture f;
    auto shown = f.ems.PhysicalPage(1).data();
    EXPECT_EQ(f.ems.Map(1, 7, 1), EmsStatus::BadLogicalPage);
    EXPECT_EQ(f.ems.PhysicalPage(1).data(), shown);
    EXPECT_EQ(f.counters.emsMapFailures, 1u);
    EXPECT_EQ(f.ems.Map(1, Ems::UnmapPage, 1), EmsStatus::Ok);
    EXPECT_FALSE(f.ems.Mapping(1));
    EXPECT_NE(f.ems.PhysicalPage(1).data(), shown);
    // Pages 1 and 2 are both unmapped now, and they do not share one scratch page.
    EXPECT_NE(f.ems.PhysicalPage(1).data(), f.ems.PhysicalPage(2).data());
    // Two maps from the fixture plus the unmap; the failed call counts only as a failure.
    EXPECT_EQ(f.counters.emsMaps, 3u);
}

// FrameRun gives the bytes from a frame offset up to where the memory stops being contiguous.
// Physical neighbours join only if they show consecutive logical pages of the same handle, so each
// remap below changes the expected length.
TEST(EmsCalls, FrameRunJoinsConsecutivePagesOfOneHandle) {
    Fixture f;
    for (uint8_t p = 0; p < 4; ++p)
        ASSERT_EQ(f.ems.Map(p, p, 1), EmsStatus::Ok);
    auto run = f.ems.FrameRun(0);
    EXPECT_EQ(run.size(), 65536u);
    EXPECT_EQ(run.data(), f.ems.LogicalPage(1, 0).data());
    // Offset 4010h lies 16 bytes into physical page 1, leaving pages 1 to 3 less those 16 bytes.
    EXPECT_EQ(f.ems.FrameRun(0x4010).size(), 3 * 16384u - 16);
    ASSERT_EQ(f.ems.Map(2, 0, 2), EmsStatus::Ok); // breaks the run after page 1
    EXPECT_EQ(f.ems.FrameRun(100).size(), 2 * 16384u - 100);
    ASSERT_EQ(f.ems.Map(3, 1, 2), EmsStatus::Ok);
    // Physical pages 2 and 3 now show handle 2's pages 0 and 1, which form a run of their own.
    EXPECT_EQ(f.ems.FrameRun(0x8000).size(), 2 * 16384u);
    ASSERT_EQ(f.ems.Map(1, 3, 1), EmsStatus::Ok); // not the next logical page
    EXPECT_EQ(f.ems.FrameRun(0).size(), 16384u);
    ASSERT_EQ(f.ems.Map(0, Ems::UnmapPage, 1), EmsStatus::Ok);
    // The last byte of page 0, now unmapped: a run on scratch memory still reaches the end of its
    // page.
    EXPECT_EQ(f.ems.FrameRun(0x3FFF).size(), 1u);
}

TEST(EmsMoves, CopiesBetweenMemoriesAndReportsOverlap) {
    Fixture f;
    std::vector<uint8_t> row(16384, 0);
    ASSERT_EQ(f.ems.MoveRegion({16384, Expanded(1, 1, 0), Conventional(row)}), EmsStatus::Ok);
    auto page1 = f.ems.LogicalPage(1, 1);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), page1.begin()));

    // Across a page boundary of the destination, from conventional memory.
    std::vector<uint8_t> src(300, 0x77);
    // From 3F00h, 256 bytes fit in page 0 and the other 44 go to offsets 0 to 43 of page 1. Offset
    // 44 keeps its sentinel, 62 + 7 + 44 = 113, or 71h.
    ASSERT_EQ(f.ems.MoveRegion({300, Conventional(src), Expanded(2, 0, 0x3F00)}), EmsStatus::Ok);
    EXPECT_EQ(f.ems.LogicalPage(2, 0)[0x3FFF], 0x77);
    EXPECT_EQ(f.ems.LogicalPage(2, 1)[43], 0x77);
    EXPECT_NE(f.ems.LogicalPage(2, 1)[44], 0x77);

    // Overlap within one handle: moved as by memmove, status 92h.
    std::vector<uint8_t> expected(f.ems.LogicalPage(1, 0).begin(),
                                  f.ems.LogicalPage(1, 0).begin() + 1000);
    ASSERT_EQ(f.ems.MoveRegion({1000, Expanded(1, 0, 0), Expanded(1, 0, 10)}),
              EmsStatus::MovedOverlap);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), f.ems.LogicalPage(1, 0).begin() + 10));

    uint64_t moves = f.counters.emsMoves;
    // A move of length 0 succeeds and is counted as a move, but adds nothing to the byte total.
    EXPECT_EQ(f.ems.MoveRegion({0, Expanded(1, 0, 0), Expanded(2, 0, 0)}), EmsStatus::Ok);
    EXPECT_EQ(f.counters.emsMoves, moves + 1);
    EXPECT_EQ(f.counters.emsMovedBytes, 16384u + 300 + 1000);
}

// Random calls, valid and invalid, run against a small model of who owns how many pages. Most
// results are ignored: whatever a call answered, the manager must agree with the model afterwards.
// The fixed seed makes a failing run repeatable with the same build.
TEST(EmsRandomRun, InvariantsHoldAfterEveryStep) {
    MachineCounters counters;
    Ems ems(counters, true, 64, 8, 0x40);
    std::mt19937 random(0x5EED);
    std::map<uint16_t, uint16_t> owned; // handle -> pages, as the test believes
    for (int step = 0; step < 3000; ++step) {
        switch (random() % 4) {
        case 0: {
            auto pages = static_cast<uint16_t>(random() % 20);
            auto r = ems.Allocate(pages);
            if (r.status == EmsStatus::Ok) {
                // A handle still in use must not be given out again.
                ASSERT_FALSE(owned.count(r.value));
                owned[r.value] = pages;
            }
            break;
        }
        case 1: {
            // Handles run from 0 to 7 here, so 8 is out of range. Handle 0 can be freed
            // successfully but is not kept in the model.
            auto h = static_cast<uint16_t>(random() % 9);
            if (ems.Free(h) == EmsStatus::Ok && h != 0) owned.erase(h);
            break;
        }
        case 2:
            ems.Map(static_cast<uint8_t>(random() % 5), static_cast<uint16_t>(random() % 20),
                    static_cast<uint16_t>(random() % 9));
            break;
        default: {
            // Lengths up to 39999 can cross several pages and run past an allocation. Moves may
            // change contents but never ownership, so the model needs no update.
            EmsMove m{
                static_cast<uint32_t>(random() % 40000),
                Expanded(static_cast<uint16_t>(random() % 9), static_cast<uint16_t>(random() % 10),
                         static_cast<uint16_t>(random() % 0x4000)),
                Expanded(static_cast<uint16_t>(random() % 9), static_cast<uint16_t>(random() % 10),
                         static_cast<uint16_t>(random() % 0x4000))};
            ems.MoveRegion(m);
            break;
        }
        }
        uint16_t allocated = 0;
        for (auto [h, pages] : owned) {
            allocated += pages;
            ASSERT_EQ(ems.HandlePages(h).value, pages);
        }
        ASSERT_EQ(ems.PageCounts().value.free + allocated, 64);
        // The extra one is handle 0.
        ASSERT_EQ(ems.HandleCount().value, owned.size() + 1);
        for (uint8_t p = 0; p < 4; ++p) {
            auto m = ems.Mapping(p);
            if (m) {
                // A mapping must name an open handle and a page inside its allocation; one left
                // behind by Free would fail here.
                ASSERT_TRUE(owned.count(m->handle));
                ASSERT_LT(m->logical, owned[m->handle]);
                ASSERT_EQ(ems.PhysicalPage(p).data(),
                          ems.LogicalPage(m->handle, m->logical).data());
            } else {
                // An unmapped physical page must not share memory with any allocated page, or
                // writes to the frame would reach a program's data.
                for (auto [h, pages] : owned)
                    for (uint16_t lp = 0; lp < pages; ++lp)
                        ASSERT_NE(ems.PhysicalPage(p).data(), ems.LogicalPage(h, lp).data());
            }
        }
    }
}

} // namespace
} // namespace platform
